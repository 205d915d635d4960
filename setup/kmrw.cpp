#include "kmrw.h"

#include <afxwin.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The class library's message box: one OK button, the application title as its caption.
void message_box(LPCSTR text) { AfxMessageBox(text, MB_OK); }

// The two process-wide slots. Output bytes are collected in a block and written a block at a time.
CFile* g_pInputFile = nullptr;
struct OutputSlot {
    CFile* file = nullptr;
    BYTE block[4096];
    UINT count = 0;
    bool failed = false;
} g_output;

bool flush_output() {
    if (g_output.file == nullptr || g_output.failed) return false;
    if (g_output.count > 0 && !g_output.file->Write(g_output.block, g_output.count)) g_output.failed = true;
    g_output.count = 0;
    return !g_output.failed;
}

WORD u16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD u32(const BYTE* p) { return u16(p) | (static_cast<DWORD>(u16(p + 2)) << 16); }

// Reads count bytes at pos of the container (start base, length bytes); false when they do not lie
// wholly inside it or cannot be read.
bool read_at(CFile& file, int64_t base, int64_t length, int64_t pos, BYTE* buffer, UINT count) {
    memset(buffer, 0, count);
    if (pos < 0 || pos + count > length) return false;
    if (file.Seek(static_cast<LONG>(base + pos), CFile::begin) < 0) return false;
    return file.Read(buffer, count) == count;
}

int extract(CFile& file, int64_t base, int64_t length, LPCSTR outputPath, int member, LzwProgressCallback progress,
            bool show) {
    auto fault = [&](LPCSTR text) {
        if (show && g_pfnKmrwMessage != nullptr) g_pfnKmrwMessage(text);
        file.Close();
        return 0;
    };
    BYTE head[12];
    const bool head_read = read_at(file, base, length, 0, head, sizeof head);
    if (!head_read || u32(head) != kKmrwMagic) return fault("not kmrw file");
    if (u16(head + 4) > 10) return fault("not the version");
    BYTE node[6];
    if (!read_at(file, base, length, 12, node, sizeof node) || u16(node) != 0x00EE) return fault("not kmrw file node");
    if (u16(node + 2) != 0x0090) return fault("not begin compress");

    int64_t pos = 18;
    BYTE entry[20];
    if (member < 0) return fault("not kmrw single file head");
    for (int i = 0; i <= member; ++i) {
        if (!read_at(file, base, length, pos, entry, sizeof entry) || u16(entry) != 0x00FF)
            return fault("not kmrw single file head");
        if (i < member) pos += 20 + static_cast<int64_t>(u16(entry + 16)) + u32(entry + 12);
    }
    const int64_t packed = u32(entry + 12);
    const int64_t data = pos + 20 + u16(entry + 16);
    if (data + packed > length || file.Seek(static_cast<LONG>(base + data), CFile::begin) < 0) {
        file.Close();  // the member runs past the container: corrupt
        return 0;
    }

    CFile out;
    if (!out.Open(outputPath, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary)) {
        file.Close();
        return 0;
    }
    g_pInputFile = &file;
    g_output.file = &out;
    g_output.count = 0;
    g_output.failed = false;
    int result = 1;
    if (packed > 0) {
        CLzwDecoder decoder;
        result = decoder.Decode(static_cast<int>(packed), ReadBlockCallback, WriteByteCallback, 1024,
                                packed > 1000 ? progress : nullptr, static_cast<int>(packed / 100));
        decoder.FreeTable();
    }
    if (!flush_output()) result = 0;
    g_pInputFile = nullptr;
    g_output.file = nullptr;
    if (!out.Close()) result = 0;
    file.Close();
    return result;
}

}  // namespace

KmrwMessageHook g_pfnKmrwMessage = message_box;

int WriteByteCallback(BYTE value) {
    if (g_output.file == nullptr || g_output.failed) return 0;
    if (g_output.count == sizeof g_output.block && !flush_output()) return 0;
    g_output.block[g_output.count++] = value;
    return 1;
}

int ReadBlockCallback(BYTE* buffer, int count) {
    if (g_pInputFile == nullptr || count <= 0) return 0;
    return static_cast<int>(g_pInputFile->Read(buffer, static_cast<UINT>(count)));
}

int ExtractKmrwMember(LPCSTR containerPath, LPCSTR outputPath, int member, LzwProgressCallback progress) {
    CFile file;
    if (!file.Open(containerPath, CFile::modeRead | CFile::shareExclusive | CFile::typeBinary)) return 0;
    const int64_t length = file.GetLength();
    if (length < kKmrwMinimumSize) {
        if (g_pfnKmrwMessage != nullptr) g_pfnKmrwMessage("error kmrw file");
        file.Close();
        return 0;
    }
    return extract(file, 0, length, outputPath, member, progress, true);
}

int ExtractKmrwMemberAt(LPCSTR filePath, LPCSTR outputPath, LONG offset, LONG length, int member,
                        LzwProgressCallback progress) {
    CFile file;
    if (!file.Open(filePath, CFile::modeRead | CFile::shareExclusive | CFile::typeBinary)) return 0;
    if (offset < 0 || length < kKmrwMinimumSize || static_cast<int64_t>(offset) + length > INT32_MAX) {
        file.Close();
        return 0;
    }
    return extract(file, offset, length, outputPath, member, progress, false);
}
