// The trailer at the very end of a program file, "&LEN:%d,SEEK:%d.", that gives the length and the
// file offset of the scrambled data block before it.
#pragma once
#include "wintypes.h"

// The trailer is looked for in this many bytes at the end of the file.
constexpr int kTrailerWindow = 127;

// Reads the trailer of the file at path (a Windows path). TRUE with LEN and SEEK, or FALSE when the
// file cannot be opened or read, is shorter than the window, or holds no '&' in its last 126 bytes.
BOOL ReadTrailer(LPCSTR path, LONG& len, LONG& seek);
// The same, also giving the size of the file the trailer was read from.
BOOL ReadTrailerAndSize(LPCSTR path, LONG& len, LONG& seek, LONG& fileSize);

// The scan of ReadTrailer over the window already read (the last size bytes of the file): finds the
// last '&' and reads LEN and SEEK from what follows it. FALSE when there is no '&' or the only one
// found is the window's first byte.
// ampIndex, when given, receives the index of that '&' in the window.
BOOL ParseTrailerWindow(const BYTE* window, int size, LONG& len, LONG& seek, int* ampIndex = nullptr);

// The C library's atol over the bytes [begin, end): leading blanks, an optional sign, decimal digits
// up to the first other byte; 0 when no number starts there. Values beyond 32 bits saturate.
LONG ReadDecimal(const BYTE* begin, const BYTE* end);
