#include "lzw.h"

#include <bit>
#include <cstring>
#include <new>

// ---- CBitBuffer ----

CBitBuffer::CBitBuffer() : m_pData(nullptr), m_nCapacity(0), m_nWritePos(0), m_nReadPos(0) {}

CBitBuffer::CBitBuffer(int bits) : CBitBuffer() { Alloc(bits); }

CBitBuffer::~CBitBuffer() { Free(); }

int CBitBuffer::Alloc(int bits) {
    Free();
    if (bits <= 0 || bits > 0x7FFFFFF8) return 0;
    int bytes = (bits + 7) / 8;
    m_pData = new (std::nothrow) BYTE[static_cast<size_t>(bytes)];
    if (m_pData == nullptr) return 0;
    memset(m_pData, 0, static_cast<size_t>(bytes));
    m_nCapacity = bytes;
    return 1;
}

void CBitBuffer::Free() {
    delete[] m_pData;
    m_pData = nullptr;
    m_nCapacity = 0;
    m_nWritePos = 0;
    m_nReadPos = 0;
}

int CBitBuffer::BytesLeft() const { return (m_nWritePos - m_nReadPos + 7) / 8; }

int CBitBuffer::ReadBit() {
    if (m_nReadPos >= m_nWritePos) return 0;
    int bit = (m_pData[m_nReadPos / 8] >> (7 - m_nReadPos % 8)) & 1;
    ++m_nReadPos;
    return bit;
}

WORD CBitBuffer::ReadBits(int n) {
    if (n > 16) n = 16;
    unsigned value = 0;
    while (n > 0) {
        if (m_nReadPos >= m_nWritePos) {  // nothing more written: the rest reads as 0
            value <<= n;
            break;
        }
        // Take as many bits as the current byte still holds, at most n.
        const int offset = m_nReadPos % 8;
        int take = 8 - offset;
        if (take > n) take = n;
        if (take > m_nWritePos - m_nReadPos) take = m_nWritePos - m_nReadPos;
        const unsigned byte = m_pData[m_nReadPos / 8];
        value = (value << take) | ((byte >> (8 - offset - take)) & ((1u << take) - 1));
        m_nReadPos += take;
        n -= take;
    }
    return static_cast<WORD>(value);
}

void CBitBuffer::Compact() {
    if (m_nReadPos < 8) return;
    if (m_nReadPos >= m_nWritePos) {
        m_nReadPos = 0;
        m_nWritePos = 0;
        return;
    }
    const int first = m_nReadPos / 8;
    const int end = (m_nWritePos + 7) / 8;
    memmove(m_pData, m_pData + first, static_cast<size_t>(end - first));
    m_nReadPos %= 8;
    m_nWritePos -= first * 8;
}

int CBitBuffer::Append(const BYTE* bytes, int n) {
    if (m_pData == nullptr) return 0;
    Compact();
    if (n <= 0) return 1;
    const int at = (m_nWritePos + 7) / 8;
    if (n > m_nCapacity - at) return 0;
    memcpy(m_pData + at, bytes, static_cast<size_t>(n));
    m_nWritePos = (at + n) * 8;
    return 1;
}

// ---- CLzwDecoder ----
//
// The table holds each string whole, as its record, so a code's string goes out with a few wide
// copies. Records live in blocks that are kept from one table to the next; a new string is the
// previous one plus one byte, written after the last record. Output collects in a buffer of
// kOutBlock bytes that is handed over when it is full, before each read of input and at the end.

namespace {

// Copies n bytes (n > 0) in steps of 16; up to 15 bytes after d + n may be overwritten and as many
// after s + n read. The bytes are read through locals, so d may lie after s within 16 bytes of it
// as long as d >= s + n.
inline void copy_chunks(BYTE* d, const BYTE* s, int n) {
    do {
        uint64_t a, b;
        memcpy(&a, s, 8);
        memcpy(&b, s + 8, 8);
        memcpy(d, &a, 8);
        memcpy(d + 8, &b, 8);
        d += 16;
        s += 16;
        n -= 16;
    } while (n > 0);
}

// The width bits at bit position pos, most significant bit first; 4 bytes from pos / 8 are read.
inline unsigned peek_code(const BYTE* bytes, unsigned pos, int width) {
    uint32_t v;
    memcpy(&v, bytes + (pos >> 3), 4);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    return static_cast<unsigned>((v << (pos & 7)) >> (32 - width));
}

inline int record_length(const BYTE* record) { return record[0] | (record[1] << 8); }

}  // namespace

