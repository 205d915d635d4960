// Drawing: device contexts, GDI objects, text, bitmaps and icons.
//
// This header also declares the drawing services that Windows keeps in the window manager's library
// (FillRect, FrameRect, DrawEdge, DrawFocusRect, DrawTextA, GetSysColor, icons, LoadImageA): the
// drawing layer implements them, the window system uses them.
#pragma once
#include "wintypes.h"

// GetTextExtentExPointA below uses this type for its lpnFit and lpnDx outputs, both of which are
// counted in bytes.
typedef int* LPINT;
typedef const int* LPCINT;

// ---- stock objects ----
#define WHITE_BRUSH 0
// These are indices for GetStockObject. Brushes, pens and fonts share one index space, so an index
// picks the kind of object as well as its colour or face.
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
// HOLLOW_BRUSH and NULL_BRUSH are the same index, so both names give the one stock brush.
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// ---- object types (GetObjectType) ----
#define OBJ_PEN 1
// GetObjectType returns these values. OBJ_MEMDC marks a DC from CreateCompatibleDC, which draws
// into its selected bitmap; for such a DC, gdi::SurfaceOf gives nullptr until a bitmap is
// selected.
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

// ---- pens and brushes ----
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define BS_SOLID 0
// Together with BS_SOLID, these are the only LOGBRUSH.lbStyle values this header defines.
// BS_HOLLOW is an alias for BS_NULL.
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};

// ---- background, text alignment, text output ----
#define TRANSPARENT 1
// These are modes for SetBkMode. OPAQUE fills behind text with the colour set by SetBkColor, while
// TRANSPARENT leaves the pixels underneath as they are.
#define OPAQUE 2
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
// The alignment values overlap as bit patterns. TA_CENTER (6) contains TA_RIGHT's bit 2, and
// TA_BASELINE (24) contains TA_BOTTOM's bit 8. To test GetTextAlign's result, mask and then
// compare for equality: (a & TA_CENTER) == TA_RIGHT means right alignment, and (a & TA_BASELINE)
// == TA_BOTTOM means bottom alignment.
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
// These are ExtTextOutA options, and both use its lprect argument. ETO_OPAQUE fills that rectangle
// with the background colour, and ETO_CLIPPED keeps the text inside it.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// ---- raster operations and stretching ----
#define SRCCOPY 0x00CC0020u
// These raster codes are for BitBlt, PatBlt and StretchBlt. The third byte of each code is the
// result's truth table over pattern (0xF0), source (0xCC) and destination (0xAA). For example,
// SRCINVERT 0x66 = 0xCC ^ 0xAA, SRCAND 0x88 = 0xCC & 0xAA, SRCPAINT 0xEE = 0xCC | 0xAA and
// PATINVERT 0x5A = 0xF0 ^ 0xAA.
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define NOTSRCCOPY 0x00330008u
#define PATCOPY 0x00F00021u
#define PATINVERT 0x005A0049u
// DSTINVERT's table 0x55 is ~0xAA, so it uses only the destination. BLACKNESS (0x00) and WHITENESS
// (0xFF) use none of the three inputs.
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
// The STRETCH_ names are aliases of the four modes above, so GetStretchBltMode returns the same
// number for either spelling.
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// ---- clipping results ----
#define ERROR 0
// IntersectClipRect, ExcludeClipRect and GetClipBox return these results. NULLREGION means nothing
// remains visible, and ERROR (0, also spelled RGN_ERROR) means the call failed.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

// ---- device capabilities ----
#define HORZSIZE 4
#define VERTSIZE 6
// These are GetDeviceCaps indices. HORZRES and VERTRES report the size set through
// gdi::SetScreenSize.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// ---- fonts ----
#define LF_FACESIZE 32
// These are weights for lfWeight and CreateFontA's cWeight, in steps of 100. FW_NORMAL and
// FW_REGULAR are both 400.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
// GB2312_CHARSET is the character set of code page 936, the code page used by lfFaceName and by
// the double-byte text that the text functions below count in bytes.
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
// lfPitchAndFamily packs a pitch into the low two bits and a family into the high nibble; for
// example, FF_SWISS | VARIABLE_PITCH = 0x22.
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
// These are bits of TEXTMETRICA.tmPitchAndFamily. Several can be set at once, so test each one
// with &.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

// The fields follow CreateFontA's parameters in the same order, so CreateFontIndirectA and
// CreateFontA take the same description of a font.
struct LOGFONTA {
    LONG lfHeight;  // < 0: character (em) height in pixels; > 0: cell height; 0: default
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];  // code page 936
};
typedef LOGFONTA* LPLOGFONTA;
typedef LOGFONTA LOGFONT;

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRICA* LPTEXTMETRICA;
typedef TEXTMETRICA TEXTMETRIC;

