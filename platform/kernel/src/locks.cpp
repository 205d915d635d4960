// The machine-wide gate, share modes over open file description locks, the attributes the layer
// keeps, and the handle table.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <tuple>
#include <unordered_set>

#include "internal.h"
#include "vfs.h"
#include "winbase.h"

namespace kint {

// ---------------------------------------------------------------- gate

namespace {
// Per-process gate state. The recursive mutex orders threads, depth counts nested holds by the
// owning thread, and fd is the lock file whose flock shuts out other processes.
struct GateState {
    std::recursive_mutex mu;
    int depth = 0;
    int fd = -1;
    pid_t pid = 0;
    std::string path;
};
GateState& gate_state() {
    // The state is allocated once and never destroyed, so a Gate used during static destruction
    // still finds it.
    static GateState* g = new GateState();
    return *g;
}
}  // namespace

// The mutex is taken first, so only one thread touches depth and fd, and only the outermost hold
// takes the flock. The file is reopened in a new process, because a forked child would otherwise
// share its parent's flock through the inherited description, and also when the root has changed.
Gate::Gate() {
    GateState& g = gate_state();
    g.mu.lock();
    if (g.depth++ > 0) return;
    std::string path = vfs::root() + "/kernel.lock";
    if (g.fd < 0 || g.pid != getpid() || g.path != path) {
        if (g.fd >= 0) close(g.fd);
        g.fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        g.pid = getpid();
        g.path = path;
    }
    // If the lock file cannot be opened, the gate still orders this process's threads but not
    // other processes. flock is retried when a signal interrupts it.
    if (g.fd >= 0)
        while (flock(g.fd, LOCK_EX) != 0 && errno == EINTR) {
        }
}

Gate::~Gate() {
    GateState& g = gate_state();
    // Only the last nested release drops the flock. The mutex is unlocked once per hold to match
    // its recursive count.
    if (--g.depth == 0 && g.fd >= 0) flock(g.fd, LOCK_UN);
    g.mu.unlock();
}

// ---------------------------------------------------------------- share modes
// Every open holds a read lock on the bytes that describe it (its access and what it denies), far
// beyond any real file size. Locks of one open file description conflict with those of every other
// one, in this process and in others, so one test of the bytes decides a new open.

namespace {
// The share bytes sit at offset 2^62, so they never overlap locks on real file data.
constexpr off_t kShareBase = (off_t)1 << 62;

// A lock of the given type on the one byte b.
struct flock share_lock(short type, ShareByte b) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareBase + (off_t)b;
    fl.l_len = 1;
    return fl;
}
}  // namespace

// Probes with a write lock, which conflicts with any other description's read lock on byte b. This
// description's own locks never count.
bool share_byte_held(int fd, ShareByte b) {
    struct flock fl = share_lock(F_WRLCK, b);
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;  // no locks on this file system: nothing held
    return fl.l_type != F_UNLCK;
}

