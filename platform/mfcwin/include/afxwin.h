// The window classes of the class library: the application and thread objects, message maps,
// CWnd and its handle map, dialogs with data exchange, device contexts and drawing objects, the
// standard control wrappers and the global message box.
//
// Everything runs over the window system of platform/user (winuser.h) and the drawing layer of
// platform/gdi (wingdi.h). Text is code page 936; lengths count bytes.
//
// As in afx.h, nothing here throws to the caller. A failed data exchange leaves UpdateData with
// FALSE (CDataExchange::Fail unwinds DoDataExchange internally and UpdateData catches it).
#pragma once
#include <memory>

#include "afx.h"
#include "windows.h"
#include "winuser.h"

#define afx_msg
#define AFX_MSG_CALL
#define AFX_CDECL

#ifndef ID_HELP
// Each help id and help command below is defined only when no earlier header has defined it, so a
// value already set by the window-system headers stays in force.
#define ID_HELP 0xE146
#endif
#ifndef ID_CONTEXT_HELP
#define ID_CONTEXT_HELP 0xE145
#endif
#ifndef ID_DEFAULT_HELP
#define ID_DEFAULT_HELP 0xE147
#endif
#ifndef HELP_CONTEXT
// HELP_INDEX and HELP_CONTENTS share one value, so code that compares an nCmd against them cannot
// tell the two apart.
#define HELP_CONTEXT 0x0001L
#define HELP_QUIT 0x0002L
#define HELP_INDEX 0x0003L
#define HELP_CONTENTS 0x0003L
#define HELP_HELPONHELP 0x0004L
#define HELP_FINDER 0x000BL
#endif
// The notification code that ON_COMMAND puts in its entries: a command is matched as WM_COMMAND
// with code 0 and the command's id.
#define CN_COMMAND 0
// Tests only the top bit of a 16-bit id: ID_HELP (0xE146) gives nonzero, an id such as 0x0100
// gives 0. The result is the masked bit, not TRUE.
#define IS_COMMAND_ID(nID) ((nID)&0x8000)

class CCmdTarget;
class CWnd;
class CDC;
class CWinThread;
class CWinApp;
class CDataExchange;

// ---- geometry ----
class CSize : public SIZE {
public:
    // CSize adds no fields to SIZE, so a CSize can be passed wherever a SIZE or a pointer to one
    // is expected.
    CSize() { cx = cy = 0; }
    CSize(int x, int y) { cx = x, cy = y; }
    CSize(SIZE s) { cx = s.cx, cy = s.cy; }
    // Takes a point as a size: x becomes cx and y becomes cy, the mapping CPoint(SIZE) uses in
    // reverse.
    CSize(POINT p) { cx = p.x, cy = p.y; }
    BOOL operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    BOOL operator!=(SIZE s) const { return !(*this == s); }
    // Sums are formed in SIZE's field type and narrowed to int, e.g. (3,4) + (10,-2) gives (13,2).
    CSize operator+(SIZE s) const { return CSize(int(cx + s.cx), int(cy + s.cy)); }
    CSize operator-(SIZE s) const { return CSize(int(cx - s.cx), int(cy - s.cy)); }
};

class CPoint : public POINT {
public:
    CPoint() { x = y = 0; }
    CPoint(int ix, int iy) { x = ix, y = iy; }
    CPoint(POINT p) { x = p.x, y = p.y; }
    CPoint(SIZE s) { x = s.cx, y = s.cy; }
    // Moves the point in place; the POINT overload forwards here, so both shift by the same rule.
    void Offset(int dx, int dy) { x += dx, y += dy; }
    void Offset(POINT p) { Offset(int(p.x), int(p.y)); }
    BOOL operator==(POINT p) const { return x == p.x && y == p.y; }
    BOOL operator!=(POINT p) const { return !(*this == p); }
    void operator+=(SIZE s) { x += s.cx, y += s.cy; }
    void operator-=(SIZE s) { x -= s.cx, y -= s.cy; }
    CPoint operator+(SIZE s) const { return CPoint(int(x + s.cx), int(y + s.cy)); }
    CPoint operator-(SIZE s) const { return CPoint(int(x - s.cx), int(y - s.cy)); }
    // Point minus point gives the distance as a size: (5,7) - (2,3) is (3,4). Point minus size
    // gives a point instead.
    CSize operator-(POINT p) const { return CSize(int(x - p.x), int(y - p.y)); }
};

class CRect : public RECT {
public:
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    // Both RECT constructors copy the four sides through CopyRect; the pointer form reads through
    // r, so r must not be NULL.
    CRect(const RECT& r) { CopyRect(&r); }
    CRect(LPCRECT r) { CopyRect(r); }
    // The far corner is the point plus the size: (10,20) with size (30,40) gives (10,20,40,60).
    CRect(POINT p, SIZE s) { left = p.x, top = p.y, right = p.x + s.cx, bottom = p.y + s.cy; }
    CRect(POINT tl, POINT br) { left = tl.x, top = tl.y, right = br.x, bottom = br.y; }

