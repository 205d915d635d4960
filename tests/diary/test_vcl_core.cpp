// The class library's text, date, list and ownership basics.
#include <gtest/gtest.h>

#include <cmath>

#include "cp936.h"
#include "vcl.h"

TEST(VclAnsiStringTest, OperationsCountBytesAndRespectDoubleByteCharacters) {
    AnsiString s = A936("日记Diary");
    // Length counts bytes: two double-byte characters make 4, plus 5 for "Diary", gives 9.
    EXPECT_EQ(s.Length(), 9);
    EXPECT_EQ(s.SubString(5, 5), "Diary");
    // A start of 0 gives the first bytes, here the two bytes of the first character.
    EXPECT_EQ(s.SubString(0, 2), AnsiString(A936("日")));
    // A count past the end is cut short, so bytes 8 to 9 give "ry".
    EXPECT_EQ(s.SubString(8, 100), "ry");
    EXPECT_EQ(s.SubString(20, 1), "");
    // "中文" is D6 D0 CE C4: the bytes D0 CE are "形", which the text does not hold.
    EXPECT_EQ(AnsiString(A936("中文")).Pos(A936("形")), 0);
    // The search steps by whole characters: "形" is found at byte 5, after the four bytes of "中文".
    EXPECT_EQ(AnsiString(A936("中文形")).Pos(A936("形")), 5);
    EXPECT_EQ(AnsiString(" \t x y \r\n").Trim(), "x y");
    // Only ASCII letters change, and the double-byte character's bytes stay as they are.
    EXPECT_EQ(AnsiString(A936("aB日z")).UpperCase(), AnsiString(A936("AB日Z")));
    EXPECT_EQ(AnsiString("a") + "b" + AnsiString("c"), "abc");
    EXPECT_EQ(IntToStr(-42), "-42");
    // Blanks around the digits are ignored.
    EXPECT_EQ(AnsiString(" 17 ").ToInt(), 17);
    try {
        AnsiString("12x").ToInt();
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "'12x' is not a valid integer value");
    }
}

TEST(VclDateTest, DashDateTextsConvertFromTheirOwnNumbers) {
    struct Case {
        const char* text;
        int y, m, d;
    } ok[] = {{"2004-8-5", 2004, 8, 5}, {"2004-08-05", 2004, 8, 5}, {"2000-2-29", 2000, 2, 29}, {"2010-12-31", 2010, 12, 31},
              {"1899-12-30", 1899, 12, 30}, {"9999-12-31", 9999, 12, 31}, {"1-1-1", 1, 1, 1},
              {"2004-008-005", 2004, 8, 5}, {"02004-8-05", 2004, 8, 5}};  // any leading zeros: still the same three numbers
    for (const auto& c : ok) {
        TDateTime d = StrToDate(c.text);
        unsigned short y, m, dd;
        d.DecodeDate(&y, &m, &dd);
        EXPECT_EQ(y, c.y) << c.text;
        EXPECT_EQ(m, c.m) << c.text;
        EXPECT_EQ(dd, c.d) << c.text;
        // A value equal to its floor has no time-of-day fraction.
        EXPECT_EQ(d.Val(), std::floor(d.Val())) << "time part 0 for " << c.text;
    }
    // Day 0 of the date count is 1899-12-30.
    EXPECT_EQ(StrToDate("1899-12-30").Val(), 0.0);
    EXPECT_EQ(StrToDate("2004-8-5").IsoText(), "2004-08-05");
    // IsoText pads with zeros, and DateString does not.
    EXPECT_EQ(StrToDate("2004-08-05").DateString(), "2004-8-5");
}

TEST(VclDateTest, OtherTextsFailWithThePlatformMessage) {
    const char* bad[] = {"2004-2-30", "2001-2-29", "2100-2-29", "2004-4-31", "2004-13-1", "2004-0-1", "2004-1-0", "0-1-1",
                         "2004/8/5", "8-5-2004x", "2004-8", "2004-8-5-1", " 2004-8-5", "2004-8-5 ", "2004--8-5", "+2004-8-5",
                         "2004-+8-5", "20040-1-1", "2004-100-5", "00-1-1", "", "-", "--", "abc", A936("二〇〇四-8-5")};
    for (const char* text : bad) {
        TDateTime d;
        // Each text must fail both ways: TryStrToDate returns false, and StrToDate throws with the
        // text quoted in its message.
        EXPECT_FALSE(TryStrToDate(text, d)) << text;
        try {
            StrToDate(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message, AnsiString("'") + text + "' is not a valid date");
        }
    }
}