CLzwDecoder::CLzwDecoder()
    : m_singles{},
      m_nBlock(0),
      m_nUsed(0),
      m_nNextCode(kLzwFirstCode),
      m_nWritten(0),
      m_nPrevCode(-1),
      m_pfnWrite(nullptr),
      m_pfnWriteBlock(nullptr),
      m_pfnProgress(nullptr),
      m_nProgressStep(0),
      m_nNextProgress(0) {
    for (int i = 0; i < 256; ++i) {
        m_singles[i * 3] = 1;
        m_singles[i * 3 + 1] = 0;
        m_singles[i * 3 + 2] = static_cast<BYTE>(i);
    }
}

CLzwDecoder::~CLzwDecoder() { FreeTable(); }

int CLzwDecoder::CodeWidth(int nextCode) {
    int width = 0;
    for (unsigned v = static_cast<unsigned>(nextCode + 1); v != 0; v >>= 1) ++width;
    return width < 9 ? 9 : width;
}

void CLzwDecoder::ResetPool() {
    m_nBlock = 0;
    m_nUsed = 0;
}

BYTE* CLzwDecoder::AllocRecord(int bytes) {
    if (bytes < 0) return nullptr;
    if (m_nBlock < m_blocks.size() && m_blockSizes[m_nBlock] - m_nUsed >= bytes) {
        BYTE* record = m_blocks[m_nBlock].get() + m_nUsed;
        m_nUsed += bytes;
        return record;
    }
    // The next block, made (or made bigger) when there is none that holds the record.
    size_t at = m_nBlock < m_blocks.size() && m_nUsed > 0 ? m_nBlock + 1 : m_nBlock;
    if (at >= m_blocks.size() || m_blockSizes[at] < bytes) {
        const int size = bytes > kPoolBlock ? bytes : kPoolBlock;
        std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[static_cast<size_t>(size) + kSlack]());
        if (!block) return nullptr;
        if (at >= m_blocks.size()) {
            m_blocks.push_back(std::move(block));
            m_blockSizes.push_back(size);
            at = m_blocks.size() - 1;
        } else {
            m_blocks[at] = std::move(block);
            m_blockSizes[at] = size;
        }
    }
    m_nBlock = at;
    m_nUsed = bytes;
    return m_blocks[at].get();
}

void CLzwDecoder::InitTable() {
    if (!m_table) {
        m_table.reset(new (std::nothrow) const BYTE*[kLzwTableSize]);
        if (!m_table) return;
    }
    ResetPool();
    for (int i = 0; i < 256; ++i) m_table[i] = m_singles + i * 3;
    for (int i = 256; i < kLzwTableSize; ++i) m_table[i] = nullptr;
}

void CLzwDecoder::FreeTable() {
    m_blocks.clear();
    m_blockSizes.clear();
    ResetPool();
    m_table.reset();
}

const BYTE* CLzwDecoder::GetEntry(int code) const {
    if (!m_table || code < 0 || code >= kLzwTableSize) return nullptr;
    return m_table[code];
}

void CLzwDecoder::SetEntry(int code, const BYTE* bytes, int length) {
    if (!m_table || code < 0 || code >= kLzwTableSize || length < 0 || length > 0xFFFF) return;
    if (length > 0 && bytes == nullptr) return;
    BYTE* entry = AllocRecord(length + 2);
    if (entry == nullptr) return;
    entry[0] = static_cast<BYTE>(length & 0xFF);
    entry[1] = static_cast<BYTE>(length >> 8);
    if (length > 0) memcpy(entry + 2, bytes, static_cast<size_t>(length));
    m_table[code] = entry;
}

void CLzwDecoder::Delivered(uint64_t count) {
    m_nWritten += count;
    for (; m_pfnProgress != nullptr && m_nWritten >= m_nNextProgress; m_nNextProgress += m_nProgressStep) m_pfnProgress();
}

