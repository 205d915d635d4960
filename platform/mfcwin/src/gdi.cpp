// Device contexts and drawing objects.
#include <map>
#include <typeindex>
#include <unordered_map>

#include "internal.h"

namespace {
// Temporary wrappers of handles the caller keeps, by handle (and, for drawing objects, by class).
std::unordered_map<HDC, std::unique_ptr<CDC>>& TempDCs() {
    // The map is made on the heap and never destroyed, so no wrapper outlives or races its static
    // destruction; it is emptied only by DeleteTempGdiMaps.
    static auto* m = new std::unordered_map<HDC, std::unique_ptr<CDC>>;
    return *m;
}
// The key includes the class, so one handle asked for as CPen and as CGdiObject gets two separate
// wrappers, each of the class asked for.
std::map<std::pair<std::type_index, HGDIOBJ>, std::unique_ptr<CGdiObject>>& TempObjects() {
    static auto* m = new std::map<std::pair<std::type_index, HGDIOBJ>, std::unique_ptr<CGdiObject>>;
    return *m;
}

// Returns the wrapper already made for this class and handle, or makes one that borrows the
// handle. The pointer is good only until DeleteTempGdiMaps runs; a null handle gives null.
template <class T>
T* TempObject(HGDIOBJ h) {
    if (!h) return nullptr;
    auto key = std::make_pair(std::type_index(typeid(T)), h);
    auto& m = TempObjects();
    auto it = m.find(key);
    if (it != m.end()) return static_cast<T*>(it->second.get());
    auto obj = std::make_unique<T>();
    obj->m_hObject = h;
    T* p = obj.get();
    m.emplace(key, std::move(obj));
    return p;
}
}  // namespace

namespace afxw {
// Handles are cleared before the maps are emptied because ~CDC calls DeleteDC and ~CGdiObject
// calls DeleteObject; without this, freeing a wrapper would delete a handle its caller still
// holds.
void DeleteTempGdiMaps() {
    // the wrappers only borrow their handles
    for (auto& [h, dc] : TempDCs()) dc->m_hDC = dc->m_hAttribDC = nullptr;
    TempDCs().clear();
    for (auto& [k, o] : TempObjects()) o->m_hObject = nullptr;
    TempObjects().clear();
}
}  // namespace afxw

// ---------------------------------------------------------------- drawing objects

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)

CGdiObject::~CGdiObject() { DeleteObject(); }

// A null handle is refused and the current one kept. Otherwise an owned handle is deleted before
// the new one is taken, so this object holds at most one.
BOOL CGdiObject::Attach(HGDIOBJ h) {
    if (!h) return FALSE;
    if (m_hObject) DeleteObject();
    m_hObject = h;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

// Detach runs first, so m_hObject is null afterwards even when ::DeleteObject fails; FALSE means
// nothing was held.
BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ h) { return TempObject<CGdiObject>(h); }
CPen* PASCAL CPen::FromHandle(HPEN h) { return TempObject<CPen>(h); }
CBrush* PASCAL CBrush::FromHandle(HBRUSH h) { return TempObject<CBrush>(h); }
CFont* PASCAL CFont::FromHandle(HFONT h) { return TempObject<CFont>(h); }
CBitmap* PASCAL CBitmap::FromHandle(HBITMAP h) { return TempObject<CBitmap>(h); }

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename) {
    return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                                nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}

// nPointSize is in tenths of a point. Height is -((tenths * dpi + 360) / 720), rounded to nearest:
// 120 at 96 dpi gives (11520 + 360) / 720 = 16, so -16. A negative lfHeight asks for that
// character height.
BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC) {
    LOGFONTA lf{};
    // Without a DC, or with a DC that reports no positive vertical resolution, 96 dots per inch is
    // used.
    int dpi = pDC && pDC->m_hDC ? pDC->GetDeviceCaps(LOGPIXELSY) : 96;
    if (dpi <= 0) dpi = 96;
    lf.lfHeight = -((nPointSize * dpi + 360) / 720);
    lf.lfCharSet = DEFAULT_CHARSET;
    if (lpszFaceName) lstrcpynA(lf.lfFaceName, lpszFaceName, int(sizeof lf.lfFaceName));
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
    return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

// ---------------------------------------------------------------- CDC

IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::~CDC() {
    if (m_hDC) DeleteDC();
}

// Unlike CGdiObject::Attach this refuses to replace a held DC and returns FALSE. The attribute DC
// is the same handle as the output DC.
BOOL CDC::Attach(HDC hDC) {
    if (!hDC || m_hDC) return FALSE;
    m_hDC = m_hAttribDC = hDC;
    return TRUE;
}

// Both handles are cleared, and the returned one is no longer deleted by ~CDC.
HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    return ::DeleteDC(Detach());
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }

