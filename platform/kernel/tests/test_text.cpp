// Code page 936 text routines: multi-byte string functions, character stepping, conversions to and
// from UTF-16, and global memory blocks.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cp936.h"
#include "mbstring.h"
#include "winbase.h"

namespace {

const unsigned char* U(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

TEST(Text, BackslashSearchesNeverStopOnATrailByte) {
    // "C:\dir\x乗" where 乗 is 0x81 0x5C: the last real backslash is the one before "x".
    const char* path = "C:\\dir\\x\x81\x5c";
    const unsigned char* last = _mbsrchr(U(path), '\\');
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(reinterpret_cast<const char*>(last) - path, 6);
    const char* s = "\x81\x5c" "a\\";
    EXPECT_EQ(reinterpret_cast<const char*>(_mbschr(U(s), '\\')) - s, 3);
    EXPECT_EQ(_mbschr(U("\x81\x5c"), '\\'), nullptr);
    const char* ab = "ab";
    EXPECT_EQ(reinterpret_cast<const char*>(_mbschr(U(ab), 0)) - ab, 2);  // the terminator itself
    const char* dbl = "x\x81\x5c";
    EXPECT_EQ(reinterpret_cast<const char*>(_mbschr(U(dbl), 0x815C)) - dbl, 1);  // a double-byte character itself
    const char* hay = "\x81\x5c\x5c" "b";  // the "\\b" inside starts at the second '\\' only
    EXPECT_EQ(reinterpret_cast<const char*>(_mbsstr(U(hay), U("\\b"))) - hay, 2);
}

TEST(Text, CaseChangesTouchAsciiLettersOnly) {
    // 0x81 0x41 and 0x81 0x61 are two different characters whose trail bytes are 'A' and 'a'.
    EXPECT_NE(_mbsicmp(U("\x81\x41"), U("\x81\x61")), 0);
    EXPECT_EQ(_mbsicmp(U("SETUP.LOG"), U("setup.log")), 0);
    EXPECT_EQ(_mbsicmp(U("C:\\Program Files\\\x81\x41"), U("c:\\PROGRAM FILES\\\x81\x41")), 0);
    EXPECT_LT(_mbsicmp(U("abc"), U("ABD")), 0);
    EXPECT_GT(_mbsicmp(U("abc"), U("AB")), 0);
    EXPECT_EQ(_mbsnbicmp(U("GLB1A2B.EXE"), U("glb1a2b.xxx"), 8), 0);
    char buf[] = "ABC\x81\x41" "D";
    _mbslwr(reinterpret_cast<unsigned char*>(buf));
    EXPECT_STREQ(buf, "abc\x81\x41" "d");
    _mbsupr(reinterpret_cast<unsigned char*>(buf));
    EXPECT_STREQ(buf, "ABC\x81\x41" "D");
    EXPECT_EQ(lstrcmpiA("Unwise.EXE", "UNWISE.exe"), 0);
}

TEST(Text, CharacterStepping) {
    const char* s = "a\x81\x5c" "b";
    EXPECT_EQ(CharNextA(s), s + 1);
    EXPECT_EQ(CharNextA(s + 1), s + 3);
    EXPECT_EQ(CharPrevA(s, s + 3), s + 1);
    EXPECT_EQ(CharPrevA(s, s), s);
    EXPECT_EQ(CharNextA(s + 4), s + 4);  // stays on the end
    EXPECT_EQ(_mbsinc(U(s) + 1), U(s) + 3);
    EXPECT_EQ(_mbsdec(U(s), U(s) + 3), U(s) + 1);
    EXPECT_EQ(_mbslen(U(s)), 3u);
    EXPECT_TRUE(IsDBCSLeadByte(0x81));
    EXPECT_FALSE(IsDBCSLeadByte('a'));
    EXPECT_FALSE(IsDBCSLeadByte(0x80));
    char out[4];
    lstrcpynA(out, "abcdef", sizeof out);
    EXPECT_STREQ(out, "abc");
}

TEST(Text, WideConversions) {
    std::string a = std::string("C:\\") + A936("开始菜单") + "\\x.lnk";
    int need = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, a.c_str(), -1, nullptr, 0);
    EXPECT_EQ(need, 3 + 4 + 6 + 1);  // NUL included
    WCHAR w[260];
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, a.c_str(), -1, w, 260), need);
    EXPECT_EQ(w[3], 0x5F00);  // 开
    EXPECT_EQ(w[need - 1], 0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, a.c_str(), -1, w, 5), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    char back[260];
    int n = WideCharToMultiByte(CP_ACP, 0, w, -1, back, sizeof back, nullptr, nullptr);
    EXPECT_EQ(n, (int)a.size() + 1);
    EXPECT_STREQ(back, a.c_str());
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "\x81", 1, w, 260), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_UNICODE_TRANSLATION);
    // UTF-8 both ways, beyond the basic plane too.
    const char* u8 = "\xe4\xb8\xad\xf0\x9f\x98\x80";  // 中 and a face
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, u8, -1, w, 260), 4);
    EXPECT_EQ(w[0], 0x4E2D);
    EXPECT_EQ(w[1], 0xD83D);
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, w, -1, back, sizeof back, nullptr, nullptr), 8);
    EXPECT_STREQ(back, u8);
}