// ---- bitmaps ----
#define BI_RGB 0
// These are values for biCompression. BI_RLE8 and BI_RLE4 store run-length-encoded 8-bit and 4-bit
// pixels, while BI_RGB stores plain pixels.
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0

// GetObjectA fills this struct for an HBITMAP. bmWidthBytes is the byte length of one pixel row.
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
// Blue is stored first, so on a little-endian machine an entry read as a 32-bit value is
// 0x00RRGGBB. That is the gdi::Surface pixel layout, with red and blue in the opposite order from
// a COLORREF.
struct RGBQUAD {
    BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // > 0: rows bottom-up; < 0: top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
// bmiColors is declared with one entry, but the colour table runs on past the struct. For n
// colours, allocate sizeof(BITMAPINFOHEADER) + n * sizeof(RGBQUAD); for 16 colours that is 40 + 16
// * 4 = 104 bytes.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
#pragma pack(push, 2)
// With 2-byte packing this header is 14 bytes (2 + 4 + 2 + 2 + 4), as in a bitmap file. Natural
// alignment would move bfSize to offset 4 and make the header 16 bytes. bfOffBits is the offset of
// the pixel data from the start of the file.
struct BITMAPFILEHEADER {
    WORD bfType;  // "BM"
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)

// ---- system colours ----
#define COLOR_SCROLLBAR 0
// These are indices for GetSysColor and GetSysColorBrush. Names such as COLOR_3DFACE and
// COLOR_DESKTOP are aliases of older indices, so both spellings give the same colour.
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28

// ---- edges and text formats ----
#define BDR_RAISEDOUTER 0x0001
// For DrawEdge's edge argument, the outer border and the inner border each take a raised bit or a
// sunken bit. So EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER = 0x0006, and EDGE_BUMP = 0x0009.
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
// The BF_ side bits choose which sides DrawEdge draws; BF_RECT (0x000F) selects all four.
// BF_ADJUST lets DrawEdge shrink the rectangle it was given, which is why qrc is not const.
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

// DT_TOP and DT_LEFT are 0, so DrawTextA uses them when no other alignment bit is set, and a test
// with & can never detect them.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// ---- frame controls (the standard look of check boxes, radio buttons, push buttons, arrows) ----
#define DFC_CAPTION 1
// DrawFrameControl's uType chooses the kind of control, and uState combines a part number with
// state flags. Caption parts and scroll parts both use the values 0 to 3, so a part number means
// nothing without uType. State flags start at 0x0100 and can be ORed in; for example,
// DFCS_BUTTONRADIO | DFCS_CHECKED = 0x0404.
#define DFC_MENU 2
#define DFC_SCROLL 3
#define DFC_BUTTON 4
#define DFCS_CAPTIONCLOSE 0x0000
#define DFCS_CAPTIONMIN 0x0001
#define DFCS_CAPTIONMAX 0x0002
#define DFCS_CAPTIONRESTORE 0x0003
#define DFCS_SCROLLUP 0x0000
#define DFCS_SCROLLDOWN 0x0001
#define DFCS_SCROLLLEFT 0x0002
#define DFCS_SCROLLRIGHT 0x0003
#define DFCS_SCROLLCOMBOBOX 0x0005
#define DFCS_BUTTONCHECK 0x0000
#define DFCS_BUTTONRADIO 0x0004
#define DFCS_BUTTONPUSH 0x0010
#define DFCS_INACTIVE 0x0100
#define DFCS_PUSHED 0x0200
#define DFCS_CHECKED 0x0400
#define DFCS_FLAT 0x4000
#define DFCS_MONO 0x8000

// ---- icons and images ----
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
// With this flag, LoadImageA reads name as a file path instead of looking it up as a module
// resource.
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_VGACOLOR 0x00000080
#define LR_LOADMAP3DCOLORS 0x00001000
#define LR_CREATEDIBSECTION 0x00002000
#define LR_COPYRETURNORG 0x00000004
#define LR_COPYDELETEORG 0x00000008
#define LR_SHARED 0x00008000
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
// DI_NORMAL (3) is DI_MASK | DI_IMAGE, so both the mask and the colour image are drawn.
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008

// GetIconInfo fills this struct and CreateIconIndirect reads it. fIcon distinguishes an icon from
// a cursor, and only a cursor uses the hotspot fields.
struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;   // monochrome AND mask, 1 = transparent (as a 32-bit bitmap: white = transparent)
    HBITMAP hbmColor;  // colour image
};
typedef ICONINFO* PICONINFO;

