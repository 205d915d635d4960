// Progress bars: ranges, clamping, stepping and the filled share drawn at once.
#include "fixture.h"

namespace {

class ProgressTest : public ControlsTest {
protected:
    // How far the bar reaches along the middle row, in percent of the inside (within a 1-pixel edge).
    int FilledPercent(HWND bar) {
        RECT rc;
        GetClientRect(bar, &rc);
        int y = rc.bottom / 2, last = 1;
        for (int x = 2; x < rc.right - 2; ++x)
            if (Pixel(bar, x, y) == Sys(COLOR_HIGHLIGHT)) last = x;
        int inner = rc.right - 4;
        return inner > 0 ? (last - 1) * 100 / inner : 0;
    }
};

}  // namespace

TEST_F(ProgressTest, PositionsOutsideTheRangeShowFullOrEmpty) {
    HWND bar = Make(PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 300, 18, 1002);
    SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 999));
    struct Case {
        int pos;
        int lo_percent, hi_percent;
        int reads_back;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {500, 48, 51, 500}, {999, 99, 100, 999}, {1000, 99, 100, 999}, {1200, 99, 100, 999}, {-5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SendMessageA(bar, PBM_SETPOS, WPARAM(c.pos), 0);  // drawn at once: no message loop runs here
        int p = FilledPercent(bar);
        EXPECT_GE(p, c.lo_percent) << c.pos;
        EXPECT_LE(p, c.hi_percent) << c.pos;
        EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), c.reads_back) << c.pos;
    }
    // full means the last pixel column too
    SendMessageA(bar, PBM_SETPOS, 1200, 0);
    RECT rc;
    GetClientRect(bar, &rc);
    EXPECT_EQ(Pixel(bar, rc.right - 3, rc.bottom / 2), Sys(COLOR_HIGHLIGHT));
    Snapshot(parent, "progress_full");
}

TEST_F(ProgressTest, RangesDeltasAndSteps) {
    HWND bar = Make(PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 16, 1);
    EXPECT_EQ(SendMessageA(bar, PBM_SETRANGE32, 10, 20), MAKELONG(0, 100)) << "the old range comes back";
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 10) << "the position follows the range";
    PBRANGE r{};
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r)), 10);
    EXPECT_EQ(r.iHigh, 20);
    EXPECT_EQ(SendMessageA(bar, PBM_DELTAPOS, 4, 0), 10);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 14);
    SendMessageA(bar, PBM_SETSTEP, 5, 0);
    SendMessageA(bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 19);
    SendMessageA(bar, PBM_STEPIT, 0, 0);  // past the end it starts over
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 14);
    // an empty range (0 / 0) draws an empty bar, never divides by zero
    SendMessageA(bar, PBM_SETRANGE32, 0, 0);
    SendMessageA(bar, PBM_SETPOS, 5, 0);
    EXPECT_EQ(FilledPercent(bar), 0);
    // a huge range does not overflow
    SendMessageA(bar, PBM_SETRANGE32, 0, 0x7FFFFFFF);
    SendMessageA(bar, PBM_SETPOS, 0x7FFFFFFE, 0);
    EXPECT_GE(FilledPercent(bar), 99);
}
