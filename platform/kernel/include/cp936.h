// Code page 936 (Simplified Chinese, GBK) text: the programs' own text encoding.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// True for a byte that starts a double-byte character (0x81-0xFE).
inline bool IsCp936Lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The parts of a text between separators (any of the bytes in `separators`), empty parts left out. The
// second byte of a double-byte character is never taken for a separator.
std::vector<std::string> cp936_split(std::string_view text, std::string_view separators);

// Conversions; a byte sequence that does not convert is replaced by '?'.
std::string cp936_to_utf8(std::string_view cp936);
std::string utf8_to_cp936(std::string_view utf8);
std::u16string cp936_to_utf16(std::string_view cp936);
std::string utf16_to_cp936(std::u16string_view utf16);
std::u32string cp936_to_utf32(std::string_view cp936);

// A UTF-8 text as code page 936 text, for the programs' fixed texts: A936("初始化数据失败!"). Each
// distinct text is converted once and kept for the life of the program, so the result may be stored
// like a literal. The conversion goes by the text's contents, not its address: a buffer that is
// reused or rewritten gives the conversion of what it holds at the call. Text made at run time in
// any number of variants is better converted with utf8_to_cp936, which keeps nothing.
const char* A936(const char* utf8);
