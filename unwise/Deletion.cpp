#include "Deletion.h"

#include <mbstring.h>
#include <shlobj.h>

#include "setuphelpers.h"

namespace {

CString SearchPattern(LPCSTR folder) {
    CString pattern(folder);
    if (!EndsWithBackslash(pattern)) pattern += '\\';
    return pattern + "*.*";
}

// Takes one leading, then one trailing backslash off a key path.
CString TrimKeyPath(CString path) {
    if (!path.IsEmpty() && path[0] == '\\') path = path.Mid(1);
    if (EndsWithBackslash(path)) path = path.Left(path.GetLength() - 1);
    return path;
}

CString WithoutTrailingSlashes(CString s) {
    while (EndsWithBackslash(s)) s = s.Left(s.GetLength() - 1);
    return s;
}

bool SameText(const CString& a, const CString& b) {
    return _mbsicmp(reinterpret_cast<const unsigned char*>(static_cast<LPCSTR>(a)),
                    reinterpret_cast<const unsigned char*>(static_cast<LPCSTR>(b))) == 0;
}

// Whether folder a is folder b or holds it at any depth (letter case ignored).
bool SameOrHolds(CString a, CString b) {
    a = WithoutTrailingSlashes(a);
    b = WithoutTrailingSlashes(b);
    if (a.IsEmpty() || b.GetLength() < a.GetLength()) return false;
    if (b.GetLength() == a.GetLength()) return SameText(a, b);
    // b goes on below a only at a backslash that is a separator of b, not the second byte of a
    // double-byte character.
    const unsigned char* start = reinterpret_cast<const unsigned char*>(static_cast<LPCSTR>(b));
    const unsigned char* p = start;
    while (p - start < a.GetLength()) p = _mbsinc(p);
    return p - start == a.GetLength() && *p == '\\' && SameText(a, b.Left(a.GetLength()));
}

}  // namespace

void DeleteTree(LPCSTR folder) {
    CFileFind find;
    BOOL more = find.FindFile(SearchPattern(folder));
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        const CString path = find.GetFilePath();
        if (find.IsDirectory()) {
            SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
            // A linked folder goes as a link: what it points at lies outside and stays.
            if (!RemoveDirectoryA(path) && !find.MatchesMask(FILE_ATTRIBUTE_REPARSE_POINT)) {
                DeleteTree(path);
                RemoveDirectoryA(path);
            }
        } else {
            SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path);
        }
    }
    find.Close();
}

void RemoveFolder(LPCSTR folder) {
    SetFileAttributesA(folder, FILE_ATTRIBUTE_NORMAL);
    DeleteTree(folder);
    RemoveDirectoryA(folder);
}

void ForEachLeftFile(LPCSTR folder, const std::function<void(const CString&)>& add) {
    CFileFind find;
    BOOL more = find.FindFile(SearchPattern(folder));
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        // A linked folder is listed as it stands, never searched: what it points at lies outside.
        if (find.IsDirectory() && !find.MatchesMask(FILE_ATTRIBUTE_REPARSE_POINT))
            ForEachLeftFile(find.GetFilePath(), add);
        else
            add(find.GetFilePath());
    }
    find.Close();
}

void DeleteFileType(LPCSTR extension) {
    const CString ext(extension);
    const CString type = ext + "file";
    for (const CString& key : {CString(".") + ext, type + "\\DefaultIcon", type + "\\shell\\open\\command",
                               type + "\\shell\\open", type + "\\shell", type})
        RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
}

int DeleteKeyTree(HKEY root, LPCSTR path) {
    HKEY key = nullptr;
    if (RegOpenKeyA(root, path, &key) != ERROR_SUCCESS) return 0;
    CString base(path);
    if (!EndsWithBackslash(base)) base += '\\';
    // Each sub-key deleted moves the next one to the same index; one that stays is stepped over.
    DWORD index = 0;
    char name[256];
    while (RegEnumKeyA(key, index, name, 255) == ERROR_SUCCESS) {
        name[255] = '\0';
        const CString child = base + name;
        DeleteKeyTree(root, child);
        HKEY still = nullptr;
        if (RegOpenKeyA(root, child, &still) == ERROR_SUCCESS) {
            RegCloseKey(still);
            ++index;
        }
    }
    RegDeleteKeyA(root, path);
    RegCloseKey(key);
    return 1;
}

int DeleteRegValue(HKEY root, LPCSTR keyPath, LPCSTR valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyA(root, keyPath, &key) != ERROR_SUCCESS) return 0;
    RegDeleteValueA(key, valueName);
    RegCloseKey(key);
    return 1;
}

HKEY RootKeyByName(const CString& name) {
    static const struct {
        const char* name;
        HKEY key;
    } roots[] = {
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},   {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {"HKEY_USERS", HKEY_USERS},
        {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    };
    for (const auto& r : roots)
        if (name == r.name) return r.key;
    return nullptr;
}

void DeleteKeyEntry(LPCSTR entry) {
    const CString text(entry);
    const int last = text.ReverseFind('|');
    const CString path = TrimKeyPath(last < 0 ? text : text.Mid(last + 1));
    // A path of backslashes alone names no key below the root: the root would be opened itself.
    if (path.IsEmpty() || path.SpanIncluding("\\") == path) return;
    const int first = text.Find('|');
    const HKEY root = RootKeyByName(first < 0 ? CString() : text.Left(first));
    if (!root) return;
    DeleteKeyTree(root, path);
}

void DeleteValueEntry(LPCSTR entry) {
    const CString text(entry);
    const int last = text.ReverseFind('|');
    const CString value = last < 0 ? text : text.Mid(last + 1);
    if (value.IsEmpty()) return;
    const int first = text.Find('|');
    const CString keyPath = TrimKeyPath(first >= 0 && last > first ? text.Mid(first + 1, last - first - 1) : CString());
    const HKEY root = RootKeyByName(first < 0 ? CString() : text.Left(first));
    if (!root) return;
    DeleteRegValue(root, keyPath, value);
}

bool IsProtectedFolder(LPCSTR folder) {
    // A drive root: "C:" once its backslash is gone (read before the full form, which would take
    // "C:" as the drive's current folder).
    const CString given = WithoutTrailingSlashes(folder);
    if (given.GetLength() <= 2) return true;
    char full[MAX_PATH] = {};
    if (!GetFullPathNameA(given, MAX_PATH, full, nullptr)) return true;
    const CString path = WithoutTrailingSlashes(full);
    if (path.GetLength() <= 2) return true;

    char buffer[MAX_PATH] = {};
    CString standard[7];
    GetWindowsDirectoryA(buffer, MAX_PATH);
    standard[0] = buffer;
    GetSystemDirectoryA(buffer, MAX_PATH);
    standard[1] = buffer;
    standard[2] = "C:\\Program Files";
    standard[3] = GetSpecialFolder(CSIDL_DESKTOPDIRECTORY);
    standard[4] = GetSpecialFolder(CSIDL_STARTMENU);
    standard[5] = GetSpecialFolder(CSIDL_PROGRAMS);
    GetTempPathA(MAX_PATH, buffer);
    standard[6] = buffer;
    // A folder that holds one of them would take it along when emptied.
    for (const CString& s : standard)
        if (SameOrHolds(path, s)) return true;
    return false;
}
