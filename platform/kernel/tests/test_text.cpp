// Code page 936 text routines: multi-byte string functions, character stepping, conversions to and
// from UTF-16, and global memory blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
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
