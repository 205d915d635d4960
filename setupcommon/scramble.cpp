/*
 * ScrambleKeyByte folds the key into one byte, and Scramble and Unscramble apply that byte to each
 * byte of the buffer in turn.
 */
#include "scramble.h"

#include <cstring>

#include "setup_keys.h"

const char* const g_pszDataBlockKey = SETUP_DATA_KEY;
const char* const g_pszDefaultKey = SETUP_DEFAULT_KEY;

BYTE ScrambleKeyByte(const char* key) {
    char prepared[8];
    if (key == nullptr || key[0] == '\0') key = g_pszDefaultKey;
    size_t n = strnlen(key, 8);
    // The blank fill pads keys shorter than eight characters; strnlen above keeps longer ones to
    // eight.
    memset(prepared, ' ', sizeof prepared);
    memcpy(prepared, key, n);
    BYTE k = 0;
    for (char c : prepared) k ^= static_cast<BYTE>(c);
    return k;
}

void Scramble(BYTE* buffer, int length, const char* key) {
    const BYTE k = ScrambleKeyByte(key);
    // Example with k = 0x05: 0x10 ^ 0x05 = 0x15, and 256 - 0x15 = 0xEB. Unscramble gives 256 -
    // 0xEB = 0x15, then 0x15 ^ 0x05 = 0x10. A value of 0 stays 0, because 256 wraps.
    for (int i = 0; i < length; ++i) buffer[i] = static_cast<BYTE>(256 - (buffer[i] ^ k));
}

void Unscramble(BYTE* buffer, int length, const char* key) {
    const BYTE k = ScrambleKeyByte(key);
    for (int i = 0; i < length; ++i) buffer[i] = static_cast<BYTE>((256 - buffer[i]) ^ k);
}