    // Width and Height are plain differences, so they are negative for a rectangle whose sides are
    // swapped.
    int Width() const { return int(right - left); }
    int Height() const { return int(bottom - top); }
    CSize Size() const { return CSize(Width(), Height()); }
    // Reinterprets left and top as a CPoint; this relies on RECT storing left, top, right, bottom
    // in that order and on CPoint having POINT's layout. Writing through the reference moves the
    // rectangle's corner.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    // The same reinterpretation over right and bottom; assigning to it changes the rectangle's far
    // corner.
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division truncates toward zero: (0,0,5,5) centres at (2,2), and (-5,-5,0,0) at
    // (-2,-2).
    CPoint CenterPoint() const { return CPoint(int((left + right) / 2), int((top + bottom) / 2)); }
    // Lets a CRect be handed straight to functions that take LPRECT or LPCRECT, such as
    // GetClientRect.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Empty means no positive area: (0,0,0,10) and (5,5,3,9) are both empty. IsRectNull needs all
    // four sides to be 0, so (5,5,5,5) is empty but not null.
    BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
    BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    // Half-open test: the left and top edges are inside, the right and bottom edges are not, so
    // (10,10) is outside (0,0,10,10).
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    void CopyRect(LPCRECT r) { left = r->left, top = r->top, right = r->right, bottom = r->bottom; }
    BOOL EqualRect(LPCRECT r) const {
        return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
    }
    // Pushes each side outward, so the width grows by 2*dx: (10,10,20,20) inflated by (2,3)
    // becomes (8,7,22,23). Negative amounts shrink it.
    void InflateRect(int dx, int dy) { left -= dx, top -= dy, right += dx, bottom += dy; }
    void InflateRect(SIZE s) { InflateRect(int(s.cx), int(s.cy)); }
    // Moves each side by its own amount; the four-argument DeflateRect forwards here with all four
    // negated.
    void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    // Shifts both corners by the same amount, keeping width and height.
    void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(int(p.x), int(p.y)); }
    void OffsetRect(SIZE s) { OffsetRect(int(s.cx), int(s.cy)); }
    void NormalizeRect();
    BOOL IntersectRect(LPCRECT a, LPCRECT b);
    BOOL UnionRect(LPCRECT a, LPCRECT b);
    // Returns void, so assignments of a RECT to a CRect cannot be chained.
    void operator=(const RECT& r) { CopyRect(&r); }
    BOOL operator==(const RECT& r) const { return EqualRect(&r); }
    BOOL operator!=(const RECT& r) const { return !EqualRect(&r); }
    void operator+=(POINT p) { OffsetRect(p); }
    // Subtracting a point offsets by its negation: (10,10,20,20) -= (3,4) gives (7,6,17,16).
    void operator-=(POINT p) { OffsetRect(int(-p.x), int(-p.y)); }
};

// ---- drawing objects ----
class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
public:
    // The wrapped handle; NULL until Attach or one of the Create members succeeds. GetSafeHandle
    // and the conversion operator return it unchanged.
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    ~CGdiObject() override;
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ h);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // Forwards to GetObjectA on the held handle; nCount is the size of the buffer at lpObject and
    // the result is what GetObjectA reports.
    int GetObject(int nCount, LPVOID lpObject) const { return ::GetObjectA(m_hObject, nCount, lpObject); }
    BOOL CreateStockObject(int nIndex);
    // A wrapper of a handle the caller keeps: valid until the thread's next idle clean-up.
    static CGdiObject* PASCAL FromHandle(HGDIOBJ h);

protected:
    // Copying is deleted so that two wrapper objects never come to hold one handle through a copy.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    // The constructor discards CreatePen's result; check GetSafeHandle for NULL to learn whether
    // the pen was made.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    // The new handle, or NULL when creation fails, goes to Attach, so Attach's result is the
    // creation's result. The other Create members of these wrappers work the same way.
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
        return Attach(::CreatePen(nPenStyle, nWidth, crColor));
    }
    static CPen* PASCAL FromHandle(HPEN h);
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    // Explicit so a COLORREF never turns into a brush by implicit conversion; like CPen's
    // constructor it ignores a failure to create.
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
    // Attaches the brush the system keeps for colour index nIndex instead of creating a new one.
    BOOL CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)); }
    static CBrush* PASCAL FromHandle(HBRUSH h);
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    CFont() = default;
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    BOOL CreateFontIndirect(const LOGFONTA* lf) { return Attach(::CreateFontIndirectA(lf)); }
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename);
    // Height in tenths of a point at 96 dots per inch.
    BOOL CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC = nullptr);
    // Asks GetObject for exactly sizeof(LOGFONTA) bytes into lf; the result is the byte count
    // GetObjectA reports, 0 on failure.
    int GetLogFont(LOGFONTA* lf) { return GetObject(int(sizeof(LOGFONTA)), lf); }
    static CFont* PASCAL FromHandle(HFONT h);
};

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    CBitmap() = default;
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    // nPlanes and nBitcount describe the data at lpBits; the handle, or NULL, goes to Attach.
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
        return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
    }
    static CBitmap* PASCAL FromHandle(HBITMAP h);
};

