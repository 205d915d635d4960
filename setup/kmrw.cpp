/*
 * Extracts one member of a KMRW container into a file. It checks the head, the node and the
 * entries up to the member, then decodes the member's LZW data through callbacks that use the two
 * global slots. ExtractKmrwMember takes the whole file as the container and shows its faults.
 * ExtractKmrwMemberAt takes a range of a bigger file, shows nothing and deletes a partial output.
 * Both hand the opened file to extract, which closes it on every path.
 */
#include "kmrw.h"

#include <afxwin.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The class library's message box: one OK button, the application title as its caption.
void message_box(LPCSTR text) { AfxMessageBox(text, MB_OK); }

// The two process-wide slots. Input is read ahead in blocks, never past the bytes of the member
// being decoded; output bytes are collected in a block and written a block at a time, so an
// extraction needs the same memory whatever the member's size.
constexpr UINT kInputBlock = 64 * 1024;
constexpr UINT kOutputBlock = 256 * 1024;

// pos to end are the unread bytes of block; remaining stops the read-ahead at the member's last
// byte.
struct InputSlot {
    CFile* file = nullptr;
    int64_t remaining = 0;  // bytes of the member not yet read from the file
    BYTE block[kInputBlock];
    UINT pos = 0;
    UINT end = 0;
} g_input;

// count bytes wait in block. failed is sticky, so after one failed write every later write and
// flush gives 0.
struct OutputSlot {
    CFile* file = nullptr;
    BYTE block[kOutputBlock];
    UINT count = 0;
    bool failed = false;
} g_output;

// The count is reset even when the write fails, and the result is false when no extraction is
// running.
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
            bool show, bool removeOnFailure) {
    // Every fault closes the container and gives 0; the message only shows when show is set.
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

    // Entries begin after the 12-byte head and the 6-byte node. Each holds a tag, the packed size
    // at 12 and the name length at 16, and the next entry follows the name and the data. Entry 0
    // with a 10-byte name and 500 packed bytes puts entry 1 at 18 + 20 + 10 + 500 = 548.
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
    // This fault shows no message, unlike those of the head and the entries.
    if (data + packed > length || file.Seek(static_cast<LONG>(base + data), CFile::begin) < 0) {
        file.Close();  // the member runs past the container: corrupt
        return 0;
    }

    // The output is only created after every container check, so those faults leave outputPath
    // untouched; modeCreate empties an existing file.
    CFile out;
    if (!out.Open(outputPath, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary)) {
        file.Close();
        return 0;
    }
    g_input.file = &file;
    g_input.remaining = packed;
    g_input.pos = g_input.end = 0;
    g_output.file = &out;
    g_output.count = 0;
    g_output.failed = false;
    int result = 1;
    // A member with no packed bytes gives an empty file and success. Progress is reported only
    // above 1000 packed bytes, every packed/100 bytes: 50 000 gives steps of 500.
    if (packed > 0) {
        CLzwDecoder decoder;
        result = decoder.DecodeBlocks(static_cast<int>(packed), ReadBlockCallback, WriteBlockCallback, 1024,
                                      packed > 1000 ? progress : nullptr, static_cast<int>(packed / 100));
        decoder.FreeTable();
    }
    if (!flush_output()) result = 0;
    // Cleared so the callbacks give 0 outside an extraction.
    g_input.file = nullptr;
    g_output.file = nullptr;
    if (!out.Close()) result = 0;
    file.Close();
    // A member that could not be written whole leaves no file behind where the caller asked so.
    if (!result && removeOnFailure) DeleteFileA(outputPath);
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

// Fills the block and flushes it when full: 300 KiB into an empty block writes 256 KiB, then keeps
// 44 KiB waiting.
int WriteBlockCallback(const BYTE* bytes, int count) {
    if (g_output.file == nullptr || g_output.failed || bytes == nullptr || count < 0) return 0;
    UINT left = static_cast<UINT>(count);
    while (left > 0) {
        if (g_output.count == sizeof g_output.block && !flush_output()) return 0;
        const UINT room = static_cast<UINT>(sizeof g_output.block) - g_output.count;
        const UINT n = left < room ? left : room;
        memcpy(g_output.block + g_output.count, bytes, n);
        g_output.count += n;
        bytes += n;
        left -= n;
    }
    return 1;
}

// Returns fewer than count at the member's end or when a read gives nothing, and 0 when no
// extraction is running.
int ReadBlockCallback(BYTE* buffer, int count) {
    if (g_input.file == nullptr || buffer == nullptr || count <= 0) return 0;
    int done = 0;
    while (done < count) {
        if (g_input.pos == g_input.end) {
            if (g_input.remaining <= 0) break;
            const UINT want = g_input.remaining < kInputBlock ? static_cast<UINT>(g_input.remaining) : kInputBlock;
            const UINT got = g_input.file->Read(g_input.block, want);
            if (got == 0) break;
            g_input.pos = 0;
            g_input.end = got;
            g_input.remaining -= got;
        }
        const UINT have = g_input.end - g_input.pos;
        const UINT n = static_cast<UINT>(count - done) < have ? static_cast<UINT>(count - done) : have;
        memcpy(buffer + done, g_input.block + g_input.pos, n);
        g_input.pos += n;
        done += static_cast<int>(n);
    }
    return done;
}

int ExtractKmrwMember(LPCSTR containerPath, LPCSTR outputPath, int member, LzwProgressCallback progress) {
    CFile file;
    if (!file.Open(containerPath, CFile::modeRead | CFile::shareExclusive | CFile::typeBinary)) return 0;
    const int64_t length = file.GetLength();
    // A file too short for a head, a node and one entry is shown as a fault before anything is
    // read.
    if (length < kKmrwMinimumSize) {
        if (g_pfnKmrwMessage != nullptr) g_pfnKmrwMessage("error kmrw file");
        file.Close();
        return 0;
    }
    return extract(file, 0, length, outputPath, member, progress, true, false);
}

int ExtractKmrwMemberAt(LPCSTR filePath, LPCSTR outputPath, LONG offset, LONG length, int member,
                        LzwProgressCallback progress) {
    CFile file;
    if (!file.Open(filePath, CFile::modeRead | CFile::shareExclusive | CFile::typeBinary)) return 0;
    // The container's end must fit a 32-bit int, since seeks pass base + pos as LONG.
    if (offset < 0 || length < kKmrwMinimumSize || static_cast<int64_t>(offset) + length > INT32_MAX) {
        file.Close();
        return 0;
    }
    return extract(file, offset, length, outputPath, member, progress, false, true);
}
