#include "UninstallTail.h"

#include <cstdint>
#include <cstdio>

#include "cp936.h"
#include "fieldtable.h"
#include "kmrw.h"
#include "scramble.h"
#include "setuphelpers.h"

namespace {

// The name the uninstaller is built under until its tail is complete; no longer than its own name,
// so that every folder that can hold unwise.exe can hold it.
constexpr const char* kBuildingName = "unwise.tmp";

// Appends length bytes of the own file at offset to the open file; false when they cannot be read
// or written.
bool AppendRange(CFile& out, LPCSTR ownPath, int length, int offset) {
    LONG size = length;
    BYTE* bytes = ReadFileRange(ownPath, size, offset);
    if (!bytes) return false;
    const BOOL ok = out.Write(bytes, static_cast<UINT>(size));
    delete[] bytes;
    return ok != FALSE;
}

// Writes the unpacked uninstaller and its tail into path; false at the first step that fails.
bool WriteUninstaller(const CSetupApp& app, LPCSTR path) {
    DWORD resourceSize = 0;
    const BYTE* resource = LoadResourceBytes(kUnwiseResourceId, "EXE", resourceSize);

    // The container goes through a temporary file for the reader.
    const CString temp = TempFilePath();
    if (GetFileAttributesA(temp) != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(temp, FILE_ATTRIBUTE_NORMAL);
    {
        CFile container;
        if (!container.Open(temp, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return false;
        const bool written = resourceSize == 0 || container.Write(resource, resourceSize);
        const bool closed = container.Close() != FALSE;
        if (!written || !closed) return false;
    }
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    const int unpacked = ExtractKmrwMember(temp, path, 0, nullptr);
    DeleteFileA(temp);
    if (!unpacked) return false;

    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    CFile out;
    if (!out.Open(path, CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary)) return false;
    const DWORD end = out.SeekToEnd();
    if (end > static_cast<DWORD>(INT32_MAX)) return false;
    int position = static_cast<int>(end);

    const int pictureSize = app.m_nSidePictureSize > 0 ? app.m_nSidePictureSize : 0;
    const int pictureOffset = position;
    if (pictureSize > 0) {
        if (!AppendRange(out, app.m_strOwnPath, pictureSize, app.m_nSidePictureOffset)) return false;
        position += pictureSize;
    }
    const int iconSize = app.m_nIconSize > 0 ? app.m_nIconSize : 0;
    const int iconOffset = position;
    if (iconSize > 0) {
        if (!AppendRange(out, app.m_strOwnPath, iconSize, app.m_nIconOffset)) return false;
        position += iconSize;
    }

    CFieldTable table;
    table.m_nColumns = 16;
    char number[16];
    table.AddField(app.m_szTitle);
    for (int value : {pictureSize, pictureOffset, iconSize, iconOffset}) {
        snprintf(number, sizeof number, "%d", value);
        table.AddField(number);
    }
    table.AddField(app.m_strRegKey[0]);
    table.AddField(app.m_strRegKey[1]);
    table.AddField(app.m_strRegValue[0]);
    table.AddField(app.m_strRegValue[1]);
    table.AddField(app.m_strSoftwareKey);
    for (int i = 0; i < 6; ++i) table.AddField("NULL");

    int length = 0;
    char* block = table.GetCopy(length);
    Scramble(reinterpret_cast<BYTE*>(block), length, g_pszDataBlockKey);
    const BOOL blockWritten = out.Write(block, static_cast<UINT>(length));
    delete[] block;
    if (!blockWritten) return false;

    char trailer[40];
    const int trailerLength = snprintf(trailer, sizeof trailer, "&LEN:%d,SEEK:%d.", length, position);
    if (!out.Write(trailer, static_cast<UINT>(trailerLength))) return false;
    return out.Close() != FALSE;
}

}  // namespace

int CreateUninstallerFile(const CSetupApp& app, LPCSTR installFolder) {
    const CString target = CString(installFolder) + "unwise.exe";
    const CString building = CString(installFolder) + kBuildingName;
    if (!WriteUninstaller(app, building) ||
        !MoveFileExA(building, target, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(building);
        return 0;
    }
    return 1;
}

LPCSTR CreateUninstallerFailedText() { return A936("创建 unwise.exe 失败!"); }
