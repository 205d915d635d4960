/*
 * Writes and reads the binary shell link format in memory: write turns a File into bytes, parse
 * fills a File from bytes, and target_path rebuilds the target from the parsed base path and
 * suffix. Both directions share the little-endian put helpers and Reader, whose sticky ok flag
 * lets parse chain several reads and check them once. write emits the fixed header, then the
 * optional ID list, the LinkInfo block and the counted UTF-16 strings in flag order, then a zero
 * terminal block. parse reads the same sections in that order and skips any extra data blocks.
 * id_list_for builds ID list bytes suited to File::id_list.
 */
#include "lnkfile.h"

#include <cstring>
#include <ctime>

#include "cp936.h"

namespace lnk {

const uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

namespace {

void put16(std::string& o, uint32_t v) {
    o += (char)(v & 0xFF);
    o += (char)(v >> 8 & 0xFF);
}
void put32(std::string& o, uint32_t v) {
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}
void put64(std::string& o, uint64_t v) {
    put32(o, (uint32_t)v);
    put32(o, (uint32_t)(v >> 32));
}
void set32(std::string& o, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) o[at + (size_t)i] = (char)(v >> (8 * i) & 0xFF);
}
void put_u16z(std::string& o, const std::u16string& s) {
    for (char16_t c : s) put16(o, c);
    put16(o, 0);
}
void put_counted(std::string& o, const std::u16string& s) {
    // The count is in UTF-16 code units, not bytes, and no terminator follows. This matches how
    // parse reads counted strings when kIsUnicode is set.
    put16(o, (uint32_t)s.size());
    for (char16_t c : s) put16(o, c);
}

// Bounds-checked little-endian reader over a byte range.
struct Reader {
    std::string_view b;
    size_t pos = 0;
    bool ok = true;
    bool need(size_t n) {
        // n is tested before pos > size - n so the subtraction cannot wrap. Once a read fails,
        // every later read fails and returns zero.
        if (!ok || n > b.size() || pos > b.size() - n) ok = false;
        return ok;
    }
    uint32_t u8() { return need(1) ? (uint8_t)b[pos++] : 0; }
    uint32_t u16() {
        if (!need(2)) return 0;
        uint32_t v = (uint8_t)b[pos] | (uint32_t)(uint8_t)b[pos + 1] << 8;
        pos += 2;
        return v;
    }
    uint32_t u32() {
        uint32_t lo = u16();
        // If the first half fails, ok is already false and the second half also gives 0.
        return lo | u16() << 16;
    }
    uint64_t u64() {
        uint64_t lo = u32();
        return lo | (uint64_t)u32() << 32;
    }
    std::string_view bytes(size_t n) {
        if (!need(n)) return {};
        std::string_view v = b.substr(pos, n);
        pos += n;
        return v;
    }
};

// A zero-terminated string inside [0, end) of `b` starting at `at`.
bool cstr_at(std::string_view b, size_t at, std::string& out) {
    if (at >= b.size()) return false;
    size_t z = b.find('\0', at);
    if (z == std::string_view::npos) return false;
    out.assign(b.substr(at, z - at));
    return true;
}
bool u16str_at(std::string_view b, size_t at, std::u16string& out) {
    out.clear();
    for (size_t i = at; i + 1 < b.size(); i += 2) {
        char16_t c = (char16_t)((uint8_t)b[i] | (uint8_t)b[i + 1] << 8);
        // The read stops at the first zero unit. Running off the end without one returns false.
        if (!c) return true;
        out += c;
    }
    return false;
}

bool parse_link_info(std::string_view info, File& f) {
    Reader r{info};
    r.u32();  // size, already checked by the caller
    uint32_t header = r.u32();
    uint32_t flags = r.u32();
    uint32_t volume_off = r.u32();
    uint32_t base_off = r.u32();
    r.u32();  // common network relative link
    uint32_t suffix_off = r.u32();
    uint32_t base_off_u = 0, suffix_off_u = 0;
    // The two UTF-16 offsets exist only in headers of at least 0x24 bytes.
    if (header >= 0x24) {
        base_off_u = r.u32();
        suffix_off_u = r.u32();
    }
    if (!r.ok || header < 0x1C || header > info.size()) return false;
    f.has_link_info = true;
    if (flags & 1) {
        if (volume_off >= info.size()) return false;
        Reader v{info, volume_off};
        uint32_t vsize = v.u32();
        f.drive_type = v.u32();
        f.drive_serial = v.u32();
        uint32_t label_off = v.u32();
        if (!v.ok || vsize < 0x10 || vsize > info.size() - volume_off) return false;
        std::string_view vol = info.substr(volume_off, vsize);
        // When the label offset is 0x14, the label is UTF-16, and its offset is read from the
        // field at 0x10 of the volume block. Any other offset points to a CP936 label.
        if (label_off == 0x14) {
            Reader lu{vol, 0x10};
            uint32_t off = lu.u32();
            std::u16string label;
            if (!lu.ok || !u16str_at(vol, off, label)) return false;
            f.volume_label = utf16_to_cp936(label);
        } else if (!cstr_at(vol, label_off, f.volume_label)) {
            return false;
        }
        if (!cstr_at(info, base_off, f.local_base_path)) return false;
        if (base_off_u && !u16str_at(info, base_off_u, f.local_base_path_unicode)) return false;
    }
    if (suffix_off && !cstr_at(info, suffix_off, f.common_path_suffix)) return false;
    // The UTF-16 suffix is only checked for a terminator. common_path_suffix keeps the CP936 text.
    if (suffix_off_u) {
        std::u16string s;
        if (!u16str_at(info, suffix_off_u, s)) return false;
    }
    return true;
}

// FAT date (high word) and time (low word) of a FILETIME, UTC; 0 before 1980.
uint32_t fat_time(uint64_t filetime) {
    if (filetime == 0) return 0;
    // 100-ns ticks since 1601 become Unix seconds; 11644473600 is the number of seconds between
    // the two epochs.
    time_t t = (time_t)(filetime / 10000000ULL) - (time_t)11644473600LL;
    struct tm tm;
    // The FAT year is 7 bits from 1980, so only tm_year 80 to 207 fit, and anything else gives 0.
    if (!gmtime_r(&t, &tm) || tm.tm_year < 80 || tm.tm_year > 207) return 0;
    uint32_t date = (uint32_t)((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    // Seconds are stored halved. Example: 13:45:31 gives 13<<11 | 45<<5 | 15 = 28079.
    uint32_t tod = (uint32_t)(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    return date << 16 | tod;
}

void put_fat(std::string& o, uint32_t fat) {
    put16(o, fat >> 16);  // date first
    put16(o, fat & 0xFFFF);
}

bool valid_short_char(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// The 8.3 name of a long name: the name in upper case when it is one, else up to six characters,
// "~1" and up to three characters of the extension.
std::string short_name(const std::string& name) {
    size_t dot = name.rfind('.');
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    bool lossy = false;
    // Letters are raised to upper case, and each invalid or surplus character is dropped and marks
    // the name lossy. CP936 bytes above 0x7F are always dropped.
    auto clean = [&lossy](const std::string& s, size_t max) {
        std::string out;
        for (unsigned char c : s) {
            if (c >= 'a' && c <= 'z') c = (unsigned char)(c - 'a' + 'A');
            if (!valid_short_char(c) || out.size() == max) {
                lossy = true;
                continue;
            }
            out += (char)c;
        }
        return out;
    };
    std::string b = clean(base, 8), e = clean(ext, 3);
    if (b.empty() || (dot != std::string::npos && e.empty())) lossy = true;
    if (!lossy) return e.empty() ? b : b + "." + e;
    // Example: "My Document.docx" is lossy: the space and the surplus letters of both parts are
    // dropped. "MYDOCUME" is cut to "MYDOCU", then "~1" is added, giving "MYDOCU~1.DOC".
    if (b.size() > 6) b.resize(6);
    if (b.empty()) b = "FILE";
    b += "~1";
    return e.empty() ? b : b + "." + e;
}

}  // namespace

std::string id_list_for(char drive, const std::vector<PathItem>& items) {
    std::string o;
    // My Computer: a root folder item with the computer's class id.
    static const uint8_t kComputer[16] = {0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                          0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
    // 0x14 = 2 size bytes + 2 type bytes + 16 id bytes.
    put16(o, 0x14);
    o += (char)0x1F;
    o += (char)0x50;
    o.append((const char*)kComputer, 16);
    // The drive: a volume item with its name in a 22-byte field.
    put16(o, 0x19);
    o += (char)0x2F;
    std::string vol = {(char)(drive & ~0x20), ':', '\\'};
    vol.resize(22, '\0');
    o += vol;
    for (const PathItem& it : items) {
        std::string item;
        put16(item, 0);  // size, set below
        item += (char)(it.folder ? 0x31 : 0x32);
        item += '\0';
        put32(item, it.folder ? 0 : it.size);
        put_fat(item, fat_time(it.write_time));
        put16(item, it.attributes);
        item += short_name(it.name);
        item += '\0';
        // The padding makes the extension block start at an even offset inside the item.
        if (item.size() % 2) item += '\0';
        size_t ext_at = item.size();
        std::string ext;
        put16(ext, 0);  // size, set below
        put16(ext, 3);  // version
        put32(ext, 0xBEEF0004u);
        put_fat(ext, fat_time(it.creation_time));
        put_fat(ext, fat_time(it.access_time));
        put16(ext, 0x14);  // identifier of this version
        put16(ext, 0);     // no localised name
        put_u16z(ext, cp936_to_utf16(it.name));
        // The block ends with its own start offset within the item.
        put16(ext, (uint32_t)ext_at);
        ext[0] = (char)(ext.size() & 0xFF);
        ext[1] = (char)(ext.size() >> 8);
        item += ext;
        // An item whose size does not fit the 16-bit size field makes the whole list empty.
        if (item.size() > 0xFFFF) return std::string();
        item[0] = (char)(item.size() & 0xFF);
        item[1] = (char)(item.size() >> 8);
        o += item;
    }
    put16(o, 0);
    return o;
}

std::string write(const File& f) {
    uint32_t flags = kIsUnicode;
    // The list's length goes into a 16-bit field, so a longer list is left out instead of being
    // truncated.
    bool id_list = !f.id_list.empty() && f.id_list.size() <= 0xFFFF;
    if (id_list) flags |= kHasLinkTargetIDList;
    if (f.has_link_info) flags |= kHasLinkInfo;
    if (!f.name.empty()) flags |= kHasName;
    if (!f.relative_path.empty()) flags |= kHasRelativePath;
    if (!f.working_dir.empty()) flags |= kHasWorkingDir;
    if (!f.arguments.empty()) flags |= kHasArguments;
    if (!f.icon_location.empty()) flags |= kHasIconLocation;

    std::string o;
    put32(o, kHeaderSize);
    o.append((const char*)kLinkClsid, 16);
    put32(o, flags);
    put32(o, f.file_attributes);
    put64(o, f.creation_time);
    put64(o, f.access_time);
    put64(o, f.write_time);
    put32(o, f.file_size);
    put32(o, (uint32_t)f.icon_index);
    put32(o, f.show_command);
    put16(o, f.hotkey);
    // These 10 zero bytes are the same reserved span that parse skips with bytes(10).
    put16(o, 0);
    put32(o, 0);
    put32(o, 0);

    if (id_list) {
        put16(o, (uint32_t)f.id_list.size());
        o += f.id_list;
    }
    if (f.has_link_info) {
        std::string li;
        put32(li, 0);     // size, set below
        put32(li, 0x24);  // header with the UTF-16 offsets
        put32(li, 1);     // VolumeIDAndLocalBasePath
        // The header is nine 32-bit fields, 36 bytes, so the volume id starts at offset 0x24.
        put32(li, 0x24);  // the volume id follows the header
        put32(li, 0);     // local base path offset, set below
        put32(li, 0);     // no network link
        put32(li, 0);     // common path suffix offset, set below
        put32(li, 0);     // local base path (UTF-16) offset
        put32(li, 0);     // common path suffix (UTF-16) offset
        std::string vol;
        put32(vol, 0);
        put32(vol, f.drive_type);
        put32(vol, f.drive_serial);
        put32(vol, 0x10);
        vol += f.volume_label;
        vol += '\0';
        set32(vol, 0, (uint32_t)vol.size());
        li += vol;
        // Each offset is patched once the part before it is complete. Example: with an empty
        // label, the volume id is 17 bytes, so the base path starts at 36 + 17 = 53. A base path
        // "C:\a" and its zero then put the suffix at 58.
        set32(li, 16, (uint32_t)li.size());
        li += f.local_base_path;
        li += '\0';
        set32(li, 24, (uint32_t)li.size());
        li += f.common_path_suffix;
        li += '\0';
        set32(li, 28, (uint32_t)li.size());
        put_u16z(li, f.local_base_path_unicode.empty() ? cp936_to_utf16(f.local_base_path)
                                                        : f.local_base_path_unicode);
        set32(li, 32, (uint32_t)li.size());
        put_u16z(li, cp936_to_utf16(f.common_path_suffix));
        set32(li, 0, (uint32_t)li.size());
        o += li;
    }
    if (flags & kHasName) put_counted(o, f.name);
    if (flags & kHasRelativePath) put_counted(o, f.relative_path);
    if (flags & kHasWorkingDir) put_counted(o, f.working_dir);
    if (flags & kHasArguments) put_counted(o, f.arguments);
    if (flags & kHasIconLocation) put_counted(o, f.icon_location);
    put32(o, 0);  // terminal block
    return o;
}

bool parse(std::string_view bytes, File& f) {
    // The File is reset first, so fields of absent sections read as defaults, even after a failed
    // parse.
    f = File();
    Reader r{bytes};
    if (r.u32() != kHeaderSize) return false;
    std::string_view clsid = r.bytes(16);
    if (!r.ok || std::memcmp(clsid.data(), kLinkClsid, 16) != 0) return false;
    f.flags = r.u32();
    f.file_attributes = r.u32();
    f.creation_time = r.u64();
    f.access_time = r.u64();
    f.write_time = r.u64();
    f.file_size = r.u32();
    f.icon_index = (int32_t)r.u32();
    f.show_command = r.u32();
    f.hotkey = (uint16_t)r.u16();
    r.bytes(10);
    if (!r.ok) return false;

    if (f.flags & kHasLinkTargetIDList) {
        uint32_t n = r.u16();
        f.id_list.assign(r.bytes(n));
        if (!r.ok) return false;
    }
    // With kForceNoLinkInfo set, the block is not parsed or skipped, so the bytes that follow are
    // read as counted strings.
    if ((f.flags & kHasLinkInfo) && !(f.flags & kForceNoLinkInfo)) {
        size_t start = r.pos;
        uint32_t size = r.u32();
        if (!r.ok || size < 0x1C || size > bytes.size() - start) return false;
        if (!parse_link_info(bytes.substr(start, size), f)) return false;
        // The reader jumps past the declared size, so bytes after the offsets that were used do
        // not upset what follows.
        r.pos = start + size;
    }
    bool unicode = f.flags & kIsUnicode;
    auto counted = [&](std::u16string& out) {
        uint32_t n = r.u16();
        if (unicode) {
            std::string_view raw = r.bytes((size_t)n * 2);
            out.clear();
            for (size_t i = 0; i + 1 < raw.size(); i += 2)
                out += (char16_t)((uint8_t)raw[i] | (uint8_t)raw[i + 1] << 8);
        } else {
            // Without kIsUnicode, n counts CP936 bytes, which are converted to UTF-16.
            out = cp936_to_utf16(r.bytes(n));
        }
    };
    if (f.flags & kHasName) counted(f.name);
    if (f.flags & kHasRelativePath) counted(f.relative_path);
    if (f.flags & kHasWorkingDir) counted(f.working_dir);
    if (f.flags & kHasArguments) counted(f.arguments);
    if (f.flags & kHasIconLocation) counted(f.icon_location);
    if (!r.ok) return false;
    // Extra data blocks up to the terminal block.
    for (;;) {
        size_t start = r.pos;
        uint32_t size = r.u32();
        if (!r.ok) return false;
        // A size below 4 is the terminal block and ends a valid file. A stream that ends before it
        // fails at the u32 read above.
        if (size < 4) return true;
        // Block contents are not read, only skipped, and each must hold at least its size and
        // signature.
        if (size < 8 || size > bytes.size() - start) return false;
        r.pos = start + size;
    }
}

std::string target_path(const File& f) {
    std::string base =
        f.local_base_path_unicode.empty() ? f.local_base_path : utf16_to_cp936(f.local_base_path_unicode);
    // The UTF-16 base path is preferred when present and is converted to CP936 before the suffix
    // is added.
    return base + f.common_path_suffix;
}

}  // namespace lnk