// ---- device contexts ----
class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    // The context that every inline drawing and query member here calls, the Get queries included.
    HDC m_hDC = nullptr;
    // A second context handle kept beside m_hDC; none of the inline members here read it.
    HDC m_hAttribDC = nullptr;

    CDC() = default;
    ~CDC() override;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC hDC);
    HDC Detach();
    BOOL DeleteDC();
    BOOL CreateCompatibleDC(CDC* pDC);
    // A wrapper of a device context the caller keeps: valid until the thread's next idle clean-up.
    static CDC* PASCAL FromHandle(HDC hDC);

    // SaveDC returns a level number that RestoreDC takes back; RestoreDC with -1 restores the
    // state saved most recently.
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
    int SetStretchBltMode(int nMode) { return ::SetStretchBltMode(m_hDC, nMode); }
    CPoint SetViewportOrg(int x, int y);
    CPoint GetViewportOrg() const;
    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    // Unpacks the rectangle into the four-argument form; the pointer must not be NULL.
    int IntersectClipRect(LPCRECT r) { return IntersectClipRect(int(r->left), int(r->top), int(r->right), int(r->bottom)); }
    int GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }
    int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }

    CGdiObject* SelectStockObject(int nIndex);
    // The typed overloads let a selection come back as a wrapper of the same kind as its argument.
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    CGdiObject* SelectObject(CGdiObject* pObject);
    // The handle form bypasses the wrappers and returns what ::SelectObject returns, the handle
    // selected before.
    HGDIOBJ SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }
    CFont* GetCurrentFont() const;

    BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
    BOOL DrawIcon(POINT p, HICON hIcon) { return ::DrawIcon(m_hDC, int(p.x), int(p.y), hIcon); }
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    BOOL TextOut(int x, int y, LPCSTR lpszString, int nCount) { return ::TextOutA(m_hDC, x, y, lpszString, nCount); }
    // Passes GetLength as the count, so the count is in bytes and a double-byte character takes
    // two.
    BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }
    int DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
        return ::DrawTextA(m_hDC, lpszString, nCount, lpRect, nFormat);
    }
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
        // Counts bytes like TextOut; DrawTextA may change lpRect when nFormat asks for it, as with
        // DT_CALCRECT.
        return DrawText(str, str.GetLength(), lpRect, nFormat);
    }
    CSize GetTextExtent(LPCSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
    BOOL GetTextMetrics(LPTEXTMETRICA lpMetrics) const { return ::GetTextMetricsA(m_hDC, lpMetrics); }
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(int(p.x), int(p.y)); }
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return LineTo(int(p.x), int(p.y)); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    // The LPCRECT forms of Rectangle and Ellipse unpack the four sides and need a non-NULL
    // pointer.
    BOOL Rectangle(LPCRECT r) { return Rectangle(int(r->left), int(r->top), int(r->right), int(r->bottom)); }
    BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    BOOL Ellipse(LPCRECT r) { return Ellipse(int(r->left), int(r->top), int(r->right), int(r->bottom)); }
    BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    // dwRop is the raster operation applied over the w by h area at (x, y), combining the selected
    // brush with what is there.
    BOOL PatBlt(int x, int y, int w, int h, DWORD dwRop) { return ::PatBlt(m_hDC, x, y, w, h, dwRop); }
    BOOL BitBlt(int x, int y, int w, int h, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    BOOL StretchBlt(int x, int y, int w, int h, CDC* pSrcDC, int xSrc, int ySrc, int wSrc, int hSrc, DWORD dwRop);
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }
    void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }

protected:
    // Copying is deleted so that one device-context handle is held by one wrapper.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
};

class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    // Takes the window to paint; m_ps receives the paint data for it.
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd = nullptr;
};

class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd = nullptr;
};

class CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd = nullptr;
};

// ---- message maps ----
// One entry: a window message (nCode and nID 0), or WM_COMMAND / WM_NOTIFY with a notification
// code and a control or command id. The handler is a small function made by the ON_ macro that
// calls the member of the class whose map holds the entry.
typedef LRESULT (*AFX_PMSG)(CCmdTarget* pTarget, UINT nMsg, WPARAM wParam, LPARAM lParam);

// AFX_ENTRY stores the same id in nID and nLastID, so every entry made by the macros here matches
// a single id. A map's array ends with an all-zero entry whose pfn is NULL.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    AFX_PMSG pfn;
};

// pfnGetBaseMap is the base class's GetThisMessageMap, so following it from map to map walks up
// the class hierarchy; lpEntries points at the first entry of the terminated array.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Declares the static map getter and the override of GetMessageMap. It leaves the access level at
// protected, so members written after it are protected unless an access label follows.
#define DECLARE_MESSAGE_MAP()                            \
protected:                                               \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