// A936 converts what the argument holds at the call: a buffer reused for other texts (a loop's
// string, an array rewritten) gives each text its own conversion, and every result stays valid.
TEST(Text, FixedTextsConvertByContentsNotByAddress) {
    char buf[32];
    snprintf(buf, sizeof buf, "%s", "中");
    const char* first = A936(buf);
    snprintf(buf, sizeof buf, "%s", "文");
    const char* second = A936(buf);
    EXPECT_STREQ(first, "\xD6\xD0");
    EXPECT_STREQ(second, "\xCE\xC4");

    // The same string object over a loop, as a table of page texts is filled.
    std::vector<const char*> results;
    for (int i = 0; i < 300; ++i) {
        const std::string text = "文字" + std::to_string(i);
        results.push_back(A936(text.c_str()));
    }
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(results[static_cast<size_t>(i)], utf8_to_cp936("文字" + std::to_string(i))) << i;
    // The earlier results survive all the conversions made since.
    EXPECT_STREQ(first, "\xD6\xD0");
    EXPECT_STREQ(A936(""), "");
}

// The system converter called afresh on the whole text, what does not convert replaced by one "?"
// per byte: the result the conversions must give.
std::string Iconv(const char* to, const char* from, std::string_view in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) ADD_FAILURE() << "no converter " << from << " -> " << to;
    std::string out;
    char buf[64];
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
        ++src;
        --left;
        out += '?';
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

