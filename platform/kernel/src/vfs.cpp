// Windows paths on host folders: the root, the drive table, the current folder, the standard folders
// and the mapping of one path to the other.
#include "vfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "cp936.h"
#include "internal.h"
#include "winbase.h"

namespace fs = std::filesystem;

namespace {

// One drive letter's entry: its kind and the host folder it maps to. The default, NoRoot with an
// empty host, marks an unused letter.
struct Drive {
    vfs::DriveType type = vfs::DriveType::NoRoot;
    std::string host;  // empty: no media
};

// Process-wide state, guarded by mu. root and current are filled lazily. table_size, table_ino and
// table_mtime describe the drives.txt last read; table_size -1 means no table file was found and
// the built-in defaults are in use.
struct State {
    std::mutex mu;
    std::string root;
    std::array<Drive, 26> drives{};
    bool drives_loaded = false;
    struct timespec table_mtime {};
    off_t table_size = -1;
    ino_t table_ino = 0;
    std::string current;  // full Windows path of the current folder; empty until first use
};

// Allocated once and never deleted, so the state stays usable while static objects are destroyed.
State& state() {
    static State* s = new State();
    return *s;
}

// Failures go into ec and are ignored, including the case where the folder already exists.
void mkdirs(const std::string& host) {
    std::error_code ec;
    fs::create_directories(host, ec);
}

std::string user_name();

// Every root holds the standard folders from its first use on.
void make_standard_folders(const std::string& root) {
    // user_name gives CP936 bytes, so the profile folder is named by its UTF-8 form on the host.
    std::string c = root + "/c";
    std::string profile = c + "/Documents and Settings/" + cp936_to_utf8(user_name());
    for (const std::string& d : {c + "/WINDOWS/system32", c + "/WINDOWS/Temp", c + "/Program Files",
                                 profile + "/Desktop", profile + "/Start Menu/Programs"})
        mkdirs(d);
}

// The base comes from WINROOT, else XDG_DATA_HOME/winroot, else the home folder (HOME, then the
// password entry, then /tmp) plus /.local/share/winroot. For example, XDG_DATA_HOME=/x/ gives
// "/x//winroot", and lexically_normal turns it into "/x/winroot".
std::string compute_root() {
    std::string r;
    if (const char* env = std::getenv("WINROOT"); env && *env) {
        r = env;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        r = std::string(xdg) + "/winroot";
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            if (passwd* pw = getpwuid(geteuid())) home = pw->pw_dir;
        }
        r = std::string(home ? home : "/tmp") + "/.local/share/winroot";
    }
    std::error_code ec;
    fs::path p = fs::absolute(r, ec).lexically_normal();
    r = p.string();
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    mkdirs(r);
    mkdirs(r + "/c");
    char buf[PATH_MAX];
    // realpath runs only after mkdirs because it fails on a missing path. It resolves links, so
    // the root matches the host paths that windows_path_locked compares by prefix. On failure the
    // normalised path is kept.
    if (realpath(r.c_str(), buf)) r = buf;
    make_standard_folders(r);
    return r;
}

// The caller holds s.mu. The root is computed once and again only after reset clears it.
const std::string& root_locked(State& s) {
    if (s.root.empty()) s.root = compute_root();
    return s.root;
}

std::string table_path(State& s) { return root_locked(s) + "/drives.txt"; }

// Only C (root/c) and Z (the host's "/") are mapped. Every other letter is NoRoot.
void default_drives(State& s) {
    for (auto& d : s.drives) d = Drive{};
    s.drives['C' - 'A'] = Drive{vfs::DriveType::Fixed, root_locked(s) + "/c"};
    s.drives['Z' - 'A'] = Drive{vfs::DriveType::Fixed, "/"};
}

