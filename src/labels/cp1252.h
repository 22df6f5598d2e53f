#pragma once
#include <string>
#include <string_view>

// Windows-1252, the code page of the texts the dispenser shows: ASCII, 27 more characters in
// 0x80 to 0x9F ("€" is 0x80; 0x81, 0x8D, 0x8F, 0x90 and 0x9D stand for none), and U+00A0 to
// U+00FF as the bytes 0xA0 to 0xFF.

// The bytes as UTF-8 text. A byte that stands for no character reads as U+FFFD, so that it is
// seen, and refused when the text is stored again.
std::string DecodeCp1252(std::string_view bytes);

// The UTF-8 text as Windows-1252 bytes. False when a character has no byte there: `refused` is
// then the first such character, as UTF-8 (U+FFFD for a malformed sequence), and `bytes` holds
// the bytes before it.
bool EncodeCp1252(std::string_view utf8, std::string& bytes, std::string& refused);
