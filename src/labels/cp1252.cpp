#include "labels/cp1252.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The characters of the bytes 0x80 to 0x9F. The five bytes the code page leaves without a
// character (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same number,
// as the system's own conversion maps them, so that every labels file loads and stores back
// byte for byte.
constexpr char32_t kBytes80To9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // € ‚ ƒ „ … † ‡
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // ˆ ‰ Š ‹ Œ Ž
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // ‘ ’ “ ” • – —
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // ˜ ™ š › œ ž Ÿ
};

char32_t CharacterOf(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kBytes80To9F[byte - 0x80];
    return byte;
}

bool ByteOf(char32_t c, unsigned char& byte) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        byte = static_cast<unsigned char>(c);
        return true;
    }
    for (unsigned k = 0; k < 32; ++k) {
        if (kBytes80To9F[k] == c) {
            byte = static_cast<unsigned char>(0x80 + k);
            return true;
        }
    }
    return false;
}

void AppendUtf8(std::string& out, char32_t c) {
    auto put = [&](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | c >> 6);
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | c >> 12);
        put(0x80 | (c >> 6 & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | c >> 18);
        put(0x80 | (c >> 12 & 0x3F));
        put(0x80 | (c >> 6 & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

// Bytes in a UTF-8 sequence that starts with `lead`; 0 for a byte that starts none.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// The character at `at`, which moves past it. A malformed sequence (cut short, too long for its
// value, a surrogate, beyond U+10FFFF) reads as U+FFFD and costs one byte.
char32_t NextCharacter(std::string_view text, size_t& at) {
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    size_t length = SequenceLength(byte(at));
    if (length == 0 || at + length > text.size()) {
        ++at;
        return kReplacement;
    }
    char32_t c = length == 1 ? byte(at) : byte(at) & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) {
            ++at;
            return kReplacement;
        }
        c = c << 6 | (byte(at + k) & 0x3F);
    }
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++at;
        return kReplacement;
    }
    at += length;
    return c;
}

}  // namespace

std::string DecodeCp1252(std::string_view bytes) {
    std::string text;
    for (char byte : bytes) AppendUtf8(text, CharacterOf(static_cast<unsigned char>(byte)));
    return text;
}

bool EncodeCp1252(std::string_view utf8, std::string& bytes, std::string& refused) {
    bytes.clear();
    refused.clear();
    for (size_t at = 0; at < utf8.size();) {
        char32_t c = NextCharacter(utf8, at);
        unsigned char byte;
        if (!ByteOf(c, byte)) {
            AppendUtf8(refused, c);
            return false;
        }
        bytes.push_back(static_cast<char>(byte));
    }
    return true;
}