// Defines GetMessageMap to return the class's own map and opens GetThisMessageMap and its entry
// array; entries go between this and END_MESSAGE_MAP. ThisClass is the type AFX_THIS casts to, and
// TheBaseClass must have a GetThisMessageMap this class can reach.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }        \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                                 \
        using ThisClass [[maybe_unused]] = theClass;                                         \
        using TheBaseClass = baseClass;                                                      \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// Appends the terminating entry, builds the map that links to the base's getter and closes the
// function. Both arrays are function-local statics, so each map is built once and the returned
// pointer stays valid for the program's life.
#define END_MESSAGE_MAP()                                                                    \
    { 0, 0, 0, 0, nullptr }                                                                  \
    }                                                                                        \
    ;                                                                                        \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                      \
    }

// An unchecked static_cast: the handler is right only when the target really is a ThisClass or
// derives from it, which holds when the entry was found in that object's own map chain.
#define AFX_THIS(t) static_cast<ThisClass*>(t)
// A lambda with no captures converts to the plain function pointer AFX_PMSG; the void casts
// silence unused parameters. The expression's value becomes the message result, so handlers that
// return nothing are written as (call, 0).
#define AFX_ENTRY(msg, code, id, expr)                                                   \
    {UINT(msg), UINT(code), UINT(id), UINT(id),                                          \
     [](CCmdTarget* afx_t, UINT afx_m, WPARAM afx_w, LPARAM afx_l) -> LRESULT {          \
         (void)afx_t, (void)afx_m, (void)afx_w, (void)afx_l;                             \
         return (LRESULT)(expr);                                                         \
     }},

#define ON_WM_PAINT() AFX_ENTRY(WM_PAINT, 0, 0, (AFX_THIS(afx_t)->OnPaint(), 0))
// The timer id arrives in wParam.
#define ON_WM_TIMER() AFX_ENTRY(WM_TIMER, 0, 0, (AFX_THIS(afx_t)->OnTimer(UINT_PTR(afx_w)), 0))
// wParam is the control's device context and lParam its window, each wrapped through FromHandle,
// possibly as temporary objects. The kind is the message's offset from WM_CTLCOLORMSGBOX, so
// WM_CTLCOLOREDIT gives 1, the edit kind. The returned brush is the message result.
#define ON_WM_CTLCOLOR()                                                                         \
    AFX_ENTRY(WM_CTLCOLOR, 0, 0,                                                                 \
              AFX_THIS(afx_t)->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(afx_w)), \
                                                          CWnd::FromHandle(reinterpret_cast<HWND>(afx_l)), \
                                                          UINT(afx_m - WM_CTLCOLORMSGBOX)))
// The short casts sign-extend each 16-bit word, so a word of 0xFFF6 becomes -10, not 65526. The
// size type comes from wParam.
#define ON_WM_SIZE() \
    AFX_ENTRY(WM_SIZE, 0, 0, (AFX_THIS(afx_t)->OnSize(UINT(afx_w), short(LOWORD(afx_l)), short(HIWORD(afx_l))), 0))
// Positions can be negative, for a window left of or above the screen origin, which is why the
// words go through short.
#define ON_WM_MOVE() AFX_ENTRY(WM_MOVE, 0, 0, (AFX_THIS(afx_t)->OnMove(short(LOWORD(afx_l)), short(HIWORD(afx_l))), 0))
#define ON_WM_SYSCOMMAND() AFX_ENTRY(WM_SYSCOMMAND, 0, 0, (AFX_THIS(afx_t)->OnSysCommand(UINT(afx_w), afx_l), 0))
// The cursor or icon handle the handler returns is the message result.
#define ON_WM_QUERYDRAGICON() AFX_ENTRY(WM_QUERYDRAGICON, 0, 0, AFX_THIS(afx_t)->OnQueryDragIcon())
#define ON_WM_CLOSE() AFX_ENTRY(WM_CLOSE, 0, 0, (AFX_THIS(afx_t)->OnClose(), 0))
#define ON_WM_DESTROY() AFX_ENTRY(WM_DESTROY, 0, 0, (AFX_THIS(afx_t)->OnDestroy(), 0))
// The handler's BOOL is the result; nonzero tells the system the background is erased.
#define ON_WM_ERASEBKGND() \
    AFX_ENTRY(WM_ERASEBKGND, 0, 0, AFX_THIS(afx_t)->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(afx_w))))
#define ON_WM_SHOWWINDOW() AFX_ENTRY(WM_SHOWWINDOW, 0, 0, (AFX_THIS(afx_t)->OnShowWindow(BOOL(afx_w), UINT(afx_l)), 0))
// The handler gets wParam and lParam raw and its LRESULT is returned as it is.
#define ON_MESSAGE(message, memberFxn) AFX_ENTRY(message, 0, 0, AFX_THIS(afx_t)->memberFxn(afx_w, afx_l))
// Command handlers take no arguments; the entry matches WM_COMMAND with code CN_COMMAND and the
// given id.
#define ON_COMMAND(id, memberFxn) AFX_ENTRY(WM_COMMAND, CN_COMMAND, id, (AFX_THIS(afx_t)->memberFxn(), 0))
// Control notifications match WM_COMMAND with the notification code and the control id; the
// shorthands below fill in the code.
#define ON_CONTROL(code, id, memberFxn) AFX_ENTRY(WM_COMMAND, code, id, (AFX_THIS(afx_t)->memberFxn(), 0))
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)

