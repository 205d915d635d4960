/*
 * Turns the library's colour, font, canvas and image types into GDI calls. Images are held as
 * top-down rows of 0x00RRGGBB pixels. Loading puts file bytes into an OLE picture, renders it into
 * a 32-bit DIB and copies the bits out. Drawing goes the other way, through a temporary DIB or
 * through one SetPixel call per pixel. The drawing methods of TCanvas do nothing without a device
 * context, while text measurement borrows the screen DC. A TBitmap's canvas draws into a live DIB,
 * and SyncPixels copies its bits back into the pixel vector.
 */
#include "Graphics.h"

#include <algorithm>
#include <cstring>

#include "jpeg.h"
#include "olectl.h"
#include "vfs.h"
#include "wingdi.h"
#include "winuser.h"

#include <fstream>
#include <iterator>

// A system colour carries clSystemColor in its top byte and a GetSysColor index in its low byte.
// Any other colour keeps its low 24 bits, and clNone and clDefault both become 0, which is black.
COLORREF ColorToRGB(TColor c) {
    if (c == clNone || c == clDefault) return 0;
    if ((uint32_t(c) & 0xFF000000u) == uint32_t(clSystemColor)) return GetSysColor(int(c & 0xFF));
    return COLORREF(uint32_t(c) & 0x00FFFFFFu);
}

// ---- TFont ----
TFont::TFont() = default;
// Handle creates the GDI font lazily, and this object owns it.
TFont::~TFont() {
    if (handle_) DeleteObject(handle_);
}
// Drops the realised font so the next Handle call builds one from the new attributes, then
// notifies the owner.
void TFont::Changed() {
    if (handle_) {
        DeleteObject(handle_);
        handle_ = nullptr;
    }
    if (OnChange) OnChange(this);
}
void TFont::SetName(const AnsiString& v) { name_ = v; Changed(); }
void TFont::SetHeight(const int& v) { height_ = v; Changed(); }
// Height is in pixels at 96 DPI and is negative when it gives the character height; size is in
// points, rounded. Example: height -11 gives (792+48)/96 = 8.
int TFont::GetSize() const { return height_ < 0 ? (-height_ * 72 + 48) / 96 : (height_ * 72 + 48) / 96; }
// Example: size 8 gives -(768+36)/72 = -11, and GetSize turns that back into 8.
void TFont::SetSize(const int& v) { height_ = -(v * 96 + 36) / 72; Changed(); }
void TFont::SetStyle(const TFontStyles& v) { style_ = v; Changed(); }
void TFont::SetColor(const TColor& v) {
    color_ = v;
    if (OnChange) OnChange(this);  // the realised font does not change
}
void TFont::SetCharset(const int& v) { charset_ = v; Changed(); }
void TFont::Assign(const TFont& o) {
    name_ = o.name_;
    height_ = o.height_;
    style_ = o.style_;
    color_ = o.color_;
    charset_ = o.charset_;
    // One Changed call after all fields are copied drops the realised font and notifies only once.
    Changed();
}
// Builds a LOGFONTA from the cached attributes. The face name is copied with room left for the
// zeroed terminator, so a longer name is cut short.
HFONT TFont::Handle() const {
    if (!handle_) {
        LOGFONTA lf{};
        lf.lfHeight = height_;
        lf.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = style_.Contains(fsItalic);
        lf.lfUnderline = style_.Contains(fsUnderline);
        lf.lfStrikeOut = style_.Contains(fsStrikeOut);
        lf.lfCharSet = BYTE(charset_);
        strncpy(lf.lfFaceName, name_.c_str(), sizeof lf.lfFaceName - 1);
        handle_ = CreateFontIndirectA(&lf);
    }
    return handle_;
}

// ---- TCanvas ----
TCanvas::TCanvas(HDC dc) : Font(new TFont), Pen(new TPen), Brush(new TBrush), dc_(dc) {}
// The canvas owns its font, pen and brush; the DC handle is not released here.
TCanvas::~TCanvas() {
    delete Font;
    delete Pen;
    delete Brush;
}