// Reads the drive table again when its file changed (another process may have written it).
void load_drives_locked(State& s) {
    struct stat st {};
    std::string path = table_path(s);
    if (stat(path.c_str(), &st) != 0) {
        if (!s.drives_loaded || s.table_size != -1) {
            default_drives(s);
            s.drives_loaded = true;
            s.table_size = -1;
        }
        return;
    }
    if (s.drives_loaded && s.table_size == st.st_size && s.table_ino == st.st_ino &&
        s.table_mtime.tv_sec == st.st_mtim.tv_sec && s.table_mtime.tv_nsec == st.st_mtim.tv_nsec)
        return;
    std::ifstream in(path);
    std::array<Drive, 26> d{};
    std::string line;
    while (std::getline(in, line)) {
        // "<letter> <type> <host folder>"
        if (line.size() < 3 || line[1] != ' ') continue;
        char letter = (char)std::toupper((unsigned char)line[0]);
        if (letter < 'A' || letter > 'Z') continue;
        size_t sp = line.find(' ', 2);
        std::string type = line.substr(2, sp == std::string::npos ? std::string::npos : sp - 2);
        std::string host = sp == std::string::npos ? std::string() : line.substr(sp + 1);
        d[letter - 'A'] = Drive{(vfs::DriveType)std::atoi(type.c_str()), host};
    }
    // Letters missing from the file stay NoRoot, so C and Z exist only if the file lists them.
    s.drives = d;
    s.drives_loaded = true;
    s.table_size = st.st_size;
    s.table_ino = st.st_ino;
    s.table_mtime = st.st_mtim;
}

// Only used letters are written, first to a temp file named by pid and then renamed over the
// table. Readers in other processes therefore see either the whole old table or the whole new one.
// The forced reload afterwards records the new file's size, inode and mtime, and makes drives hold
// what was actually parsed back.
void save_drives_locked(State& s) {
    std::ostringstream out;
    for (int i = 0; i < 26; ++i) {
        const Drive& d = s.drives[i];
        if (d.type == vfs::DriveType::NoRoot) continue;
        // The type is written as a number so that atoi in load_drives_locked reads it back.
        out << (char)('A' + i) << ' ' << (unsigned)d.type << ' ' << d.host << '\n';
    }
    std::string path = table_path(s);
    std::string tmp = path + ".tmp." + std::to_string(getpid());
    {
        std::ofstream f(tmp, std::ios::trunc);
        f << out.str();
    }
    std::rename(tmp.c_str(), path.c_str());
    s.drives_loaded = false;
    load_drives_locked(s);
}

bool is_sep(char c) { return c == '\\' || c == '/'; }
// This refuses control bytes below 0x20 and <>:"|?*. A zero byte would also match strchr's
// terminator, but the first test already catches it.
bool refused_byte(unsigned char c) { return c < 0x20 || std::strchr("<>:\"|?*", c) != nullptr; }

// Splits a CP936 text at its separators from byte `from` on, double-byte aware.
std::vector<std::string> split_components(const std::string& s, size_t from) {
    // from is clamped to the size, so a from past the end splits an empty view.
    return cp936_split(std::string_view(s).substr(std::min(from, s.size())), "\\/");
}

// Only a separator byte that starts a character counts. In CP936, 0x5C ('\') is also a valid trail
// byte, so a path ending in such a double-byte character has no trailing separator.
bool ends_with_sep(const std::string& s) {
    if (s.empty()) return false;
    auto starts = kint::char_starts(s);
    return starts[s.size() - 1] && is_sep(s.back());
}

// Refused bytes are looked for only at character starts, since trail bytes such as '|' (0x7C) are
// legal inside double-byte characters. The name must also survive a CP936 to UTF-8 to CP936 round
// trip unchanged, so it has exactly one host spelling.
bool valid_component(const std::string& c) {
    auto starts = kint::char_starts(c);
    for (size_t i = 0; i < c.size(); ++i)
        if (starts[i] && refused_byte((unsigned char)c[i])) return false;
    return utf8_to_cp936(cp936_to_utf8(c)) == c;
}

