// ShellExecuteA / ShellExecuteExA: what opening a file means on this machine (see shellapi.h).
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cp936.h"
#include "kernel.h"
#include "objbase.h"
#include "shell_internal.h"
#include "shellapi.h"
#include "shlobj.h"
#include "vfs.h"
#include "winbase.h"

namespace {

constexpr DWORD kSize32 = 60;  // the structure's size on 32-bit Windows

// Upper-case ASCII is lowered except in the trail byte of a CP936 double-byte character. A trail
// byte in the range A to Z stays as it is, so the character is not changed.
std::string lower_ascii(std::string s) {
    bool trail = false;
    for (char& c : s) {
        if (!trail && c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        trail = !trail && IsCp936Lead((unsigned char)c);
    }
    return s;
}

// The extension after the last dot of the file name, lower-cased, without the dot.
std::string extension_of(const std::string& path) {
    size_t sep = shell::last_separator(path);
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    size_t dot = std::string::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        // A lead byte skips its trail byte, so only a '.' that stands alone can start the
        // extension. Example: "a.b.TXT" gives "txt", and "README" gives an empty string.
        if (IsCp936Lead((unsigned char)name[i]) && i + 1 < name.size())
            ++i;
        else if (name[i] == '.')
            dot = i;
    }
    return dot == std::string::npos ? std::string() : lower_ascii(name.substr(dot + 1));
}

// Parameters of a batch file as separate words: blanks separate, double quotes group.
std::vector<std::string> split_words(const std::string& s) {
    std::vector<std::string> words;
    std::string cur;
    // `any` marks a word that has started even if it has no characters. Example: a "b c" "" gives
    // three words: "a", "b c" and an empty one.
    bool quoted = false, any = false;
    for (char c : s) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) words.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) words.push_back(cur);
    return words;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The opener of <root>/shell.conf for an extension: "open.<ext>=" first, then "open=".
std::string configured_opener(const std::string& ext) {
    std::ifstream in(vfs::root() + "/shell.conf");
    std::string line, any, specific;
    // A missing or unreadable file yields no lines and so an empty opener. Later lines override
    // earlier ones with the same key. Example: with "open.pdf=viewer" and "open=pager", a .pdf
    // uses viewer and a .txt uses pager.
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = lower_ascii(trim(line.substr(0, eq))), value = trim(line.substr(eq + 1));
        if (key == "open") any = value;
        if (!ext.empty() && key == "open." + ext) specific = value;
    }
    return specific.empty() ? any : specific;
}

bool on_path(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string p(path);
    size_t start = 0;
    while (start <= p.size()) {
        size_t colon = p.find(':', start);
        std::string dir = p.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // Empty PATH entries are skipped rather than read as the current folder. A hit needs
        // execute permission.
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return false;
}

bool append_log(const std::string& line) {
    std::string path = vfs::root() + "/shell-open.log";
    // O_APPEND puts each line at the current end of the log. A short write counts as failure.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, line.data(), line.size()) == (ssize_t)line.size();
    ::close(fd);
    return ok;
}

std::string host_of(const std::string& win) {
    std::string h;
    return vfs::to_host(win.c_str(), h) ? h : std::string();
}

// The folder part of a Windows path, keeping the root separator. Examples: "C:\x.bat" gives "C:\",
// "C:\a\b.bat" gives "C:\a", and a bare name gives an empty string.
std::string folder_of(const std::string& path) {
    size_t sep = shell::last_separator(path);
    if (sep == std::string::npos) return std::string();
    if (sep == 2 && path[1] == ':') return path.substr(0, 3);
    return path.substr(0, sep);
}

// SE_ERR_ code for the last error.
UINT_PTR se_error(DWORD err) {
    switch (err) {
    case ERROR_FILE_NOT_FOUND: return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND: return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED: return SE_ERR_ACCESSDENIED;
    case ERROR_NOT_ENOUGH_MEMORY: return SE_ERR_OOM;
    case ERROR_SHARING_VIOLATION: return SE_ERR_SHARE;
    case ERROR_BAD_FORMAT:
    case ERROR_BAD_EXE_FORMAT: return ERROR_BAD_FORMAT;
    // Other codes from 1 to 32 pass through unchanged. Everything else becomes SE_ERR_NOASSOC, so
    // a failure code never rises above 32.
    default: return err > 0 && err <= 32 ? err : SE_ERR_NOASSOC;
    }
}

struct Request {
    std::string verb, file, params, dir;
};

// The target, arguments and folder of a shell link; false when the file is no link.
bool read_link(const std::string& link, Request& r) {
    IPersistFile* pf = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile, (void**)&pf)))
        return false;
    std::u16string w = cp936_to_utf16(link);
    bool ok = SUCCEEDED(pf->Load((LPCOLESTR)w.c_str(), STGM_READ));
    IShellLinkA* sl = nullptr;
    if (ok && SUCCEEDED(pf->QueryInterface(IID_IShellLinkA, (void**)&sl))) {
        char buf[4096];
        // Only an exact S_OK from GetPath counts as success. The caller's own parameters and
        // folder win, and the link's values fill only the empty ones.
        ok = sl->GetPath(buf, sizeof buf, nullptr, 0) == S_OK;
        r.file = buf;
        sl->GetArguments(buf, sizeof buf);
        if (r.params.empty()) r.params = buf;
        sl->GetWorkingDirectory(buf, sizeof buf);
        if (r.dir.empty()) r.dir = buf;
        sl->Release();
    }
    pf->Release();
    return ok;
}