int CLzwDecoder::EmitString(const BYTE* string) {
    if (string == nullptr) return 0;
    const int n = EntryLength(string);
    const BYTE* p = EntryBytes(string);
    if (m_pfnWriteBlock != nullptr) {
        if (n > 0 && !m_pfnWriteBlock(p, n)) return 0;
    } else if (m_pfnWrite != nullptr) {
        for (int i = 0; i < n; ++i)
            if (!m_pfnWrite(p[i])) {
                Delivered(static_cast<uint64_t>(i));
                return 0;
            }
    }
    Delivered(static_cast<uint64_t>(n));
    return 1;
}

bool CLzwDecoder::Flush(int count) {
    if (count <= 0) return true;
    const BYTE* p = m_out.get();
    if (m_pfnWriteBlock != nullptr) {
        if (!m_pfnWriteBlock(p, count)) return false;
    } else if (m_pfnWrite != nullptr) {
        for (int i = 0; i < count; ++i)
            if (!m_pfnWrite(p[i])) {
                Delivered(static_cast<uint64_t>(i));
                return false;
            }
    }
    Delivered(static_cast<uint64_t>(count));
    return true;
}

int CLzwDecoder::Decode(int packedSize, LzwReadCallback read, LzwWriteCallback write, int blockSize,
                        LzwProgressCallback progress, int progressStep) {
    m_pfnWrite = write;
    m_pfnWriteBlock = nullptr;
    return Run(packedSize, read, blockSize, progress, progressStep);
}

int CLzwDecoder::DecodeBlocks(int packedSize, LzwReadCallback read, LzwWriteBlockCallback write, int blockSize,
                              LzwProgressCallback progress, int progressStep) {
    m_pfnWrite = nullptr;
    m_pfnWriteBlock = write;
    return Run(packedSize, read, blockSize, progress, progressStep);
}

