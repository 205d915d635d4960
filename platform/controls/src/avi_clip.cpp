// AVI clip reader and writer (8-bit frames, uncompressed or RLE8).
#include "avi_clip.h"

#include <algorithm>
#include <cstring>

namespace avi {
namespace {

// Each of width and height must be at most this. Format checks it after turning a negative
// (top-down) height positive.
constexpr int kMaxSide = 4096;
// DecodeFrames compares width times height times frame count against this. A 4096 by 4096 clip
// uses 16 MiB per frame, so at most four such frames pass.
constexpr size_t kMaxDecodedBytes = 64u << 20;  // all frames together

// Reads little-endian. The top byte is widened to uint32_t first, so shifting it by 24 cannot
// overflow a signed int.
uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
bool IsFourcc(const uint8_t* p, const char* f) { return std::memcmp(p, f, 4) == 0; }

// Points into the caller's buffer and owns nothing. Reader::chunks keeps these, so frames must be
// decoded before ReadClip returns, while the input is still alive.
struct Span {
    const uint8_t* p;
    size_t n;
};

// Calls fn(id, body) for every chunk of a RIFF list body; stops (false) at a chunk that overruns.
template <class Fn>
bool ForEachChunk(Span body, Fn&& fn) {
    size_t i = 0;
    // Fewer than 8 trailing bytes cannot hold a chunk header and are ignored. Because i + 8 <= n
    // here, the subtraction on the next check cannot wrap.
    while (i + 8 <= body.n) {
        const uint8_t* id = body.p + i;
        size_t len = Get32(body.p + i + 4);
        if (len > body.n - i - 8) return false;
        if (!fn(id, Span{body.p + i + 8, len})) return false;
        // Odd-length bodies are followed by one pad byte. For example, with n = 20 and a first
        // chunk of length 3, i moves to 12. If a pad runs past the end, i exceeds n and the loop
        // simply stops.
        i += 8 + len + (len & 1);
    }
    return true;
}

// Gathers state across one walk of the file. HeaderList fills the size, palette and timing,
// MovieList collects frame chunk spans, and DecodeFrames then turns those spans into full frames.
struct Reader {
    explicit Reader(Clip& c) : clip(c) {}
    Clip& clip;
    std::string why;
    // The index of the first "vids" stream, or -1 until one is seen. stream_index counts every
    // strl list in order, because frame chunk ids name streams by that position.
    int video_stream = -1;
    int stream_index = 0;
    bool have_format = false;
    bool rle = false;
    bool top_down = false;
    uint32_t avih_usec = 0;
    uint32_t scale = 0, rate = 0;
    std::vector<Span> chunks;

    // Keeps only the first reason, so an outer "damaged chunk" does not hide the real cause. It
    // always returns false, which lets callers write return Fail(...).
    bool Fail(const char* reason) {
        if (why.empty()) why = reason;
        return false;
    }