TEST(VclDateTest, EveryDayOfFourCenturiesEncodesAndDecodesBack) {
    TDateTime prev = EncodeDate(1600, 1, 1);
    for (int y = 1600; y <= 2400; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysInAMonth(static_cast<unsigned short>(y), static_cast<unsigned short>(m)); ++d) {
                if (y == 1600 && m == 1 && d == 1) continue;
                TDateTime t = EncodeDate(static_cast<unsigned short>(y), static_cast<unsigned short>(m), static_cast<unsigned short>(d));
                // Consecutive days must differ by exactly 1 across every leap rule. The years
                // 1700, 1800, 1900, 2100 and 2200 have no Feb 29, and 2000 and 2400 do.
                ASSERT_EQ(t.Val(), prev.Val() + 1) << y << "-" << m << "-" << d;
                unsigned short yy, mm, dd;
                t.DecodeDate(&yy, &mm, &dd);
                ASSERT_TRUE(yy == y && mm == m && dd == d) << y << "-" << m << "-" << d;
                prev = t;
            }
    EXPECT_EQ(DaysInAMonth(1900, 2), 28);
    EXPECT_EQ(DaysInAMonth(2000, 2), 29);
}

TEST(VclDateTest, StoredDateTimesReadBack) {
    EXPECT_EQ(StrToDateTime("2004-08-05").Val(), StrToDate("2004-8-5").Val());
    TDateTime t = StrToDateTime("2004-08-05 13:30:15");
    unsigned short h, mi, s, ms;
    t.DecodeTime(&h, &mi, &s, &ms);
    // Packing the parts gives 13, 30 and 15 as 133015.
    EXPECT_EQ(h * 10000 + mi * 100 + s, 133015);
    EXPECT_EQ(t.IsoText(), "2004-08-05 13:30:15");
    EXPECT_THROW(StrToDateTime("2004-08-05 25:00"), EConvertError);
}

TEST(VclStringsTest, TextSplitsAndJoinsLinesAndEveryChangeIsReported) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    list.Clear();
    list.Add("select * from Diary");
    list.Add("where Write_Date=:Date");
    // Clear counts as a change even on an empty list, so Clear and the two Adds make 3.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(list.Text(), "select * from Diary\r\nwhere Write_Date=:Date\r\n");
    // The text splits at CR LF, a lone LF and a lone CR. The result is "a", "b", "c", "", "d",
    // where "\r\r" makes the empty fourth line.
    list.SetText("a\r\nb\nc\r\rd");
    EXPECT_EQ(changes, 4) << "one change for a whole text";
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list[3], "");
    EXPECT_EQ(list[4], "d");
    EXPECT_THROW(list.Get(5), ERangeError);
}

namespace {
struct Tracked : TComponent {
    Tracked(TComponent* owner, std::vector<std::string>& log, const char* name) : TComponent(owner), log_(log) { Name = name; }
    // Each destructor records its name, so the log shows the order of destruction.
    ~Tracked() override { log_.push_back(Name.str()); }
    std::vector<std::string>& log_;
};
}  // namespace

TEST(VclComponentTest, OwnerDestroysWhatItOwnsLatestFirst) {
    std::vector<std::string> log;
    auto* owner = new Tracked(nullptr, log, "Owner");
    new Tracked(owner, log, "First");
    auto* second = new Tracked(owner, log, "Second");
    new Tracked(owner, log, "Third");
    EXPECT_EQ(owner->FindComponent("second"), second);
    EXPECT_EQ(owner->FindComponent("Fourth"), nullptr);
    delete second;  // an owned component destroyed early leaves its owner's list
    EXPECT_EQ(owner->ComponentCount(), 2);
    delete owner;
    // "Owner" comes before its owned components because its own destructor body runs first. The
    // base part then frees the rest, latest first.
    EXPECT_EQ(log, (std::vector<std::string>{"Second", "Owner", "Third", "First"}));
}