// This avoids a doubled slash when dir is "/", the host of drive Z.
std::string join_host(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// Finds the host name of an existing entry of dir that matches name without regard to letter case.
bool find_entry(const std::string& dir, const std::string& name, std::string& found) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    bool ok = false;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (kint::iequal_ascii(e->d_name, name)) {
            if (!ok || std::strcmp(e->d_name, found.c_str()) < 0) found = e->d_name;
            ok = true;
        }
    }
    closedir(d);
    return ok;
}

// The drive letter and components of a full Windows path "X:\a\b".
void parse_full(const std::string& full, char& drive, std::vector<std::string>& comps) {
    drive = (char)std::toupper((unsigned char)full[0]);
    comps = split_components(full, 2);
}

// No components give "X:\"; otherwise the result is "X:\a\b" with no trailing separator.
std::string make_full(char drive, const std::vector<std::string>& comps) {
    std::string s(1, drive);
    s += ":\\";
    for (size_t i = 0; i < comps.size(); ++i) {
        if (i) s += '\\';
        s += comps[i];
    }
    return s;
}

std::string default_current(State& s);

const std::string& current_locked(State& s) {
    if (s.current.empty()) s.current = default_current(s);
    return s.current;
}

// Normalises a Windows path against the current folder. err gets the reason of a failure.
bool normalise(State& s, const std::string& in, char& drive, std::vector<std::string>& comps, DWORD& err) {
    if (in.empty()) {
        err = ERROR_PATH_NOT_FOUND;
        return false;
    }
    std::vector<std::string> base;
    size_t from = 0;
    if (in.size() >= 2 && in[1] == ':' && std::isalpha((unsigned char)in[0])) {
        drive = (char)std::toupper((unsigned char)in[0]);
        from = 2;
        if (!(in.size() > 2 && is_sep(in[2]))) {  // "X:name": relative to that drive's current folder
            char cd;
            std::vector<std::string> cc;
            parse_full(current_locked(s), cd, cc);
            if (cd == drive) base = cc;
        }
    } else if (is_sep(in[0])) {
        // "\\server\share" and "\\.\device" forms are refused here.
        if (in.size() > 1 && is_sep(in[1])) {  // network and device paths are not offered
            err = ERROR_BAD_NETPATH;
            return false;
        }
        drive = current_locked(s)[0];
    } else {
        parse_full(current_locked(s), drive, base);
    }
    comps = base;
    for (auto& c : split_components(in, from)) {
        if (c == ".") continue;
        if (c == "..") {
            if (!comps.empty()) comps.pop_back();
            continue;
        }
        if (!valid_component(c)) {
            err = ERROR_INVALID_NAME;
            return false;
        }
        comps.push_back(c);
    }
    // The whole rebuilt path is measured, and >= leaves room for the terminating zero.
    if (make_full(drive, comps).size() >= MAX_PATH) {
        err = ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    return true;
}

// After normalising, the drive must be mapped and its host folder must be an existing directory.
// Each component, in UTF-8, is looked up first by exact name and then by the case-insensitive
// search, so "C:\windows" finds host "WINDOWS". Once a component is missing, the rest are appended
// as given without lookup, which lets callers create new paths.
bool resolve_locked(State& s, const std::string& in, kint::Resolved& r, DWORD& err) {
    char drive;
    std::vector<std::string> comps;
    if (!normalise(s, in, drive, comps, err)) return false;
    load_drives_locked(s);
    const Drive& d = s.drives[drive - 'A'];
    if (d.type == vfs::DriveType::NoRoot) {
        err = ERROR_PATH_NOT_FOUND;
        return false;
    }
    struct stat st {};
    if (d.host.empty() || stat(d.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        err = ERROR_NOT_READY;
        return false;
    }
    r = kint::Resolved{};
    r.win = make_full(drive, comps);
    // A trailing separator is recorded only for non-root paths, so "C:\" is not flagged.
    r.trailing_sep = ends_with_sep(in) && !comps.empty();
    r.is_root = comps.empty();
    r.name = comps.empty() ? std::string() : comps.back();
    std::string host = d.host;
    bool present = true;  // every component so far exists as a folder
    r.parent_exists = true;
    for (size_t i = 0; i < comps.size(); ++i) {
        std::string name = cp936_to_utf8(comps[i]);
        bool last = i + 1 == comps.size();
        // parent_exists is true only when every earlier component was found as a folder.
        if (last) r.parent_exists = present;
        std::string candidate = join_host(host, name);
        if (present) {
            struct stat cs {};
            bool found = stat(candidate.c_str(), &cs) == 0;
            std::string real;
            // errno is read straight after the failed stat. Errors other than ENOENT skip the
            // case-insensitive search.
            if (!found && errno == ENOENT && find_entry(host, name, real)) {
                candidate = join_host(host, real);
                found = stat(candidate.c_str(), &cs) == 0;
            }
            // A non-final component that is a file stops all further lookups.
            if (!found || (!last && !S_ISDIR(cs.st_mode))) present = false;
        }
        host = candidate;
    }
    r.host = host;
    // stat follows links, so exists and is_dir describe the target; lstat alone decides is_link.
    if (present && stat(host.c_str(), &r.st) == 0) {
        r.exists = true;
        r.is_dir = S_ISDIR(r.st.st_mode);
        struct stat ls {};
        r.is_link = lstat(host.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode);
    }
    return true;
}

// The current folder a process starts with: the host's working folder when a drive other than the
// host root holds it, else the program's own folder when one does, else C:\.
// The Windows path of an absolute host path, by the drive whose host folder holds it most closely; false
// when no drive does. A drive on the host root counts only with root_drive.
bool windows_path_locked(State& s, const std::string& host, bool root_drive, std::string& win) {
    load_drives_locked(s);
    int best = -1;
    size_t best_len = 0;
    for (int i = 0; i < 26; ++i) {
        const Drive& d = s.drives[i];
        // The "/" drive is skipped unless root_drive is set, so default_current accepts only
        // folders reached through another drive.
        if (d.type == vfs::DriveType::NoRoot || d.host.empty() || (d.host == "/" && !root_drive)) continue;
        // The '/' boundary check keeps "/home/ab" from counting as inside "/home/a". The longest
        // match wins, so a path under root/c maps to C rather than to Z at "/".
        bool inside = d.host == "/" || host == d.host ||
                      (host.compare(0, d.host.size(), d.host) == 0 && host.size() > d.host.size() &&
                       host[d.host.size()] == '/');
        if (inside && (best < 0 || d.host.size() > best_len)) {
            best = i;
            best_len = d.host.size();
        }
    }
    if (best < 0) return false;
    // For the "/" drive the whole host path is the remainder.
    std::string rest = s.drives[best].host == "/" ? host : host.substr(best_len);
    std::string w(1, (char)('A' + best));
    w += ":";
    std::string comp;
    // The remainder is split at '/', empty pieces are skipped, and each piece is converted to
    // CP936. For example, C at root/c and host root/c/Program Files give rest "/Program Files" and
    // the result "C:\Program Files".
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || rest[i] == '/') {
            if (!comp.empty()) w += "\\" + utf8_to_cp936(comp);
            comp.clear();
        } else {
            comp += rest[i];
        }
    }
    // A path equal to the drive's host gives "C:", which becomes "C:\".
    if (w.size() == 2) w += "\\";
    win = w;
    return true;
}

