#include "SetupApp.h"

#include <cstring>

#include "fieldtable.h"
#include "scramble.h"
#include "setuphelpers.h"
#include "trailer.h"

namespace {

// The side picture that a setup without one of its own falls back to (resource "PIC").
constexpr UINT kSidePictureId = 130;

// Copies a field into a fixed buffer, cut to what the buffer holds.
template <size_t N>
void CopyField(char (&target)[N], const char* field) {
    const size_t n = strnlen(field, N - 1);
    memcpy(target, field, n);
    target[n] = '\0';
}

// A decimal field as the C library's atol reads it, within 32 bits.
int FieldNumber(const char* field) {
    const BYTE* begin = reinterpret_cast<const BYTE*>(field);
    return static_cast<int>(ReadDecimal(begin, begin + strlen(field)));
}

// 1 only for the whole keyword, in this case.
int IsTrue(const char* field) { return strcmp(field, "TRUE") == 0 ? 1 : 0; }

int FolderKind(const char* field) {
    if (strcmp(field, "WINDOWS_FOLDER") == 0) return WindowsFolder;
    if (strcmp(field, "SYSTEM_FOLDER") == 0) return SystemFolder;
    return InstallFolder;
}

int CopyMode(const char* field) {
    if (strcmp(field, "NOTEXIST_COPY") == 0) return CopyIfAbsent;
    if (strcmp(field, "ASK_COPY") == 0) return CopyAsk;
    return CopyAlways;
}

void SkipFields(CFieldTable& table, int count) {
    for (int i = 0; i < count; ++i) table.NextField();
}

// Reads size bytes of the own file at offset into the picture; it stays unloaded when they cannot be
// read or decoded.
void LoadPicture(CPicture& picture, LPCSTR ownPath, int size, int offset) {
    LONG length = size;
    BYTE* bytes = ReadFileRange(ownPath, length, offset);
    if (!bytes) return;
    picture.LoadBytes(bytes, length);
    delete[] bytes;
}

}  // namespace

CSetupApp::CSetupApp()
    : CWinApp(nullptr),
      m_szPageText{},
      m_szTitle{},
      m_nSidePictureSize(0),
      m_nSidePictureOffset(0),
      m_nIconSize(0),
      m_nIconOffset(0),
      m_szReadme{},
      m_szProgram{},
      m_FileTypes{},
      m_bBackdrop(0),
      m_nBackdropPictureSize(0),
      m_nBackdropPictureOffset(0),
      m_szBackdropCaption{},
      m_crBackdrop(0),
      m_bBackdropCaption(0),
      m_nSplashPictureSize(0),
      m_nSplashPictureOffset(0),
      m_szPreparingCaption{},
      m_szPreparingText{},
      m_nSplashTime(0) {
    char path[256] = {};
    GetModuleFileNameA(nullptr, path, 255);
    m_strOwnPath = path;
}

CSetupApp::~CSetupApp() = default;

int CSetupApp::ReadSetupData() {
    CFieldTable table;
    if (!LoadDataBlock(m_strOwnPath, g_pszDataBlockKey, table)) return 0;

    // Page-text records: eight texts each; page 2 keeps its third field as the agreement text.
    for (int page = 0; page < 5; ++page) {
        for (int text = 0; text < 8; ++text) {
            const char* field = table.NextField();
            if (page == 1 && text == 2)
                m_strAgreement = field;
            else
                CopyField(m_szPageText[page][text], field);
        }
        SkipFields(table, 8);
    }

    // General record.
    CopyField(m_szTitle, table.NextField());
    CopyField(m_szReadme, table.NextField());
    CopyField(m_szProgram, table.NextField());
    m_nSidePictureSize = FieldNumber(table.NextField());
    m_nSidePictureOffset = FieldNumber(table.NextField());
    m_nIconSize = FieldNumber(table.NextField());
    m_nIconOffset = FieldNumber(table.NextField());
    for (TypeAssociation& type : m_FileTypes) {
        CopyField(type.szProgram, table.NextField());
        CopyField(type.szExt, table.NextField());
    }
    SkipFields(table, 5);

    // Window record.
    m_bBackdrop = IsTrue(table.NextField());
    m_nBackdropPictureSize = FieldNumber(table.NextField());
    m_nBackdropPictureOffset = FieldNumber(table.NextField());
    CopyField(m_szBackdropCaption, table.NextField());
    m_crBackdrop = static_cast<COLORREF>(FieldNumber(table.NextField()));
    m_bBackdropCaption = IsTrue(table.NextField());
    m_nSplashPictureSize = FieldNumber(table.NextField());
    m_nSplashPictureOffset = FieldNumber(table.NextField());
    CopyField(m_szPreparingCaption, table.NextField());
    CopyField(m_szPreparingText, table.NextField());
    m_nSplashTime = FieldNumber(table.NextField());
    SkipFields(table, 5);

    // Registry record.
    m_strRegKey[0] = table.NextField();
    m_strRegKey[1] = table.NextField();
    m_strRegValue[0] = table.NextField();
    m_strRegValue[1] = table.NextField();
    m_strSoftwareKey = table.NextField();
    m_strCompany = table.NextField();
    SkipFields(table, 10);

    // File records, up to the first empty name (or the end of the text).
    const char* name = table.NextField();
    while (*name) {
        FileEntry entry{};
        CopyField(entry.szName, name);
        entry.nFolder = FolderKind(table.NextField());
        CopyField(entry.szSubFolder, table.NextField());
        entry.nShortcuts = FieldNumber(table.NextField());
        entry.nCopyMode = CopyMode(table.NextField());
        entry.nSize = FieldNumber(table.NextField());
        entry.nOffset = FieldNumber(table.NextField());
        entry.bPacked = IsTrue(table.NextField());
        CopyField(entry.szDescription, table.NextField());
        CopyField(entry.szShortcutFolder, table.NextField());
        entry.bWritten = 0;
        SkipFields(table, 6);
        m_FileList.Append(entry);
        name = table.NextField();
    }

    DeleteFileA(TempFilePath());

    if (m_nSidePictureSize > 0)
        LoadPicture(m_SidePicture, m_strOwnPath, m_nSidePictureSize, m_nSidePictureOffset);
    else
        m_SidePicture.LoadFromResource(kSidePictureId, "PIC");
    if (m_bBackdrop && m_nBackdropPictureSize > 0)
        LoadPicture(m_BackdropPicture, m_strOwnPath, m_nBackdropPictureSize, m_nBackdropPictureOffset);
    if (m_nSplashPictureSize > 0)
        LoadPicture(m_SplashPicture, m_strOwnPath, m_nSplashPictureSize, m_nSplashPictureOffset);
    return 1;
}
