#include "lzw.h"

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

CLzwDecoder::CLzwDecoder()
    : m_ppTable(nullptr),
      m_singles{},
      m_ppBlocks(nullptr),
      m_nBlocks(0),
      m_nBlockCapacity(0),
      m_nUsed(0),
      m_nLastSize(0),
      m_nNextCode(kLzwFirstCode),
      m_nWritten(0),
      m_nPrevCode(-1),
      m_szString1{},
      m_szString2{},
      m_pfnWrite(nullptr),
      m_pfnProgress(nullptr),
      m_nProgressStep(0),
      m_nNextProgress(0) {}

CLzwDecoder::~CLzwDecoder() { FreeTable(); }

int CLzwDecoder::CodeWidth(int nextCode) {
    int width = 0;
    for (unsigned v = static_cast<unsigned>(nextCode + 1); v != 0; v >>= 1) ++width;
    return width < 9 ? 9 : width;
}

namespace {
constexpr int kPoolBlock = 64 * 1024;
}

BYTE* CLzwDecoder::AllocRecord(int bytes) {
    if (m_nBlocks == 0 || m_nLastSize - m_nUsed < bytes) {
        if (m_nBlocks == m_nBlockCapacity) {
            const int capacity = m_nBlockCapacity ? m_nBlockCapacity * 2 : 16;
            BYTE** blocks = new BYTE*[static_cast<size_t>(capacity)];
            for (int i = 0; i < m_nBlocks; ++i) blocks[i] = m_ppBlocks[i];
            delete[] m_ppBlocks;
            m_ppBlocks = blocks;
            m_nBlockCapacity = capacity;
        }
        const int size = bytes > kPoolBlock ? bytes : kPoolBlock;
        m_ppBlocks[m_nBlocks++] = new BYTE[static_cast<size_t>(size)];
        m_nLastSize = size;
        m_nUsed = 0;
    }
    BYTE* record = m_ppBlocks[m_nBlocks - 1] + m_nUsed;
    m_nUsed += bytes;
    return record;
}

void CLzwDecoder::ReleasePool(bool keepFirst) {
    const int keep = keepFirst && m_nBlocks > 0 && m_nLastSize >= kPoolBlock ? 1 : 0;
    for (int i = keep; i < m_nBlocks; ++i) delete[] m_ppBlocks[i];
    m_nBlocks = keep;
    m_nUsed = 0;
    m_nLastSize = keep ? kPoolBlock : 0;
    if (!keep) {
        delete[] m_ppBlocks;
        m_ppBlocks = nullptr;
        m_nBlockCapacity = 0;
    }
}

void CLzwDecoder::InitTable() {
    if (m_ppTable == nullptr) m_ppTable = new BYTE*[kLzwTableSize];
    ReleasePool(true);
    for (int i = 0; i < 256; ++i) {
        m_singles[i][0] = 1;
        m_singles[i][1] = 0;
        m_singles[i][2] = static_cast<BYTE>(i);
        m_ppTable[i] = m_singles[i];
    }
    for (int i = 256; i < kLzwTableSize; ++i) m_ppTable[i] = nullptr;
}

void CLzwDecoder::FreeTable() {
    ReleasePool(false);
    delete[] m_ppTable;
    m_ppTable = nullptr;
}

const BYTE* CLzwDecoder::GetEntry(int code) const {
    if (m_ppTable == nullptr || code < 0 || code >= kLzwTableSize) return nullptr;
    return m_ppTable[code];
}

void CLzwDecoder::SetEntry(int code, const BYTE* bytes, int length) {
    if (m_ppTable == nullptr || code < 0 || code >= kLzwTableSize || length < 0 || length > 0xFFFF) return;
    BYTE* entry = AllocRecord(length + 2);
    entry[0] = static_cast<BYTE>(length & 0xFF);
    entry[1] = static_cast<BYTE>(length >> 8);
    if (length > 0) memcpy(entry + 2, bytes, static_cast<size_t>(length));
    m_ppTable[code] = entry;
}

int CLzwDecoder::EmitString(const BYTE* string) {
    const int n = EntryLength(string);
    const BYTE* p = EntryBytes(string);
    int result = 1;
    int i = 0;
    if (m_pfnWrite != nullptr) {
        for (; i < n; ++i)
            if (!m_pfnWrite(p[i])) {
                result = 0;
                break;
            }
    } else {
        i = n;
    }
    m_nWritten += static_cast<DWORD>(i);
    for (; m_pfnProgress != nullptr && m_nWritten >= m_nNextProgress; m_nNextProgress += m_nProgressStep) m_pfnProgress();
    return result;
}

