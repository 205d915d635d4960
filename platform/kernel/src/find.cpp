// Folder walks: FindFirstFileA / FindNextFileA / FindClose.
// A search takes the folder's names when it starts, so deleting found entries (or anything else)
// during the walk never disturbs it; an entry gone by the time the walk reaches it is passed over.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cp936.h"
#include "internal.h"
#include "winbase.h"

namespace {

// One folder entry taken when the search starts: the CP936 name the caller will see and the host
// path that is stat'ed only when the walk reaches it.
struct Entry {
    std::string win;   // CP936 name
    std::string host;  // host path
};

// State behind a search handle: the sorted entries captured by FindFirstFileA and the index of the
// next one to report. FindNextFileA only advances next, so the folder is never read again.
struct FindObj : kint::KObject {
    FindObj() : KObject(Find) {}
    std::vector<Entry> entries;
    size_t next = 0;
};

// Characters of a CP936 text (one or two bytes each), ASCII letters folded.
std::vector<std::string> units(const std::string& s) {
    std::vector<std::string> out;
    std::string f = kint::fold_cp936(s);
    for (size_t i = 0; i < f.size();) {
        // A lead byte takes its trail byte with it, so a double-byte character compares as one
        // unit. A lead byte at the very end of the text stands alone rather than reading past it.
        size_t n = (IsCp936Lead((unsigned char)f[i]) && i + 1 < f.size()) ? 2 : 1;
        out.push_back(f.substr(i, n));
        i += n;
    }
    return out;
}

// Matches name units from ni against pattern units from pi, where '?' takes one unit and '*' takes
// any run. After a mismatch the last star is retried one name unit further on. Example: pattern
// a*c against abc: 'a' matches, '*' records mark 1, 'c' fails against 'b', so ni becomes 2 and 'c'
// matches 'c'.
bool match_units(const std::vector<std::string>& p, size_t pi, const std::vector<std::string>& n, size_t ni) {
    // Iterative wildcard match with one backtracking point for the last '*'.
    size_t star = std::string::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == "?" || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == "*") {
            star = pi++;
            mark = ni;
        } else if (star != std::string::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == "*") ++pi;
    // Trailing '*' units were skipped just above, so 'abc*' matches 'abc'; any other pattern left
    // over means no match.
    return pi == p.size();
}

// Windows name matching: "*.*" matches every name; "name.*" also matches "name".
bool name_matches(const std::string& pattern, const std::string& name) {
    // '*.*' is treated as '*' so that names without a dot match it too.
    std::string pat = pattern == "*.*" ? std::string("*") : pattern;
    auto n = units(name);
    if (match_units(units(pat), 0, n, 0)) return true;
    // Example: 'readme.*' fails against 'readme' because there is no dot, then 'readme' matches
    // once '.*' is dropped. At least one character must come before the '.*'.
    if (pat.size() > 2 && pat.compare(pat.size() - 2, 2, ".*") == 0)
        return match_units(units(pat.substr(0, pat.size() - 2)), 0, n, 0);
    return false;
}

// Fills the caller's record from a fresh stat. It returns false when the entry is gone, and the
// walk then skips it. stat follows links, so a link reports its target's type, size and times, and
// lstat only adds the reparse-point bit.
bool fill(const Entry& e, WIN32_FIND_DATAA* d) {
    struct stat st {};
    if (stat(e.host.c_str(), &st) != 0) return false;
    struct stat ls {};
    const bool link = lstat(e.host.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode);
    std::memset(d, 0, sizeof *d);
    d->dwFileAttributes = kint::attributes_of(e.host, st, link);
    d->ftCreationTime = kint::to_filetime(st.st_mtim);
    d->ftLastAccessTime = kint::to_filetime(st.st_atim);
    d->ftLastWriteTime = kint::to_filetime(st.st_mtim);
    // Folders report size zero. A file's 64-bit size is split in two: 0x140000000 gives high 1 and
    // low 0x40000000.
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : (uint64_t)st.st_size;
    d->nFileSizeHigh = (DWORD)(size >> 32);
    d->nFileSizeLow = (DWORD)(size & 0xFFFFFFFFu);
    // Names longer than MAX_PATH - 1 bytes are cut so that the terminator always fits.
    size_t n = std::min(e.win.size(), (size_t)MAX_PATH - 1);
    std::memcpy(d->cFileName, e.win.data(), n);
    d->cFileName[n] = 0;
    return true;
}

