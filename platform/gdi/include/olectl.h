// The OLE picture loader and memory streams: pictures decoded from JPEG, BMP, GIF and ICO bytes.
#pragma once
#include "objidl.h"
#include "wingdi.h"

typedef LONG OLE_XPOS_HIMETRIC;
typedef LONG OLE_YPOS_HIMETRIC;
typedef LONG OLE_XSIZE_HIMETRIC;
typedef LONG OLE_YSIZE_HIMETRIC;
typedef UINT_PTR OLE_HANDLE;  // wide enough for this layer's handles

#define PICTYPE_UNINITIALIZED (-1)
#define PICTYPE_NONE 0
#define PICTYPE_BITMAP 1
#define PICTYPE_METAFILE 2
#define PICTYPE_ICON 3
#define PICTYPE_ENHMETAFILE 4
#define PICTURE_SCALABLE 0x1
#define PICTURE_TRANSPARENT 0x2

#define CTL_E_INVALIDPROPERTYVALUE ((HRESULT)0x800A017CL)
#define CTL_E_INVALIDPICTURE ((HRESULT)0x800A01E1L)

// A decoded picture. Sizes are in HIMETRIC units (0.01 mm; pixels * 2540 / 96). The HIMETRIC y axis
// points up, so Render(dc, x, y, cx, cy, 0, height, width, -height, NULL) draws the whole picture
// upright, stretched to cx x cy.
struct IPicture : public IUnknown {
    virtual HRESULT get_Handle(OLE_HANDLE* pHandle) = 0;  // an HBITMAP (an HICON for icons), owned by the picture
    virtual HRESULT get_hPal(OLE_HANDLE* phPal) = 0;
    virtual HRESULT get_Type(SHORT* pType) = 0;
    virtual HRESULT get_Width(OLE_XSIZE_HIMETRIC* pWidth) = 0;
    virtual HRESULT get_Height(OLE_YSIZE_HIMETRIC* pHeight) = 0;
    virtual HRESULT Render(HDC hDC, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
                           OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, LPCRECT pRcWBounds) = 0;
    virtual HRESULT set_hPal(OLE_HANDLE hPal) = 0;
    virtual HRESULT get_CurDC(HDC* phDC) = 0;
    virtual HRESULT SelectPicture(HDC hDCIn, HDC* phDCOut, OLE_HANDLE* phBmpOut) = 0;
    virtual HRESULT get_KeepOriginalFormat(BOOL* pKeep) = 0;
    virtual HRESULT put_KeepOriginalFormat(BOOL keep) = 0;
    virtual HRESULT PictureChanged() = 0;
    virtual HRESULT SaveAsFile(IStream* pStream, BOOL fSaveMemCopy, LONG* pCbSize) = 0;
    virtual HRESULT get_Attributes(DWORD* pDwAttr) = 0;
};
typedef IPicture* LPPICTURE;
extern const IID IID_IPicture;

// A stream over a global-memory block (hGlobal NULL: a new, growing block). With fDeleteOnRelease the
// block is freed when the last reference to the stream goes.
STDAPI CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm);
STDAPI GetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal);

// Decode a picture from the stream's current position: lSize bytes, or the rest of the stream when 0.
// Formats: JPEG, BMP, GIF (first frame), ICO. Bytes that are no such picture: CTL_E_INVALIDPICTURE.
STDAPI OleLoadPicture(LPSTREAM lpstream, LONG lSize, BOOL fRunmode, REFIID riid, LPVOID* lplpvObj);