// ---- command targets ----
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    // Looks the command (WM_COMMAND code and id) up in this object's map and its bases' maps and
    // calls the handler; FALSE when no entry matches.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

    // The map of the class and, through pfnGetBaseMap, of its bases.
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    // Virtual so that a lookup started through a base pointer begins at the map of the object's
    // real class; DECLARE_MESSAGE_MAP declares its override.
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // The first entry for (message, code, id) along the map chain, or NULL.
    static const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode, UINT nID);
};

// ---- windows ----
class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    // NULL until the object is attached to a window or creates one.
    HWND m_hWnd = nullptr;

    // Insert-after values of SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    CWnd() = default;
    ~CWnd() override;
    // Lets a CWnd be passed where an HWND is expected; a wrapper with no window gives NULL.
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    // Equality compares handles only, so two different wrapper objects of one window compare
    // equal.
    BOOL operator==(const CWnd& w) const { return w.m_hWnd == m_hWnd; }
    BOOL operator!=(const CWnd& w) const { return w.m_hWnd != m_hWnd; }

    // ---- the handle map ----
    // The permanent object of a window, else a temporary one (kept until the thread's next idle
    // clean-up). NULL for NULL.
    static CWnd* PASCAL FromHandle(HWND hWnd);
    static CWnd* PASCAL FromHandlePermanent(HWND hWnd);
    static void PASCAL DeleteTempMap();
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    // Routes the window's messages through this object (its message map, then the old procedure).
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // ---- creation and destruction ----
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    // This form takes the parent as a raw handle and the menu or child id as an HMENU; the next
    // takes a rectangle, a CWnd parent and a numeric id instead.
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();

    // ---- messages ----
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        // Synchronous: returns only after the target's procedure has handled the message, with
        // that procedure's result.
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        // Queues the message and returns at once; the result only tells whether it was queued.
        return ::PostMessageA(m_hWnd, message, wParam, lParam);
    }
    // Default processing of the message being handled now.
    LRESULT Default();
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual void PostNcDestroy();
    // Gives the message to the PreTranslateMessage of its window and that window's parents, up to
    // and including hWndStop; TRUE when one of them took it.
    static BOOL PASCAL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
    // Lets the dialog's keyboard handling (Tab, arrow keys, default button) consume lpMsg; TRUE
    // means it was handled and must not be dispatched again.
    BOOL IsDialogMessage(LPMSG lpMsg) { return ::IsDialogMessageA(m_hWnd, lpMsg); }

    // ---- data exchange ----
    virtual void DoDataExchange(CDataExchange* pDX);
    // TRUE, the default, reads controls into members with checks; FALSE writes members out to the
    // controls.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // ---- state and text ----
    DWORD GetStyle() const { return DWORD(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
    // GetStyle and GetExStyle read the window longs on every call; nothing is cached in the
    // object.
    DWORD GetExStyle() const { return DWORD(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    // The static forms work on any window handle, not only the one this object holds.
    static BOOL PASCAL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
    static BOOL PASCAL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
    void SetWindowText(LPCSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
    int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
        return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
    }
    void GetWindowText(CString& rString) const;
    // A buffer for GetWindowText needs one byte more than this for the terminator.
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    // Returns whether the window was visible before the call, not whether the call succeeded.
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    BOOL IsChild(const CWnd* pWnd) const;
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;

    // ---- geometry ----
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) {
        ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
    }
    // Turns the rectangle into a position and size: (10,20,110,70) gives x 10, y 20, width 100,
    // height 50.
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE) {
        MoveWindow(int(lpRect->left), int(lpRect->top), int(lpRect->right - lpRect->left),
                   int(lpRect->bottom - lpRect->top), bRepaint);
    }
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
    // Client coordinates start at (0,0), so right and bottom are the client width and height.
    void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
    void ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
    void ScreenToClient(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
    void ClientToScreen(LPRECT lpRect) const;
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    BOOL BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }

    // ---- relations ----
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetDlgItem(int nID) const;
    // Stores NULL in *phWnd when the dialog has no such control; phWnd itself must not be NULL.
    void GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
    // The raw handle is wrapped by FromHandle, so the result may be a temporary object and is NULL
    // when no such window exists.
    CWnd* GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    // The owner a modal window of this program gets when it names hParent (or none): a top-level
    // window, the main window when hParent is NULL. With pWndTop, that top-level window is disabled
    // (when it is not the owner itself) and returned there for enabling later.
    static HWND PASCAL GetSafeOwner_(HWND hParent, HWND* pWndTop);
    static CWnd* PASCAL GetSafeOwner(CWnd* pParent = nullptr, HWND* pWndTop = nullptr);

    // ---- dialog items ----
    void SetDlgItemText(int nID, LPCSTR lpszString) { ::SetDlgItemTextA(m_hWnd, nID, lpszString); }
    int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const {
        return int(::GetDlgItemTextA(m_hWnd, nID, lpStr, nMaxCount));
    }
    int GetDlgItemText(int nID, CString& rString) const;
    // bSigned chooses whether nValue is shown as signed, so 0xFFFFFFFF appears as -1 when it is
    // TRUE.
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
    // *lpTrans, when given, is FALSE when the text is not a number in range; the result is then 0.
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const {
        return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
    }
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendDlgItemMessageA(m_hWnd, nID, message, wParam, lParam);
    }
    // nCheck takes the BST_ values, which IsDlgButtonChecked returns.
    void CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
    UINT IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
    // Checks nIDCheck and clears every other button whose id lies from nIDFirst to nIDLast.
    void CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck) {
        ::CheckRadioButton(m_hWnd, nIDFirst, nIDLast, nIDCheck);
    }

    // ---- focus, painting, timers ----
    CWnd* SetFocus();
    // Static because focus belongs to the thread, not to this window; the result may be a
    // temporary wrapper.
    static CWnd* PASCAL GetFocus();
    static CWnd* PASCAL GetActiveWindow();
    CWnd* SetActiveWindow();
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    // A NULL rectangle invalidates the whole client area; bErase asks for WM_ERASEBKGND before
    // WM_PAINT.
    void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
    void ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, HRGN hrgn = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
        // With the default flags the area is invalidated, erased and repainted before the call
        // returns.
        return ::RedrawWindow(m_hWnd, lpRectUpdate, hrgn, flags);
    }
    // Each context from GetDC or GetWindowDC must be handed back through ReleaseDC.
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* pDC);
    // With lpfnTimer NULL the timer posts WM_TIMER to this window, which ON_WM_TIMER routes to
    // OnTimer with nIDEvent.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void(CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD)) {
        return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
    }
    // Takes the id that SetTimer was given for this window.
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

    // ---- boxes ----
    // A message box owned by this window's top-level window; a NULL caption gives the application's name.
    int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // ---- modal loops (CDialog, CPropertySheet) ----
    int RunModalLoop(DWORD dwFlags = 0);
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int nResult);

    // ---- standard handlers: each does the default processing of its message ----
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);

    // The window procedure of every window that a CWnd owns.
    static LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

    // state flags (m_nFlags)
    enum { WF_MODALLOOP = 0x0001, WF_CONTINUEMODAL = 0x0002, WF_TEMPORARY = 0x0100 };
    // Holds the WF_ bits above, combined by OR.
    UINT m_nFlags = 0;
    int m_nModalResult = 0;
    WNDPROC m_pfnSuper = nullptr;  // the procedure the window had before this object took it

