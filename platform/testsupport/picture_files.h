// Picture files that tests make in memory: JPEG through libjpeg, BMP written field by field.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace testpics {

// The colour of pixel (x, y), 0x00RRGGBB.
using PixelFn = std::function<uint32_t(int x, int y)>;

// A baseline JPEG of quality 95.
std::vector<uint8_t> JpegFile(int w, int h, const PixelFn& px);
// A BMP file of bpp bits a pixel (1, 4 and 8 with a palette of the colours met; 24 or 32 direct),
// bottom-up or top-down.
std::vector<uint8_t> BmpFile(int w, int h, int bpp, bool topDown, const PixelFn& px);

}  // namespace testpics