// Same scheme as TempObject: one borrowing wrapper per handle, kept until DeleteTempGdiMaps, so
// the pointer must not be kept past that.
CDC* PASCAL CDC::FromHandle(HDC hDC) {
    if (!hDC) return nullptr;
    auto& m = TempDCs();
    auto it = m.find(hDC);
    if (it != m.end()) return it->second.get();
    auto dc = std::make_unique<CDC>();
    dc->m_hDC = dc->m_hAttribDC = hDC;
    CDC* p = dc.get();
    m.emplace(hDC, std::move(dc));
    return p;
}

// Returns the origin that was in force before the change.
CPoint CDC::SetViewportOrg(int x, int y) {
    POINT old{};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::GetViewportOrg() const {
    POINT p{};
    ::GetViewportOrgEx(m_hDC, &p);
    return CPoint(p);
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}
// Returns a temporary wrapper of the object that was selected before, suitable for selecting back;
// a null pointer selects a null handle.
CPen* CDC::SelectObject(CPen* pPen) {
    return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pPen ? pPen->m_hObject : nullptr)));
}
CBrush* CDC::SelectObject(CBrush* pBrush) {
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, pBrush ? pBrush->m_hObject : nullptr)));
}
CFont* CDC::SelectObject(CFont* pFont) {
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, pFont ? pFont->m_hObject : nullptr)));
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, pBitmap ? pBitmap->m_hObject : nullptr)));
}
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, pObject ? pObject->m_hObject : nullptr));
}
CFont* CDC::GetCurrentFont() const {
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) {
    ::FillRect(m_hDC, lpRect, pBrush ? static_cast<HBRUSH>(pBrush->m_hObject) : nullptr);
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) {
    ::FrameRect(m_hDC, lpRect, pBrush ? static_cast<HBRUSH>(pBrush->m_hObject) : nullptr);
}

// The background colour is left set to clr after the call. A brush is made and deleted on each
// call.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
    ::SetBkColor(m_hDC, clr);  // as the class library leaves it
    HBRUSH b = ::CreateSolidBrush(clr);
    ::FillRect(m_hDC, lpRect, b);
    ::DeleteObject(b);
}

// Width and height become the far corner: (10, 20, 30, 40) fills {10, 20, 40, 60}.
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const {
    SIZE s{};
    ::GetTextExtentPoint32A(m_hDC, lpszString, nCount, &s);
    return CSize(s);
}

// Returns the previous current position.
CPoint CDC::MoveTo(int x, int y) {
    POINT old{};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

// A null source passes a null source DC, which only raster operations that don't read a source can
// use.
BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
    return ::BitBlt(m_hDC, x, y, w, h, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* pSrcDC, int xSrc, int ySrc, int wSrc, int hSrc, DWORD dwRop) {
    return ::StretchBlt(m_hDC, x, y, w, h, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, wSrc, hSrc, dwRop);
}

// BeginPaint's DC is attached, and m_ps keeps the paint data that EndPaint needs in the
// destructor.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWnd, &m_ps);
    // Detach after EndPaint so that ~CDC, which runs next, finds no handle and does not call
    // DeleteDC on the paint DC.
    Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }
// Detach both returns the handle for ReleaseDC and clears it, so ~CDC does not delete a DC that
// was only borrowed.
CClientDC::~CClientDC() {
    ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() {
    ::ReleaseDC(m_hWnd, Detach());
}