protected:
    // Protected here though CCmdTarget's is public; derived maps still reach it through
    // TheBaseClass in BEGIN_MESSAGE_MAP.
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;

private:
    // Private, so only CWnd's own code wraps a handle this way, as for the static wndTop and its
    // siblings.
    explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {}
    // With copying deleted, a wrapper cannot be duplicated and two objects never claim a window
    // through a copy.
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
};

// RunModalLoop flags
#define MLF_NOIDLEMSG 0x0001
// The RunModalLoop flags are single bits and combine with OR in dwFlags.
#define MLF_NOKICKIDLE 0x0002
#define MLF_SHOWONIDLE 0x0004

// ---- data exchange ----
class CDataExchange {
public:
    BOOL m_bSaveAndValidate;  // TRUE: controls to members (with checks); FALSE: members to controls
    // The dialog whose controls PrepareCtrl looks up by id.
    CWnd* m_pDlgWnd;
    // Set by PrepareCtrl, whose control becomes the last control; Fail gives focus back to it.
    HWND m_hWndLastControl = nullptr;
    // Tells Fail whether the last control is an edit, whose text it then selects.
    BOOL m_bEditLastControl = FALSE;

    // The last-control fields start empty, so a Fail before any PrepareCtrl has no control to
    // refocus.
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    // The control of id nIDC of the dialog (NULL when it has none); it becomes the last control.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Gives focus back to the last control (selecting an edit's text) and ends the exchange: the
    // rest of DoDataExchange does not run and UpdateData returns FALSE.
    [[noreturn]] void Fail();
};

// Each DDX_Text overload moves one value between a member and a control's text in the direction of
// pDX->m_bSaveAndValidate.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// nChars is a byte count, like the maximum AfxTooLongText words its message for.
void AFXAPI DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars);
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);

