// The KMRW container: a 12-byte head ("KMRW", version), a 6-byte node, and per member a 20-byte entry,
// the member's name and its LZW data. The extraction routines write one member into a file.
#pragma once
#include "afx.h"
#include "lzw.h"

constexpr DWORD kKmrwMagic = 0x57524D4Bu;  // "KMRW" read as one little-endian word
constexpr int kKmrwMinimumSize = 38;       // head, node and one entry

// Member index of a container that is a whole file of its own into outputPath. Faults of the head,
// node or entries are shown in a message box and give 0; so do a container file that cannot be
// opened, an output that cannot be created (both without a message) and a corrupt stream.
int ExtractKmrwMember(LPCSTR containerPath, LPCSTR outputPath, int member, LzwProgressCallback progress);

// The same for a container of length bytes at offset inside a bigger file; fails without a message.
// Nothing past the container's length is read: a member that runs past it makes the container corrupt.
// When the output was created but the member could not be written whole (a corrupt or cut stream, a
// failed read or write), the output file is deleted again: a failure never leaves a partial file at
// outputPath. A failure before the output is created leaves outputPath as it was.
int ExtractKmrwMemberAt(LPCSTR filePath, LPCSTR outputPath, LONG offset, LONG length, int member,
                        LzwProgressCallback progress);

// The decoder's callbacks: they reach the running extraction's files through two process-wide
// slots, which the extraction sets just before it decodes (one extraction at a time).
// Input is read from the container file ahead of the decoder, but never past the member; output is
// collected and written in blocks. Memory stays the same whatever the member's size.
int WriteByteCallback(BYTE value);
int WriteBlockCallback(const BYTE* bytes, int count);
int ReadBlockCallback(BYTE* buffer, int count);

// Where the reader's messages go ("not kmrw file" and the like): the class library's message box
// unless a test points it elsewhere.
typedef void (*KmrwMessageHook)(LPCSTR text);
extern KmrwMessageHook g_pfnKmrwMessage;
