#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "labels/cp1252.h"
#include "labels/labels_actions.h"
#include "support/scripted_prompt.h"

namespace {

// The bytes 0x80 to 0x9F that stand for a character, and those characters in the same order.
const std::vector<int> kDefined80To9F = {0x80, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
                                         0x8A, 0x8B, 0x8C, 0x8E, 0x91, 0x92, 0x93, 0x94, 0x95,
                                         0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9E, 0x9F};
const std::string kCharacters80To9F = "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ";

std::string Bytes(std::initializer_list<int> values) {
    std::string b;
    for (int v : values) b.push_back(static_cast<char>(v));
    return b;
}

TEST(Cp1252, TheWholeTableDecodesAndEncodesBack) {
    std::string high;
    for (int b : kDefined80To9F) high.push_back(static_cast<char>(b));
    EXPECT_EQ(DecodeCp1252(high), kCharacters80To9F);
    for (int b = 1; b < 0x80; ++b) EXPECT_EQ(DecodeCp1252(Bytes({b})), Bytes({b}));
    for (int b = 0xA0; b <= 0xFF; ++b)  // U+00A0 to U+00FF, two bytes in UTF-8
        EXPECT_EQ(DecodeCp1252(Bytes({b})), Bytes({0xC0 | b >> 6, 0x80 | (b & 0x3F)})) << b;
    EXPECT_EQ(DecodeCp1252(Bytes({0xA0, 0xC4, 0xE9, 0xFF})), "\u00A0Äéÿ");
    // Every byte that stands for a character comes back from its text.
    std::string all;
    for (int b = 1; b <= 0xFF; ++b)
        if (b < 0x80 || b > 0x9F || std::count(kDefined80To9F.begin(), kDefined80To9F.end(), b))
            all.push_back(static_cast<char>(b));
    std::string bytes, refused;
    ASSERT_TRUE(EncodeCp1252(DecodeCp1252(all), bytes, refused)) << refused;
    EXPECT_EQ(bytes, all);
    EXPECT_EQ(refused, "");
}

// The five bytes the code page leaves without a character read as the control characters of the
// same number and store back as the same bytes: a labels file holding them loads and stores whole.
TEST(Cp1252, BytesWithoutACharacterReadAsControlCharactersAndStoreBack) {
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        std::string shown = DecodeCp1252(Bytes({'a', b, 'z'}));
        std::string control;
        control += static_cast<char>(0xC2);
        control += static_cast<char>(b);
        EXPECT_EQ(shown, "a" + control + "z") << b;
        std::string bytes, refused;
        EXPECT_TRUE(EncodeCp1252(shown, bytes, refused)) << b;
        EXPECT_EQ(refused, "");
        EXPECT_EQ(bytes, Bytes({'a', b, 'z'}));
    }
    std::string every;
    for (int b = 1; b <= 0xFF; ++b) every.push_back(static_cast<char>(b));
    std::string bytes, refused;
    ASSERT_TRUE(EncodeCp1252(DecodeCp1252(every), bytes, refused)) << refused;
    EXPECT_EQ(bytes, every);
}

TEST(Cp1252, EncodingRefusesTheFirstCharacterWithoutAByte) {
    struct Case {
        std::string text, bytes, refused;
    } cases[] = {
        {"€uro", Bytes({0x80, 'u', 'r', 'o'}), ""},
        {"„Grüße“ – 5 €",
         Bytes({0x84, 'G', 'r', 0xFC, 0xDF, 'e', 0x93, ' ', 0x96, ' ', '5', ' ', 0x80}), ""},
        {"", "", ""},
        {"Łódź", "", "Ł"},
        {"Zł", "Z", "ł"},
        {"水日", "", "水"},
        {"a😀", "a", "😀"},            // beyond U+FFFF
        {"x\u0081", Bytes({'x', 0x81}), ""},  // the byte 0x81, which stands for no letter
        {"x\u0080", "x", "\u0080"},             // a control character the code page has not
        {"\u0100", "", "\u0100"},    // just past Latin-1
        // Malformed UTF-8: cut short, an overlong form, a surrogate, beyond U+10FFFF.
        {"ok\xC3", "ok", "\uFFFD"},
        {"\xC0\xAF", "", "\uFFFD"},
        {"\xED\xA0\x80", "", "\uFFFD"},
        {"\xF4\x90\x80\x80", "", "\uFFFD"},
    };
    for (const Case& c : cases) {
        std::string bytes = "old", refused = "old";
        EXPECT_EQ(EncodeCp1252(c.text, bytes, refused), c.refused.empty()) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
        EXPECT_EQ(refused, c.refused) << c.text;
    }
}

TEST(StoredLabelText, RefusesByCharacterThenCountsTheStoredBytes) {
    struct Case {
        std::string typed;
        int limit;
        std::string stored, message;
    } cases[] = {
        {"€uro", 10, Bytes({0x80, 'u', 'r', 'o'}), ""},
        // Ten euro signs are 30 bytes typed and 10 stored: they fit.
        {"€€€€€€€€€€", 10, std::string(10, '\x80'), ""},
        {"€€€€€€€€€€€", 10, "", "Please enter no more than 10 characters."},
        {"Vorheizen läuft", 15, "Vorheizen l\xE4uft", ""},
        {"Vorheizen läuft!", 15, "", "Please enter no more than 15 characters."},
        {"Łódź", 10, "", "The character 'Ł' can not be stored in a label"},
        {"日本語のテキストです", 15, "", "The character '日' can not be stored in a label"},
        // A refused character is named even when the text is too long as well.
        {"0123456789 Ł", 10, "", "The character 'Ł' can not be stored in a label"},
    };
    for (const Case& c : cases) {
        ScriptedPrompt prompt;
        std::string stored = "kept";
        EXPECT_EQ(StoredLabelText(c.typed, c.limit, stored, prompt), c.message.empty()) << c.typed;
        EXPECT_EQ(stored, c.message.empty() ? c.stored : "kept") << c.typed;
        EXPECT_EQ(prompt.texts, c.message.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.message})
            << c.typed;
    }
    EXPECT_EQ(ShownLabelText(Bytes({0x80, 'u', 'r', 'o'})), "€uro");
}

}  // namespace