namespace {
// Selects a pen and/or brush built from the canvas settings into the DC for one drawing call, and
// undoes this when it goes out of scope.
struct Objects {
    HDC dc;
    HGDIOBJ oldPen = nullptr, oldBrush = nullptr;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    Objects(HDC d, const TPen* p, const TBrush* b) : dc(d) {
        if (p) {
            // psClear becomes a null pen, and every style other than dash or dot is drawn solid.
            int style = p->GetStyle() == psClear ? PS_NULL : p->GetStyle() == psDash ? PS_DASH : p->GetStyle() == psDot ? PS_DOT : PS_SOLID;
            pen = CreatePen(style, p->GetWidth(), ColorToRGB(p->GetColor()));
            oldPen = SelectObject(dc, pen);
        }
        if (b) {
            // A clear brush uses the stock null brush, which is not created here and so is not
            // deleted.
            if (b->GetStyle() == bsClear) {
                oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            } else {
                brush = CreateSolidBrush(ColorToRGB(b->GetColor()));
                oldBrush = SelectObject(dc, brush);
            }
        }
    }
    // The previous objects are selected back first, so the created pen and brush are no longer in
    // the DC when they are deleted.
    ~Objects() {
        if (oldPen) SelectObject(dc, oldPen);
        if (oldBrush) SelectObject(dc, oldBrush);
        if (pen) DeleteObject(pen);
        if (brush) DeleteObject(brush);
    }
};
}  // namespace

void TCanvas::FillRect(const TRect& r) {
    // Fills with a temporary solid brush in the canvas colour; a clear brush fills nothing.
    if (!dc_ || Brush->GetStyle() == bsClear) return;
    HBRUSH b = CreateSolidBrush(ColorToRGB(Brush->GetColor()));
    RECT rc = r.rc();
    ::FillRect(dc_, &rc, b);
    DeleteObject(b);
}
void TCanvas::FrameRect(const TRect& r) {
    if (!dc_) return;
    // Frames in the brush colour even when the brush style is clear.
    HBRUSH b = CreateSolidBrush(ColorToRGB(Brush->GetColor()));
    RECT rc = r.rc();
    ::FrameRect(dc_, &rc, b);
    DeleteObject(b);
}
void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (!dc_) return;
    Objects o(dc_, Pen, Brush);
    ::Rectangle(dc_, x1, y1, x2, y2);
}
void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (!dc_) return;
    Objects o(dc_, Pen, Brush);
    ::Ellipse(dc_, x1, y1, x2, y2);
}
void TCanvas::MoveTo(int x, int y) {
    // Moves only the current position; LineTo then draws from it with the pen.
    if (dc_) MoveToEx(dc_, x, y, nullptr);
}
void TCanvas::LineTo(int x, int y) {
    if (!dc_) return;
    Objects o(dc_, Pen, nullptr);
    ::LineTo(dc_, x, y);
}
void TCanvas::TextOut(int x, int y, const AnsiString& text) {
    if (!dc_) return;
    // Only the font is selected back afterwards; the text colour and background mode set here stay
    // on the DC.
    HGDIOBJ of = SelectObject(dc_, Font->Handle());
    SetTextColor(dc_, ColorToRGB(Font->GetColor()));
    if (Brush->GetStyle() == bsClear) {
        SetBkMode(dc_, TRANSPARENT);
    } else {
        SetBkMode(dc_, OPAQUE);
        SetBkColor(dc_, ColorToRGB(Brush->GetColor()));
    }
    ::TextOutA(dc_, x, y, text.c_str(), text.Length());
    SelectObject(dc_, of);
}
void TCanvas::TextRect(const TRect& r, int x, int y, const AnsiString& text) {
    if (!dc_) return;
    // Restoring the saved state removes the clip again, so only this one call is clipped to r.
    int s = SaveDC(dc_);
    IntersectClipRect(dc_, r.Left, r.Top, r.Right, r.Bottom);
    TextOut(x, y, text);
    RestoreDC(dc_, s);
}
int TCanvas::TextWidth(const AnsiString& text) {
    // Without a handle, the screen DC is borrowed and released again.
    HDC dc = dc_ ? dc_ : GetDC(nullptr);
    HGDIOBJ of = SelectObject(dc, Font->Handle());
    SIZE sz{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), text.Length(), &sz);
    SelectObject(dc, of);
    if (!dc_) ReleaseDC(nullptr, dc);
    return sz.cx;
}
// Returns the font's line height from its metrics; the text itself is not measured.
int TCanvas::TextHeight(const AnsiString& text) {
    HDC dc = dc_ ? dc_ : GetDC(nullptr);
    HGDIOBJ of = SelectObject(dc, Font->Handle());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, of);
    if (!dc_) ReleaseDC(nullptr, dc);
    (void)text;
    return tm.tmHeight;
}
void TCanvas::Draw(int x, int y, TGraphic* g) {
    // Draws the graphic at its own size.
    if (g && dc_) g->Draw(*this, Bounds(x, y, g->GetWidth(), g->GetHeight()));
}
void TCanvas::StretchDraw(const TRect& r, TGraphic* g) {
    if (g && dc_) g->Draw(*this, r);
}
// Returns the raw COLORREF read from the DC as a TColor, or clNone when there is no DC.
TColor TCanvas::Pixel(int x, int y) { return dc_ ? TColor(GetPixel(dc_, x, y)) : clNone; }
void TCanvas::SetPixel(int x, int y, TColor c) {
    if (dc_) ::SetPixel(dc_, x, y, ColorToRGB(c));
}

