// MakePathDirs and ShortenPath.
#include "setuphelpers.h"

void MakePathDirs(LPCSTR path) {
    const CString p(path);
    // Each backslash ends one prefix, taken shortest first, so parent folders come before their
    // children; C:\A\B\f.txt tries C:, then C:\A, then C:\A\B, and never f.txt.
    for (int i = p.Find('\\'); i >= 0; i = p.Find('\\', i + 1)) {
        const CString folder = p.Left(i);
        if (GetFileAttributesA(folder) == INVALID_FILE_ATTRIBUTES) CreateDirectoryA(folder, nullptr);
    }
}

CString ShortenPath(LPCSTR path, int maximum) {
    const CString p(path);
    if (p.GetLength() <= maximum) return p;
    const int first = p.Find('\\');
    const int last = p.ReverseFind('\\');
    const CString head = first >= 0 ? p.Left(first + 1) : CString();
    const CString tail = last >= 0 ? p.Mid(last) : p;
    // The 4 is the length of "...\".
    if (head.GetLength() + 4 + tail.GetLength() > maximum) return CString("...") + tail;
    const int keep = maximum - head.GetLength() - 4 - tail.GetLength();
    return head + "...\\" + p.Left(last).Right(keep) + tail;
}
