#include "setup_writer.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "cp936.h"
#include "fieldtable_core.h"
#include "lzw_encode.h"
#include "scramble.h"

namespace pack {

std::optional<std::string> Section::get(const std::string& key) const {
    for (const auto& [k, v] : entries)
        if (k == key) return v;
    return std::nullopt;
}

namespace {

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A value in double quotes keeps its blanks and knows the escapes \n (CR LF), \t, \" and \\.
bool unquote(const std::string& v, std::string& out) {
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') {
        out = v;
        return true;
    }
    out.clear();
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        char c = v[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 2 >= v.size()) return false;
        char n = v[++i];
        if (n == 'n')
            out += "\r\n";
        else if (n == 't')
            out += '\t';
        else if (n == '"' || n == '\\')
            out += n;
        else
            return false;
    }
    return true;
}

std::string join_path(const std::string& folder, const std::string& path) {
    if (path.empty() || path[0] == '/' || folder.empty()) return path;
    return folder + "/" + path;
}

// Line ends of a text file become CR LF, as the agreement edit shows them.
std::string to_crlf(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
        out += s[i];
    }
    return out;
}

constexpr int kAnyField = 4099;  // the longest field the setup program reads back whole

struct Builder {
    const Manifest& manifest;
    std::vector<std::string>& errors;
    std::vector<uint8_t>& out;
    std::string table;
    int column = -1;

    void add(const std::string& field) { AppendField(table, field.c_str(), 16, column); }
    void add_empty(int n) {
        for (int i = 0; i < n; ++i) add(std::string());
    }
    void error(const Section* s, const std::string& what) {
        errors.push_back((s ? "[" + s->name + "] (line " + std::to_string(s->line) + "): " : std::string()) + what);
    }

    // The field text of key in code page 936, checked against its limit.
    std::string text(const Section* s, const std::string& key, int limit, const char* why = nullptr) {
        if (s == nullptr) return std::string();
        std::optional<std::string> v = s->get(key);
        if (!v) return std::string();
        return convert(s, key, *v, limit, why);
    }
    std::string convert(const Section* s, const std::string& key, const std::string& utf8, int limit,
                        const char* why = nullptr) {
        std::string cp = utf8_to_cp936(utf8);
        if (cp936_to_utf8(cp) != utf8) {
            error(s, key + ": the text has characters that code page 936 cannot hold");
            return std::string();
        }
        for (char c : cp)
            if (c == '\0' || c == '\x07' || c == '\x08') {
                error(s, key + ": the text holds a byte 0x00, 0x07 or 0x08, which end fields");
                return std::string();
            }
        if (static_cast<int>(cp.size()) > limit) {
            error(s, key + ": " + std::to_string(cp.size()) + " bytes in code page 936, at most " +
                         std::to_string(limit) + " allowed" + (why ? std::string(" (") + why + ")" : std::string()));
            return std::string();
        }
        return cp;
    }

