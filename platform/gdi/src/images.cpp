// JPEG (libjpeg-turbo) and GIF (giflib) decoding for pictures.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include "gdi_internal.h"

#include <jpeglib.h>
#include <gif_lib.h>

namespace gdi {

namespace {

// ---- JPEG ----
struct JpegErr {
    // Kept as the first member so the jpeg_error_mgr pointer that libjpeg stores in cinfo->err can
    // be cast back to the enclosing JpegErr in jpegErrorExit.
    jpeg_error_mgr mgr;
    // Set by the setjmp in jpegInner before any libjpeg call that can fail, and jumped to by
    // jpegErrorExit.
    jmp_buf jump;
};

// Installed as error_exit, so a fatal libjpeg error unwinds straight back to jpegInner's setjmp
// and makes the decode return false instead of returning into the library.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegErr*>(cinfo->err);
    std::longjmp(e->jump, 1);
}
// Installed as emit_message so that warnings and trace messages are dropped.
void jpegQuiet(j_common_ptr, int) {}

struct JpegState {
    jpeg_decompress_struct cinfo;
    JpegErr err;
    std::vector<uint8_t> row;
    // The caller's Image; it is written only after the header, size and component checks pass.
    Image* out = nullptr;
};

// Every object libjpeg touches lives in *st, so a longjmp from an error leaves nothing half-destroyed.
bool jpegInner(JpegState* st, const uint8_t* p, size_t n) {
    st->cinfo.err = jpeg_std_error(&st->err.mgr);
    st->err.mgr.error_exit = jpegErrorExit;
    st->err.mgr.emit_message = jpegQuiet;
    // setjmp returns nonzero only when reached again through longjmp. The decompressor is then
    // destroyed and decoding fails, so any libjpeg call below can end up here.
    if (setjmp(st->err.jump)) {
        jpeg_destroy_decompress(&st->cinfo);
        return false;
    }
    jpeg_create_decompress(&st->cinfo);
    jpeg_mem_src(&st->cinfo, p, static_cast<unsigned long>(n));
    if (jpeg_read_header(&st->cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&st->cinfo);
        return false;
    }
    int64_t w = st->cinfo.image_width, h = st->cinfo.image_height;
    // Rejects empty or oversized images before anything is allocated. The area is computed in
    // int64_t, so two large sides cannot overflow the product.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || w * h > kMaxImagePixels) {
        jpeg_destroy_decompress(&st->cinfo);
        return false;
    }
    // YCCK is also requested as CMYK. Every other colour space is requested as RGB, and the
    // component check below rejects a mismatch.
    bool cmyk = st->cinfo.jpeg_color_space == JCS_CMYK || st->cinfo.jpeg_color_space == JCS_YCCK;
    st->cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&st->cinfo);
    int comps = st->cinfo.output_components;
    // The pixel loop reads exactly 4 bytes per pixel for CMYK and 3 for RGB, so any other count is
    // refused rather than read past the row.
    if ((cmyk && comps != 4) || (!cmyk && comps != 3)) {
        jpeg_destroy_decompress(&st->cinfo);
        return false;
    }
    st->row.resize(size_t(w) * size_t(comps));
    st->out->w = int(w);
    st->out->h = int(h);
    // Every pixel starts opaque black, so rows left undelivered by a short read below still hold
    // defined values.
    st->out->px.assign(size_t(w) * size_t(h), 0xFF000000u);
    while (st->cinfo.output_scanline < st->cinfo.output_height) {
        JSAMPROW rp = st->row.data();
        // The row index is taken before the read, because jpeg_read_scanlines advances
        // output_scanline.
        int y = int(st->cinfo.output_scanline);
        if (jpeg_read_scanlines(&st->cinfo, &rp, 1) != 1) break;
        uint32_t* dst = &st->out->px[size_t(y) * size_t(w)];
        for (int64_t x = 0; x < w; ++x) {
            const uint8_t* q = &st->row[size_t(x) * size_t(comps)];
            unsigned r, g, b;
            if (cmyk) {  // Adobe files store CMYK inverted
                unsigned k = q[3];
                // Each channel is scaled by k. For example, q[0]=200 and k=128 give 200*128/255 =
                // 100.
                r = q[0] * k / 255;
                g = q[1] * k / 255;
                b = q[2] * k / 255;
            } else {
                r = q[0];
                g = q[1];
                b = q[2];
            }
            dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    // This is reached after the last scanline or after a short read, and the struct is destroyed
    // on this success path too.
    jpeg_finish_decompress(&st->cinfo);
    jpeg_destroy_decompress(&st->cinfo);
    return true;
}

// ---- GIF ----
struct GifSrc {
    const uint8_t* p;
    // pos is the next unread offset into p and never exceeds n, because gifRead advances it by at
    // most n - pos.
    size_t n, pos;
};

int gifRead(GifFileType* gif, GifByteType* dst, int len) {
    auto* s = static_cast<GifSrc*>(gif->UserData);
    if (len <= 0) return 0;
    // Near the end of the buffer fewer bytes than requested are copied. Once the data is exhausted
    // this returns 0.
    size_t k = std::min(size_t(len), s->n - s->pos);
    std::memcpy(dst, s->p + s->pos, k);
    s->pos += k;
    return int(k);
}

}  // namespace