std::string default_current(State& s) {
    auto on_machine = [&](const std::string& host, std::string& win) {
        return windows_path_locked(s, host, false, win);
    };
    std::string win;
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf) && on_machine(buf, win)) return win;
    // readlink does not terminate the text, so one byte is kept for the zero.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = 0;
        std::string exe = buf;
        size_t slash = exe.rfind('/');
        // An executable directly in "/" has its slash at 0, which becomes the folder "/".
        if (slash != std::string::npos && on_machine(exe.substr(0, slash ? slash : 1), win)) return win;
    }
    return "C:\\";
}

// Falls back to "User" when there is no password entry, the name is empty, or it holds refused
// bytes or separators, so it can serve as a folder name. The result is in CP936.
std::string user_name() {
    std::string u;
    if (passwd* pw = getpwuid(geteuid())) u = pw->pw_name;
    if (u.empty()) u = "User";
    for (char c : u)
        if (refused_byte((unsigned char)c) || c == '\\' || c == '/') return "User";
    return utf8_to_cp936(u);
}

// Creates a standard folder (each level as needed) and gives its Windows path.
std::string standard_folder(const std::string& win) {
    std::string host;
    if (vfs::to_host(win.c_str(), host)) mkdirs(host);
    return win;
}

}  // namespace

namespace kint {

// A lead byte in the last position counts as a single character. For example, bytes 81 5C 5C give
// starts [true,false,true].
std::vector<bool> char_starts(const std::string& s) {
    std::vector<bool> v(s.size(), false);
    for (size_t i = 0; i < s.size();) {
        v[i] = true;
        i += (IsCp936Lead((unsigned char)s[i]) && i + 1 < s.size()) ? 2 : 1;
    }
    return v;
}

// Only ASCII A to Z are lowered. Double-byte characters are skipped whole, so trail bytes in 0x41
// to 0x5A stay unchanged.
std::string fold_cp936(const std::string& s) {
    std::string out = s;
    for (size_t i = 0; i < out.size();) {
        unsigned char c = (unsigned char)out[i];
        if (IsCp936Lead(c) && i + 1 < out.size()) {
            i += 2;
            continue;
        }
        if (c >= 'A' && c <= 'Z') out[i] = (char)(c + 32);
        ++i;
    }
    return out;
}

// The comparison is byte by byte and used on host UTF-8 names. Non-ASCII UTF-8 bytes are all 0x80
// or above, so they are never folded.
bool iequal_ascii(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x >= 'A' && x <= 'Z') x = (unsigned char)(x + 32);
        if (y >= 'A' && y <= 'Z') y = (unsigned char)(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Locking wrapper around resolve_locked; a null path is rejected before the lock is taken.
bool resolve(const char* win_path, Resolved& r, DWORD& err) {
    if (!win_path) {
        err = ERROR_INVALID_PARAMETER;
        return false;
    }
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return resolve_locked(s, win_path, r, err);
}

}  // namespace kint

namespace vfs {

const std::string& root() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return root_locked(s);
}

// The drive array is left as it is, but drives_loaded=false and table_size=-1 force the next
// access to reread the table or reinstall the defaults. The root is recomputed, so a changed
// WINROOT takes effect.
void reset() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.root.clear();
    s.drives_loaded = false;
    s.table_size = -1;
    s.current.clear();
}

