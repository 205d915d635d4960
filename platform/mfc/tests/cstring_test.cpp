#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "afx.h"
#include "cp936.h"

namespace {

// "誠" is D5 5C in code page 936: its second byte is a backslash.
const char* kTrail = A936("誠");

TEST(CStringSearch, BackslashNeverMatchesTrailByte) {
    ASSERT_STREQ(kTrail, "\xD5\x5C");
    CString path = A936("C:\\誠\\誠");  // C : \ D5 5C \ D5 5C
    ASSERT_EQ(path.GetLength(), 8);
    EXPECT_EQ(path.Find('\\'), 2);
    EXPECT_EQ(path.Find('\\', 3), 5);
    EXPECT_EQ(path.Find('\\', 6), -1);
    EXPECT_EQ(path.ReverseFind('\\'), 5);
    EXPECT_EQ(path.FindOneOf("/\\"), 2);
    EXPECT_EQ(path.Mid(path.ReverseFind('\\') + 1), CString(kTrail));

    CString only = kTrail;  // a double-byte character alone holds no separator
    EXPECT_EQ(only.Find('\\'), -1);
    EXPECT_EQ(only.ReverseFind('\\'), -1);
    EXPECT_EQ(only.FindOneOf("\\"), -1);
    EXPECT_EQ(only.Find("\\"), -1);

    // A substring match must begin on a character boundary too: "\\a" inside D5 5C 61 is no match.
    CString s = CString(kTrail) + "a\\a";
    EXPECT_EQ(s.Find("\\a"), 3);
    // A lead byte at the very end stands alone and is found as itself.
    CString cut("ab\xD5");
    EXPECT_EQ(cut.Find('\xD5'), 2);
}

TEST(CStringSearch, FindVariants) {
    CString s("a.b.exe");
    EXPECT_EQ(s.Find('.'), 1);
    EXPECT_EQ(s.Find('.', 2), 3);
    EXPECT_EQ(s.Find(".exe"), 3);
    EXPECT_EQ(s.Find("x", 100), -1);
    EXPECT_EQ(s.Find('a', -5), 0);
    EXPECT_EQ(s.Find(""), 0);
    EXPECT_EQ(s.ReverseFind('.'), 3);
    EXPECT_EQ(s.ReverseFind('z'), -1);
    EXPECT_EQ(s.FindOneOf("xe"), 4);
    EXPECT_EQ(s.FindOneOf(""), -1);
    EXPECT_EQ(s.Find('\0'), -1);
    // A double-byte character in the set matches as a whole character only.
    CString t = CString("x") + A936("中文");
    EXPECT_EQ(t.FindOneOf(A936("文")), 3);
    EXPECT_EQ(t.Find(A936("文")), 3);
}

TEST(CStringCase, OnlyAsciiLettersChange) {
    // "誠" D5 5C and "程" B3 CC: neither byte may change; 0x5C and ASCII letters around them do.
    CString s = A936("ABC誠Z程序xY\\Q");
    std::string before((LPCSTR)s);
    s.MakeLower();
    std::string want = before;
    for (char& c : want)
        if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
    EXPECT_EQ(std::string((LPCSTR)s), want);
    EXPECT_EQ(s, CString(A936("abc誠z程序xy\\q")));
    s.MakeUpper();
    EXPECT_EQ(s, CString(A936("ABC誠Z程序XY\\Q")));

    // A trail byte in the letter range (0xA3 0xC1 is full-width A; 0x81 0x41 has trail 'A') stays.
    CString t("\x81\x41" "B");
    t.MakeLower();
    EXPECT_STREQ((LPCSTR)t, "\x81\x41" "b");
    t.MakeUpper();
    EXPECT_STREQ((LPCSTR)t, "\x81\x41" "B");
}

TEST(CStringCompare, OrderAndCase) {
    CString a("Setup.LOG");
    EXPECT_EQ(a.CompareNoCase("setup.log"), 0);
    EXPECT_NE(a.Compare("setup.log"), 0);
    EXPECT_LT(CString("abc").Compare("abd"), 0);
    EXPECT_GT(CString("abc").Compare("ab"), 0);
    EXPECT_EQ(CString().Compare(""), 0);
    EXPECT_EQ(CString().Compare(nullptr), 0);
    EXPECT_TRUE(CString("a") == "a");
    EXPECT_TRUE("a" == CString("a"));
    EXPECT_TRUE(CString("a") != CString("b"));
    EXPECT_TRUE(CString("a") < CString("b"));
    EXPECT_TRUE(CString("b") > "a");
    // A double-byte character orders above every single byte, 0xFF included.
    EXPECT_GT(CString(A936("中")).Compare("\xFF"), 0);
    // Case folding leaves double-byte characters alone: 81 41 and 81 61 differ.
    EXPECT_NE(CString("\x81\x41").CompareNoCase("\x81\x61"), 0);
    EXPECT_EQ(CString(A936("程序A")).CompareNoCase(A936("程序a")), 0);
    EXPECT_LT(CString("a").CompareNoCase("B"), 0);
}

TEST(CStringExtract, EdgeIndices) {
    CString s("abcdef");
    struct Case {
        CString got;
        const char* want;
    } cases[] = {
        {s.Left(0), ""},       {s.Left(-1), ""},      {s.Left(3), "abc"},    {s.Left(6), "abcdef"},
        {s.Left(99), "abcdef"}, {s.Right(0), ""},     {s.Right(2), "ef"},    {s.Right(99), "abcdef"},
        {s.Right(-3), ""},     {s.Mid(0), "abcdef"},  {s.Mid(2), "cdef"},    {s.Mid(6), ""},
        {s.Mid(7), ""},        {s.Mid(-2), "abcdef"}, {s.Mid(1, 2), "bc"},   {s.Mid(4, 99), "ef"},
        {s.Mid(2, -1), ""},    {s.Mid(-1, 2), "ab"},  {s.Mid(6, 1), ""},     {CString().Mid(0, 1), ""},
    };
    for (const auto& c : cases) EXPECT_STREQ((LPCSTR)c.got, c.want);
    EXPECT_EQ(s.GetAt(0), 'a');
    EXPECT_EQ(s[5], 'f');
    EXPECT_EQ(s.GetAt(6), '\0');
    EXPECT_EQ(s.GetAt(-1), '\0');
    s.SetAt(0, 'X');
    s.SetAt(99, 'Y');
    EXPECT_EQ(s, "Xbcdef");
}

TEST(CStringTrim, WhiteSpaceAndTargets) {
    CString s(" \t\r\nabc \r\n");
    s.TrimRight();
    EXPECT_EQ(s, " \t\r\nabc");
    s.TrimLeft();
    EXPECT_EQ(s, "abc");

    // The last character of a setup.log line read in text mode is a CR.
    CString line("C:\\a.txt\r");
    line.TrimRight('\r');
    EXPECT_EQ(line, "C:\\a.txt");

    CString t("xxyabcyx");
    t.TrimLeft("xy");
    EXPECT_EQ(t, "abcyx");
    t.TrimRight("xy");
    EXPECT_EQ(t, "abc");

    // Trail byte 0x5C is no backslash to trim; the real one after it is.
    CString u = CString(A936("誠")) + "\\\\";
    u.TrimRight('\\');
    EXPECT_STREQ((LPCSTR)u, "\xD5\x5C");
    u.TrimRight("\\");
    EXPECT_STREQ((LPCSTR)u, "\xD5\x5C");

    CString all("   ");
    all.TrimRight();
    EXPECT_TRUE(all.IsEmpty());
    // Only ASCII white space is trimmed; the ideographic space is a character like any other.
    CString v(A936("中 　"));
    v.TrimRight();
    EXPECT_EQ(v, CString(A936("中 　")));
    v.TrimLeft(A936("中"));
    EXPECT_EQ(v, CString(A936(" 　")));
}

TEST(CStringFormat, PrintfStyle) {
    CString s;
    s.Format("&LEN:%d,SEEK:%d.", 3163, 5973374);
    EXPECT_EQ(s, "&LEN:3163,SEEK:5973374.");
    EXPECT_EQ(s.GetLength(), 23);

    CString title(A936("示例"));
    s.Format(A936("正在准备卸载%s..."), title);  // a CString argument goes in as its text
    EXPECT_EQ(s, CString(A936("正在准备卸载示例...")));
    s.Format("%s|%5.2f|%x|%c|%u", (LPCSTR)title, 2.5, 255, 'Q', 7u);
    EXPECT_EQ(s, CString(A936("示例")) + "| 2.50|ff|Q|7");
    s.Format("no args");
    EXPECT_EQ(s, "no args");

    // Longer than any first guess.
    std::string big(5000, 'z');
    s.Format("[%s]", big.c_str());
    EXPECT_EQ(s.GetLength(), 5002);
    EXPECT_EQ(s.Right(2), "z]");
}

TEST(CStringBuffer, GetAndRelease) {
    CString s("abc");
    char* p = s.GetBuffer(10);
    std::strcpy(p, "hello worl");  // 10 bytes and the NUL
    s.ReleaseBuffer(5);
    EXPECT_EQ(s, "hello");

    CString t;
    p = t.GetBuffer(255);
    std::strcpy(p, "C:\\TEMP\\");
    t.ReleaseBuffer();  // -1: up to the NUL
    EXPECT_EQ(t, "C:\\TEMP\\");
    EXPECT_EQ(t.GetLength(), 8);

    // A smaller request keeps the existing text in the buffer.
    p = t.GetBuffer(2);
    EXPECT_STREQ(p, "C:\\TEMP\\");
    p[2] = '\0';
    t.ReleaseBuffer();
    EXPECT_EQ(t, "C:");

    p = t.GetBufferSetLength(4);
    std::memcpy(p, "wxyz", 4);
    t.ReleaseBuffer(4);
    EXPECT_EQ(t, "wxyz");
    t.GetBuffer(6);
    t.ReleaseBuffer(99);  // clamped to the buffer, then cut at the first NUL
    EXPECT_EQ(t, "wxyz");
}

TEST(CStringBasics, ConstructAssignConcat) {
    EXPECT_TRUE(CString().IsEmpty());
    EXPECT_TRUE(CString((LPCSTR)nullptr).IsEmpty());
    EXPECT_EQ(CString('-', 3), "---");
    EXPECT_TRUE(CString('-', 0).IsEmpty());
    EXPECT_EQ(CString("abcdef", 3), "abc");
    EXPECT_EQ(CString("ab\0cd", 5), "ab");

    // Every byte 0x01-0xFF survives, the field-table terminators included.
    std::string bytes;
    for (int b = 1; b < 256; ++b) bytes.push_back((char)b);
    CString all(bytes.c_str());
    ASSERT_EQ(all.GetLength(), 255);
    for (int i = 0; i < 255; ++i) EXPECT_EQ((unsigned char)all[i], (unsigned)(i + 1));

    CString s = "a";
    s += CString("b");
    s += "c";
    s += 'd';
    s += (LPCSTR)nullptr;
    EXPECT_EQ(s, "abcd");
    EXPECT_EQ(s + "e", "abcde");
    EXPECT_EQ("0" + s, "0abcd");
    EXPECT_EQ(s + '!', "abcd!");
    EXPECT_EQ('<' + s, "<abcd");
    EXPECT_EQ(s + s, "abcdabcd");
    // Assigning or appending a text's own bytes.
    const CString& alias = s;
    s = alias;
    EXPECT_EQ(s, "abcd");
    s = (LPCSTR)s + 1;
    EXPECT_EQ(s, "bcd");
    s += (LPCSTR)s;
    EXPECT_EQ(s, "bcdbcd");
    s = 'z';
    EXPECT_EQ(s, "z");
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_STREQ((LPCSTR)s, "");
}

TEST(CStringSpan, IncludingExcludingReverse) {
    CString s("123abc");
    EXPECT_EQ(s.SpanIncluding("0123456789"), "123");
    EXPECT_EQ(s.SpanExcluding("a"), "123");
    CString r = CString("ab") + A936("中");
    r.MakeReverse();
    EXPECT_EQ(r, CString(A936("中")) + "ba");
}

class Base : public CObject {
    DECLARE_DYNAMIC(Base)
};
IMPLEMENT_DYNAMIC(Base, CObject)
class Made : public Base {
    DECLARE_DYNCREATE(Made)
};
IMPLEMENT_DYNCREATE(Made, Base)

TEST(CObjectRuntime, KindAndCreation) {
    Made m;
    EXPECT_TRUE(m.IsKindOf(RUNTIME_CLASS(Made)));
    EXPECT_TRUE(m.IsKindOf(RUNTIME_CLASS(Base)));
    EXPECT_TRUE(m.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(m.IsKindOf(RUNTIME_CLASS(CFile)));
    EXPECT_STREQ(m.GetRuntimeClass()->m_lpszClassName, "Made");
    CObject* o = RUNTIME_CLASS(Made)->CreateObject();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(Base)));
    delete o;
    EXPECT_EQ(RUNTIME_CLASS(Base)->CreateObject(), nullptr);
}

}  // namespace
