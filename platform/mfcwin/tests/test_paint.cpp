// Drawing through the DC classes: a paint DC validates what it painted, client DCs draw at once.
#include "fixture.h"
#include "gdi_surface.h"

namespace {

class CPaintWnd : public CWnd {
public:
    int paints = 0;
    RECT paintRect{};
    afx_msg void OnPaint() {
        ++paints;
        CPaintDC dc(this);
        paintRect = dc.m_ps.rcPaint;
        dc.FillSolidRect(0, 0, 20, 20, RGB(255, 0, 0));
        CBrush green(RGB(0, 255, 0));
        CPen black(PS_SOLID, 1, RGB(0, 0, 0));
        CBrush* oldBrush = dc.SelectObject(&green);
        CPen* oldPen = dc.SelectObject(&black);
        dc.Rectangle(20, 0, 40, 20);
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPaintWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

uint32_t At(HWND h, int x, int y) { return ut::WindowImage(h).at(x, y); }

class MfcPaintTest : public MfcTest {};

TEST_F(MfcPaintTest, PaintDCValidatesAndDrawsInTheClientArea) {
    CPaintWnd w;
    ASSERT_TRUE(w.CreateEx(0, kPlainClass, "p", WS_POPUP | WS_VISIBLE, 10, 10, 80, 40, nullptr, nullptr));
    ut::PumpUntilIdle();
    EXPECT_EQ(w.paints, 1);  // painted once: the paint DC took the update region away
    EXPECT_EQ(w.paintRect.right, 80);
    EXPECT_EQ(At(w.m_hWnd, 5, 5), 0xFF0000u);
    EXPECT_EQ(At(w.m_hWnd, 30, 10), 0x00FF00u);  // inside the framed rectangle: the selected brush
    EXPECT_EQ(At(w.m_hWnd, 20, 10), 0x000000u);  // its frame: the selected pen

    w.InvalidateRect(CRect(0, 0, 10, 10), FALSE);
    ut::PumpUntilIdle();
    EXPECT_EQ(w.paints, 2);
    EXPECT_EQ(CRect(w.paintRect), CRect(0, 0, 10, 10));

    {
        CClientDC dc(&w);  // outside WM_PAINT, visible at once
        dc.FillSolidRect(CRect(50, 0, 60, 10), RGB(0, 0, 255));
        EXPECT_EQ(dc.GetBkColor(), RGB(0, 0, 255));  // as the class library leaves it
    }
    EXPECT_EQ(At(w.m_hWnd, 55, 5), 0x0000FFu);
}

}  // namespace