// Out-of-range letters are ignored without a trace.
void set_drive(char letter, DriveType type, const std::string& host_folder) {
    letter = (char)std::toupper((unsigned char)letter);
    if (letter < 'A' || letter > 'Z') return;
    State& s = state();
    kint::Gate gate;
    std::lock_guard<std::mutex> lock(s.mu);
    // Forces a reread even if the file looks unchanged, so entries written by other processes
    // survive this save.
    s.drives_loaded = false;
    load_drives_locked(s);
    std::string host = host_folder;
    if (!host.empty()) {
        char buf[PATH_MAX];
        // realpath succeeds only for an existing folder; otherwise the given text is stored.
        // Trailing slashes are stripped, but "/" is kept, so the prefix test in
        // windows_path_locked works.
        if (realpath(host.c_str(), buf)) host = buf;
        while (host.size() > 1 && host.back() == '/') host.pop_back();
    }
    // NoRoot stores an empty host, and save_drives_locked then leaves the letter out of the table.
    s.drives[letter - 'A'] = Drive{type, type == DriveType::NoRoot ? std::string() : host};
    save_drives_locked(s);
}

DriveType drive_type(char letter) {
    letter = (char)std::toupper((unsigned char)letter);
    if (letter < 'A' || letter > 'Z') return DriveType::NoRoot;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    load_drives_locked(s);
    return s.drives[letter - 'A'].type;
}