// ---- TGraphic ----
namespace {
// 0x00RRGGBB <-> COLORREF 0x00BBGGRR
uint32_t Swap(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// Creates a 32-bit top-down DIB section and hands back a pointer to its bits, which are w*h words
// laid out row by row.
HBITMAP MakeDib(int w, int h, void** bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
}

bool Decode(const void* data, size_t size, int& w, int& h, std::vector<uint32_t>& px) {
    // Sizes above 0x7FFFFFFF are refused because the stream write and the load both take 32-bit
    // sizes.
    if (!data || size == 0 || size > 0x7FFFFFFF) return false;
    LPSTREAM s = nullptr;
    if (CreateStreamOnHGlobal(nullptr, TRUE, &s) != S_OK || !s) return false;
    ULONG wrote = 0;
    s->Write(data, ULONG(size), &wrote);
    LARGE_INTEGER zero{};
    // Rewinds the stream so the loader reads the bytes from the start.
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    IPicture* pic = nullptr;
    HRESULT hr = OleLoadPicture(s, LONG(size), FALSE, IID_IPicture, (void**)&pic);
    s->Release();
    if (hr != S_OK || !pic) return false;
    OLE_XSIZE_HIMETRIC hw = 0;
    OLE_YSIZE_HIMETRIC hh = 0;
    pic->get_Width(&hw);
    pic->get_Height(&hh);
    OLE_HANDLE handle = 0;
    pic->get_Handle(&handle);
    BITMAP bm{};
    // A bitmap handle gives the exact pixel size. Otherwise the HIMETRIC size is converted at 96
    // DPI with 2540 units per inch, so 2540 becomes 96 pixels.
    if (handle && GetObjectA((HGDIOBJ)handle, sizeof bm, &bm) == sizeof bm) {
        w = bm.bmWidth;
        h = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    } else {
        w = int((long long)hw * 96 / 2540);
        h = int((long long)hh * 96 / 2540);
    }
    if (w <= 0 || h <= 0) {
        pic->Release();
        return false;
    }
    void* bits = nullptr;
    HBITMAP dib = MakeDib(w, h, &bits);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, dib);
    // The source rectangle starts at hh with height -hh, the usual way to render an IPicture
    // upright.
    pic->Render(mem, 0, 0, w, h, 0, hh, hw, -hh, nullptr);
    px.assign(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + size_t(w) * size_t(h));
    // Clearing the DIB's top byte lets pixels compare equal by colour alone.
    for (uint32_t& p : px) p &= 0x00FFFFFFu;
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(dib);
    pic->Release();
    return true;
}

bool IsJpeg(const void* data, size_t size) {
    auto* b = static_cast<const unsigned char*>(data);
    return size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}
bool IsBmp(const void* data, size_t size) {
    auto* b = static_cast<const unsigned char*>(data);
    return size >= 2 && b[0] == 'B' && b[1] == 'M';
}

// Maps the path through vfs::to_host, falls back to the path as given, and reads the whole file. A
// file that can't be opened raises EInvalidGraphic.
std::vector<char> ReadAll(const AnsiString& path) {
    std::string host;
    if (!vfs::to_host(path.c_str(), host)) host = path.str();
    std::ifstream f(host, std::ios::binary);
    if (!f) throw EInvalidGraphic(AnsiString("Cannot open file \"") + path + "\"");
    return std::vector<char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
}  // namespace

void TGraphic::SetImage(int w, int h, std::vector<uint32_t> px) {
    w_ = w;
    h_ = h;
    px_ = std::move(px);
    Changed();
}

void TGraphic::LoadFromBytes(const void* data, size_t size) {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    // The base class accepts either signature. Any other data, or a failed decode, throws and
    // leaves the image as it was.
    if (!(IsJpeg(data, size) || IsBmp(data, size)) || !Decode(data, size, w, h, px)) throw EInvalidGraphic("Invalid graphic format");
    SetImage(w, h, std::move(px));
}

void TGraphic::LoadFromFile(const AnsiString& path) {
    std::vector<char> b = ReadAll(path);
    LoadFromBytes(b.data(), b.size());
}

void TGraphic::Draw(TCanvas& canvas, const TRect& r) const {
    HDC dc = canvas.GetHandle();
    // An empty image, or a rectangle with zero or negative width or height, draws nothing.
    if (!dc || GetEmpty() || r.Width() <= 0 || r.Height() <= 0) return;
    const std::vector<uint32_t>& px = Pixels();
    if (Transparent) {
        // When TransparentColor is clDefault, the key is the bottom-left pixel; otherwise the
        // colour is converted to the pixel layout.
        uint32_t key = TransparentColor == clDefault ? px[size_t(h_ - 1) * size_t(w_)] : Swap(ColorToRGB(TransparentColor));
        for (int y = 0; y < r.Height(); ++y) {
            // Scales by nearest neighbour. Example: an image 10 wide drawn 20 wide maps x 15 to
            // source column 7.
            int sy = int((long long)y * h_ / r.Height());
            for (int x = 0; x < r.Width(); ++x) {
                int sx = int((long long)x * w_ / r.Width());
                uint32_t p = px[size_t(sy) * size_t(w_) + size_t(sx)];
                if (p != key) ::SetPixel(dc, r.Left + x, r.Top + y, Swap(p));
            }
        }
        return;
    }
    void* bits = nullptr;
    HBITMAP dib = MakeDib(w_, h_, &bits);
    memcpy(bits, px.data(), px.size() * 4);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, dib);
    // At the same size the DIB is copied straight. Any other size is stretched with HALFTONE, and
    // the DC's previous stretch mode is then restored.
    if (r.Width() == w_ && r.Height() == h_) {
        BitBlt(dc, r.Left, r.Top, w_, h_, mem, 0, 0, SRCCOPY);
    } else {
        int oldMode = SetStretchBltMode(dc, HALFTONE);
        StretchBlt(dc, r.Left, r.Top, r.Width(), r.Height(), mem, 0, 0, w_, h_, SRCCOPY);
        SetStretchBltMode(dc, oldMode);
    }
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(dib);
}