// ---- device contexts ----
HDC CreateCompatibleDC(HDC hdc);
// DeleteDC also ends a DC made by gdi::CreateSurfaceDC and leaves its surface in place.
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int nSavedDC);
int GetDeviceCaps(HDC hdc, int index);
// SelectObject returns the object it replaces. The usual order is to select, draw, select the old
// object back, and only then call DeleteObject.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
BOOL DeleteObject(HGDIOBJ h);
HGDIOBJ GetStockObject(int i);
int GetObjectA(HGDIOBJ h, int c, LPVOID pv);
#define GetObject GetObjectA
DWORD GetObjectType(HGDIOBJ h);

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);

// The viewport origin is an offset on top of the DC's base origin, so gdi::SetSurfaceDCOrigin
// moves where (0,0) lands while keeping that offset.
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt);
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c);
BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c);
// These calls only narrow the DC's base clip rectangle, and their effect is dropped when
// gdi::SetSurfaceDCClip replaces that rectangle.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int GetClipBox(HDC hdc, LPRECT lprect);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* lprect);

// ---- objects ----
HBRUSH CreateSolidBrush(COLORREF color);
// If lbStyle is BS_NULL, the brush fills nothing.
HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush);
HPEN CreatePen(int style, int width, COLORREF color);
HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName);
#define CreateFont CreateFontA
HFONT CreateFontIndirectA(const LOGFONTA* lplf);
#define CreateFontIndirect CreateFontIndirectA
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
// Along with the bitmap, CreateDIBSection stores a pointer to its pixel memory in ppvBits, laid
// out as pbmi describes.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                         DWORD offset);
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, BITMAPINFO* lpbmi, UINT usage);
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                      UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse);
int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                  int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                  DWORD rop);
BOOL GdiFlush();

// ---- drawing ----
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
// CLR_INVALID (0xFFFFFFFF) signals failure from GetPixel and SetPixel; its top byte is set, which
// no RGB COLORREF has.
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
#define CLR_INVALID 0xFFFFFFFFu
// MoveToEx sets the current position that LineTo starts from.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL LineTo(HDC hdc, int x, int y);
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt);
BOOL Polyline(HDC hdc, const POINT* apt, int cpt);
BOOL Polygon(HDC hdc, const POINT* apt, int cpt);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop);

// ---- text ----
BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm);
#define GetTextMetrics GetTextMetricsA
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
#define GetTextExtentPoint32 GetTextExtentPoint32A
// Both names map to the same function, so they measure text the same way.
#define GetTextExtentPointA GetTextExtentPoint32A
// lpnFit and alpDx count bytes: both bytes of a double-byte character get the extent up to its end.
BOOL GetTextExtentExPointA(HDC hdc, LPCSTR lpszString, int cchString, int nMaxExtent, LPINT lpnFit, LPINT lpnDx,
                           LPSIZE lpSize);
int GetTextFaceA(HDC hdc, int c, LPSTR lpName);
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
#define TextOut TextOutA
// lpDx (optional) gives the advance after each byte's character (the trail byte's entry is ignored).
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c,
                 const INT* lpDx);
#define ExtTextOut ExtTextOutA

// ---- window-manager drawing services ----
int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
BOOL InvertRect(HDC hDC, const RECT* lprc);
BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags);
BOOL DrawFocusRect(HDC hDC, const RECT* lprc);
BOOL DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState);
int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);
#define DrawText DrawTextA
// The result is in COLORREF order (0x00BBGGRR); gdi::ColorToPixel converts it to a surface pixel.
DWORD GetSysColor(int nIndex);
HBRUSH GetSysColorBrush(int nIndex);

HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);
#define LoadImage LoadImageA
HICON CreateIconFromResource(LPBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer);
HICON CreateIconFromResourceEx(LPBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer, int cxDesired,
                               int cyDesired, UINT Flags);
// This returns the resource id of the group-icon directory entry nearest to cxDesired x cyDesired.
// CreateIconFromResourceEx then builds the icon from that entry's bytes.
int LookupIconIdFromDirectory(LPBYTE presbits, BOOL fIcon);
int LookupIconIdFromDirectoryEx(LPBYTE presbits, BOOL fIcon, int cxDesired, int cyDesired, UINT Flags);
HICON CreateIconIndirect(PICONINFO piconinfo);
// The copy is a separate handle and needs its own DestroyIcon.
HICON CopyIcon(HICON hIcon);
// A copy of an icon or bitmap at cx x cy (0 = its own size); LR_COPYDELETEORG deletes the original.
HANDLE CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags);
BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo);
BOOL DestroyIcon(HICON hIcon);
BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
// DrawIconEx scales the icon to cxWidth x cyWidth, and diFlags chooses whether the mask, the
// image, or both are drawn.
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                HBRUSH hbrFlickerFreeDraw, UINT diFlags);