// Passes over entries whose fill fails. It returns false only after every remaining entry has been
// tried, and next stays at the end so later calls fail too.
bool next_entry(FindObj* f, WIN32_FIND_DATAA* d) {
    while (f->next < f->entries.size()) {
        const Entry& e = f->entries[f->next++];
        if (fill(e, d)) return true;
    }
    return false;
}

}  // namespace

namespace kint {
// Frees a search object. FindClose unregisters the handle before calling this.
bool close_find(KObject* o) {
    delete static_cast<FindObj*>(o);
    return true;
}
}  // namespace kint

// Splits lpFileName at its last separator byte that starts a character, so a trail byte equal to
// '\\' is not taken as a separator. Example: 'C:\\data\\*.txt' gives folder 'C:\\data\\' and
// pattern '*.txt', 'C:*.txt' gives folder 'C:', and a bare '*.txt' searches '.'.
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
    if (!lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string wanted = lpFileName;
    auto starts = kint::char_starts(wanted);
    size_t cut = std::string::npos;
    for (size_t i = 0; i < wanted.size(); ++i)
        if (starts[i] && (wanted[i] == '\\' || wanted[i] == '/')) cut = i;
    std::string folder, pattern;
    if (cut != std::string::npos) {
        folder = wanted.substr(0, cut + 1);
        pattern = wanted.substr(cut + 1);
    } else if (wanted.size() >= 2 && wanted[1] == ':') {
        folder = wanted.substr(0, 2);
        pattern = wanted.substr(2);
    } else {
        folder = ".";
        pattern = wanted;
    }
    // A path ending in a separator leaves no pattern and finds nothing.
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    kint::Resolved r;
    DWORD err = 0;
    if (!kint::resolve(folder.c_str(), r, err)) {
        SetLastError(err);
        return INVALID_HANDLE_VALUE;
    }
    if (!r.exists || !r.is_dir) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = opendir(r.host.c_str());
    if (!dir) {
        SetLastError(kint::win_error(errno));
        return INVALID_HANDLE_VALUE;
    }
    // At the host root the base is empty, so children become '/name' rather than '//name'.
    std::string base = r.host == "/" ? std::string() : r.host;
    std::vector<Entry> found;
    while (dirent* e = readdir(dir)) {
        std::string host_name = e->d_name;
        bool dots = host_name == "." || host_name == "..";
        if (dots && r.is_root) continue;  // a drive root has no "." and ".."
        // Host names are UTF-8, but matching and the returned names use CP936. The dot entries are
        // not converted.
        std::string win = dots ? host_name : utf8_to_cp936(host_name);
        if (!name_matches(pattern, win)) continue;
        // '.' maps to the folder itself and '..' to folder + '/..', so that fill stats the right
        // objects.
        std::string host = dots ? (host_name == "." ? r.host : (r.host + "/..")) : base + "/" + host_name;
        found.push_back(Entry{win, host});
    }
    closedir(dir);
    // The order of a sorted folder: "." and ".." first, then names without regard to letter case.
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
        if (rank(a.win) != rank(b.win)) return rank(a.win) < rank(b.win);
        std::string fa = kint::fold_cp936(a.win), fb = kint::fold_cp936(b.win);
        // Names that are equal after folding fall back to byte order, so 'A' sorts before 'a' and
        // the order is total.
        return fa != fb ? fa < fb : a.win < b.win;
    });
    auto* f = new FindObj();
    f->entries = std::move(found);
    // The first entry is filled here. If every matching entry vanished before this point, the
    // object is freed without ever becoming a handle.
    if (!next_entry(f, lpFindFileData)) {
        delete f;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The object pointer is itself the handle. The other calls accept it only while it is
    // registered as a Find object.
    kint::register_handle(f);
    return f;
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
    auto* f = static_cast<FindObj*>(kint::lookup_handle(hFindFile, kint::KObject::Find));
    if (!f || !lpFindFileData) {
        // An unknown or wrong-kind handle is reported before a null record.
        SetLastError(f ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!next_entry(f, lpFindFileData)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
    kint::KObject* o = kint::lookup_handle(hFindFile, kint::KObject::Find);
    // If another call unregisters the handle between the lookup and this point, unregister_handle
    // returns false and the object is not deleted twice.
    if (!o || !kint::unregister_handle(o)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return kint::close_find(o);
}