int CLzwDecoder::Fail() {
    m_bits.Free();
    return 0;
}

int CLzwDecoder::Decode(int packedSize, LzwReadCallback read, LzwWriteCallback write, int blockSize,
                        LzwProgressCallback progress, int progressStep) {
    m_pfnWrite = write;
    m_pfnProgress = progressStep > 0 ? progress : nullptr;
    m_nProgressStep = progressStep > 0 ? static_cast<DWORD>(progressStep) : 0;
    m_nNextProgress = m_nProgressStep;

    InitTable();
    m_nNextCode = kLzwFirstCode;
    m_nWritten = 0;
    m_nPrevCode = -1;
    if (read == nullptr || blockSize <= 0 || blockSize > (1 << 24)) return 0;
    if (!m_bits.Alloc((blockSize + 20) * 8)) return 0;
    BYTE* block = new (std::nothrow) BYTE[static_cast<size_t>(blockSize)];
    if (block == nullptr) return Fail();

    int consumed = 0;
    bool input_ended = packedSize <= 0;
    // Tops the bit buffer up when fewer than 5 unread bytes are left and input remains.
    auto refill = [&]() -> bool {
        if (input_ended || m_bits.BytesLeft() >= 5) return true;
        const int want = packedSize - consumed < blockSize ? packedSize - consumed : blockSize;
        int got = read(block, want);
        if (got < 0) got = 0;
        if (got > want) got = want;
        if (got > 0 && !m_bits.Append(block, got)) return false;
        consumed += got;
        if (got < want || consumed >= packedSize) input_ended = true;
        return true;
    };
    // Reads one code of the given width; -1 when the input ends first.
    auto next_code = [&](int width) -> int {
        if (!refill() || m_bits.BitsLeft() < width) return -1;
        return m_bits.ReadBits(width);
    };

    int result = 0;
    for (;;) {
        int code = next_code(CodeWidth(m_nNextCode));
        if (code < 0) break;
        if (code == kLzwEndCode) {
            result = 1;
            break;
        }
        if (code == kLzwClearCode) {
            InitTable();
            m_nNextCode = kLzwFirstCode;
            code = next_code(9);
            if (code < 0) break;
            if (code == kLzwEndCode) {
                result = 1;
                break;
            }
            if (code == kLzwClearCode) {
                m_nPrevCode = -1;
                continue;
            }
            if (code > 255) break;
            if (!EmitString(GetEntry(code))) break;
            m_nPrevCode = code;
            continue;
        }
        if (code > m_nNextCode) break;
        const BYTE* entry = GetEntry(code);
        const BYTE* prev = m_nPrevCode >= 0 ? GetEntry(m_nPrevCode) : nullptr;
        if (entry != nullptr) {
            if (!EmitString(entry)) break;
            if (prev != nullptr) {
                const int n = EntryLength(prev);
                if (m_nNextCode >= kLzwTableSize || n + 1 > kLzwStringBuffer) break;
                memcpy(m_szString1, EntryBytes(prev), static_cast<size_t>(n));
                m_szString1[n] = EntryBytes(entry)[0];
                SetEntry(m_nNextCode++, m_szString1, n + 1);
            }
        } else {
            // Only the next free code can be empty: the previous string and its own first byte.
            if (prev == nullptr || code != m_nNextCode || m_nNextCode >= kLzwTableSize) break;
            const int n = EntryLength(prev);
            if (n + 3 > kLzwStringBuffer) break;
            m_szString2[0] = static_cast<BYTE>((n + 1) & 0xFF);
            m_szString2[1] = static_cast<BYTE>((n + 1) >> 8);
            memcpy(m_szString2 + 2, EntryBytes(prev), static_cast<size_t>(n));
            m_szString2[2 + n] = EntryBytes(prev)[0];
            if (!EmitString(m_szString2)) break;
            SetEntry(m_nNextCode++, m_szString2 + 2, n + 1);
        }
        m_nPrevCode = code;
    }
    delete[] block;
    m_bits.Free();
    return result;
}
