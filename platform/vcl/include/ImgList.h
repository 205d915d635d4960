// Image lists: pictures of one size, drawn normal or greyed (disabled).
#pragma once
#include <vector>

#include "Graphics.h"
#include "TComponent.h"

class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* AOwner);
    int Width = 16;
    int Height = 16;
    int Count() const { return static_cast<int>(images_.size()); }
    // Adds a picture cut or padded to Width x Height; mask pixels that are not black are left out
    // (nullptr: no mask). Returns its index.
    int Add(const TBitmap* image, const TBitmap* mask);
    // Pixels of maskColor are left out (clDefault: the bottom-left pixel's colour).
    int AddMasked(const TBitmap* image, TColor maskColor);
    void Delete(int index);
    void Clear() { images_.clear(); }
    // Draws image index at x, y; a disabled image is drawn greyed. Out-of-range indexes draw nothing.
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true) const;
    // The image as a bitmap (transparent pixels in the bottom-left colour).
    void GetBitmap(int index, TBitmap* out) const;

private:
    struct Image {
        std::vector<uint32_t> px;      // 0x00RRGGBB
        std::vector<uint8_t> opaque;   // 1 where the image shows
    };
    int AddImage(const TBitmap* image, const TBitmap* mask, bool byColour, TColor maskColor);
    std::vector<Image> images_;
};

class TImageList : public TCustomImageList {
public:
    explicit TImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}
};
