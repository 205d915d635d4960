/*
 * Keeps a list of images, each a Width by Height pixel grid with an opaque flag for every pixel,
 * and paints them pixel by pixel with SetPixel. Adding an image copies the overlapping part of a
 * bitmap and decides which pixels show from a key colour or from a mask. Disabled drawing paints
 * an embossed imprint in the button highlight and shadow colours instead of the image colours.
 */
#include "ImgList.h"

#include "wingdi.h"
#include "winuser.h"

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

int TCustomImageList::AddImage(const TBitmap* image, const TBitmap* mask, bool byColour, TColor maskColor) {
    Image img;
    // Pixels the source does not cover stay white and not opaque.
    img.px.assign(size_t(Width) * size_t(Height), 0xFFFFFFu);
    img.opaque.assign(size_t(Width) * size_t(Height), 0);
    if (image && !image->GetEmpty()) {
        const std::vector<uint32_t>& src = image->Pixels();
        int iw = image->GetWidth(), ih = image->GetHeight();
        uint32_t key = 0;
        if (byColour) {
            // With clDefault the key is the source's bottom-left pixel; any other colour is
            // reordered into the 0x00RRGGBB pixel layout.
            if (maskColor == clDefault) key = src[size_t(ih - 1) * size_t(iw)];
            else {
                COLORREF c = ColorToRGB(maskColor);
                key = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
            }
        }
        // The mask is read only where it covers a pixel; elsewhere, and when there is no mask,
        // every copied pixel shows.
        const std::vector<uint32_t>* m = mask && !mask->GetEmpty() ? &mask->Pixels() : nullptr;
        for (int y = 0; y < Height && y < ih; ++y)
            for (int x = 0; x < Width && x < iw; ++x) {
                uint32_t p = src[size_t(y) * size_t(iw) + size_t(x)];
                bool show = true;
                if (byColour) show = p != key;
                else if (m && x < mask->GetWidth() && y < mask->GetHeight())
                    show = (*m)[size_t(y) * size_t(mask->GetWidth()) + size_t(x)] == 0;  // black mask pixels show
                img.px[size_t(y) * size_t(Width) + size_t(x)] = p;
                img.opaque[size_t(y) * size_t(Width) + size_t(x)] = show ? 1 : 0;
            }
    }
    images_.push_back(std::move(img));
    return int(images_.size()) - 1;
}

int TCustomImageList::Add(const TBitmap* image, const TBitmap* mask) { return AddImage(image, mask, false, clNone); }
int TCustomImageList::AddMasked(const TBitmap* image, TColor maskColor) { return AddImage(image, nullptr, true, maskColor); }

void TCustomImageList::Delete(int i) {
    // An out-of-range index is ignored, and the images after a deleted one move down one index.
    if (i >= 0 && i < Count()) images_.erase(images_.begin() + i);
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) const {
    if (!canvas || index < 0 || index >= Count()) return;
    HDC dc = canvas->GetHandle();
    if (!dc) return;
    const Image& img = images_[size_t(index)];
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    if (!enabled) {
        // greyed: a raised imprint of the darker pixels, as disabled pictures look
        for (int yy = 0; yy < Height; ++yy)
            for (int xx = 0; xx < Width; ++xx) {
                size_t i = size_t(yy) * size_t(Width) + size_t(xx);
                if (!img.opaque[i]) continue;
                uint32_t p = img.px[i];
                // Weights are 30/59/11 percent. Pure red gives 255*30/100 = 76 and is drawn; white
                // gives 255 and is skipped.
                unsigned lum = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
                // The highlight is drawn one pixel down and right, and the shadow pass below
                // paints over it at the original place, which gives the raised look.
                if (lum < 192) ::SetPixel(dc, x + xx + 1, y + yy + 1, light);
            }
    }
    for (int yy = 0; yy < Height; ++yy)
        for (int xx = 0; xx < Width; ++xx) {
            size_t i = size_t(yy) * size_t(Width) + size_t(xx);
            if (!img.opaque[i]) continue;
            uint32_t p = img.px[i];
            if (enabled) {
                ::SetPixel(dc, x + xx, y + yy, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
            } else {
                unsigned lum = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
                if (lum < 192) ::SetPixel(dc, x + xx, y + yy, shadow);
            }
        }
}

void TCustomImageList::GetBitmap(int index, TBitmap* out) const {
    if (!out || index < 0 || index >= Count()) return;
    out->SetSize(Width, Height);
    TCanvas* c = out->Canvas();
    // The fuchsia background stays wherever a pixel is not opaque.
    c->Brush->SetColor(clFuchsia);
    c->FillRect(Rect(0, 0, Width, Height));
    Draw(c, 0, 0, index, true);
}