std::string Utf8(uint32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

TEST(Text, ConversionsGiveTheSystemConvertersBytes) {
    struct Case {
        std::string in, out;
    };
    const Case toCp936[] = {
        {"", ""},
        {"plain ASCII, longer than one word of eight bytes", "plain ASCII, longer than one word of eight bytes"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"中文", "\xD6\xD0\xCE\xC4"},
        {"\xF0\x9F\x98\x80", "????"},          // beyond the plane
        {"\xE4\xB8", "??"},                    // cut short at the end
        {"\xE4\xB8" "A", "??A"},               // cut short before a letter
        {"\xC0\xAF\xE0\x80\xAF", "?????"},     // overlong forms
        {"\xED\xA0\x80", "???"},               // a surrogate
        {"\xB8\xAD\xFF", "???"},               // stray continuation bytes and a byte never in UTF-8
    };
    for (const Case& c : toCp936) EXPECT_EQ(utf8_to_cp936(c.in), c.out) << c.in;
    const Case toUtf8[] = {
        {"", ""},
        {"\xD6\xD0\xCE\xC4 x", "中文 x"},
        {"\x81", "?"},            // a lead byte at the end
        {"\x81\x30", "?0"},        // a lead byte before a byte that cannot follow it
        {"\x81\x7F\x81\x40", "?\x7F\xE4\xB8\x82"},  // after the lone lead byte the next one starts a character
        {std::string("\xD6\0", 2), std::string("?\0", 2)},
    };
    for (const Case& c : toUtf8) EXPECT_EQ(cp936_to_utf8(c.in), c.out) << c.in;

    // Every character of the plane and some beyond it, one by one and all in one text.
    std::string all;
    for (uint32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string one = Utf8(c);
        ASSERT_EQ(utf8_to_cp936(one), Iconv("CP936", "UTF-8", one)) << std::hex << c;
        all += one;
    }
    for (uint32_t c : {0x10000u, 0x1F600u, 0x20000u, 0x10FFFFu}) all += Utf8(c);
    std::string cp = utf8_to_cp936(all);
    EXPECT_EQ(cp, Iconv("CP936", "UTF-8", all));
    EXPECT_EQ(cp936_to_utf8(cp), Iconv("UTF-8", "CP936", cp));

    // Every pair of bytes, each alone and each before a line break.
    std::string pairs;
    for (unsigned lead = 0x80; lead < 0x100; ++lead)
        for (unsigned trail = 0; trail < 0x100; ++trail) {
            const std::string two{static_cast<char>(lead), static_cast<char>(trail)};
            ASSERT_EQ(cp936_to_utf8(two), Iconv("UTF-8", "CP936", two)) << std::hex << lead << " " << trail;
            pairs += two + "\n";
        }
    EXPECT_EQ(cp936_to_utf8(pairs), Iconv("UTF-8", "CP936", pairs));
    EXPECT_EQ(utf8_to_cp936(pairs), Iconv("CP936", "UTF-8", pairs));

    // Random texts mixing whole characters, their pieces and stray bytes, both ways.
    std::mt19937 rng(936);
    const std::string pieces[] = {"a", " ", std::string(1, '\0'), "\xE4", "\xB8", "\xAD", "\xE4\xB8\xAD", "\xC3\xA9", "\xF0\x9F\x98\x80",
                                  "\xD6\xD0", "\x81", "\xFE", "\x80", "\xFF", "\x40", "\x7F", "\xA1\xA1", "\xEF\xBF\xBD"};
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        int n = static_cast<int>(rng() % 24);
        for (int k = 0; k < n; ++k) text += pieces[rng() % (sizeof pieces / sizeof *pieces)];
        ASSERT_EQ(utf8_to_cp936(text), Iconv("CP936", "UTF-8", text)) << i;
        ASSERT_EQ(cp936_to_utf8(text), Iconv("UTF-8", "CP936", text)) << i;
    }
}

TEST(Text, GlobalMemory) {
    HGLOBAL m = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GlobalSize(m), 100u);
    auto* p = static_cast<unsigned char*>(GlobalLock(m));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), m);  // a movable block's handle is not its address
    EXPECT_EQ(p[99], 0);
    std::memset(p, 7, 100);
    EXPECT_EQ(GlobalHandle(p), m);
    EXPECT_FALSE(GlobalUnlock(m));  // no locks left
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    ASSERT_EQ(GlobalReAlloc(m, 200, GMEM_ZEROINIT), m);
    p = static_cast<unsigned char*>(GlobalLock(m));
    EXPECT_EQ(p[99], 7);
    EXPECT_EQ(p[199], 0);
    GlobalUnlock(m);
    EXPECT_EQ(GlobalFree(m), nullptr);
    EXPECT_EQ(GlobalSize(m), 0u);
    EXPECT_EQ(GlobalFree(m), m);  // a second free fails

    HGLOBAL f = GlobalAlloc(GMEM_FIXED, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(GlobalLock(f), f);  // a fixed block's handle is its address
    EXPECT_EQ(GlobalSize(f), 0u);
    EXPECT_EQ(GlobalFree(f), nullptr);
}

}  // namespace