// ---- TBitmap ----
struct TBitmap::Dib {
    // A memory DC with the DIB selected and a canvas on that DC, all created by Canvas. The
    // destructor deselects the DIB before deleting it.
    HBITMAP bmp = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    TCanvas canvas;
    ~Dib() {
        if (dc) {
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bmp) DeleteObject(bmp);
    }
};

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int w, int h) {
    // Negative sizes become zero. The overlapping top-left region is kept and any new area is
    // white. Example: going from 2x2 to 3x1 keeps old[0] and old[1] and makes px[2] white.
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    std::vector<uint32_t> old = Pixels();
    int ow = w_, oh = h_;
    std::vector<uint32_t> px(size_t(w) * size_t(h), 0xFFFFFFu);
    for (int y = 0; y < std::min(h, oh); ++y)
        for (int x = 0; x < std::min(w, ow); ++x) px[size_t(y) * size_t(w) + size_t(x)] = old[size_t(y) * size_t(ow) + size_t(x)];
    // The old DIB has the old size, so it is dropped and the next Canvas call builds a new one.
    dib_.reset();
    SetImage(w, h, std::move(px));
}

// Builds the DIB from the current pixels on first use. Drawing then goes into the DIB bits, not
// into px_, until SyncPixels copies them back. A 0x0 image still gets a 1x1 DIB, so the canvas
// always has a DC.
TCanvas* TBitmap::Canvas() {
    if (!dib_) {
        SyncPixels();
        dib_ = std::make_unique<Dib>();
        void* bits = nullptr;
        dib_->bmp = MakeDib(std::max(w_, 1), std::max(h_, 1), &bits);
        dib_->bits = static_cast<uint32_t*>(bits);
        if (!px_.empty()) memcpy(bits, px_.data(), px_.size() * 4);
        dib_->dc = CreateCompatibleDC(nullptr);
        dib_->old = SelectObject(dib_->dc, dib_->bmp);
        dib_->canvas.SetHandle(dib_->dc);
    }
    return &dib_->canvas;
}