// ---- dialogs ----
class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

    // Modeless: the window from the template, owned by pParentWnd (the main window when NULL).
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    // Takes the template from memory instead of from a resource.
    BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);
    // Modal: creates the window, disables the owner, runs the loop until EndDialog, then destroys the
    // window and enables the owner again. -1 when the window could not be made.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);
    // WM_NEXTDLGCTL with wParam 0 and lParam 0 moves focus to the next control in tab order;
    // PrevDlgCtrl sends 1 for the previous one.
    void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
    // DM_GETDEFID puts a flag in the high word saying whether a default button exists, and the id
    // in the low word.
    DWORD GetDefID() const { return DWORD(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }
    // Converts the rectangle in place from dialog units to pixels, using this dialog's font.
    BOOL MapDialogRect(LPRECT lpRect) const { return ::MapDialogRect(m_hWnd, lpRect); }

    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    // The dialog procedure of the dialogs and pages: WM_INITDIALOG calls OnInitDialog.
    static INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

    LPCSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;
    LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;

protected:
    virtual void OnOK();
    virtual void OnCancel();
    HWND PreModal();
    void PostModal();
    HWND m_hWndTop = nullptr;    // top-level window disabled by DoModal besides the owner
    HWND m_hWndOwnerOff = nullptr;  // the owner DoModal disabled, until EndDialog enables it

    DECLARE_MESSAGE_MAP()
};

// ---- control wrappers ----
class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic() = default;
    BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xffff);
    // STM_SETICON returns the icon that was set before.
    HICON SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, (WPARAM)hIcon, 0)); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, STM_GETICON, 0, 0)); }
    // The image type goes in wParam and the bitmap in lParam; the result is the bitmap set before.
    HBITMAP SetBitmap(HBITMAP hBitmap) {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)hBitmap));
    }
};

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton() = default;
    BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Returns BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
    int GetCheck() const { return int(::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0)); }
    void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, WPARAM(nCheck), 0); }
    UINT GetState() const { return UINT(::SendMessageA(m_hWnd, BM_GETSTATE, 0, 0)); }
    void SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, WPARAM(bHighlight), 0); }
    // The button type lives in the low byte of the window style: a style of 0x50010003 gives 0x03.
    UINT GetButtonStyle() const { return UINT(GetStyle() & 0xff); }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, nStyle, LPARAM(bRedraw)); }
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE) {
        // Unpacks a packed selection, start in the low word and end in the high word, each
        // sign-extended through short: 0x00050002 selects 2 to 5, and a word of 0xFFFF becomes -1.
        SetSel(int(short(LOWORD(dwSelection))), int(short(HIWORD(dwSelection))), bNoScroll);
    }
    // Packed like the DWORD form of SetSel: start in the low word, end in the high word.
    DWORD GetSel() const { return DWORD(::SendMessageA(m_hWnd, EM_GETSEL, 0, 0)); }
    void GetSel(int& nStartChar, int& nEndChar) const;
    void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE) {
        SendMessage(EM_REPLACESEL, WPARAM(bCanUndo), (LPARAM)lpszNewText);
    }
    // A count of 0 sets the largest limit the control allows, not a limit of zero.
    void LimitText(int nChars = 0) { SendMessage(EM_LIMITTEXT, WPARAM(nChars), 0); }
    void SetLimitText(UINT nMax) { SendMessage(EM_LIMITTEXT, nMax, 0); }
    UINT GetLimitText() const { return UINT(::SendMessageA(m_hWnd, EM_GETLIMITTEXT, 0, 0)); }
    int GetLineCount() const { return int(::SendMessageA(m_hWnd, EM_GETLINECOUNT, 0, 0)); }
    // The message takes characters in wParam and lines in lParam, the reverse of this method's
    // argument order.
    void LineScroll(int nLines, int nChars = 0) { SendMessage(EM_LINESCROLL, WPARAM(nChars), LPARAM(nLines)); }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, WPARAM(bReadOnly), 0)); }
    BOOL GetModify() const { return BOOL(::SendMessageA(m_hWnd, EM_GETMODIFY, 0, 0)); }
    void SetModify(BOOL bModified = TRUE) { SendMessage(EM_SETMODIFY, WPARAM(bModified), 0); }
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
    // Returns whether the undo took place.
    BOOL Undo() { return BOOL(SendMessage(EM_UNDO)); }
};

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCount() const { return int(::SendMessageA(m_hWnd, LB_GETCOUNT, 0, 0)); }
    // Returns the new item's index, or a negative error code (LB_ERR or LB_ERRSPACE).
    int AddString(LPCSTR lpszItem) { return int(SendMessage(LB_ADDSTRING, 0, (LPARAM)lpszItem)); }
    // An nIndex of -1 appends at the end; unlike AddString, the item is placed without sorting.
    int InsertString(int nIndex, LPCSTR lpszItem) {
        return int(SendMessage(LB_INSERTSTRING, WPARAM(nIndex), (LPARAM)lpszItem));
    }
    // Returns the count left after removal, or LB_ERR for a bad index.
    int DeleteString(UINT nIndex) { return int(SendMessage(LB_DELETESTRING, nIndex, 0)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT, 0, 0); }
    // lpszBuffer needs at least GetTextLen(nIndex) + 1 bytes; nothing here bounds the copy.
    int GetText(int nIndex, LPSTR lpszBuffer) const {
        return int(::SendMessageA(m_hWnd, LB_GETTEXT, WPARAM(nIndex), (LPARAM)lpszBuffer));
    }
    void GetText(int nIndex, CString& rString) const;
    int GetTextLen(int nIndex) const { return int(::SendMessageA(m_hWnd, LB_GETTEXTLEN, WPARAM(nIndex), 0)); }
    // LB_ERR when nothing is selected.
    int GetCurSel() const { return int(::SendMessageA(m_hWnd, LB_GETCURSEL, 0, 0)); }
    int SetCurSel(int nSelect) { return int(SendMessage(LB_SETCURSEL, WPARAM(nSelect), 0)); }
    // An nStartAfter of -1 searches from the top; the match is on a prefix, ignores case and wraps
    // past the end.
    int FindString(int nStartAfter, LPCSTR lpszItem) const {
        return int(::SendMessageA(m_hWnd, LB_FINDSTRING, WPARAM(nStartAfter), (LPARAM)lpszItem));
    }
    int GetTopIndex() const { return int(::SendMessageA(m_hWnd, LB_GETTOPINDEX, 0, 0)); }
    int SetTopIndex(int nIndex) { return int(SendMessage(LB_SETTOPINDEX, WPARAM(nIndex), 0)); }
};

