// libFuzzer target: Windows path text of any bytes through the path mapping and the multi-byte string
// routines. Every result must keep the form the layer promises, and nothing may read past the text.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mbstring.h"
#include "vfs.h"
#include "winbase.h"

namespace {
void fail(const char* what) {
    std::fprintf(stderr, "fuzz_paths: %s\n", what);
    std::abort();
}

// The machine root of the run, in the temporary folder the run is given (TMPDIR), removed at exit.
struct Root {
    Root() {
        std::error_code ec;
        std::string tmpl = (std::filesystem::temp_directory_path(ec) / "fuzz-winroot-XXXXXX").string();
        if (ec || !mkdtemp(tmpl.data())) fail("mkdtemp");
        setenv("WINROOT", tmpl.c_str(), 1);
        vfs::reset();
        CreateDirectoryA("C:\\Dir", nullptr);
        path = tmpl;
    }
    ~Root() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Root root;
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));  // the calls take NUL-terminated text

    std::string full;
    if (vfs::full_path(text.c_str(), full)) {
        if (full.size() < 3 || full[1] != ':' || full[2] != '\\') fail("full path without a drive root");
        if (full.size() >= MAX_PATH) fail("full path too long");
        if (_mbsstr(reinterpret_cast<const unsigned char*>(full.c_str()),
                    reinterpret_cast<const unsigned char*>("\\\\")))
            fail("empty component");
        std::string again;
        if (!vfs::full_path(full.c_str(), again) || again != full) fail("full path not stable");
        std::string host;
        if (vfs::to_host(full.c_str(), host)) {
            std::string drive;
            if (!vfs::drive_host(full[0], drive) || host.compare(0, drive.size(), drive) != 0)
                fail("host path outside its drive");
            if (host.find("/../") != std::string::npos) fail("host path climbs");
        }
    }
    GetFileAttributesA(text.c_str());

    // The string routines on a copy that ends exactly at its NUL.
    std::vector<unsigned char> buf(text.begin(), text.end());
    buf.push_back(0);
    const unsigned char* s = buf.data();
    _mbsrchr(s, '\\');
    _mbschr(s, '\\');
    _mbsstr(s, reinterpret_cast<const unsigned char*>("\\"));
    size_t n = _mbslen(s);
    size_t steps = 0;
    for (const char* p = reinterpret_cast<const char*>(s); *p; p = CharNextA(p)) ++steps;
    if (steps != n) fail("character counts differ");
    const char* end = reinterpret_cast<const char*>(s) + text.size();
    if (CharPrevA(reinterpret_cast<const char*>(s), end) > end) fail("CharPrevA past the end");
    std::vector<unsigned char> low = buf;
    _mbslwr(low.data());
    if (_mbsicmp(low.data(), s) != 0) fail("lower-casing changed more than letter case");
    WCHAR w[600];
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, w, 600);
    return 0;
}
