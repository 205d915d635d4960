// AVI clips of 8-bit frames: the reader the animation control uses and a small writer for the
// project's own artwork and for tests.
//
// Read: RIFF 'AVI ' with hdrl (avih, strl with a 'vids' strh and a strf holding a bitmap header and
// its palette) and movi ('##dc'/'##db' frame chunks, also inside LIST 'rec '). Frames are 8-bit,
// either uncompressed or run-length encoded (RLE8: end of line, end of bitmap, delta and absolute
// runs). An RLE8 frame is drawn over the previous one, so a delta frame only changes what it codes.
// Every frame is decoded once when the clip is read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace avi {

struct Clip {
    int width = 0;
    int height = 0;
    uint32_t usec_per_frame = 100000;
    std::vector<uint32_t> palette;             // 256 entries, 0x00RRGGBB
    std::vector<std::vector<uint8_t>> frames;  // palette indices, top row first, width * height each
};

// Parse an AVI file image. False (with a short reason in *error when given) for anything that is not
// a readable 8-bit video clip; no read ever leaves the buffer.
bool ReadClip(const void* data, size_t size, Clip& out, std::string* error = nullptr);

// Decode one RLE8 bitmap (bottom-up, as in a DIB) into pixels (top row first, width * height
// indices), drawing over what pixels already holds. Returns false on a malformed stream (pixels then
// hold what was decoded up to the fault); runs that leave the bitmap are cut at its edge.
bool DecodeRle8(const uint8_t* src, size_t size, int width, int height, uint8_t* pixels);

// Encode a frame (top row first) as a complete RLE8 bitmap: repeated runs, absolute runs, end of
// line after each row and end of bitmap.
std::vector<uint8_t> EncodeRle8(const uint8_t* pixels, int width, int height);

// Write a clip as an AVI file image: every frame an RLE8 key frame, with an idx1 index.
std::vector<uint8_t> WriteClip(const Clip& clip);

}  // namespace avi
