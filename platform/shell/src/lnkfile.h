// The Shell Link binary file format (.lnk): header, link information, string data, extra data.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lnk {

// LinkFlags
constexpr uint32_t kHasLinkTargetIDList = 0x00000001;
constexpr uint32_t kHasLinkInfo = 0x00000002;
constexpr uint32_t kHasName = 0x00000004;
constexpr uint32_t kHasRelativePath = 0x00000008;
constexpr uint32_t kHasWorkingDir = 0x00000010;
constexpr uint32_t kHasArguments = 0x00000020;
constexpr uint32_t kHasIconLocation = 0x00000040;
constexpr uint32_t kIsUnicode = 0x00000080;
constexpr uint32_t kForceNoLinkInfo = 0x00000100;

constexpr uint32_t kHeaderSize = 0x4C;
// 00021401-0000-0000-C000-000000000046 as stored (little-endian fields).
extern const uint8_t kLinkClsid[16];

struct File {
    uint32_t flags = 0;  // the Has* flags follow from the fields below when writing
    uint32_t file_attributes = 0;
    uint64_t creation_time = 0, access_time = 0, write_time = 0;  // FILETIME values
    uint32_t file_size = 0;
    int32_t icon_index = 0;
    uint32_t show_command = 1;
    uint16_t hotkey = 0;

    std::string id_list;  // the IDList bytes after its size field, terminal zero included; written when set

    bool has_link_info = false;
    uint32_t drive_type = 3;
    uint32_t drive_serial = 0;
    std::string volume_label;
    std::string local_base_path;  // code page 936
    std::u16string local_base_path_unicode;
    std::string common_path_suffix;

    // Present when the matching flag is set (written when not empty).
    std::u16string name, relative_path, working_dir, arguments, icon_location;
};

// One component of a target path, for the target's item list.
struct PathItem {
    std::string name;  // code page 936
    bool folder = false;
    uint32_t size = 0;
    uint16_t attributes = 0;
    uint64_t creation_time = 0, access_time = 0, write_time = 0;  // FILETIME values
};

// The item list of a path on a drive, as the shell makes it: My Computer, the drive, then one file
// entry per component (short name, times, attributes, and the long name in UTF-16).
std::string id_list_for(char drive, const std::vector<PathItem>& items);

// The file's bytes. String data is written as UTF-16 (IsUnicode); the link information carries the
// local path both as code page 936 and as UTF-16.
std::string write(const File& f);
// False for bytes that are not a complete link file; never reads outside `bytes`.
bool parse(std::string_view bytes, File& f);

// The target path a reader would use: the local base path plus the common suffix.
std::string target_path(const File& f);

}  // namespace lnk
