// The LZW decoder of KMRW members: 9- to 12-bit codes, most significant bit first; 256 clears the
// table, 257 ends the stream, 258 is the first code of a string added while decoding.
#pragma once
#include "wintypes.h"

// A bit string that is filled with whole bytes and read bit by bit, bit 7 of the first byte first.
class CBitBuffer {
public:
    CBitBuffer();
    explicit CBitBuffer(int bits);
    ~CBitBuffer();
    CBitBuffer(const CBitBuffer&) = delete;
    CBitBuffer& operator=(const CBitBuffer&) = delete;

    // Frees the old bytes and allocates bits / 8 (rounded up); both positions 0. 1, or 0 when the
    // size is not positive or nothing could be allocated.
    int Alloc(int bits);
    void Free();
    // Unread bits / 8, rounded up.
    int BytesLeft() const;
    int BitsLeft() const { return m_nWritePos - m_nReadPos; }
    // Reads one bit, or n bits (n up to 16; the first bit read is the most significant). Bits past
    // the write position are never read: they count as 0 and the read position stays at the end.
    int ReadBit();
    WORD ReadBits(int n);
    // Moves the unread bytes to the front (nothing happens while fewer than 8 bits have been read).
    void Compact();
    // Compacts, then copies n bytes at the write position: 1, or 0 when no bytes are allocated or
    // they do not fit.
    int Append(const BYTE* bytes, int n);

    int Capacity() const { return m_nCapacity; }
    int ReadPos() const { return m_nReadPos; }
    int WritePos() const { return m_nWritePos; }

private:
    BYTE* m_pData;
    int m_nCapacity;  // bytes
    int m_nWritePos;  // bits
    int m_nReadPos;   // bits
};

// Fills buffer with up to count bytes of packed data; returns how many it delivered.
typedef int (*LzwReadCallback)(BYTE* buffer, int count);
// Takes one output byte; returns 1, or 0 when it could not be written.
typedef int (*LzwWriteCallback)(BYTE value);
// Called as the count of bytes written reaches each multiple of the progress step.
typedef void (*LzwProgressCallback)();

constexpr int kLzwClearCode = 256;
constexpr int kLzwEndCode = 257;
constexpr int kLzwFirstCode = 258;
constexpr int kLzwTableSize = 4096;
constexpr int kLzwStringBuffer = 4000;

class CLzwDecoder {
public:
    CLzwDecoder();
    ~CLzwDecoder();
    CLzwDecoder(const CLzwDecoder&) = delete;
    CLzwDecoder& operator=(const CLzwDecoder&) = delete;

    // Decodes packedSize bytes delivered by read (asked for blockSize bytes at a time) through
    // write. 1 when the end code was reached; 0 for a corrupt or cut stream, a failed read or write.
    int Decode(int packedSize, LzwReadCallback read, LzwWriteCallback write, int blockSize,
               LzwProgressCallback progress, int progressStep);

    // Empties the table, then slots 0 to 255 hold the single bytes 0 to 255.
    void InitTable();
    // Frees every slot and the table.
    void FreeTable();
    // The string of a slot: a record of a 16-bit length followed by the bytes; none for an empty slot.
    const BYTE* GetEntry(int code) const;
    // Replaces the slot's string with a copy of length bytes.
    void SetEntry(int code, const BYTE* bytes, int length);
    // Passes the string's bytes in order to the write callback and counts them: 1, or 0 when a
    // write failed.
    int EmitString(const BYTE* string);

    static int EntryLength(const BYTE* entry) { return entry[0] | (entry[1] << 8); }
    static const BYTE* EntryBytes(const BYTE* entry) { return entry + 2; }
    // Width in bits of the code read while the next free code is nextCode.
    static int CodeWidth(int nextCode);

    int NextCode() const { return m_nNextCode; }
    DWORD BytesWritten() const { return m_nWritten; }

private:
    int Fail();
    // Room for one string record; strings live in blocks that InitTable and FreeTable release at once.
    BYTE* AllocRecord(int bytes);
    void ReleasePool(bool keepFirst);

    BYTE** m_ppTable;
    BYTE m_singles[256][3];  // the records of the single bytes 0 to 255
    BYTE** m_ppBlocks;
    int m_nBlocks;
    int m_nBlockCapacity;
    int m_nUsed;      // bytes used in the last block
    int m_nLastSize;  // size of the last block
    int m_nNextCode;
    DWORD m_nWritten;
    int m_nPrevCode;  // -1: none
    CBitBuffer m_bits;
    BYTE m_szString1[kLzwStringBuffer];
    BYTE m_szString2[kLzwStringBuffer];
    LzwWriteCallback m_pfnWrite;
    LzwProgressCallback m_pfnProgress;
    DWORD m_nProgressStep;
    DWORD m_nNextProgress;
};
