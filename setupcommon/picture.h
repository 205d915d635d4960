// CPicture: one picture (BMP, JPEG, GIF or ICO file bytes) decoded once through the OLE picture
// loader and drawn on every paint stretched into the rectangle the caller names. setup keeps its
// side, backdrop and splash pictures in these; unwise its side picture.
#pragma once
#include "olectl.h"

class CPicture {
public:
    CPicture();
    // Releases the picture, then the stream (which frees the memory block of the bytes).
    virtual ~CPicture();
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    // Decodes length bytes of a picture file. The object keeps a copy of its own, so the caller may
    // free its buffer at once. FALSE (and not loaded) when length is 0 or less, bytes is NULL, memory
    // or the stream cannot be had, or the bytes are no picture the loader reads.
    BOOL LoadBytes(const BYTE* bytes, LONG length);

    // setup only: decodes the program's own resource of that integer id (low 16 bits) and type name
    // ("PIC", 130). FALSE (and not loaded) when the resource is missing, empty or no picture.
    // It stands in picture_resource.cpp, which a program that never calls it does not link.
    BOOL LoadFromResource(UINT id, LPCSTR type);

    // Draws the whole picture upright, stretched to (x, y, cx, cy) in the context's logical units;
    // the aspect ratio is not kept. Draws nothing when not loaded.
    void Render(HDC dc, int x, int y, int cx, int cy);

    // Set only after a successful load; callers test it before they draw.
    BOOL m_bLoaded;
    // The loaded picture's size in HIMETRIC units (0.01 mm).
    LONG m_hmWidth;
    LONG m_hmHeight;
    // The stream over the object's own copy of the bytes (it frees the block when released).
    IStream* m_pStream;
    // The decoded picture.
    IPicture* m_pPicture;
    // Length of the resource last loaded; 0 after construction.
    DWORD m_dwSize;

private:
    // Drops the stream and the picture held, if any.
    void ReleaseStream();
    void ReleasePicture();
    // OleLoadPicture on the held stream (length 0: the whole stream); on success stores the sizes and
    // sets the loaded flag.
    BOOL DecodeStream(LONG length);
    // A new stream, held by the object, over a movable block holding a copy of the bytes.
    BOOL MakeStream(const void* bytes, DWORD length);
};
