// The LZW decoder of KMRW members: 9- to 12-bit codes, most significant bit first; 256 clears the
// table, 257 ends the stream, 258 is the first code of a string added while decoding.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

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
// Takes count output bytes (count > 0) in order; returns 1, or 0 when they could not all be written.
typedef int (*LzwWriteBlockCallback)(const BYTE* bytes, int count);
// Called as the count of bytes written reaches each multiple of the progress step.
typedef void (*LzwProgressCallback)();

constexpr int kLzwClearCode = 256;
constexpr int kLzwEndCode = 257;
constexpr int kLzwFirstCode = 258;
constexpr int kLzwTableSize = 4096;
constexpr int kLzwStringBuffer = 4000;

// Memory: the output block (64 KiB), the input buffer (block size + 28 bytes) and the table's strings,
// which take what one table's strings hold: some tens of KiB for program files, about 7 MiB at most
// (a table of strings that each grow by one byte). None of it depends on the length of the stream.
class CLzwDecoder {
public:
    CLzwDecoder();
    ~CLzwDecoder();
    CLzwDecoder(const CLzwDecoder&) = delete;
    CLzwDecoder& operator=(const CLzwDecoder&) = delete;

    // Decodes packedSize bytes delivered by read (asked for blockSize bytes at a time) through
    // write. 1 when the end code was reached; 0 for a corrupt or cut stream, a failed read or write.
    // Output is handed to write in order; every byte decoded before a read or before a fault has
    // been handed over by then (a failed write stops at the byte that failed).
    int Decode(int packedSize, LzwReadCallback read, LzwWriteCallback write, int blockSize,
               LzwProgressCallback progress, int progressStep);
    // The same with the output handed over in blocks of up to 64 KiB.
    int DecodeBlocks(int packedSize, LzwReadCallback read, LzwWriteBlockCallback write, int blockSize,
                     LzwProgressCallback progress, int progressStep);

    // Empties the table, then slots 0 to 255 hold the single bytes 0 to 255.
    void InitTable();
    // Frees every slot and the table.
    void FreeTable();
    // The string of a slot: a record of a 16-bit length followed by the bytes; none for an empty slot.
    // The record stays valid until the slot is set again or the table is emptied.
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
    DWORD BytesWritten() const { return static_cast<DWORD>(m_nWritten); }
    // The same count without the 32-bit limit.
    uint64_t BytesWritten64() const { return m_nWritten; }

private:
    int Run(int packedSize, LzwReadCallback read, int blockSize, LzwProgressCallback progress, int progressStep);
    // Hands the first count bytes of the output buffer to the write callback: false when one failed.
    bool Flush(int count);
    void Delivered(uint64_t count);
    // Room for one record of the given size followed by kSlack bytes that may be overwritten.
    BYTE* AllocRecord(int bytes);
    // Makes the records' room free again, keeping the blocks for the next strings.
    void ResetPool();

    static constexpr int kSlack = 32;
    static constexpr int kPoolBlock = 64 * 1024;
    static constexpr int kOutBlock = 64 * 1024;

    std::unique_ptr<const BYTE*[]> m_table;  // kLzwTableSize slots once allocated
    BYTE m_singles[256 * 3 + kSlack];        // the records of the single bytes 0 to 255
    std::vector<std::unique_ptr<BYTE[]>> m_blocks;
    std::vector<int> m_blockSizes;
    size_t m_nBlock;  // the block records are taken from
    int m_nUsed;      // bytes used in that block
    int m_nNextCode;
    uint64_t m_nWritten;
    int m_nPrevCode;  // -1: none
    std::unique_ptr<BYTE[]> m_out;  // kOutBlock + the longest string + slack, once allocated
    LzwWriteCallback m_pfnWrite;
    LzwWriteBlockCallback m_pfnWriteBlock;
    LzwProgressCallback m_pfnProgress;
    uint64_t m_nProgressStep;
    uint64_t m_nNextProgress;
};
