// Picture files written field by field for the build's artwork generators and for tests: BMP, JPEG
// (through libjpeg) and one-image icon files, and a writer that puts bytes into a file.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace picture {

// The colour of pixel (x, y), row 0 at the top: 0x00RRGGBB (for icons 0xAARRGGBB, alpha 0 = transparent).
using PixelFn = std::function<uint32_t(int x, int y)>;

// A picture in memory to draw on: 0xAARRGGBB pixels, row 0 at the top. Drawing outside it is left out.
class Canvas {
public:
    Canvas(int width, int height, uint32_t fill);  // throws std::invalid_argument for a size under 1
    int width() const { return w_; }
    int height() const { return h_; }
    uint32_t at(int x, int y) const;  // throws std::out_of_range outside the picture
    void put(int x, int y, uint32_t c);
    void fill(int x0, int y0, int x1, int y1, uint32_t c);  // inclusive corners

private:
    int w_, h_;
    std::vector<uint32_t> px_;
};

// Little-endian fields appended to out.
void Put16(std::vector<uint8_t>& out, uint32_t v);
void Put32(std::vector<uint8_t>& out, uint32_t v);

// How a BMP file is laid out.
struct BmpLayout {
    // 1, 4 or 8 with a palette of the colours met (in the order met, left to right from the top
    // row, the rest of the palette black); 24 or 32 direct (32: the pixel's top byte is stored too).
    int bitsPerPixel = 24;
    bool topDown = false;          // rows top first (a negative height) rather than bottom first
    bool recordImageSize = false;  // the header's image size filled in rather than left 0
    uint32_t pixelsPerMetre = 0;   // both resolutions of the header
};

// A whole BMP file of width x height. Throws std::invalid_argument for a size under 1, a depth not
// listed above, more colours than the palette holds, or a file too large for its 32-bit size field.
std::vector<uint8_t> BmpFile(int width, int height, const PixelFn& px, const BmpLayout& layout = {});

// A baseline JPEG file of width x height at quality 1..100 (values outside are taken as the
// nearest). Throws std::invalid_argument for a size under 1 or over 65500, std::runtime_error when
// the encoder fails.
std::vector<uint8_t> JpegFile(int width, int height, const PixelFn& px, int quality);

// An icon file holding one image of size x size, 32 bits a pixel (BGRA, as px gives it), with the
// AND mask set for the pixels whose alpha is 0. Throws std::invalid_argument for a size outside 1..256.
std::vector<uint8_t> IconFile(int size, const PixelFn& argb);
// The same of a square canvas; throws std::invalid_argument for one that is not square.
std::vector<uint8_t> IconFile(const Canvas& square);

// Writes bytes as the whole content of the file at path; false when it cannot be opened, written or
// closed.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace picture