    // Reads the bitmap info header layout: width at 4, height at 8, bit count at 14, compression
    // at 16 and colours used at 32. The palette starts at bi_size.
    bool Format(Span s) {
        if (s.n < 40) return Fail("short format");
        uint32_t bi_size = Get32(s.p);
        int32_t w = int32_t(Get32(s.p + 4));
        int32_t h = int32_t(Get32(s.p + 8));
        uint16_t bits = Get16(s.p + 14);
        uint32_t comp = Get32(s.p + 16);
        uint32_t used = Get32(s.p + 32);
        if (bits != 8) return Fail("not an 8-bit clip");
        if (comp != 0 && comp != 1) return Fail("unsupported compression");
        // Rejected before negation, because -INT32_MIN overflows.
        if (h == INT32_MIN) return Fail("bad size");
        top_down = h < 0;
        if (top_down) h = -h;
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return Fail("bad size");
        if (comp == 1 && top_down) return Fail("top-down RLE8");
        if (bi_size < 40 || bi_size > s.n) return Fail("bad format size");
        // Zero colours used means 256. The count is then clipped to what fits after the header.
        // With s.n = 100 and bi_size = 40, only 15 entries are read, and the other entries stay 0.
        size_t count = used ? used : 256;
        count = std::min<size_t>({count, 256, (s.n - bi_size) / 4});
        clip.palette.assign(256, 0);
        for (size_t k = 0; k < count; ++k) {
            const uint8_t* q = s.p + bi_size + 4 * k;
            // The file stores entries as blue, green, red, reserved. They are packed here as
            // 0xRRGGBB.
            clip.palette[k] = (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
        }
        clip.width = w;
        clip.height = h;
        rle = comp == 1;
        have_format = true;
        return true;
    }

    bool StreamList(Span s) {
        bool is_video = false;
        // is_video is reset by each strh, so a strf only reaches Format when it follows the header
        // of the chosen video stream.
        bool ok = ForEachChunk(s, [&](const uint8_t* id, Span c) {
            if (IsFourcc(id, "strh")) {
                if (c.n < 24) return Fail("short stream header");
                is_video = IsFourcc(c.p, "vids") && video_stream < 0;
                if (is_video) {
                    video_stream = stream_index;
                    scale = Get32(c.p + 20);
                    rate = c.n >= 28 ? Get32(c.p + 24) : 0;
                }
            } else if (IsFourcc(id, "strf") && is_video) {
                return Format(c);
            }
            return true;
        });
        // This runs even on failure, so later strl lists keep their position-based numbers.
        ++stream_index;
        return ok;
    }

    bool HeaderList(Span s) {
        // Only the main header's frame time is kept. Each strl list is handed to StreamList.
        return ForEachChunk(s, [&](const uint8_t* id, Span c) {
            if (IsFourcc(id, "avih")) {
                if (c.n < 40) return Fail("short main header");
                avih_usec = Get32(c.p);
            } else if (IsFourcc(id, "LIST") && c.n >= 4 && IsFourcc(c.p, "strl")) {
                return StreamList(Span{c.p + 4, c.n - 4});
            }
            return true;
        });
    }

    // Frames are collected only if hdrl came earlier in the file, since video_stream is still -1
    // otherwise. Nested "rec " lists are searched recursively, and other lists are skipped.
    bool MovieList(Span s) {
        return ForEachChunk(s, [&](const uint8_t* id, Span c) {
            if (IsFourcc(id, "LIST")) {
                if (c.n >= 4 && IsFourcc(c.p, "rec ")) return MovieList(Span{c.p + 4, c.n - 4});
                return true;
            }
            // Matches ids like "00dc" or "00db", which are two decimal digits of the stream number
            // followed by "dc" or "db".
            if (video_stream >= 0 && id[0] == '0' + video_stream / 10 && id[1] == '0' + video_stream % 10 &&
                (id[2] == 'd') && (id[3] == 'c' || id[3] == 'b'))
                chunks.push_back(c);
            return true;
        });
    }

    // cur survives across chunks. An RLE frame that skips pixels with a delta or ends early
    // therefore keeps the previous frame's pixels there, and each frame stores a full copy.
    bool DecodeFrames() {
        if (chunks.empty()) return Fail("no frames");
        size_t frame_bytes = size_t(clip.width) * size_t(clip.height);
        if (frame_bytes * chunks.size() > kMaxDecodedBytes) return Fail("clip too large");
        std::vector<uint8_t> cur(frame_bytes, 0);
        // Stored rows are padded to multiples of 4 bytes. For example, a width of 5 gives a stride
        // of 8.
        size_t stride = (size_t(clip.width) + 3) & ~size_t(3);
        for (const Span& c : chunks) {
            if (c.n == 0) {
                // an empty chunk repeats the previous frame
            } else if (rle) {
                if (!DecodeRle8(c.p, c.n, clip.width, clip.height, cur.data())) return Fail("bad RLE8 frame");
            } else {
                if (c.n < stride * size_t(clip.height)) return Fail("short frame");
                for (int y = 0; y < clip.height; ++y) {
                    // Bottom-up data stores the bottom row first. With height 3, stored row 0 goes
                    // to image row 2.
                    int row = top_down ? y : clip.height - 1 - y;
                    std::memcpy(cur.data() + size_t(row) * clip.width, c.p + stride * y, clip.width);
                }
            }
            clip.frames.push_back(cur);
        }
        return true;
    }
};

}  // namespace

// pixels must hold width * height bytes, with the top row first. Out-of-range positions are
// silently skipped by put, so deltas and long runs cannot write outside the buffer.
bool DecodeRle8(const uint8_t* src, size_t size, int width, int height, uint8_t* pixels) {
    long x = 0, y = 0;  // y counts lines from the bottom
    auto put = [&](long px, uint8_t v) {
        if (px >= 0 && px < width && y >= 0 && y < height) pixels[size_t(height - 1 - y) * width + px] = v;
    };
    size_t i = 0;
    while (i + 2 <= size) {
        uint8_t count = src[i], val = src[i + 1];
        i += 2;
        if (count > 0) {
            for (int k = 0; k < count; ++k) put(x + k, val);
            x += count;
        } else if (val == 0) {  // end of line
            x = 0;
            ++y;
        } else if (val == 1) {  // end of bitmap
            return true;
        } else if (val == 2) {  // delta: move right and up
            if (i + 2 > size) return false;
            x += src[i];
            y += src[i + 1];
            i += 2;
        } else {  // absolute run of val bytes, padded to a word
            // i <= size holds here, so the subtraction cannot wrap.
            if (size - i < val) return false;
            for (int k = 0; k < val; ++k) put(x + k, src[i + k]);
            x += val;
            // The pad byte after an odd run may lie past the end. In that case i exceeds size, the
            // loop ends, and the result is still true.
            i += val + (val & 1);
        }
        if (y >= height) return true;  // nothing more can land in the bitmap
    }
    return i >= size;  // a lone trailing byte is no instruction
}

// Writes rows bottom-up to match DecodeRle8. Encoded runs are capped at 255 pixels.
std::vector<uint8_t> EncodeRle8(const uint8_t* pixels, int width, int height) {
    std::vector<uint8_t> out;
    for (int line = 0; line < height; ++line) {
        const uint8_t* row = pixels + size_t(height - 1 - line) * width;
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
            // With fewer than 3 pixels left, even a 1-pixel run is written as an encoded run,
            // because absolute mode needs at least 3 bytes.
            if (run >= 3 || width - x < 3) {
                out.push_back(uint8_t(run));
                out.push_back(row[x]);
                x += run;
                continue;
            }
            // literal bytes until a run of three starts
            int lit = 0;
            while (x + lit < width && lit < 255) {
                int r = 1;
                while (x + lit + r < width && r < 3 && row[x + lit + r] == row[x + lit]) ++r;
                if (r >= 3) break;
                ++lit;
            }
            // Absolute counts 0 to 2 are escape codes, so short literal stretches go out as runs
            // of one. For the row A B A A A, this emits (1,A), (1,B), then (3,A).
            if (lit < 3) {
                for (int k = 0; k < lit; ++k) {
                    out.push_back(1);
                    out.push_back(row[x + k]);
                }
            } else {
                out.push_back(0);
                out.push_back(uint8_t(lit));
                out.insert(out.end(), row + x, row + x + lit);
                if (lit & 1) out.push_back(0);
            }
            x += lit;
        }
        // Ends each line with 0,0. The last line ends with 0,1 instead, which marks the end of the
        // bitmap.
        out.push_back(0);
        out.push_back(line + 1 < height ? 0 : 1);
    }
    // With no lines at all, only the end-of-bitmap marker is emitted.
    if (height <= 0) {
        out.push_back(0);
        out.push_back(1);
    }
    return out;
}

bool ReadClip(const void* data, size_t size, Clip& out, std::string* error) {
    // out is cleared at the start, and cleared again on failure, so a caller never sees a
    // half-read clip.
    out = Clip{};
    Reader r{out};
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bool ok = [&] {
        if (!p || size < 12 || !IsFourcc(p, "RIFF") || !IsFourcc(p + 8, "AVI ")) return r.Fail("not an AVI file");
        // Takes the declared RIFF size, capped at the bytes actually present. The 4 bytes of "AVI
        // " are then skipped.
        size_t body = std::min<size_t>(Get32(p + 4), size - 8);
        if (body < 4) return r.Fail("not an AVI file");
        if (!ForEachChunk(Span{p + 12, body - 4}, [&](const uint8_t* id, Span c) {
                // Only top-level hdrl and movi lists are read. Other chunks are stepped over.
                if (!IsFourcc(id, "LIST") || c.n < 4) return true;
                if (IsFourcc(c.p, "hdrl")) return r.HeaderList(Span{c.p + 4, c.n - 4});
                if (IsFourcc(c.p, "movi")) return r.MovieList(Span{c.p + 4, c.n - 4});
                return true;
            }))
            return r.Fail("damaged chunk");
        if (!r.have_format) return r.Fail("no video stream");
        return r.DecodeFrames();
    }();
    if (!ok) {
        if (error) *error = r.why;
        out = Clip{};
        return false;
    }
    // The main header's frame time wins. Otherwise scale/rate is converted to microseconds and
    // capped at 10 s. For example, scale 1 and rate 25 give 40000.
    if (r.avih_usec)
        out.usec_per_frame = r.avih_usec;
    else if (r.rate && r.scale)
        out.usec_per_frame = uint32_t(std::min<uint64_t>(uint64_t(r.scale) * 1000000u / r.rate, 10000000u));
    return true;
}

namespace {

void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void PutFourcc(std::vector<uint8_t>& v, const char* f) { v.insert(v.end(), f, f + 4); }
// Starts a chunk; returns the position of its size field.
size_t Begin(std::vector<uint8_t>& v, const char* id, const char* list_type = nullptr) {
    PutFourcc(v, id);
    size_t at = v.size();
    Put32(v, 0);
    if (list_type) PutFourcc(v, list_type);
    return at;
}
// Patches the size as the number of bytes after the size field. A pad byte is added but not
// counted. Inner chunks must be ended before their outer chunks, so the outer size includes the
// inner pad.
void End(std::vector<uint8_t>& v, size_t at) {
    uint32_t len = uint32_t(v.size() - at - 4);
    for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(len >> (8 * i));
    if (len & 1) v.push_back(0);
}

}  // namespace

std::vector<uint8_t> WriteClip(const Clip& clip) {
    std::vector<std::vector<uint8_t>> coded;
    size_t biggest = 0;
    // Every frame is encoded first, because the largest coded size is needed in the headers before
    // the frames are written.
    for (const auto& f : clip.frames) {
        coded.push_back(EncodeRle8(f.data(), clip.width, clip.height));
        biggest = std::max(biggest, coded.back().size());
    }
    uint32_t frames = uint32_t(coded.size());
    uint32_t colours = uint32_t(std::min<size_t>(clip.palette.size(), 256));
    std::vector<uint8_t> v;
    size_t riff = Begin(v, "RIFF", "AVI ");
    size_t hdrl = Begin(v, "LIST", "hdrl");
    size_t avih = Begin(v, "avih");
    Put32(v, clip.usec_per_frame);
    // Estimates bytes per second from the largest frame. For example, 1000 bytes at 40000 µs gives
    // 25000. Clamping the frame time to at least 1 avoids a division by zero.
    Put32(v, uint32_t(biggest * 1000000ull / std::max<uint32_t>(clip.usec_per_frame, 1)));
    Put32(v, 0);
    Put32(v, 0x10);  // has an index
    Put32(v, frames);
    Put32(v, 0);
    // There is one stream.
    Put32(v, 1);
    Put32(v, uint32_t(biggest));
    Put32(v, uint32_t(clip.width));
    Put32(v, uint32_t(clip.height));
    for (int i = 0; i < 4; ++i) Put32(v, 0);
    End(v, avih);
    size_t strl = Begin(v, "LIST", "strl");
    size_t strh = Begin(v, "strh");
    PutFourcc(v, "vids");
    PutFourcc(v, "mrle");
    Put32(v, 0);
    Put16(v, 0);
    Put16(v, 0);
    Put32(v, 0);
    // The scale is the frame time and the rate is 1000000, so ReadClip's scale * 1000000 / rate
    // gives back usec_per_frame.
    Put32(v, clip.usec_per_frame);
    Put32(v, 1000000);
    Put32(v, 0);
    Put32(v, frames);
    Put32(v, uint32_t(biggest));
    Put32(v, 0xFFFFFFFFu);
    Put32(v, 0);
    Put16(v, 0);
    Put16(v, 0);
    Put16(v, uint16_t(clip.width));
    Put16(v, uint16_t(clip.height));
    End(v, strh);
    size_t strf = Begin(v, "strf");
    Put32(v, 40);
    Put32(v, uint32_t(clip.width));
    // The height is positive, which makes the clip bottom-up, as RLE8 needs. Format rejects
    // top-down RLE8.
    Put32(v, uint32_t(clip.height));
    Put16(v, 1);
    Put16(v, 8);
    Put32(v, 1);  // RLE8
    Put32(v, uint32_t(biggest));
    Put32(v, 0);
    Put32(v, 0);
    // Palettes shorter than 256 entries are written short. On reading, Format fills the remaining
    // entries with 0.
    Put32(v, colours);
    Put32(v, 0);
    for (uint32_t k = 0; k < colours; ++k) {
        uint32_t c = clip.palette[k];
        v.push_back(uint8_t(c));
        v.push_back(uint8_t(c >> 8));
        v.push_back(uint8_t(c >> 16));
        v.push_back(0);
    }
    End(v, strf);
    End(v, strl);
    End(v, hdrl);
    size_t movi = Begin(v, "LIST", "movi");
    // Index offsets are measured from the "movi" type fourcc, which sits 4 bytes after the size
    // field that Begin returned.
    size_t movi_type = movi + 4;
    std::vector<uint32_t> offsets;
    for (const auto& c : coded) {
        offsets.push_back(uint32_t(v.size() - movi_type));
        // Uses stream 00, which is the first and only stream, so ReadClip picks these chunks as
        // video.
        size_t ck = Begin(v, "00dc");
        v.insert(v.end(), c.begin(), c.end());
        End(v, ck);
    }
    End(v, movi);
    size_t idx = Begin(v, "idx1");
    for (size_t k = 0; k < coded.size(); ++k) {
        PutFourcc(v, "00dc");
        Put32(v, 0x10);  // key frame
        Put32(v, offsets[k]);
        // Records the unpadded frame size.
        Put32(v, uint32_t(coded[k].size()));
    }
    End(v, idx);
    End(v, riff);
    return v;
}

}  // namespace avi