    // Appends a file's bytes to the appended data: its offset, or -1 when it cannot be read.
    int64_t append(const Section* s, const std::string& key, const std::vector<uint8_t>& bytes) {
        const int64_t at = static_cast<int64_t>(out.size());
        if (at + static_cast<int64_t>(bytes.size()) > INT32_MAX) {
            error(s, key + ": the setup file would pass 2 GiB, beyond its 32-bit offsets");
            return -1;
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
        return at;
    }

    // A picture or icon: size and offset fields (overridable as raw texts).
    void blob(const Section* s, const std::string& key, std::string& size_field, std::string& offset_field) {
        size_field = "0";
        offset_field = "0";
        if (s == nullptr) return;
        if (std::optional<std::string> path = s->get(key); path && !path->empty()) {
            std::vector<uint8_t> bytes;
            if (!read_file(join_path(manifest.folder, *path), bytes)) {
                error(s, key + ": cannot read " + *path);
            } else if (int64_t at = append(s, key, bytes); at >= 0) {
                size_field = std::to_string(bytes.size());
                offset_field = std::to_string(at);
            }
        }
        if (s->get(key + "-size")) size_field = text(s, key + "-size", 19);
        if (s->get(key + "-offset")) offset_field = text(s, key + "-offset", 19);
    }
};

const Section* find_section(const Manifest& m, const std::string& name) {
    for (const Section& s : m.sections)
        if (s.name == name) return &s;
    return nullptr;
}

const std::map<std::string, std::set<std::string>>& known_keys() {
    static const std::map<std::string, std::set<std::string>> keys = {
        {"pack", {"end-record"}},
        {"page", {"text1", "text2", "text3", "text4", "text5", "text6", "text7", "text8", "agreement", "agreement-file"}},
        {"general",
         {"title", "readme", "program", "side-picture", "side-picture-size", "side-picture-offset", "icon", "icon-size",
          "icon-offset", "type1-program", "type1-ext", "type2-program", "type2-ext"}},
        {"window",
         {"backdrop", "backdrop-picture", "backdrop-picture-size", "backdrop-picture-offset", "backdrop-caption",
          "backdrop-colour", "backdrop-caption-bar", "splash-picture", "splash-picture-size", "splash-picture-offset",
          "preparing-caption", "preparing-text", "splash-time"}},
        {"registry", {"key1", "key2", "value1", "value2", "software-key", "company"}},
        {"file",
         {"source", "name", "folder", "subfolder", "shortcuts", "copy", "size", "offset", "packed", "description",
          "shortcut-subfolder"}},
    };
    return keys;
}

// The number of texts of each wizard page that the wizard shows.
constexpr int kShownTexts[5] = {8, 2, 4, 1, 3};

}  // namespace

bool parse_manifest(const std::string& text, const std::string& folder, Manifest& out, std::string& error) {
    out = Manifest{};
    out.folder = folder;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        std::string t = trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        if (t.front() == '[') {
            if (t.back() != ']') {
                error = "line " + std::to_string(number) + ": a section name ends with ']'";
                return false;
            }
            Section s;
            s.name = trim(t.substr(1, t.size() - 2));
            s.line = number;
            std::string kind = s.name.compare(0, 4, "page") == 0 ? "page" : s.name;
            if (!known_keys().count(kind) ||
                (kind == "page" && (s.name.size() != 5 || s.name[4] < '1' || s.name[4] > '5'))) {
                error = "line " + std::to_string(number) + ": unknown section [" + s.name + "]";
                return false;
            }
            if (s.name != "file" && find_section(out, s.name)) {
                error = "line " + std::to_string(number) + ": section [" + s.name + "] given twice";
                return false;
            }
            out.sections.push_back(std::move(s));
            continue;
        }
        size_t eq = t.find('=');
        if (eq == std::string::npos || out.sections.empty()) {
            error = "line " + std::to_string(number) + ": expected key = value inside a section";
            return false;
        }
        Section& s = out.sections.back();
        std::string key = trim(t.substr(0, eq));
        std::string value;
        if (!unquote(trim(t.substr(eq + 1)), value)) {
            error = "line " + std::to_string(number) + ": bad escape in a quoted value";
            return false;
        }
        std::string kind = s.name.compare(0, 4, "page") == 0 ? "page" : s.name;
        if (!known_keys().at(kind).count(key)) {
            error = "line " + std::to_string(number) + ": unknown key '" + key + "' in [" + s.name + "]";
            return false;
        }
        if (s.get(key)) {
            error = "line " + std::to_string(number) + ": key '" + key + "' given twice";
            return false;
        }
        s.entries.emplace_back(key, value);
    }
    return true;
}

bool load_manifest(const std::string& path, Manifest& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!read_file(path, bytes)) {
        error = "cannot read the manifest " + path;
        return false;
    }
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    return parse_manifest(std::string(bytes.begin(), bytes.end()), folder, out, error);
}

