// Files and folders: open, read, write, seek, attributes, create, delete, copy, move, and the
// standard folders' Win32 calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cp936.h"
#include "internal.h"
#include "vfs.h"
#include "winbase.h"

using kint::Resolved;

namespace {

// The object behind each file handle CreateFileA registers; every call below reaches it through
// file_of or file_for, and close_file frees it.
struct FileObj : kint::KObject {
    FileObj() : KObject(File) {}
    // The descriptor that every read, write, seek, stat and truncate goes through; close_file
    // closes it.
    int fd = -1;
    // Set only when it is a second descriptor distinct from fd, so close_file never closes the
    // same descriptor twice.
    int lockfd = -1;  // holds the share locks when fd cannot (a write-only open)
    // These record the access the caller asked for, not what fd allows: a write open gets an
    // O_RDWR descriptor, but ReadFile on it is still refused unless read access was asked for as
    // well.
    bool can_read = false;
    bool can_write = false;
    // Set for a write open of a name is_exe_name accepts, so that close_file calls make_executable
    // on the descriptor before closing it.
    bool exe = false;
    // The resolved host path, used by CopyFileA to store the copy's attributes and to unlink a
    // failed copy.
    std::string host;
};

// Null, with ERROR_INVALID_HANDLE, whenever lookup_handle does not return a file object for h.
FileObj* file_of(HANDLE h) {
    auto* o = static_cast<FileObj*>(kint::lookup_handle(h, kint::KObject::File));
    if (!o) SetLastError(ERROR_INVALID_HANDLE);
    return o;
}

// The file behind h when it was opened for the access `right` names (can_read, can_write); null, with
// the error set, otherwise.
FileObj* file_for(HANDLE h, bool FileObj::*right) {
    FileObj* f = file_of(h);
    // right is a pointer to member, so f->*right reads can_read or can_write; ReadFile, for
    // example, passes &FileObj::can_read.
    if (f && !(f->*right)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return f;
}

// The same for a transfer of n bytes through buf: null (ERROR_INVALID_PARAMETER) when buf is missing.
FileObj* file_for(HANDLE h, bool FileObj::*right, LPCVOID buf, DWORD n) {
    FileObj* f = file_for(h, right);
    // A transfer of zero bytes accepts a null buffer; a buffer is required only when n is above
    // zero.
    if (f && n && !buf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return f;
}

// Forwards the error code that kint::resolve reports to SetLastError, so callers can simply return
// on false.
bool resolve_or_fail(const char* path, Resolved& r) {
    DWORD err = 0;
    if (!kint::resolve(path, r, err)) {
        SetLastError(err);
        return false;
    }
    return true;
}

// Tells a missing last component from a missing folder on the way: for C:\a\b.txt with C:\a
// present but b.txt absent the result is ERROR_FILE_NOT_FOUND; with C:\a absent it is
// ERROR_PATH_NOT_FOUND.
DWORD missing_error(const Resolved& r) { return r.parent_exists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND; }

// Resolves a path that must name an existing entry; false, with the error set, otherwise.
bool resolve_existing(const char* path, Resolved& r) {
    if (!resolve_or_fail(path, r)) return false;
    if (!r.exists) {
        SetLastError(missing_error(r));
        return false;
    }
    return true;
}

// Reads the attributes kept for the entry, not its host permission bits; a missing entry is never
// read-only, so creating a new file always passes this check.
bool read_only(const Resolved& r) {
    return r.exists && (kint::stored_attributes(r.host, r.st) & FILE_ATTRIBUTE_READONLY);
}

// Identity by device and inode, so two spellings of one entry compare equal; used to refuse a copy
// onto itself, to spot a change of case in a move, and to find the current folder.
bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Writes all n bytes, again after an interruption; false (errno set) on a failure. *written, when
// given, counts the bytes written.
bool write_all(int fd, const char* p, size_t n, size_t* written = nullptr) {
    // A short write advances done and the loop writes the rest; EINTR retries without progress;
    // any other error stops at once, leaving the errno that write set for write_error.
    size_t done = 0;
    while (done < n) {
        ssize_t w = write(fd, p + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            break;
        }
        done += (size_t)w;
    }
    // Partial progress is reported even on failure, so WriteFile can give the count of bytes
    // actually written.
    if (written) *written = done;
    return done == n;
}

// The error of a write that failed with errno e.
DWORD write_error(int e) { return e == ENOSPC || e == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT; }

// Copies a Windows text into a caller's buffer the Win32 way: the length without the NUL when it
// fits, else the size needed (with the NUL) and nothing written.
DWORD give_text(const std::string& s, LPSTR buf, DWORD size) {
    // For s = "C:\" (3 characters), size 4 copies 4 bytes and returns 3, while size 3 writes
    // nothing and returns 4; a null buffer always gets the size needed.
    if (!buf || size < s.size() + 1) return (DWORD)s.size() + 1;
    std::memcpy(buf, s.c_str(), s.size() + 1);
    return (DWORD)s.size();
}

}  // namespace

// A first resolve rejects bad arguments, folders and trailing separators before the gate is taken;
// under the gate the path is resolved again and the disposition is applied, then the file is
// opened, the share bytes are checked and taken, the file is truncated if needed, and the handle
// is registered. Security attributes and the template handle are ignored.
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
    Resolved r;
    if (!resolve_or_fail(lpFileName, r)) return INVALID_HANDLE_VALUE;
    // GENERIC_ALL counts as both read and write access.
    bool want_read = dwDesiredAccess & (GENERIC_READ | GENERIC_ALL);
    bool want_write = dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL);
    DWORD disp = dwCreationDisposition;
    // Only the five disposition values CREATE_NEW through TRUNCATE_EXISTING pass, and
    // TRUNCATE_EXISTING also needs write access.
    if (disp < CREATE_NEW || disp > TRUNCATE_EXISTING || (disp == TRUNCATE_EXISTING && !want_write)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (r.is_root || (r.exists && r.is_dir)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (r.trailing_sep) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    // The gate object lives until this function returns, so every step below runs under it;
    // CopyFileA also holds one around its two calls to this function.
    kint::Gate gate;
    // The path may have changed between resolving and taking the gate.
    if (!resolve_or_fail(lpFileName, r)) return INVALID_HANDLE_VALUE;
    if (!r.parent_exists) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (r.exists && r.is_dir) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (r.exists && disp == CREATE_NEW) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
    }
    // Taken with the check above, the dispositions work out like this: OPEN_ALWAYS on a missing
    // file creates it, while CREATE_ALWAYS on an existing file opens it and truncates it.
    if (!r.exists && (disp == OPEN_EXISTING || disp == TRUNCATE_EXISTING)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Truncation is only for an existing file; a newly created file is empty already.
    bool truncate = r.exists && (disp == CREATE_ALWAYS || disp == TRUNCATE_EXISTING);
    // A read-only file can still be opened for reading alone.
    if (read_only(r) && (want_write || truncate)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Any write access opens O_RDWR, so the same descriptor can normally carry the share locks as
    // well. O_EXCL makes the open fail, rather than take over a file, when one appears after the
    // check above.
    int flags = O_CLOEXEC | O_NOCTTY | (want_write ? O_RDWR : O_RDONLY);
    bool create = !r.exists;
    if (create) flags |= O_CREAT | O_EXCL;
    int fd = open(r.host.c_str(), flags, 0666);
    // Whether fd itself can carry the share locks: true for a read-only request, and for an O_RDWR
    // open that succeeded.
    bool readable = !want_write || fd >= 0;
    // Write-only retry for a file whose host permissions deny reading when only write access was
    // asked for; that descriptor cannot be read, so the locks need a separate descriptor.
    if (fd < 0 && errno == EACCES && want_write && !want_read) {
        fd = open(r.host.c_str(), (flags & ~O_RDWR) | O_WRONLY, 0666);
        readable = false;
    }
    if (fd < 0) {
        SetLastError(kint::win_error(errno, !r.parent_exists));
        return INVALID_HANDLE_VALUE;
    }
    // When fd is not readable a separate read-only open is tried; if it fails too, lockfd is -1
    // and this handle neither checks nor takes share bytes.
    int lockfd = readable ? fd : open(r.host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    int lf = lockfd >= 0 ? lockfd : -1;
    // Only an existing file can have other openers. The four tests refuse reading while someone
    // denies read, writing while someone denies write, and a refusal to share read or write while
    // someone already holds that access. For example, after an open with GENERIC_READ and share
    // mode 0, a second GENERIC_READ open finds kDenyRead held and fails.
    if (!create && lf >= 0 && (want_read || want_write)) {
        bool clash = (want_read && kint::share_byte_held(lf, kint::kDenyRead)) ||
                     (want_write && kint::share_byte_held(lf, kint::kDenyWrite)) ||
                     (!(dwShareMode & FILE_SHARE_READ) && kint::share_byte_held(lf, kint::kHasRead)) ||
                     (!(dwShareMode & FILE_SHARE_WRITE) && kint::share_byte_held(lf, kint::kHasWrite));
        if (clash) {
            // The separate lock descriptor is closed only when it is distinct from fd.
            if (lockfd >= 0 && lockfd != fd) close(lockfd);
            close(fd);
            SetLastError(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
    }
    // An open without read or write access takes no part in sharing.
    if (lf >= 0 && (want_read || want_write)) {
        // The has-read and has-write bytes announce this open's access, and the deny and
        // no-share-delete bytes announce what it refuses to share; they are taken on lf, and
        // close_file closes both lockfd and fd.
        if (want_read) kint::share_take(lf, kint::kHasRead);
        if (want_write) kint::share_take(lf, kint::kHasWrite);
        if (!(dwShareMode & FILE_SHARE_READ)) kint::share_take(lf, kint::kDenyRead);
        if (!(dwShareMode & FILE_SHARE_WRITE)) kint::share_take(lf, kint::kDenyWrite);
        if (!(dwShareMode & FILE_SHARE_DELETE)) kint::share_take(lf, kint::kNoShareDelete);
    }
    // Truncation comes after the sharing checks, so an open refused for sharing never empties the
    // file.
    if (truncate && ftruncate(fd, 0) != 0) {
        DWORD e = kint::win_error(errno);
        if (lockfd >= 0 && lockfd != fd) close(lockfd);
        close(fd);
        SetLastError(e);
        return INVALID_HANDLE_VALUE;
    }
    // Only the read-only, hidden and system flags are kept; they are stored, with archive added,
    // only for a created file or one replaced by CREATE_ALWAYS, and only when at least one was
    // given.
    DWORD given = dwFlagsAndAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    if ((create || disp == CREATE_ALWAYS) && given) {
        struct stat st {};
        if (fstat(fd, &st) == 0) kint::store_attributes(r.host, st, given | FILE_ATTRIBUTE_ARCHIVE);
    }
    auto* f = new FileObj();
    f->fd = fd;
    f->lockfd = (lockfd >= 0 && lockfd != fd) ? lockfd : -1;
    f->can_read = want_read;
    f->can_write = want_write;
    f->exe = want_write && kint::is_exe_name(r.name);
    f->host = r.host;
    kint::register_handle(f);
    // On success the last error is ERROR_ALREADY_EXISTS when OPEN_ALWAYS or CREATE_ALWAYS found an
    // existing file, and ERROR_SUCCESS otherwise.
    SetLastError((!create && (disp == OPEN_ALWAYS || disp == CREATE_ALWAYS)) ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return f;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD n, LPDWORD lpRead, LPOVERLAPPED) {
    // The count is cleared first, so every failure path, including a bad handle, reports 0.
    if (lpRead) *lpRead = 0;
    FileObj* f = file_for(hFile, &FileObj::can_read, lpBuffer, n);
    if (!f) return FALSE;
    size_t done = 0;
    char* p = static_cast<char*>(lpBuffer);
    // The loop reads until n bytes arrive or read returns 0 at end of file; a short read at end of
    // file still returns TRUE, with the smaller count.
    while (done < n) {
        ssize_t got = read(f->fd, p + done, n - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            // On a failure the bytes read so far are still reported.
            if (lpRead) *lpRead = (DWORD)done;
            SetLastError(ERROR_READ_FAULT);
            return FALSE;
        }
        if (got == 0) break;
        done += (size_t)got;
    }
    if (lpRead) *lpRead = (DWORD)done;
    return TRUE;
}

// Either every byte is written or the call fails; on failure *lpWritten holds the bytes written
// before the error, and ENOSPC or EDQUOT become ERROR_DISK_FULL.
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD n, LPDWORD lpWritten, LPOVERLAPPED) {
    if (lpWritten) *lpWritten = 0;
    FileObj* f = file_for(hFile, &FileObj::can_write, lpBuffer, n);
    if (!f) return FALSE;
    size_t done = 0;
    bool ok = write_all(f->fd, static_cast<const char*>(lpBuffer), n, &done);
    if (lpWritten) *lpWritten = (DWORD)done;
    if (!ok) SetLastError(write_error(errno));
    return ok ? TRUE : FALSE;
}

// The base comes from the current offset (lseek) or the size (fstat) for FILE_CURRENT and
// FILE_END, the target is computed, and the seek is made with SEEK_SET. With FILE_END on a
// 100-byte file, a distance of -30 gives 70 and -150 gives -50, which fails with
// ERROR_NEGATIVE_SEEK. Targets past the end are accepted.
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER dist, PLARGE_INTEGER lpNew, DWORD method) {
    FileObj* f = file_of(hFile);
    if (!f) return FALSE;
    off_t base;
    if (method == FILE_BEGIN) {
        base = 0;
    } else if (method == FILE_CURRENT) {
        base = lseek(f->fd, 0, SEEK_CUR);
    } else if (method == FILE_END) {
        struct stat st {};
        base = fstat(f->fd, &st) == 0 ? st.st_size : -1;
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A failed lseek or fstat leaves base at -1 and is reported as an invalid handle.
    if (base < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    long long target = (long long)base + dist.QuadPart;
    if (target < 0 || (dist.QuadPart > 0 && target < (long long)base)) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return FALSE;
    }
    if (lseek(f->fd, (off_t)target, SEEK_SET) < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lpNew) lpNew->QuadPart = target;
    return TRUE;
}

// With lpHigh, the distance is high:low with the low half taken unsigned, so *lpHigh = 1 and
// lDistance = 0 give 0x100000000; without it, lDistance is sign-extended.
DWORD SetFilePointer(HANDLE hFile, LONG lDistance, PLONG lpHigh, DWORD method) {
    LARGE_INTEGER d;
    if (lpHigh)
        d.QuadPart = (LONGLONG)(((uint64_t)(uint32_t)*lpHigh << 32) | (uint32_t)lDistance);
    else
        d.QuadPart = lDistance;
    LARGE_INTEGER pos;
    if (!SetFilePointerEx(hFile, d, &pos, method)) return INVALID_SET_FILE_POINTER;
    if (lpHigh) *lpHigh = (LONG)(pos.QuadPart >> 32);
    DWORD low = (DWORD)(pos.QuadPart & 0xFFFFFFFFu);
    // A real position whose low half is 0xFFFFFFFF clears the last error, so a caller can tell it
    // apart from the failure return.
    if (low == INVALID_SET_FILE_POINTER) SetLastError(ERROR_SUCCESS);
    return low;
}

// The size comes from fstat on the descriptor; a null lpSize is accepted and only checks the
// handle.
BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpSize) {
    FileObj* f = file_of(hFile);
    if (!f) return FALSE;
    struct stat st {};
    if (fstat(f->fd, &st) != 0) {
        SetLastError(kint::win_error(errno));
        return FALSE;
    }
    if (lpSize) lpSize->QuadPart = st.st_size;
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpHigh) {
    LARGE_INTEGER s;
    if (!GetFileSizeEx(hFile, &s)) return INVALID_FILE_SIZE;
    if (lpHigh) *lpHigh = (DWORD)((uint64_t)s.QuadPart >> 32);
    // As in SetFilePointer, a size whose low half is INVALID_FILE_SIZE clears the last error so it
    // is not taken for a failure.
    if ((DWORD)s.QuadPart == INVALID_FILE_SIZE) SetLastError(ERROR_SUCCESS);
    return (DWORD)(s.QuadPart & 0xFFFFFFFFu);
}

BOOL FlushFileBuffers(HANDLE hFile) {
    FileObj* f = file_for(hFile, &FileObj::can_write);
    if (!f) return FALSE;
    // EINVAL and EROFS from fsync are treated as success; any other failure becomes
    // ERROR_WRITE_FAULT.
    if (fsync(f->fd) != 0 && errno != EINVAL && errno != EROFS) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}

BOOL SetEndOfFile(HANDLE hFile) {
    FileObj* f = file_for(hFile, &FileObj::can_write);
    if (!f) return FALSE;
    off_t pos = lseek(f->fd, 0, SEEK_CUR);
    // ftruncate to the current offset cuts the file there, or extends it with zero bytes when the
    // offset lies past the end.
    if (pos < 0 || ftruncate(f->fd, pos) != 0) {
        SetLastError(kint::win_error(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreation, LPFILETIME lpAccess, LPFILETIME lpWrite) {
    FileObj* f = file_of(hFile);
    if (!f) return FALSE;
    struct stat st {};
    if (fstat(f->fd, &st) != 0) {
        SetLastError(kint::win_error(errno));
        return FALSE;
    }
    // Both the creation time and the write time are the host modification time.
    if (lpCreation) *lpCreation = kint::to_filetime(st.st_mtim);
    if (lpAccess) *lpAccess = kint::to_filetime(st.st_atim);
    if (lpWrite) *lpWrite = kint::to_filetime(st.st_mtim);
    return TRUE;
}

// The creation time is ignored. A null pointer leaves its time unchanged through UTIME_OMIT, and
// the call needs a handle opened for writing.
BOOL SetFileTime(HANDLE hFile, const FILETIME*, const FILETIME* lpAccess, const FILETIME* lpWrite) {
    FileObj* f = file_for(hFile, &FileObj::can_write);
    if (!f) return FALSE;
    struct timespec ts[2];
    ts[0].tv_nsec = UTIME_OMIT;
    ts[1].tv_nsec = UTIME_OMIT;
    if (lpAccess) ts[0] = kint::from_filetime(*lpAccess);
    if (lpWrite) ts[1] = kint::from_filetime(*lpWrite);
    if (futimens(f->fd, ts) != 0) {
        SetLastError(kint::win_error(errno));
        return FALSE;
    }
    return TRUE;
}

namespace kint {
// Closes one of the file objects (called by CloseHandle).
bool close_file(KObject* o) {
    auto* f = static_cast<FileObj*>(o);
    // make_executable takes the descriptor, so it runs before fd is closed.
    if (f->exe) make_executable(f->fd);
    if (f->lockfd >= 0) close(f->lockfd);
    // Only the close of fd decides the result; the object is deleted either way.
    bool ok = close(f->fd) == 0;
    delete f;
    return ok;
}
}  // namespace kint

// ---------------------------------------------------------------- attributes

DWORD GetFileAttributesA(LPCSTR lpFileName) {
    Resolved r;
    if (!resolve_existing(lpFileName, r)) return INVALID_FILE_ATTRIBUTES;
    // A trailing separator is accepted only on a folder name.
    if (r.trailing_sep && !r.is_dir) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_FILE_ATTRIBUTES;
    }
    return kint::attributes_of(r.host, r.st, r.is_link);
}

BOOL GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
    if (level != GetFileExInfoStandard || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Existence and the attributes are checked through GetFileAttributesA, and then the path is
    // resolved again for the stat; an entry that vanishes between the two reports
    // ERROR_FILE_NOT_FOUND.
    DWORD a = GetFileAttributesA(lpFileName);
    if (a == INVALID_FILE_ATTRIBUTES) return FALSE;
    Resolved r;
    if (!resolve_or_fail(lpFileName, r) || !r.exists) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    auto* d = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
    d->dwFileAttributes = a;
    d->ftCreationTime = kint::to_filetime(r.st.st_mtim);
    d->ftLastAccessTime = kint::to_filetime(r.st.st_atim);
    d->ftLastWriteTime = kint::to_filetime(r.st.st_mtim);
    // Folders report size 0, and the 64-bit size is split into its two 32-bit halves.
    uint64_t size = r.is_dir ? 0 : (uint64_t)r.st.st_size;
    d->nFileSizeHigh = (DWORD)(size >> 32);
    d->nFileSizeLow = (DWORD)(size & 0xFFFFFFFFu);
    return TRUE;
}

BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
    Resolved r;
    if (!resolve_existing(lpFileName, r)) return FALSE;
    kint::Gate gate;
    // Only the stored attributes change; the host permission bits are left alone.
    if (!kint::store_attributes(r.host, r.st, dwFileAttributes)) {
        SetLastError(kint::win_error(errno));
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------- folders

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    Resolved r;
    if (!resolve_or_fail(lpPathName, r)) return FALSE;
    if (r.exists) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (!r.parent_exists) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // kint::win_error is passed true here because the parent was found to exist just above.
    if (mkdir(r.host.c_str(), 0777) != 0) {
        SetLastError(kint::win_error(errno, true));
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
    Resolved r;
    if (!resolve_existing(lpPathName, r)) return FALSE;
    if (!r.is_dir) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    if (r.is_root) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    kint::Gate gate;
    if (read_only(r)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A linked folder is a reparse point: removing it removes the link, never what it points at.
    if (r.is_link) {
        if (unlink(r.host.c_str()) != 0) {
            SetLastError(kint::win_error(errno));
            return FALSE;
        }
        return TRUE;
    }
    // The process's current folder is in use, as on Windows.
    Resolved cur;
    DWORD err;
    std::string cd = vfs::current_dir();
    // The current folder is compared by device and inode, so any spelling of it matches; if it
    // cannot be resolved, the check is skipped.
    if (kint::resolve(cd.c_str(), cur, err) && cur.exists && same_file(cur.st, r.st)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (rmdir(r.host.c_str()) != 0) {
        // EEXIST from rmdir becomes ERROR_DIR_NOT_EMPTY; other errors, ENOTEMPTY among them, go
        // through win_error.
        SetLastError(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : kint::win_error(errno));
        return FALSE;
    }
    // The stored attributes are dropped only after rmdir has succeeded.
    kint::forget_attributes(r.host, r.st);
    return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName) {
    Resolved r;
    if (!resolve_existing(lpFileName, r)) return FALSE;
    // A folder is refused with ERROR_ACCESS_DENIED, and a file name with a trailing separator with
    // ERROR_INVALID_NAME.
    if (r.is_dir || r.trailing_sep) {
        SetLastError(r.is_dir ? ERROR_ACCESS_DENIED : ERROR_INVALID_NAME);
        return FALSE;
    }
    kint::Gate gate;
    if (read_only(r)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!kint::deletable_now(r.host)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (kint::running_program(r.host, r.st)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(r.host.c_str()) != 0) {
        SetLastError(kint::win_error(errno));
        return FALSE;
    }
    // If the stat showed other hard links, the record is kept, since those names still reach the
    // same file.
    if (r.st.st_nlink <= 1) kint::forget_attributes(r.host, r.st);
    return TRUE;
}

BOOL CopyFileA(LPCSTR lpExisting, LPCSTR lpNew, BOOL bFailIfExists) {
    Resolved src, dst;
    if (!resolve_or_fail(lpExisting, src) || !resolve_or_fail(lpNew, dst)) return FALSE;
    // Refused before any open, because the CREATE_ALWAYS open of the target would otherwise
    // truncate the source itself.
    if (src.exists && dst.exists && same_file(src.st, dst.st)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    HANDLE in, out;
    {
        // Both opens under one hold of the gate; the copying itself leaves other opens free.
        kint::Gate gate;
        in = CreateFileA(lpExisting, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (in == INVALID_HANDLE_VALUE) return FALSE;
        // The target is opened with share mode 0, and bFailIfExists chooses CREATE_NEW, which
        // fails on an existing file, over CREATE_ALWAYS, which replaces it.
        out = CreateFileA(lpNew, GENERIC_WRITE, 0, nullptr, bFailIfExists ? CREATE_NEW : CREATE_ALWAYS, 0, nullptr);
        if (out == INVALID_HANDLE_VALUE) {
            // The open error is saved so that CloseHandle on the source cannot overwrite it.
            DWORD e = GetLastError();
            CloseHandle(in);
            SetLastError(e);
            return FALSE;
        }
    }
    // These casts hold because CreateFileA returns its FileObj as the HANDLE.
    auto* fi = static_cast<FileObj*>(in);
    auto* fo = static_cast<FileObj*>(out);
    bool ok = true;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fi->fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            SetLastError(ERROR_READ_FAULT);
            break;
        }
        if (n == 0) break;
        if (!write_all(fo->fd, buf, (size_t)n)) {
            ok = false;
            SetLastError(write_error(errno));
            break;
        }
    }
    struct stat st {};
    if (ok && fstat(fi->fd, &st) == 0) {
        // Times, execute bits (only when the source has one) and the source's stored attributes
        // plus archive are copied only after a complete copy.
        struct timespec ts[2] = {st.st_atim, st.st_mtim};
        futimens(fo->fd, ts);
        if (st.st_mode & 0111) fchmod(fo->fd, st.st_mode & 07777);
        struct stat ost {};
        DWORD a = kint::stored_attributes(src.host, st);
        if (fstat(fo->fd, &ost) == 0) kint::store_attributes(fo->host, ost, a | FILE_ATTRIBUTE_ARCHIVE);
    }
    // The path is copied out because CloseHandle deletes the FileObj.
    std::string out_host = fo->host;
    CloseHandle(in);
    CloseHandle(out);
    if (!ok) {
        DWORD e = GetLastError();
        // A failed copy leaves no partial target behind, and the original error is restored after
        // the cleanup.
        unlink(out_host.c_str());
        SetLastError(e);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileExA(LPCSTR lpExisting, LPCSTR lpNew, DWORD dwFlags) {
    Resolved src, dst;
    if (!resolve_or_fail(lpExisting, src) || !resolve_or_fail(lpNew, dst)) return FALSE;
    kint::Gate gate;
    // The paths are resolved again under the gate, because they may have changed since the first
    // resolve.
    if (!resolve_or_fail(lpExisting, src) || !resolve_or_fail(lpNew, dst)) return FALSE;
    if (!src.exists) {
        SetLastError(missing_error(src));
        return FALSE;
    }
    if (src.is_root || dst.is_root) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!dst.parent_exists) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // The destination already names the source, as when only the letter case differs; this case
    // skips the replace checks and renames to the new spelling.
    bool same = dst.exists && same_file(src.st, dst.st);
    if (dst.exists && !same) {
        if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // Replacing is refused when either side is a folder, or when the destination is read-only
        // or a running program.
        if (dst.is_dir || src.is_dir || read_only(dst) || kint::running_program(dst.host, dst.st)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (!kint::deletable_now(dst.host)) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    // A folder source skips the deletable_now check.
    if (!src.is_dir && !kint::deletable_now(src.host)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    std::string target = dst.host;
    if (same) {
        // A change of letter case only: the new spelling of the last component.
        size_t slash = src.host.rfind('/');
        // For src.host /x/Foo.txt and dst.name FOO.TXT, the target is /x/ followed by the UTF-8
        // form of FOO.TXT.
        target = src.host.substr(0, slash + 1) + cp936_to_utf8(dst.name);
    }
    if (rename(src.host.c_str(), target.c_str()) != 0) {
        // Across devices, a file is copied when the flags allow it; the source's attributes are
        // then reset so that a read-only source can be deleted, and the delete's result is not
        // checked.
        if (errno == EXDEV && !src.is_dir && (dwFlags & MOVEFILE_COPY_ALLOWED)) {
            if (!CopyFileA(lpExisting, lpNew, !(dwFlags & MOVEFILE_REPLACE_EXISTING))) return FALSE;
            SetFileAttributesA(lpExisting, FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(lpExisting);
            return TRUE;
        }
        SetLastError(errno == EINVAL ? ERROR_SHARING_VIOLATION : kint::win_error(errno));
        return FALSE;
    }
    // The replaced destination's stored attributes are dropped unless the stat showed other hard
    // links to it.
    if (dst.exists && !same && dst.st.st_nlink <= 1) kint::forget_attributes(dst.host, dst.st);
    if (!src.is_dir && kint::is_exe_name(dst.name)) {
        int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) {
            kint::make_executable(fd);
            close(fd);
        }
    }
    return TRUE;
}

// The plain form allows copying across devices but never replaces an existing target.
BOOL MoveFileA(LPCSTR lpExisting, LPCSTR lpNew) { return MoveFileExA(lpExisting, lpNew, MOVEFILE_COPY_ALLOWED); }

DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) {
    std::string full;
    if (!vfs::full_path(lpFileName, full)) return 0;
    bool dir_form = false;
    {
        std::string in = lpFileName;
        auto starts = kint::char_starts(in);
        // char_starts marks where each character begins, so a second byte of a two-byte code page
        // 936 character that equals 0x5C is not taken for a trailing backslash.
        dir_form = !in.empty() && starts[in.size() - 1] && (in.back() == '\\' || in.back() == '/');
    }
    if (dir_form && full.back() != '\\') full += '\\';
    DWORD r = give_text(full, lpBuffer, nBufferLength);
    if (lpFilePart) {
        *lpFilePart = nullptr;
        // The file part is set only when the text was written into the buffer and does not end in
        // a backslash; it points just past the last backslash that starts a character.
        if (r < nBufferLength && lpBuffer && full.back() != '\\') {
            auto starts = kint::char_starts(full);
            size_t last = 0;
            for (size_t i = 0; i < full.size(); ++i)
                if (starts[i] && full[i] == '\\') last = i;
            *lpFilePart = lpBuffer + last + 1;
        }
    }
    return r;
}

// ---------------------------------------------------------------- current and standard folders

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    return give_text(vfs::current_dir(), lpBuffer, nBufferLength);
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName) { return vfs::set_current_dir(lpPathName) ? TRUE : FALSE; }

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
    // The temporary folder is always given with a trailing backslash.
    return give_text(vfs::temp_dir() + "\\", lpBuffer, nBufferLength);
}

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) { return give_text(vfs::windows_dir(), lpBuffer, uSize); }

UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) { return give_text(vfs::system_dir(), lpBuffer, uSize); }

UINT GetDriveTypeA(LPCSTR root) {
    char letter;
    if (!root) {
        // With no root, the drive letter is the first character of the current folder.
        letter = vfs::current_dir()[0];
    } else {
        size_t n = std::strlen(root);
        if (n < 2 || n > 3 || !std::isalpha((unsigned char)root[0]) || root[1] != ':' ||
            (n == 3 && root[2] != '\\' && root[2] != '/'))
            return DRIVE_NO_ROOT_DIR;
        letter = root[0];
    }
    return (UINT)vfs::drive_type(letter);
}