bool decodeJpeg(const uint8_t* p, size_t n, Image& out) {
    // Requires the two JPEG start-of-image bytes before libjpeg is involved.
    if (!p || n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
    auto st = std::make_unique<JpegState>();
    std::memset(&st->cinfo, 0, sizeof st->cinfo);
    st->out = &out;
    // st is owned by the unique_ptr, so the state is freed after either result, including after a
    // longjmp inside jpegInner.
    return jpegInner(st.get(), p, n);
}

bool decodeGif(const uint8_t* p, size_t n, Image& out) {
    // 13 bytes are the 6-byte signature and version plus the 7-byte logical screen descriptor that
    // giflib reads on open.
    if (!p || n < 13 || std::memcmp(p, "GIF8", 4) != 0) return false;
    GifSrc src{p, n, 0};
    int err = 0;
    GifFileType* gif = DGifOpen(&src, gifRead, &err);
    if (!gif) return false;
    bool ok = false;
    // The output takes the logical screen size, not the first frame's size, and is bounded by the
    // same limits as JPEG.
    int64_t cw = gif->SWidth, ch = gif->SHeight;
    if (cw > 0 && ch > 0 && cw <= kMaxImageSide && ch <= kMaxImageSide && cw * ch <= kMaxImagePixels &&
        DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        const SavedImage& im = gif->SavedImages[0];
        const GifImageDesc& d = im.ImageDesc;
        // The frame's local colour table wins over the global one. With neither, the image is not
        // decoded and ok stays false.
        const ColorMapObject* cmap = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (cmap && im.RasterBits && d.Width > 0 && d.Height > 0) {
            GraphicsControlBlock gcb;
            int transparent = -1;
            // Transparency comes from image 0's graphics control block when it has one. The
            // default of -1 matches no index.
            if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
            out.w = int(cw);
            out.h = int(ch);
            out.px.assign(size_t(cw) * size_t(ch), 0);  // the canvas outside the first frame stays transparent
            for (int y = 0; y < d.Height; ++y) {
                int64_t cy = int64_t(d.Top) + y;
                // Frame rows placed outside the canvas, for example a negative Top, are skipped
                // instead of written out of range.
                if (cy < 0 || cy >= ch) continue;
                for (int x = 0; x < d.Width; ++x) {
                    int64_t cx = int64_t(d.Left) + x;
                    if (cx < 0 || cx >= cw) continue;
                    int idx = im.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)];
                    // Transparent indices and indices beyond the colour table leave the canvas
                    // pixel at 0.
                    if (idx == transparent || idx >= cmap->ColorCount) continue;
                    const GifColorType& c = cmap->Colors[idx];
                    out.px[size_t(cy) * size_t(cw) + size_t(cx)] =
                        0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
                }
            }
            ok = true;
        }
    }
    // Reached on every path after a successful open, so the slurped frames are released even when
    // decoding fails.
    DGifCloseFile(gif, &err);
    return ok;
}

}  // namespace gdi