int CLzwDecoder::Run(int packedSize, LzwReadCallback read, int blockSize, LzwProgressCallback progress,
                     int progressStep) {
    m_pfnProgress = progressStep > 0 ? progress : nullptr;
    m_nProgressStep = progressStep > 0 ? static_cast<uint64_t>(progressStep) : 0;
    m_nNextProgress = m_nProgressStep;

    InitTable();
    m_nNextCode = kLzwFirstCode;
    m_nWritten = 0;
    m_nPrevCode = -1;
    if (!m_table || read == nullptr || blockSize <= 0 || blockSize > (1 << 24)) return 0;
    if (!m_out) {
        m_out.reset(new (std::nothrow) BYTE[kOutBlock + kSlack]());
        if (!m_out) return 0;
    }
    // The input: blockSize + 20 bytes as the refill rule needs, and 8 more that a code read may touch.
    const size_t in_size = static_cast<size_t>(blockSize) + 20;
    std::unique_ptr<BYTE[]> in_bytes(new (std::nothrow) BYTE[in_size + 8]());
    if (!in_bytes) return 0;

    // The decoding state lives in locals while the loop runs; the members get it back at the end.
    BYTE* const in = in_bytes.get();
    const BYTE** const table = m_table.get();
    BYTE* const out = m_out.get();
    int out_used = 0;
    unsigned read_pos = 0, write_pos = 0;  // bits
    int consumed = 0;
    bool input_ended = packedSize <= 0;
    bool write_failed = false;
    int next = kLzwFirstCode, width = 9, widen_at = 511;
    int prev = -1;
    const BYTE* prev_record = nullptr;
    BYTE* pool = nullptr;  // where the next record goes
    BYTE* pool_end = nullptr;
    int result = 0;

    // Makes room for a record of bytes bytes at pool; false when no memory was left.
    auto pool_room = [&](int bytes) __attribute__((always_inline)) -> bool {
        if (pool != nullptr && pool_end - pool >= bytes) return true;
        if (pool != nullptr) m_nUsed = static_cast<int>(pool - m_blocks[m_nBlock].get());
        BYTE* start = AllocRecord(bytes);
        if (start == nullptr) return false;
        m_nUsed -= bytes;  // taken for real as the records are written
        pool = start;
        pool_end = m_blocks[m_nBlock].get() + m_blockSizes[m_nBlock];
        return true;
    };
    // Before a code: tops the input up when fewer than 5 unread bytes are left and input remains,
    // handing over the output decoded so far first. False when that failed.
    auto refill = [&]() __attribute__((always_inline)) -> bool {
        if (out_used > 0) {
            if (!Flush(out_used)) {
                write_failed = true;
                return false;
            }
            out_used = 0;
        }
        if (read_pos >= 8) {
            if (read_pos >= write_pos) {
                read_pos = write_pos = 0;
            } else {
                const unsigned first = read_pos / 8;
                memmove(in, in + first, write_pos / 8 - first);
                read_pos %= 8;
                write_pos -= first * 8;
            }
        }
        const int want = packedSize - consumed < blockSize ? packedSize - consumed : blockSize;
        int got = read(in + write_pos / 8, want);
        if (got < 0) got = 0;
        if (got > want) got = want;
        write_pos += static_cast<unsigned>(got) * 8;
        consumed += got;
        if (got < want || consumed >= packedSize) input_ended = true;
        return true;
    };
    // Appends the string of len bytes at bytes to the output.
    auto emit = [&](const BYTE* bytes, int len) __attribute__((always_inline)) -> bool {
        if (out_used + len > kOutBlock) {
            if (!Flush(out_used)) {
                write_failed = true;
                return false;
            }
            out_used = 0;
        }
        copy_chunks(out + out_used, bytes, len);
        out_used += len;
        return true;
    };
    // Appends one byte to the output.
    auto put = [&](BYTE byte) __attribute__((always_inline)) -> bool {
        if (out_used >= kOutBlock) {
            if (!Flush(out_used)) {
                write_failed = true;
                return false;
            }
            out_used = 0;
        }
        out[out_used++] = byte;
        return true;
    };
    // Adds the previous string followed by first at the next free code; false when it does not fit.
    auto add = [&](BYTE first) __attribute__((always_inline)) -> bool {
        const int n = record_length(prev_record);
        if (next >= kLzwTableSize || n + 1 > kLzwStringBuffer || !pool_room(n + 3)) return false;
        BYTE* record = pool;
        record[0] = static_cast<BYTE>((n + 1) & 0xFF);
        record[1] = static_cast<BYTE>((n + 1) >> 8);
        copy_chunks(record + 2, prev_record + 2, n);
        record[2 + n] = first;
        pool += n + 3;
        table[next++] = record;
        if (next >= widen_at) {
            ++width;
            widen_at = (1 << width) - 1;
        }
        return true;
    };

    for (;;) {
        if (write_pos - read_pos <= 32 && !input_ended && !refill()) break;
        if (write_pos - read_pos < static_cast<unsigned>(width)) break;
        const int code = static_cast<int>(peek_code(in, read_pos, width));
        read_pos += static_cast<unsigned>(width);

        if (code < next && (code < kLzwClearCode || code >= kLzwFirstCode)) [[likely]] {
            // A code whose slot holds a string (the single bytes included): out with it, and the
            // previous string plus its first byte makes the next entry.
            const BYTE* record = table[code];
            if (!emit(record + 2, record_length(record))) break;
            if (prev_record != nullptr && !add(record[2])) break;
            prev = code;
            prev_record = record;
            continue;
        }
        if (code == kLzwEndCode) {
            result = 1;
            break;
        }
        if (code == kLzwClearCode) {
            ResetPool();
            pool = pool_end = nullptr;
            next = kLzwFirstCode;
            width = 9;
            widen_at = 511;
            if (write_pos - read_pos <= 32 && !input_ended && !refill()) break;
            if (write_pos - read_pos < 9) break;
            const int first = static_cast<int>(peek_code(in, read_pos, 9));
            read_pos += 9;
            if (first == kLzwEndCode) {
                result = 1;
                break;
            }
            if (first == kLzwClearCode) {
                prev = -1;
                prev_record = nullptr;
                continue;
            }
            if (first > 255 || !put(static_cast<BYTE>(first))) break;
            prev = first;
            prev_record = table[first];
            continue;
        }
        // Only the next free code can be empty: the previous string and its own first byte.
        if (code != next || prev_record == nullptr || !add(prev_record[2])) break;
        const BYTE* record = table[code];
        if (!emit(record + 2, record_length(record))) break;
        prev = code;
        prev_record = record;
    }

    if (!write_failed && out_used > 0 && !Flush(out_used)) result = 0;
    if (pool != nullptr) m_nUsed = static_cast<int>(pool - m_blocks[m_nBlock].get());
    // Slots of an earlier table past the next free code are empty in this one.
    for (int i = next; i < kLzwTableSize; ++i) table[i] = nullptr;
    m_nNextCode = next;
    m_nPrevCode = prev;
    return write_failed ? 0 : result;
}