// ---- threads and the application ----
class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread() = default;
    // Returned by GetMainWnd.
    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    BOOL m_bAutoDelete = FALSE;
    MSG m_msgCur{};  // the message the thread's own loop took last

    // Returns FALSE here; CWinApp's override returns TRUE.
    virtual BOOL InitInstance() { return FALSE; }
    // The thread's message loop: until WM_QUIT, then ExitInstance's result.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PumpMessage();
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual int ExitInstance();
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }
    // Called by the window system's modal loops for each message they take (message boxes excepted):
    // gives it to the program's pre-translation.
    virtual BOOL ProcessMessageFilter(int code, LPMSG lpMsg);
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // The one application object; its name is the program file's name without extension when
    // lpszAppName is NULL.
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCSTR m_pszAppName = nullptr;
    LPCSTR m_pszExeName = nullptr;
    LPCSTR m_pszHelpFilePath = nullptr;
    LPCSTR m_pszProfileName = nullptr;
    LPCSTR m_pszRegistryKey = nullptr;
    HINSTANCE m_hInstance = nullptr;
    HINSTANCE m_hPrevInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    // SW_SHOWNORMAL until other startup values are stored.
    int m_nCmdShow = SW_SHOWNORMAL;

    virtual BOOL InitApplication() { return TRUE; }
    // Unlike CWinThread's FALSE, this default lets startup go on to the message loop.
    BOOL InitInstance() override { return TRUE; }
    int Run() override;
    int ExitInstance() override;
    // Shows the box for AfxMessageBox: the application's name as caption, owned by the main window
    // (or its active pop-up) when there is one, which is disabled meanwhile.
    virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);
    virtual void WinHelp(DWORD dwData, UINT nCmd = HELP_CONTEXT);

    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadIcon(LPCSTR lpszResourceName) const;
    // With no module handle the system's predefined icons are loaded, such as IDI_APPLICATION;
    // LoadStandardCursor does the same for cursors.
    HICON LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }
    HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }
    // Enable3dControls and Enable3dControlsStatic do nothing and always report TRUE.
    BOOL Enable3dControls() { return TRUE; }
    BOOL Enable3dControlsStatic() { return TRUE; }
    // Both colours are ignored; the body is empty.
    void SetDialogBkColor(COLORREF = RGB(192, 192, 192), COLORREF = RGB(0, 0, 0)) {}

    afx_msg void OnHelp();

    DECLARE_MESSAGE_MAP()

private:
    // Storage for the name and command-line strings; AfxWinInit is a friend and so may fill them.
    std::string m_strAppName, m_strExeName, m_strCmdLine;
    friend BOOL AFXAPI AfxWinInit(HINSTANCE, HINSTANCE, LPSTR, int);
};

// ---- global helpers ----
CWinApp* AFXAPI AfxGetApp();
CWinThread* AFXAPI AfxGetThread();
CWnd* AFXAPI AfxGetMainWnd();
LPCSTR AFXAPI AfxGetAppName();
HINSTANCE AFXAPI AfxGetInstanceHandle();
HINSTANCE AFXAPI AfxGetResourceHandle();
void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource);
// A box with the application's name as caption; an OK or Yes/No box without an icon of its own
// gets the exclamation icon.
int AFXAPI AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
void AFXAPI AfxEnableControlContainer();
BOOL AFXAPI AfxOleInit();
BOOL AFXAPI AfxOleIsInitialized();
void AFXAPI AfxPostQuitMessage(int nExitCode);
// A friend of CWinApp, so it can write the application's private strings.
BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// The program's entry: initialises the application object, runs InitInstance and, when that
// returns TRUE, the message loop. Its result is the program's exit code.
int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// Sets the window text only when it differs (no needless repaint).
void AFXAPI AfxSetWindowText(HWND hWndCtrl, LPCSTR lpszNew);
// The text of the too-long message of DDV_MaxChars for a maximum of nChars bytes.
CString AFXAPI AfxTooLongText(int nChars);