bool drive_host(char letter, std::string& host_folder) {
    letter = (char)std::toupper((unsigned char)letter);
    if (letter < 'A' || letter > 'Z') return false;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    load_drives_locked(s);
    const Drive& d = s.drives[letter - 'A'];
    if (d.type == DriveType::NoRoot) return false;
    host_folder = d.host;
    return true;
}

// Only normalises the path; the drive and the folders are not checked. The error goes to
// SetLastError.
bool full_path(const char* win_path, std::string& full) {
    if (!win_path) return false;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    char drive;
    std::vector<std::string> comps;
    DWORD err = 0;
    if (!normalise(s, win_path, drive, comps, err)) {
        SetLastError(err);
        return false;
    }
    full = make_full(drive, comps);
    return true;
}

// Paths with missing final components still map, because the host path is built from the given
// names.
bool to_host(const char* win_path, std::string& host_path) {
    kint::Resolved r;
    DWORD err = 0;
    if (!kint::resolve(win_path, r, err)) {
        SetLastError(err);
        return false;
    }
    host_path = r.host;
    return true;
}

// Relative host paths are made absolute against the process working folder. Unlike
// default_current, a drive on "/" may answer here.
bool to_win(const std::string& host_path, std::string& win_path) {
    std::string host = host_path;
    if (host.empty()) return false;
    std::error_code ec;
    host = fs::absolute(host, ec).lexically_normal().string();
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return windows_path_locked(s, host, true, win_path);
}

std::string current_dir() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return current_locked(s);
}

// kint::resolve and to_win take s.mu themselves, so the lock is taken only for the final store.
bool set_current_dir(const char* win_path) {
    kint::Resolved r;
    DWORD err = 0;
    if (!kint::resolve(win_path, r, err)) {
        SetLastError(err);
        return false;
    }
    if (!r.exists) {
        // A missing folder whose parent exists gives ERROR_FILE_NOT_FOUND; a missing parent gives
        // ERROR_PATH_NOT_FOUND.
        SetLastError(r.parent_exists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (!r.is_dir) {
        SetLastError(ERROR_DIRECTORY);
        return false;
    }
    // Kept in the spelling the folders have on disk, as a started program sees it too.
    std::string on_disk;
    // For example, "c:\windows" resolving to host .../c/WINDOWS maps back to "C:\WINDOWS", which
    // is equal after folding and is kept. When the path went through a link or maps under another
    // drive, the comparison fails and r.win is stored instead.
    bool mapped = to_win(r.host, on_disk) && kint::fold_cp936(on_disk) == kint::fold_cp936(r.win);
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.current = mapped ? on_disk : r.win;
    return true;
}

// Each call creates any missing levels, so these folders exist once their path is asked for.
std::string windows_dir() { return standard_folder("C:\\WINDOWS"); }
std::string system_dir() { return standard_folder("C:\\WINDOWS\\system32"); }
std::string temp_dir() { return standard_folder("C:\\WINDOWS\\Temp"); }
std::string program_files_dir() { return standard_folder("C:\\Program Files"); }
std::string profile_dir() { return standard_folder("C:\\Documents and Settings\\" + user_name()); }
std::string desktop_dir() { return standard_folder(profile_dir() + "\\Desktop"); }
std::string start_menu_dir() { return standard_folder(profile_dir() + "\\Start Menu"); }
std::string programs_dir() { return standard_folder(start_menu_dir() + "\\Programs"); }

}  // namespace vfs
