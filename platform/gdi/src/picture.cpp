// Memory streams over global-memory blocks and the OLE picture object.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <initializer_list>
#include "gdi_internal.h"
#include "olectl.h"
#if __has_include("winbase.h")
#include "winbase.h"
#endif

// {7BF80980-BF32-101A-8BBB-00AA00300CAB}
const IID IID_IPicture = {0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

namespace gdi {
namespace {

// ---- global memory ----
#if defined(GMEM_MOVEABLE)
HGLOBAL memAlloc(size_t n) { return GlobalAlloc(GMEM_MOVEABLE, n); }
// GlobalReAlloc may hand back a different handle for the block, so callers must keep the returned
// value; grow stores it in the shared state.
HGLOBAL memRealloc(HGLOBAL h, size_t n) { return GlobalReAlloc(h, n, GMEM_MOVEABLE); }
size_t memSize(HGLOBAL h) { return GlobalSize(h); }
void* memLock(HGLOBAL h) { return GlobalLock(h); }
void memUnlock(HGLOBAL h) { GlobalUnlock(h); }
void memFree(HGLOBAL h) { GlobalFree(h); }
#else
// Until the kernel's global memory is linked in, streams keep blocks of their own.
struct Block {
    // The vector's size is the block's size as memSize reports it, and its bytes are the block's
    // contents.
    std::vector<uint8_t> bytes;
};
// The returned handle is simply the address of a new Block holding n zero bytes; n may be zero,
// and CreateStreamOnHGlobal relies on that.
HGLOBAL memAlloc(size_t n) {
    auto* b = new Block();
    b->bytes.resize(n);
    return b;
}
// Resizing happens in place, so in this build the handle never changes; bytes added by growth
// start as zero.
HGLOBAL memRealloc(HGLOBAL h, size_t n) {
    static_cast<Block*>(h)->bytes.resize(n);
    return h;
}
size_t memSize(HGLOBAL h) { return static_cast<Block*>(h)->bytes.size(); }
// An empty block has no data pointer, so the block's own address is returned to keep the result
// non-null; the streams in this file lock only when they have at least one byte to copy.
void* memLock(HGLOBAL h) {
    auto* b = static_cast<Block*>(h);
    return b->bytes.empty() ? static_cast<void*>(b) : b->bytes.data();
}
// Nothing moves while a block is locked here, so there is nothing to undo.
void memUnlock(HGLOBAL) {}
// The handle must have come from memAlloc, because it is deleted as a Block.
void memFree(HGLOBAL h) { delete static_cast<Block*>(h); }
#endif

// The IUnknown part of the objects of this file, each of them one interface I: a count of references,
// and an answer to QueryInterface for IUnknown and the interfaces the object names.
template <class I>
class Counted : public I {
public:
    // The count is atomic, so references may be added and dropped from several threads; the new
    // count is returned.
    ULONG AddRef() override { return ULONG(++refs_); }
    // The decremented value is kept in the local n, so it can still be returned after delete this
    // has destroyed the object.
    ULONG Release() override {
        ULONG n = ULONG(--refs_);
        if (n == 0) delete this;
        return n;
    }

protected:
    // IUnknown is always accepted, plus each IID in the list; every accepted IID yields the same
    // I* pointer with one more reference, and any other leaves *ppv null.
    HRESULT answer(REFIID riid, void** ppv, std::initializer_list<const IID*> iids) {
        if (!ppv) return E_POINTER;
        bool known = riid == IID_IUnknown;
        for (const IID* iid : iids) known = known || riid == *iid;
        if (known) {
            *ppv = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

private:
    // Starts at 1, so the creator owns the first reference and must not AddRef after new.
    std::atomic<ULONG> refs_{1};
};

// A value to the caller's *out.
template <class T>
HRESULT give(std::type_identity_t<T> value, T* out) {
    // T is deduced from out alone, because value's type is non-deduced, so literals such as 0 or
    // FALSE convert to *out's type; a null out gives E_POINTER.
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// The block a stream and its clones share.
struct Shared {
    HGLOBAL h = nullptr;
    // Set by CreateStreamOnHGlobal; when true, the block is freed together with this shared state.
    bool deleteOnRelease = false;
    size_t size = 0;  // the stream's size (the block may be larger)
    // One count per HGlobalStream using this state: 1 for the stream made with it, raised by Clone
    // and lowered by each stream's destructor.
    std::atomic<int> refs{1};
    // Runs only when the last stream is gone; without deleteOnRelease the block outlives every
    // stream and stays the caller's.
    ~Shared() {
        if (deleteOnRelease && h) memFree(h);
    }
};

// Clones share the block and the size through Shared but each keeps its own pos_, so a write
// through one stream is seen by reads through the others.
class HGlobalStream final : public Counted<IStream> {
public:
    // Takes over one reference already counted in s->refs; it does not add one itself.
    explicit HGlobalStream(Shared* s) : s_(s) {}
    ~HGlobalStream() override {
        if (--s_->refs == 0) delete s_;
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return answer(riid, ppv, {&IID_ISequentialStream, &IID_IStream});
    }

    // Copies min(cb, size - pos) bytes and returns S_OK only when all cb came. Example: size 10,
    // pos 8, cb 5 gives 2 bytes, pos 10 and S_FALSE; at or past the end nothing is copied.
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        // The count is cleared first so that every early return reports zero bytes read.
        if (pcbRead) *pcbRead = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        size_t n = pos_ < s_->size ? std::min(size_t(cb), s_->size - pos_) : 0;
        if (n) {
            auto* p = static_cast<uint8_t*>(memLock(s_->h));
            if (!p) return STG_E_READFAULT;
            std::memcpy(pv, p + pos_, n);
            memUnlock(s_->h);
            pos_ += n;
        }
        if (pcbRead) *pcbRead = ULONG(n);
        return n == cb ? S_OK : S_FALSE;
    }

    // Writing past the current size first grows the block and the size to the write's end.
    // Example: size 4, pos 2, cb 6 gives end 8, so grow(8) makes the size 8 before the copy.
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (pcbWritten) *pcbWritten = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        // A zero-length write succeeds without touching the block, even with a null buffer.
        if (cb == 0) return S_OK;
        size_t end = pos_ + cb;
        if (end > s_->size && grow(end) != S_OK) return STG_E_MEDIUMFULL;
        auto* p = static_cast<uint8_t*>(memLock(s_->h));
        if (!p) return STG_E_WRITEFAULT;
        std::memcpy(p + pos_, pv, cb);
        memUnlock(s_->h);
        pos_ = end;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }

    // The new position is the origin's base plus the signed offset; only a negative result is
    // refused. Example: size 100, STREAM_SEEK_END, move -10 gives 90; a position past the end is
    // allowed, reads there return nothing and writes extend the stream.
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPos) override {
        int64_t base;
        switch (origin) {
        case STREAM_SEEK_SET: base = 0; break;
        case STREAM_SEEK_CUR: base = int64_t(pos_); break;
        case STREAM_SEEK_END: base = int64_t(s_->size); break;
        default: return STG_E_INVALIDFUNCTION;
        }
        int64_t to = base + move.QuadPart;
        if (to < 0) return STG_E_INVALIDFUNCTION;
        pos_ = size_t(to);
        if (newPos) newPos->QuadPart = ULONGLONG(pos_);
        return S_OK;
    }

    // Sizes above 2^31 are refused. Shrinking only lowers the size: the block keeps its capacity
    // and pos_ is left as it is.
    HRESULT SetSize(ULARGE_INTEGER size) override {
        if (size.QuadPart > (ULONGLONG(1) << 31)) return STG_E_MEDIUMFULL;
        size_t n = size_t(size.QuadPart);
        // grow may raise the size; the next line sets it to exactly n in either case.
        if (n > memSize(s_->h) && grow(n) != S_OK) return STG_E_MEDIUMFULL;
        s_->size = n;
        return S_OK;
    }

    // Copies through Read and dst->Write in 8 KiB chunks until cb bytes are read, this stream runs
    // out, or a write fails; it returns S_OK in every one of these cases, and the two counts
    // report how far it got.
    HRESULT CopyTo(IStream* dst, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override {
        if (!dst) return STG_E_INVALIDPOINTER;
        ULONGLONG done = 0, written = 0;
        uint8_t buf[8192];
        while (done < cb.QuadPart) {
            ULONG want = ULONG(std::min<ULONGLONG>(sizeof buf, cb.QuadPart - done)), got = 0, put = 0;
            Read(buf, want, &got);
            // A read of zero bytes means this stream is at its end.
            if (got == 0) break;
            done += got;
            HRESULT hr = dst->Write(buf, got, &put);
            written += put;
            if (FAILED(hr)) break;
        }
        if (pcbRead) pcbRead->QuadPart = done;
        if (pcbWritten) pcbWritten->QuadPart = written;
        return S_OK;
    }

    // The data lives only in the block, so there is nothing to commit or revert.
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

    // Only the type and the size are filled in; every other field, the name included, stays zero.
    HRESULT Stat(STATSTG* st, DWORD) override {
        if (!st) return STG_E_INVALIDPOINTER;
        std::memset(st, 0, sizeof *st);
        st->type = STGTY_STREAM;
        st->cbSize.QuadPart = s_->size;
        return S_OK;
    }

    // The clone starts at this stream's position; after that the two positions move independently.
    HRESULT Clone(IStream** pp) override {
        if (!pp) return STG_E_INVALIDPOINTER;
        // The reference is counted here because the new stream's constructor only takes it over,
        // and its destructor gives it back.
        ++s_->refs;
        auto* c = new HGlobalStream(s_);
        c->pos_ = pos_;
        *pp = c;
        return S_OK;
    }

    // Returns the handle as it is now; grow replaces it with whatever memRealloc returns.
    HGLOBAL block() const { return s_->h; }

private:
    // Makes the capacity and the size at least n and never shrinks either; sizes above 2^31 are
    // refused. If reallocation fails, the old handle and size stay untouched.
    HRESULT grow(size_t n) {
        if (n > (size_t(1) << 31)) return STG_E_MEDIUMFULL;
        if (n > memSize(s_->h)) {
            HGLOBAL h = memRealloc(s_->h, n);
            if (!h) return STG_E_MEDIUMFULL;
            s_->h = h;
        }
        s_->size = std::max(s_->size, n);
        return S_OK;
    }

    // Shared with every clone; this stream holds one of its references.
    Shared* s_;
    // May lie beyond the size after Seek.
    size_t pos_ = 0;
};

// ---- pictures ----
LONG himetric(int px) { return LONG((int64_t(px) * 2540 + 48) / 96); }

// Wraps a decoded Image; the GDI handle is made lazily on the first get_Handle and is owned, and
// finally destroyed, by this object.
class Picture final : public Counted<IPicture> {
public:
    // Any pixel whose alpha byte is below 0xFF marks the picture transparent, which Render and
    // get_Attributes both use.
    Picture(Image img, SHORT type) : img_(std::move(img)), type_(type) {
        for (uint32_t c : img_.px)
            if ((c >> 24) != 0xFF) {
                transparent_ = true;
                break;
            }
    }
    // The handle is destroyed with the call that matches the type it was created for.
    ~Picture() override {
        if (handle_) {
            if (type_ == PICTYPE_ICON) DestroyIcon(static_cast<HICON>(handle_));
            else DeleteObject(handle_);
        }
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return answer(riid, ppv, {&IID_IPicture}); }

    // The handle is created once under the lock and the same one is returned afterwards. The
    // caller does not own it, since the destructor destroys it.
    HRESULT get_Handle(OLE_HANDLE* ph) override {
        if (!ph) return E_POINTER;
        GDI_LOCK;
        if (!handle_) {
            if (type_ == PICTYPE_ICON) {
                handle_ = newIcon(img_);
            } else {
                HBITMAP hb = newBitmap(img_.w, img_.h, 32);
                Bitmap* b = bitmapOf(hb);
                // Pixels are copied index for index, with the alpha byte cleared.
                for (size_t i = 0; i < img_.px.size(); ++i) b->surf.pixels[i] = img_.px[i] & 0xFFFFFF;
                handle_ = hb;
            }
        }
        *ph = reinterpret_cast<OLE_HANDLE>(handle_);
        return S_OK;
    }
    // There is no palette, so 0 is reported.
    HRESULT get_hPal(OLE_HANDLE* ph) override { return give(0, ph); }
    HRESULT get_Type(SHORT* pt) override { return give(type_, pt); }
    // Pixels become HIMETRIC at 96 per inch, 2540/96 units each, rounded: a 100-pixel width gives
    // (254000 + 48) / 96 = 2646.
    HRESULT get_Width(OLE_XSIZE_HIMETRIC* pw) override { return give(himetric(img_.w), pw); }
    HRESULT get_Height(OLE_YSIZE_HIMETRIC* ph) override { return give(himetric(img_.h), ph); }

    // Maps the HIMETRIC source rectangle to image pixels and draws it into the destination
    // rectangle; HIMETRIC y runs upward, so the source's y is flipped.
    HRESULT Render(HDC hdc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
                   OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, LPCRECT) override {
        // Zero sizes are refused before the lock is taken or anything is drawn.
        if (cx == 0 || cy == 0 || cxSrc == 0 || cySrc == 0) return CTL_E_INVALIDPROPERTYVALUE;
        GDI_LOCK;
        DC* dc = dcOf(hdc);
        Target t;
        if (!dc || !target(dc, t)) return E_INVALIDARG;
        double hmW = himetric(img_.w), hmH = himetric(img_.h);
        // HIMETRIC x runs right from the left edge; HIMETRIC y runs up from the bottom edge.
        double sx = double(xSrc) * img_.w / hmW, sw = double(cxSrc) * img_.w / hmW;
        // Example: an image 100 pixels high has hmH 2646; the usual whole-picture call ySrc 2646,
        // cySrc -2646 gives sy 0 and sh 100, while ySrc 0, cySrc 2646 gives sy 100 and sh -100, so
        // the rows are taken bottom up.
        double sy = (hmH - double(ySrc)) * img_.h / hmH, sh = -double(cySrc) * img_.h / hmH;
        // Smoothing is used only when the DC's stretch mode is HALFTONE.
        bool smooth = dc->st.stretchMode == HALFTONE;
        drawImage(t, img_, lim(int64_t(x) + t.dx), lim(int64_t(y) + t.dy), lim(cx), lim(cy), sx, sy, sw, sh, smooth,
                  transparent_);
        done(t);
        return S_OK;
    }

    HRESULT set_hPal(OLE_HANDLE) override { return E_NOTIMPL; }
    // The picture is never selected into a DC, so null is reported.
    HRESULT get_CurDC(HDC* ph) override { return give(nullptr, ph); }
    HRESULT SelectPicture(HDC, HDC*, OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT get_KeepOriginalFormat(BOOL* pk) override { return give(FALSE, pk); }
    // Accepted and ignored; get_KeepOriginalFormat always reports FALSE.
    HRESULT put_KeepOriginalFormat(BOOL) override { return S_OK; }
    HRESULT PictureChanged() override { return S_OK; }
    HRESULT SaveAsFile(IStream*, BOOL, LONG*) override { return E_NOTIMPL; }
    // PICTURE_TRANSPARENT is reported only when the constructor found a pixel with partial alpha.
    HRESULT get_Attributes(DWORD* pa) override { return give(transparent_ ? PICTURE_TRANSPARENT : 0, pa); }

private:
    Image img_;
    SHORT type_;
    bool transparent_ = false;
    void* handle_ = nullptr;
};

// Caps the bytes OleLoadPicture collects when it reads a stream to its end (256 MiB).
constexpr size_t kMaxPictureBytes = size_t(256) << 20;

}  // namespace
}  // namespace gdi

using namespace gdi;

// With a handle, the stream covers the block's whole size; without one, it starts on a new
// zero-length block. Either way the new stream holds the Shared state's first reference.
STDAPI CreateStreamOnHGlobal(HGLOBAL h, BOOL deleteOnRelease, LPSTREAM* pp) {
    if (!pp) return E_INVALIDARG;
    *pp = nullptr;
    auto* s = new Shared();
    if (h) {
        s->h = h;
        s->size = memSize(h);
    } else {
        s->h = memAlloc(0);
        if (!s->h) {
            delete s;
            return E_OUTOFMEMORY;
        }
    }
    // deleteOnRelease applies on both paths, including a block allocated here.
    s->deleteOnRelease = deleteOnRelease != 0;
    *pp = new HGlobalStream(s);
    return S_OK;
}

// Only streams made by CreateStreamOnHGlobal are recognised; for any other IStream the
// dynamic_cast fails and E_INVALIDARG is returned.
STDAPI GetHGlobalFromStream(LPSTREAM stm, HGLOBAL* ph) {
    if (!ph) return E_INVALIDARG;
    *ph = nullptr;
    auto* s = dynamic_cast<HGlobalStream*>(stm);
    if (!s) return E_INVALIDARG;
    *ph = s->block();
    return S_OK;
}

// Reads exactly size bytes in one Read, or, when size is 0, the rest of the stream in 64 KiB
// chunks. The bytes then go to the BMP, JPEG, GIF and icon decoders in that order, and the first
// to succeed decides the picture.
STDAPI OleLoadPicture(LPSTREAM stm, LONG size, BOOL, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!stm || size < 0) return E_INVALIDARG;
    // Both accepted IIDs receive the same IPicture pointer.
    if (riid != IID_IPicture && riid != IID_IUnknown) return E_NOINTERFACE;
    std::vector<uint8_t> bytes;
    if (size > 0) {
        bytes.resize(size_t(size));
        ULONG got = 0;
        if (FAILED(stm->Read(bytes.data(), ULONG(size), &got))) return CTL_E_INVALIDPICTURE;
        // A short read is accepted; the buffer is trimmed to what arrived and the decoders see
        // only that.
        bytes.resize(got);
    } else {
        uint8_t buf[65536];
        for (;;) {
            ULONG got = 0;
            // A failed read or one that returns nothing ends the loop, and what was read so far is
            // kept.
            if (FAILED(stm->Read(buf, sizeof buf, &got)) || got == 0) break;
            // Passing the cap rejects the whole picture rather than cutting it short.
            if (bytes.size() + got > kMaxPictureBytes) return CTL_E_INVALIDPICTURE;
            bytes.insert(bytes.end(), buf, buf + got);
        }
    }
    Image img;
    SHORT type = PICTYPE_BITMAP;
    const uint8_t* p = bytes.data();
    size_t n = bytes.size();
    bool ok = decodeBmpFile(p, n, img) || decodeJpeg(p, n, img) || decodeGif(p, n, img);
    // Icons are tried last; success makes the type PICTYPE_ICON, so get_Handle builds an icon and
    // the destructor destroys one.
    if (!ok && decodeIco(p, n, 0, 0, img)) {
        ok = true;
        type = PICTYPE_ICON;
    }
    // A decoder that reports success with an empty image is treated as a failure too.
    if (!ok || img.empty()) return CTL_E_INVALIDPICTURE;
    *ppv = static_cast<IPicture*>(new Picture(std::move(img), type));
    return S_OK;
}
