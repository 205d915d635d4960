// Byte scrambler of the data blocks: every byte is XORed with one value derived from an
// eight-character key and negated (8-bit two's complement). Unscramble undoes Scramble.
#pragma once
#include "wintypes.h"

// The key that scrambles the setup and uninstall data blocks, and the key that an empty key stands
// for; both are build settings.
extern const char* const g_pszDataBlockKey;
extern const char* const g_pszDefaultKey;

// Change length bytes of buffer in place (length 0 or less changes nothing). key is a NUL-terminated
// text: an empty one means the built-in default key, a shorter one is padded with blanks to eight
// characters, a longer one is cut to its first eight.
void Scramble(BYTE* buffer, int length, const char* key);
void Unscramble(BYTE* buffer, int length, const char* key);

// The one byte that the key contributes: the XOR of its eight prepared bytes.
BYTE ScrambleKeyByte(const char* key);
