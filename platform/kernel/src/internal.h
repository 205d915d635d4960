// Shared pieces of the kernel's implementation.
#pragma once
#include <sys/stat.h>

#include <mutex>
#include <string>
#include <vector>

#include "wintypes.h"

namespace kint {

// ---- paths ----
struct Resolved {
    std::string host;         // host path (UTF-8)
    std::string win;          // full Windows path (CP936), spelling as given
    std::string name;         // last component as given (CP936), empty for a drive root
    bool exists = false;      // the host path names something
    bool is_dir = false;
    bool parent_exists = false;
    bool trailing_sep = false;  // the path ended in a separator
    bool is_root = false;       // the path is a drive root
    bool is_link = false;       // the host path is a symbolic link: a reparse point
    struct stat st {};
};
// Resolve a Windows path; on failure sets the Windows error code in err.
bool resolve(const char* win_path, Resolved& r, DWORD& err);
// Split a CP936 text into its characters' byte offsets-aware pieces: true when byte i starts a
// character (not the trail byte of a double-byte character).
std::vector<bool> char_starts(const std::string& s);
// ASCII-only case folding on CP936 text; trail bytes untouched.
std::string fold_cp936(const std::string& s);
bool iequal_ascii(const std::string& a, const std::string& b);
// Windows error for the current errno of a failed host call.
DWORD win_error(int err, bool parent_missing = false);

// ---- the machine-wide lock that orders opens, deletes and renames ----
// Held by one thread of one process of the machine at a time; nests within a thread.
class Gate {
public:
    Gate();
    ~Gate();
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
};

// ---- share modes over open file description locks ----
enum ShareByte { kHasRead = 0, kHasWrite = 1, kDenyRead = 2, kDenyWrite = 3, kNoShareDelete = 4 };
// True when another open of the file behind fd holds the byte.
bool share_byte_held(int fd, ShareByte b);
bool share_take(int fd, ShareByte b);
// True when the file (host path) may be deleted or renamed: no open lacks FILE_SHARE_DELETE.
bool deletable_now(const std::string& host);
// True while some process runs the file as its program (it cannot be deleted or replaced then).
bool running_program(const std::string& host, const struct stat& st);

// ---- attributes kept by the layer ----
// The stored Windows attribute bits (READONLY, HIDDEN, SYSTEM, ARCHIVE) of an existing path.
DWORD stored_attributes(const std::string& host, const struct stat& st);
bool store_attributes(const std::string& host, const struct stat& st, DWORD bits);
void forget_attributes(const std::string& host, const struct stat& st);
// Full GetFileAttributesA value of an existing path (st as stat gives it); link: the path itself is a
// symbolic link, which Windows shows as a reparse point.
DWORD attributes_of(const std::string& host, const struct stat& st, bool link = false);
// Tests: keep attributes in the side table even where extended attributes work.
void force_side_table(bool on);

// ---- handles ----
struct KObject {
    enum Kind { File, Find, Process } kind;
    explicit KObject(Kind k) : kind(k) {}
    virtual ~KObject() = default;
};
void register_handle(KObject* o);
// The object behind a handle when it is one of ours of that kind; else nullptr.
KObject* lookup_handle(HANDLE h, KObject::Kind kind);
bool unregister_handle(KObject* o);
KObject* lookup_any(HANDLE h);

// FILETIME from a host time.
FILETIME to_filetime(const struct timespec& ts);
struct timespec from_filetime(const FILETIME& ft);

// Ends with ".exe", any letter case.
bool is_exe_name(const std::string& name);
void make_executable(int fd);

}  // namespace kint
