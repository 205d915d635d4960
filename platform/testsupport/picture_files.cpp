/*
 * Thin wrappers over picture_writer: JPEG files are always written at quality 95, and BMP files
 * take their bit depth and row order from the caller.
 */
#include "picture_files.h"

#include "picture_writer.h"

namespace testpics {

std::vector<uint8_t> JpegFile(int w, int h, const PixelFn& px) { return picture::JpegFile(w, h, px, 95); }

std::vector<uint8_t> BmpFile(int w, int h, int bpp, bool topDown, const PixelFn& px) {
    picture::BmpLayout layout;
    layout.bitsPerPixel = bpp;
    layout.topDown = topDown;
    return picture::BmpFile(w, h, px, layout);
}

}  // namespace testpics