bool build_setup(const std::vector<uint8_t>& image, const Manifest& manifest, const std::string& key, SetupImage& result,
                 std::vector<std::string>& errors) {
    errors.clear();
    result = SetupImage{};
    std::vector<uint8_t>& out = result.bytes;
    out = image;
    Builder b{manifest, errors, out, std::string(), -1};

    const Section* general = find_section(manifest, "general");
    const Section* window = find_section(manifest, "window");
    const Section* registry = find_section(manifest, "registry");
    const Section* options = find_section(manifest, "pack");

    // Appended data: pictures and icon, then the files.
    std::string side_size, side_offset, icon_size, icon_offset, back_size, back_offset, splash_size, splash_offset;
    b.blob(general, "side-picture", side_size, side_offset);
    b.blob(general, "icon", icon_size, icon_offset);
    b.blob(window, "backdrop-picture", back_size, back_offset);
    b.blob(window, "splash-picture", splash_size, splash_offset);

    struct FileFields {
        std::string f[10];
    };
    std::vector<FileFields> files;
    for (const Section& s : manifest.sections) {
        if (s.name != "file") continue;
        FileFields ff;
        ff.f[0] = b.text(&s, "name", 255);
        if (ff.f[0].empty()) b.error(&s, "name: a file needs a name (an empty name ends the file list)");
        ff.f[1] = b.text(&s, "folder", kAnyField);
        ff.f[2] = b.text(&s, "subfolder", 127);
        ff.f[3] = s.get("shortcuts") ? b.text(&s, "shortcuts", kAnyField) : "0";
        ff.f[4] = b.text(&s, "copy", kAnyField);
        ff.f[7] = b.text(&s, "packed", kAnyField);
        ff.f[8] = b.text(&s, "description", 63);
        ff.f[9] = b.text(&s, "shortcut-subfolder", 127);
        ff.f[5] = "0";
        ff.f[6] = "0";
        if (std::optional<std::string> src = s.get("source"); src && !src->empty()) {
            std::vector<uint8_t> bytes;
            if (!read_file(join_path(manifest.folder, *src), bytes)) {
                b.error(&s, "source: cannot read " + *src);
            } else {
                if (ff.f[7] == "TRUE") bytes = make_kmrw_container({KmrwMember{ff.f[0], bytes}});
                if (int64_t at = b.append(&s, "source", bytes); at >= 0) {
                    ff.f[5] = std::to_string(bytes.size());
                    ff.f[6] = std::to_string(at);
                }
            }
        } else if (!s.get("size") || !s.get("offset")) {
            b.error(&s, "source: a file needs its source, or both size and offset");
        }
        if (s.get("size")) ff.f[5] = b.text(&s, "size", kAnyField);
        if (s.get("offset")) ff.f[6] = b.text(&s, "offset", kAnyField);
        files.push_back(ff);
    }

    // Records 1-5: the page texts.
    for (int page = 1; page <= 5; ++page) {
        const Section* s = find_section(manifest, "page" + std::to_string(page));
        for (int i = 1; i <= 8; ++i) {
            const std::string k = "text" + std::to_string(i);
            if (page == 2 && i == 3) {
                if (s && s->get(k)) b.error(s, "text3: page 2 takes its field 3 as the agreement text");
                std::string agreement;
                if (s && s->get("agreement") && s->get("agreement-file"))
                    b.error(s, "agreement: give the agreement text or its file, not both");
                if (s && s->get("agreement")) agreement = b.text(s, "agreement", 4096, "the agreement the wizard shows");
                if (s && s->get("agreement-file")) {
                    std::vector<uint8_t> bytes;
                    std::string path = *s->get("agreement-file");
                    if (!read_file(join_path(manifest.folder, path), bytes)) {
                        b.error(s, "agreement-file: cannot read " + path);
                    } else {
                        std::string t(bytes.begin(), bytes.end());
                        if (t.compare(0, 3, "\xEF\xBB\xBF") == 0) t.erase(0, 3);
                        agreement = b.convert(s, "agreement-file", to_crlf(t), 4096, "the agreement the wizard shows");
                    }
                }
                b.add(agreement);
                continue;
            }
            if (s && (s->get("agreement") || s->get("agreement-file")) && page != 2 && i == 1)
                b.error(s, "agreement: only page 2 has an agreement text");
            const bool shown = i <= kShownTexts[page - 1];
            b.add(b.text(s, k, shown ? 47 : 255, shown ? "the wizard shows page texts of at most 47 bytes" : nullptr));
        }
        b.add_empty(8);
    }

    // Record 6: general.
    b.add(b.text(general, "title", 255));
    b.add(b.text(general, "readme", 255));
    b.add(b.text(general, "program", 255));
    b.add(side_size);
    b.add(side_offset);
    b.add(icon_size);
    b.add(icon_offset);
    b.add(b.text(general, "type1-program", 254));
    b.add(b.text(general, "type1-ext", 3));
    b.add(b.text(general, "type2-program", 254));
    b.add(b.text(general, "type2-ext", 3));
    b.add_empty(5);

    // Record 7: window.
    b.add(b.text(window, "backdrop", 19));
    b.add(back_size);
    b.add(back_offset);
    b.add(b.text(window, "backdrop-caption", 67));
    b.add(window && window->get("backdrop-colour") ? b.text(window, "backdrop-colour", 19) : "0");
    b.add(b.text(window, "backdrop-caption-bar", 19));
    b.add(splash_size);
    b.add(splash_offset);
    b.add(b.text(window, "preparing-caption", 64));
    b.add(b.text(window, "preparing-text", 66));
    b.add(window && window->get("splash-time") ? b.text(window, "splash-time", 19) : "0");
    b.add_empty(5);

    // Record 8: registry. Fields 1-5 travel into the uninstall data block, whose fields stay under 532.
    const char* tail = "it travels into the uninstall data block";
    b.add(b.text(registry, "key1", 531, tail));
    b.add(b.text(registry, "key2", 531, tail));
    b.add(b.text(registry, "value1", 531, tail));
    b.add(b.text(registry, "value2", 531, tail));
    b.add(b.text(registry, "software-key", 531, tail));
    b.add(b.text(registry, "company", kAnyField));
    b.add_empty(10);

    // Records 9 and after: the files, ended by a record with an empty name.
    for (const FileFields& ff : files) {
        for (const std::string& f : ff.f) b.add(f);
        b.add_empty(6);
    }
    bool end_record = true;
    if (options && options->get("end-record")) {
        std::string v = *options->get("end-record");
        if (v == "no")
            end_record = false;
        else if (v != "yes")
            b.error(options, "end-record: yes or no");
    }
    if (end_record) b.add_empty(16);

    if (!errors.empty()) return false;

    // The scrambled block and the trailer.
    if (static_cast<int64_t>(out.size()) + static_cast<int64_t>(b.table.size()) > INT32_MAX) {
        errors.push_back("the setup file would pass 2 GiB, beyond its 32-bit offsets");
        return false;
    }
    result.table = b.table;
    result.block_seek = static_cast<int32_t>(out.size());
    result.block_len = static_cast<int32_t>(b.table.size());
    std::vector<uint8_t> block(b.table.begin(), b.table.end());
    Scramble(block.data(), static_cast<int>(block.size()), key.c_str());
    out.insert(out.end(), block.begin(), block.end());
    char trailer[64];
    int n = snprintf(trailer, sizeof trailer, "&LEN:%d,SEEK:%d.", static_cast<int>(result.block_len),
                     static_cast<int>(result.block_seek));
    out.insert(out.end(), trailer, trailer + n);
    return true;
}

bool read_file(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes, bool executable) {
    const std::string tmp = path + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (executable) chmod(tmp.c_str(), 0755);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace pack