void TBitmap::SyncPixels() const {
    // Does nothing when there is no DIB or when either size is zero.
    if (!dib_ || !dib_->bits || w_ == 0 || h_ == 0) return;
    px_.assign(dib_->bits, dib_->bits + size_t(w_) * size_t(h_));
    for (uint32_t& p : px_) p &= 0x00FFFFFFu;
}

void TBitmap::Assign(const TGraphic& other) {
    // The DIB is dropped first so the canvas can no longer show the previous image.
    dib_.reset();
    Transparent = other.Transparent;
    TransparentColor = other.TransparentColor;
    SetImage(other.GetWidth(), other.GetHeight(), other.Pixels());
}

void TBitmap::LoadFromBytes(const void* data, size_t size) {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    if (!IsBmp(data, size) || !Decode(data, size, w, h, px)) throw EInvalidGraphic("Bitmap image is not valid");
    dib_.reset();
    SetImage(w, h, std::move(px));
}

void TBitmap::Draw(TCanvas& canvas, const TRect& r) const { TGraphic::Draw(canvas, r); }

void TJPEGImage::LoadFromBytes(const void* data, size_t size) {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    if (!IsJpeg(data, size) || !Decode(data, size, w, h, px)) throw EInvalidGraphic("JPEG error #53");
    SetImage(w, h, std::move(px));
}

// ---- TPicture ----
TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// Any graphic, a JPEG included, is copied into a new TBitmap; null clears the picture.
void TPicture::Assign(const TGraphic* g) {
    if (!g) {
        graphic_.reset();
    } else {
        auto b = std::make_unique<TBitmap>();
        b->Assign(*g);
        graphic_ = std::move(b);
    }
    Changed();
}

TBitmap* TPicture::Bitmap() {
    // A graphic that isn't a TBitmap is replaced by an empty one. The change hook is set on every
    // call, so edits made through the bitmap reach this picture's Changed.
    auto* b = dynamic_cast<TBitmap*>(graphic_.get());
    if (!b) {
        graphic_ = std::make_unique<TBitmap>();
        b = static_cast<TBitmap*>(graphic_.get());
    }
    b->OnChange = [this](TObject*) { Changed(); };
    return b;
}

void TPicture::LoadFromBytes(const void* data, size_t size) {
    std::unique_ptr<TGraphic> g;
    // A JPEG signature picks TJPEGImage; anything else goes to TBitmap, which rejects data that
    // isn't BMP. graphic_ is replaced only after the load succeeds.
    if (IsJpeg(data, size)) g = std::make_unique<TJPEGImage>();
    else g = std::make_unique<TBitmap>();
    g->LoadFromBytes(data, size);
    graphic_ = std::move(g);
    Changed();
}

void TPicture::LoadFromFile(const AnsiString& path) {
    std::vector<char> b = ReadAll(path);
    LoadFromBytes(b.data(), b.size());
}