// Takes a read lock, so many opens can hold the same byte at once. It returns false when fcntl
// refuses the lock.
bool share_take(int fd, ShareByte b) {
    struct flock fl = share_lock(F_RDLCK, b);
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Only a regular file with some execute bit can be a running program; for anything else the answer
// is false at once.
bool running_program(const std::string& host, const struct stat& st) {
    if (!S_ISREG(st.st_mode) || !(st.st_mode & 0111)) return false;
    // The host refuses to open a file for writing while a process runs it.
    int fd = open(host.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        close(fd);
        return false;
    }
    // Any other open failure, such as a missing permission, is not taken as proof that the file is
    // running.
    return errno == ETXTBSY;
}

// A file that cannot be opened is reported deletable, which leaves the delete itself to report the
// error. The probe opens its own description, so none of the caller's locks count against the
// file.
bool deletable_now(const std::string& host) {
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return true;
    bool held = share_byte_held(fd, kNoShareDelete);
    close(fd);
    return !held;
}

// ---------------------------------------------------------------- attributes
// Kept in the extended attribute "user.winattr" (decimal bits). Where the file system has no user
// extended attributes they go to a side table in the root, keyed by device, inode and birth time.

namespace {
constexpr const char* kXattr = "user.winattr";
// Only these four bits are ever stored. DIRECTORY, REPARSE_POINT and NORMAL are worked out again
// on each read.
constexpr DWORD kStoredMask = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE;
bool g_force_side = false;

using Key = std::tuple<unsigned long long, unsigned long long, long long, long long>;

// Device and inode pick out the file. The birth time, when statx reports it, tells a new file on a
// reused inode from the old one; without it both time fields are zero.
Key key_of(const std::string& host, const struct stat& st) {
    long long bs = 0, bns = 0;
    struct statx sx {};
    if (statx(AT_FDCWD, host.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
        bs = sx.stx_btime.tv_sec;
        bns = sx.stx_btime.tv_nsec;
    }
    return Key{(unsigned long long)st.st_dev, (unsigned long long)st.st_ino, bs, bns};
}

// Cached copy of attributes.txt. stamp holds the file's stat from the last read, all zero when the
// file was absent, so that a change made by another process is noticed.
struct SideTable {
    std::mutex mu;
    std::string path;
    struct stat stamp {};
    bool loaded = false;
    std::map<Key, DWORD> entries;
};
SideTable& side() {
    static SideTable* t = new SideTable();
    return *t;
}

// Reloads only when the root changed or the file's inode, size or modification time differ from
// the stamp. Each line reads 'dev ino btime_sec btime_nsec bits', and reading stops at the first
// line that does not parse.
void side_load_locked(SideTable& t) {
    std::string path = vfs::root() + "/attributes.txt";
    struct stat st {};
    bool have = stat(path.c_str(), &st) == 0;
    if (t.loaded && t.path == path &&
        (have ? (t.stamp.st_ino == st.st_ino && t.stamp.st_size == st.st_size &&
                 t.stamp.st_mtim.tv_sec == st.st_mtim.tv_sec && t.stamp.st_mtim.tv_nsec == st.st_mtim.tv_nsec)
              : t.stamp.st_ino == 0))
        return;
    t.entries.clear();
    t.path = path;
    struct stat none {};
    t.stamp = have ? st : none;
    t.loaded = true;
    if (!have) return;
    std::ifstream in(path);
    unsigned long long dev, ino;
    long long bs, bns;
    unsigned long bits;
    while (in >> dev >> ino >> bs >> bns >> bits) t.entries[Key{dev, ino, bs, bns}] = (DWORD)bits;
}

// Writes the whole table under a per-process temporary name and renames it over the file, so
// readers see either all of the old contents or all of the new. The reload that follows refreshes
// the stamp to match this write.
void side_save_locked(SideTable& t) {
    std::ostringstream out;
    for (auto& [k, v] : t.entries)
        out << std::get<0>(k) << ' ' << std::get<1>(k) << ' ' << std::get<2>(k) << ' ' << std::get<3>(k) << ' '
            << v << '\n';
    std::string tmp = t.path + ".tmp." + std::to_string(getpid());
    {
        std::ofstream f(tmp, std::ios::trunc);
        f << out.str();
    }
    std::rename(tmp.c_str(), t.path.c_str());
    t.loaded = false;
    side_load_locked(t);
}

// EPERM is treated like ENOTSUP here, so such files fall back to the side table.
bool xattr_unsupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP || err == EPERM; }

// The stored bits, or -1 when nothing is stored.
long long read_stored(const std::string& host, const struct stat& st) {
    // The xattr holds decimal text. The buffer keeps room for a terminator, and bits outside the
    // mask are dropped.
    if (!g_force_side) {
        char buf[32];
        ssize_t n = getxattr(host.c_str(), kXattr, buf, sizeof buf - 1);
        if (n >= 0) {
            buf[n] = 0;
            return (long long)(std::strtoul(buf, nullptr, 10) & kStoredMask);
        }
        // On a file system with working xattrs, a missing value means nothing is stored. The side
        // table is read only when xattrs fail or are forced off.
        if (!xattr_unsupported(errno)) return -1;
    }
    SideTable& t = side();
    std::lock_guard<std::mutex> lock(t.mu);
    side_load_locked(t);
    auto it = t.entries.find(key_of(host, st));
    return it == t.entries.end() ? -1 : (long long)it->second;
}
}  // namespace

void force_side_table(bool on) { g_force_side = on; }

// When nothing is stored, a file reports ARCHIVE and a folder reports no stored bits.
DWORD stored_attributes(const std::string& host, const struct stat& st) {
    long long v = read_stored(host, st);
    if (v >= 0) return (DWORD)v;
    return S_ISDIR(st.st_mode) ? 0 : FILE_ATTRIBUTE_ARCHIVE;
}

DWORD attributes_of(const std::string& host, const struct stat& st, bool link) {
    DWORD a = stored_attributes(host, st);
    if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
    if (link) a |= FILE_ATTRIBUTE_REPARSE_POINT;
    // A zero result becomes NORMAL. Example: a plain folder gets 0 stored bits, then DIRECTORY,
    // while a file stored as 0 reports only NORMAL.
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

// Falls back to the side table only when setting the xattr is unsupported; any other error fails.
// The table is reloaded inside the gate before it is edited, so writers in other processes do not
// lose each other's entries.
bool store_attributes(const std::string& host, const struct stat& st, DWORD bits) {
    bits &= kStoredMask;
    if (!g_force_side) {
        std::string v = std::to_string(bits);
        if (setxattr(host.c_str(), kXattr, v.data(), v.size(), 0) == 0) return true;
        if (!xattr_unsupported(errno)) return false;
    }
    Gate gate;
    SideTable& t = side();
    std::lock_guard<std::mutex> lock(t.mu);
    t.loaded = false;
    side_load_locked(t);
    t.entries[key_of(host, st)] = bits;
    side_save_locked(t);
    return true;
}

// Drops any side-table entry for the file even where xattrs are in use. The table is rewritten
// only when an entry was actually removed.
void forget_attributes(const std::string& host, const struct stat& st) {
    Gate gate;
    SideTable& t = side();
    std::lock_guard<std::mutex> lock(t.mu);
    t.loaded = false;
    side_load_locked(t);
    if (t.entries.erase(key_of(host, st))) side_save_locked(t);
}

// ---------------------------------------------------------------- handles

namespace {
// The set of live kernel objects. A handle is just an object pointer and is valid only while it is
// in this set.
struct HandleTable {
    std::mutex mu;
    std::unordered_set<KObject*> live;
};
HandleTable& handles() {
    static HandleTable* t = new HandleTable();
    return *t;
}
}  // namespace

void register_handle(KObject* o) {
    HandleTable& t = handles();
    std::lock_guard<std::mutex> lock(t.mu);
    t.live.insert(o);
}

KObject* lookup_any(HANDLE h) {
    HandleTable& t = handles();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.live.find(static_cast<KObject*>(h));
    return it == t.live.end() ? nullptr : *it;
}

// A registered object of another kind is treated as no object at all.
KObject* lookup_handle(HANDLE h, KObject::Kind kind) {
    KObject* o = lookup_any(h);
    return o && o->kind == kind ? o : nullptr;
}

// Returns false when the object was not registered, so of two racing closes only one succeeds.
bool unregister_handle(KObject* o) {
    HandleTable& t = handles();
    std::lock_guard<std::mutex> lock(t.mu);
    return t.live.erase(o) > 0;
}

// ---------------------------------------------------------------- small helpers

DWORD win_error(int err, bool parent_missing) {
    // Errno values without a closer match, including EINVAL, EBUSY and any unlisted value, become
    // ERROR_ACCESS_DENIED.
    switch (err) {
        case 0: return ERROR_SUCCESS;
        case ENOENT: return parent_missing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case EBUSY:
        case EINVAL: return ERROR_ACCESS_DENIED;
        case EEXIST: return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
        case ENOSPC:
        case EDQUOT: return ERROR_DISK_FULL;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case EMFILE:
        case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EBADF: return ERROR_INVALID_HANDLE;
        case EIO: return ERROR_WRITE_FAULT;
        case ETXTBSY: return ERROR_SHARING_VIOLATION;  // a running program's file
        default: return ERROR_ACCESS_DENIED;
    }
}

FILETIME to_filetime(const struct timespec& ts) {
    // FILETIME counts 100-nanosecond units from its own epoch, and 11644473600 is the number of
    // seconds between that epoch and the Unix epoch. Example: Unix time 0 gives
    // 116444736000000000.
    uint64_t v = ((uint64_t)(ts.tv_sec + 11644473600LL)) * 10000000ULL + (uint64_t)ts.tv_nsec / 100;
    return FILETIME{(DWORD)(v & 0xFFFFFFFFu), (DWORD)(v >> 32)};
}

struct timespec from_filetime(const FILETIME& ft) {
    uint64_t v = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    struct timespec ts {};
    // The inverse of to_filetime. It is exact to 100 ns, and any finer part of the original time
    // is lost.
    ts.tv_sec = (time_t)(v / 10000000ULL) - 11644473600LL;
    ts.tv_nsec = (long)(v % 10000000ULL) * 100;
    return ts;
}

bool is_exe_name(const std::string& name) {
    if (name.size() < 4) return false;
    return iequal_ascii(name.substr(name.size() - 4), ".exe");
}

void make_executable(int fd) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        mode_t m = st.st_mode & 07777;
        // Shifting each read bit two places lands it on the execute bit of the same class.
        // Example: 0644 gains 0111 and becomes 0755, and 0600 becomes 0700.
        mode_t x = (m & 0444) >> 2;  // execute wherever reading is allowed
        // fchmod is skipped when no bit would change.
        if ((m | x) != m) fchmod(fd, m | x);
    }
}

}  // namespace kint