// Starts or opens; returns the process (NULL when none was started) through `process`.
bool run(Request r, HANDLE& process, UINT_PTR& code, int depth) {
    process = nullptr;
    std::string full;
    std::string joined = r.file;
    // A name with a drive letter or a leading backslash is used as given; any other name goes
    // under the directory. Example: dir "C:\work" and file "a.txt" give "C:\work\a.txt".
    if (!r.dir.empty() && !(r.file.size() >= 2 && r.file[1] == ':') && !(r.file.size() >= 1 && r.file[0] == '\\'))
        joined = r.dir + "\\" + r.file;
    if (!vfs::full_path(joined.c_str(), full)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        code = SE_ERR_PNF;
        return false;
    }
    DWORD attr = GetFileAttributesA(full.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES) {
        DWORD e = GetLastError();
        // Every lookup error other than a missing folder is reported as a missing file.
        if (e != ERROR_PATH_NOT_FOUND) e = ERROR_FILE_NOT_FOUND;
        SetLastError(e);
        code = se_error(e);
        return false;
    }
    std::string verb = lower_ascii(r.verb);
    bool default_verb = verb.empty() || verb == "open";
    bool folder = attr & FILE_ATTRIBUTE_DIRECTORY;
    std::string ext = folder ? std::string() : extension_of(full);

    // A link is followed only at depth 0. A link whose target is itself a link therefore falls
    // through and is opened as a document. The file and folder are cleared so that read_link fills
    // them from the link.
    if (default_verb && ext == "lnk" && depth == 0) {
        Request target = r;
        target.file.clear();
        target.dir.clear();
        target.params = r.params;
        if (!read_link(full, target)) {
            SetLastError(ERROR_BAD_FORMAT);
            code = ERROR_BAD_FORMAT;
            return false;
        }
        return run(target, process, code, depth + 1);
    }

    if (default_verb && (ext == "exe" || ext == "com")) {
        // The command line starts with the quoted full path, then the parameters unchanged, as a
        // program expects its argument zero.
        std::string cmd = "\"" + full + "\"";
        if (!r.params.empty()) cmd += " " + r.params;
        STARTUPINFOA si;
        std::memset(&si, 0, sizeof si);
        si.cb = sizeof si;
        PROCESS_INFORMATION pi;
        std::memset(&pi, 0, sizeof pi);
        if (!CreateProcessA(full.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            r.dir.empty() ? nullptr : r.dir.c_str(), &si, &pi)) {
            code = se_error(GetLastError());
            return false;
        }
        // Only the process handle is kept; the thread handle is closed here so it is not leaked.
        if (pi.hThread) CloseHandle(pi.hThread);
        process = pi.hProcess;
        return true;
    }

    if (default_verb && (ext == "bat" || ext == "cmd")) {
        // The script runs in the given directory, or else in its own folder. Either must map to a
        // host path.
        std::string dir_host = host_of(r.dir.empty() ? folder_of(full) : r.dir);
        if (dir_host.empty()) {
            SetLastError(ERROR_DIRECTORY);
            code = SE_ERR_PNF;
            return false;
        }
        std::vector<std::string> argv{"/bin/sh", host_of(full)};
        // Each parameter word becomes its own argument, converted from CP936 to UTF-8 for the
        // host.
        for (auto& w : split_words(r.params)) argv.push_back(cp936_to_utf8(w));
        process = kernel::start_host_process(argv, dir_host);
        if (!process) {
            code = se_error(GetLastError());
            return false;
        }
        return true;
    }

    // A document (or folder): the configured opener, the desktop's opener, or the request log.
    std::string opener = configured_opener(ext);
    if (opener.empty() && std::getenv("DISPLAY") && on_path("xdg-open")) opener = "xdg-open";
    if (!opener.empty()) {
        // The opener text is evaluated by the shell, so it may carry its own options. The document
        // path comes in through "$@" as a separate argument that needs no quoting. The parameters,
        // if any, follow as one more argument.
        std::vector<std::string> argv{"/bin/sh", "-c", opener + " \"$@\"", "sh", host_of(full)};
        if (!r.params.empty()) argv.push_back(cp936_to_utf8(r.params));
        std::string dir_host = r.dir.empty() ? std::string() : host_of(r.dir);
        process = kernel::start_host_process(argv, dir_host);
        if (!process) {
            code = se_error(GetLastError());
            return false;
        }
        return true;
    }
    // A tab-separated line with the verb as the caller wrote it, or "open" when none was given,
    // then the full path, the parameters and the directory.
    std::string line = (verb.empty() ? std::string("open") : r.verb) + "\t" + full + "\t" + r.params + "\t" + r.dir + "\n";
    if (!append_log(line)) {
        SetLastError(ERROR_ACCESS_DENIED);
        code = SE_ERR_ACCESSDENIED;
        return false;
    }
    return true;
}

}  // namespace

BOOL ShellExecuteExA(SHELLEXECUTEINFOA* sei) {
    // Both the native size and the 32-bit size are accepted. Anything else is rejected before any
    // field is read.
    if (!sei || (sei->cbSize != sizeof(SHELLEXECUTEINFOA) && sei->cbSize != kSize32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool keep = sei->fMask & SEE_MASK_NOCLOSEPROCESS;
    // Cleared first, so every failing path below leaves hProcess NULL.
    if (keep) sei->hProcess = nullptr;
    if (!sei->lpFile || !*sei->lpFile) {
        sei->hInstApp = (HINSTANCE)(UINT_PTR)SE_ERR_FNF;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    Request r{sei->lpVerb ? sei->lpVerb : "", sei->lpFile, sei->lpParameters ? sei->lpParameters : "",
              sei->lpDirectory ? sei->lpDirectory : ""};
    HANDLE process = nullptr;
    UINT_PTR code = 0;
    // No error boxes are shown either way: this layer's shell has no window of its own.
    if (!run(r, process, code, 0)) {
        sei->hInstApp = (HINSTANCE)code;
        return FALSE;
    }
    // Any value above 32 reports success. A request that only wrote to the log also lands here,
    // with no process.
    sei->hInstApp = (HINSTANCE)(UINT_PTR)42;
    if (keep)
        sei->hProcess = process;
    else if (process)
        CloseHandle(process);
    return TRUE;
}

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd) {
    SHELLEXECUTEINFOA sei;
    std::memset(&sei, 0, sizeof sei);
    sei.cbSize = sizeof sei;
    sei.hwnd = hwnd;
    sei.lpVerb = lpOperation;
    sei.lpFile = lpFile;
    sei.lpParameters = lpParameters;
    sei.lpDirectory = lpDirectory;
    sei.nShow = nShowCmd;
    // The process handle, if any, is closed inside, since SEE_MASK_NOCLOSEPROCESS is not set. The
    // result comes back only through hInstApp.
    ShellExecuteExA(&sei);
    return sei.hInstApp;
}
