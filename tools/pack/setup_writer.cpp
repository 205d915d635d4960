/*
 * Builds a setup program file from three parts: the setup image, then each file the manifest
 * names, and finally a scrambled field table with a text trailer giving its length and offset.
 * Each file is copied whole or LZW-coded into a one-member KMRW container. load_manifest and
 * parse_manifest turn an INI-like manifest into sections of key/value entries, refusing unknown
 * sections, unknown keys and duplicates. plan_setup then checks every value against its byte limit
 * in code page 936 and plans the input files, collecting all errors before any file is read. Only
 * when there are none does emit_setup append the files, fill the size and offset fields they left
 * open, and write the block. build_setup writes into memory, write_setup into a temporary file
 * renamed into place, and write_kmrw writes a container on its own.
 */
#include "setup_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

#include "cp936.h"
#include "fieldtable_core.h"
#include "lzw_encode.h"
#include "scramble.h"

namespace pack {

// Linear search for the first entry with the key; parse_manifest refuses a repeated key, so a
// section holds at most one.
std::optional<std::string> Section::get(const std::string& key) const {
    for (const auto& [k, v] : entries)
        if (k == key) return v;
    return std::nullopt;
}

namespace {

// Strips spaces, tabs and CR from both ends, so manifest lines ending in CR LF parse the same as
// lines ending in LF; an all-blank string becomes empty.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A value in double quotes keeps its blanks and knows the escapes \n (CR LF), \t, \" and \\.
bool unquote(const std::string& v, std::string& out) {
    // A value not wrapped in a pair of quotes, including a lone quote character, is taken as it
    // stands.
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
        // A backslash just before the closing quote has nothing to escape, so the value fails; for
        // the four characters "a\" this happens at i = 2, because 2 + 2 reaches the size.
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
    // A relative path is taken against the manifest's folder; an absolute path or an empty folder
    // leaves it unchanged, and an empty path stays empty.
    if (path.empty() || path[0] == '/' || folder.empty()) return path;
    return folder + "/" + path;
}

// Line ends of a text file become CR LF, as the agreement edit shows them.
std::string to_crlf(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A LF already preceded by CR is left alone, so "a\r\nb\nc" becomes "a\r\nb\r\nc" without
        // doubling the first CR.
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
        out += s[i];
    }
    return out;
}

constexpr size_t kChunk = 1 << 20;  // inputs are read, and packed streams written, a piece this big at a time

std::string system_error(int err) { return std::strerror(err); }

// An input file opened for reading, checked again on its descriptor: still a regular file of the
// size that was planned with.
class Input {
public:
    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input() {
        if (fd_ >= 0) ::close(fd_);
    }
    // size is the value check_input reported while planning, so a file that changed kind or length
    // since then is refused rather than producing recorded sizes that disagree with the bytes
    // written.
    bool open(const std::string& path, int64_t size, std::string& why) {
        // Not blocking: a path that became a FIFO after its check must not hang the open.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) {
            why = "cannot read " + path + ": " + system_error(errno);
            return false;
        }
        struct stat st {};
        if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != size) {
            why = path + " changed while it was being packed";
            return false;
        }
        const int flags = fcntl(fd_, F_GETFL);
        // Blocking mode is restored once the descriptor is known to be a regular file, so later
        // reads wait for data normally.
        if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
        path_ = path;
        return true;
    }
    // Reads exactly n bytes; false with the reason when the file fails or ends first.
    bool read(uint8_t* into, size_t n, std::string& why) {
        while (n > 0) {
            const ssize_t got = ::read(fd_, into, n);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                why = "cannot read " + path_ + ": " + system_error(errno);
                return false;
            }
            if (got == 0) {
                why = path_ + " changed while it was being packed: it ended early";
                return false;
            }
            into += got;
            n -= static_cast<size_t>(got);
        }
        return true;
    }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

// Where the setup file or container goes: appended to at its end, patched where a size had to be
// written before it was known.
class Output {
public:
    virtual ~Output() = default;
    virtual bool write(const uint8_t* data, size_t n, std::string& why) = 0;
    virtual bool patch(int64_t at, const uint8_t* data, size_t n, std::string& why) = 0;
    // Appends n bytes of in, from its current position.
    virtual bool copy(Input& in, int64_t n, std::string& why) {
        // The buffer never exceeds kChunk, however large n is; for n of zero nothing is allocated
        // and the loop does not run.
        std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(n, kChunk)));
        while (n > 0) {
            const size_t k = static_cast<size_t>(std::min<int64_t>(n, kChunk));
            if (!in.read(buf.data(), k, why) || !write(buf.data(), k, why)) return false;
            n -= static_cast<int64_t>(k);
        }
        return true;
    }
    bool write(const std::vector<uint8_t>& v, std::string& why) { return write(v.data(), v.size(), why); }
    int64_t size() const { return size_; }

protected:
    int64_t size_ = 0;
};

class MemoryOutput : public Output {
public:
    // Wraps a vector that may already hold the image and counts its bytes, so size() reports
    // offsets in the whole setup file, image included.
    explicit MemoryOutput(std::vector<uint8_t>& bytes) : bytes_(bytes) { size_ = static_cast<int64_t>(bytes.size()); }
    bool write(const uint8_t* data, size_t n, std::string&) override {
        bytes_.insert(bytes_.end(), data, data + n);
        size_ += static_cast<int64_t>(n);
        return true;
    }
    bool patch(int64_t at, const uint8_t* data, size_t n, std::string&) override {
        // The caller must patch only bytes already written, because memcpy writes straight into
        // the vector's storage.
        std::memcpy(bytes_.data() + at, data, n);
        return true;
    }

private:
    std::vector<uint8_t>& bytes_;
};

// A file written under a temporary name beside its final one; commit renames it into place, and
// a file that is not committed is removed.
class FileOutput : public Output {
public:
    FileOutput() = default;
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;
    ~FileOutput() override {
        if (fd_ >= 0) ::close(fd_);
        // temp_ is cleared only by a successful commit, so every failure path leaves no partial
        // output file behind.
        if (!temp_.empty()) ::unlink(temp_.c_str());
    }
    bool create(const std::string& path, std::string& why) {
        path_ = path;
        // mkostemp replaces the six X characters with a unique suffix and creates the file in the
        // destination's folder, so commit's rename only moves it within that folder.
        std::string name = path + ".XXXXXX";
        fd_ = mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) return fail(why, errno);
        temp_ = name;
        return true;
    }
    bool write(const uint8_t* data, size_t n, std::string& why) override {
        while (n > 0) {
            const ssize_t put = ::write(fd_, data, n);
            if (put < 0 && errno == EINTR) continue;
            // A write that returns zero is treated as an I/O error so the loop cannot spin
            // forever.
            if (put <= 0) return fail(why, put < 0 ? errno : EIO);
            data += put;
            n -= static_cast<size_t>(put);
            size_ += put;
        }
        return true;
    }
    bool patch(int64_t at, const uint8_t* data, size_t n, std::string& why) override {
        while (n > 0) {
            // pwrite writes at an absolute offset without moving the file position, so appends
            // continue at the end afterwards; size_ is unchanged because patching overwrites.
            const ssize_t put = ::pwrite(fd_, data, n, at);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return fail(why, put < 0 ? errno : EIO);
            data += put;
            n -= static_cast<size_t>(put);
            at += put;
        }
        return true;
    }
    // The kernel copies between the files where it can.
    bool copy(Input& in, int64_t n, std::string& why) override {
        while (n > 0) {
            // Each call asks for at most 1 GiB; the loop repeats until all n bytes are moved.
            const size_t k = static_cast<size_t>(std::min<int64_t>(n, int64_t{1} << 30));
            const ssize_t put = ::copy_file_range(in.fd(), nullptr, fd_, nullptr, k, 0);
            if (put < 0 && errno == EINTR) continue;
            // Files or a kernel that cannot copy this way: read and write instead, from where it stopped.
            if (put < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
                return Output::copy(in, n, why);
            if (put < 0) return fail(why, errno);
            if (put == 0) {
                why = in.path() + " changed while it was being packed: it ended early";
                return false;
            }
            // With null offsets copy_file_range advances both file positions, so a later fallback
            // to Output::copy and further appends carry on from the right place.
            n -= put;
            size_ += put;
        }
        return true;
    }
    bool commit(bool executable, std::string& why) {
        // The setup program gets mode 0755 and a bare container 0644; a failing close also refuses
        // the file, and fd_ is reset either way so the destructor does not close it twice.
        if (fchmod(fd_, executable ? 0755 : 0644) != 0 || ::close(fd_) != 0) {
            fd_ = -1;
            return fail(why, errno);
        }
        fd_ = -1;
        // When the rename fails, temp_ stays set, so the destructor removes the temporary file.
        if (std::rename(temp_.c_str(), path_.c_str()) != 0) return fail(why, errno);
        temp_.clear();
        return true;
    }

private:
    bool fail(std::string& why, int err) {
        why = "cannot write " + path_ + ": " + system_error(err);
        return false;
    }
    int fd_ = -1;
    std::string path_, temp_;
};

// Appends a KMRW container with one member, the n bytes of in, LZW-coded as they are read; the two
// sizes of the member's entry are written once the stream is done. The container stays within
// limit bytes of the output's size, or nothing more is written and the result is false.
bool append_container(Output& out, Input& in, int64_t n, const std::string& name, int64_t limit, bool& too_big,
                      std::string& why) {
    too_big = false;
    // The entry is written with 0 as its second size; the patch at the end replaces it with the
    // number of LZW bytes, at kKmrwEntryPackedAt within the entry.
    const std::vector<uint8_t> head = kmrw_head();
    const std::vector<uint8_t> entry = kmrw_entry(static_cast<uint32_t>(n), 0, name);
    const int64_t entry_at = out.size() + static_cast<int64_t>(head.size());
    if (!out.write(head, why) || !out.write(entry, why)) return false;
    LzwEncoder enc;
    // The buffer holds at least one byte, so data() is usable for an empty input, and at most
    // kChunk.
    std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(n, 1), kChunk)));
    std::vector<uint8_t> codes;
    int64_t packed = 0;
    // Moves the encoder's coded bytes out and appends them, unless that would carry the output
    // past limit; too_big then tells the caller the failure was one of size, and why is left
    // untouched.
    auto flush = [&]() {
        codes.clear();
        enc.take(codes);
        if (out.size() + static_cast<int64_t>(codes.size()) > limit) {
            too_big = true;
            return false;
        }
        packed += static_cast<int64_t>(codes.size());
        return out.write(codes, why);
    };
    for (int64_t left = n; left > 0;) {
        const size_t k = static_cast<size_t>(std::min<int64_t>(left, kChunk));
        if (!in.read(buf.data(), k, why)) return false;
        enc.feed(buf.data(), k);
        left -= static_cast<int64_t>(k);
        // Coded bytes are written out once a chunk's worth has built up, which keeps memory
        // bounded for large inputs.
        if (enc.pending() >= kChunk && !flush()) return false;
    }
    // finish ends the stream, and the final flush writes whatever remains, also for an empty
    // input.
    enc.finish();
    if (!flush()) return false;
    uint8_t size[4];
    // packed counts only the coded bytes, not the head or the entry.
    kmrw_put_u32(size, static_cast<uint32_t>(packed));
    return out.patch(entry_at + static_cast<int64_t>(kKmrwEntryPackedAt), size, 4, why);
}

// A member name or text in code page 936; empty when a character cannot be held.
std::optional<std::string> to_cp936(const std::string& utf8) {
    // The text is converted and then converted back; a result that differs from the input means
    // some character has no code page 936 form.
    std::string cp = utf8_to_cp936(utf8);
    if (cp936_to_utf8(cp) != utf8) return std::nullopt;
    return cp;
}

constexpr int kAnyField = 4099;  // the longest field the setup program reads back whole
constexpr int64_t kMaxAgreementFile = 16384;  // a bigger file is over 4096 bytes in code page 936 for sure

// One file of the appended data: checked when planned, read only when written.
struct Piece {
    // The manifest section and key are kept only to name the source of an error.
    const Section* section;
    std::string key;   // the manifest key that names it
    std::string path;  // the host path
    int64_t size = 0;
    bool packed = false;
    std::string member;  // the member name of a packed file, code page 936
    int size_field = -1;    // the fields its stored size and offset fill, -1 when given as texts
    int offset_field = -1;
};

// A field whose text is known, or the size or offset of a piece, known once it is written.
struct Field {
    std::string text;
    // An index into Builder::pieces, or -1 for a fixed text; size picks which of the piece's two
    // numbers fills the field.
    int piece = -1;
    bool size = false;
};

// fields collects the table in record order and pieces the files to append. errors is the caller's
// vector, so planning goes on after a refusal and reports all of them.
struct Builder {
    const Manifest& manifest;
    std::vector<std::string>& errors;
    std::vector<std::string> fields;
    std::vector<Piece> pieces;

    void add(const std::string& field) { fields.push_back(field); }
    void add(const Field& f) {
        // Records the index this field will have, so emit_setup can write the piece's size or
        // offset there once it is known; the text pushed now is an empty placeholder.
        if (f.piece >= 0) (f.size ? pieces[f.piece].size_field : pieces[f.piece].offset_field) = static_cast<int>(fields.size());
        fields.push_back(f.text);
    }
    void add_empty(int n) {
        for (int i = 0; i < n; ++i) add(std::string());
    }
    void error(const Section* s, const std::string& what) {
        std::string where = manifest.path.empty() ? std::string() : manifest.path + ": ";
        if (s) where += "[" + s->name + "] (line " + std::to_string(s->line) + "): ";
        errors.push_back(where + what);
    }

    // The field text of key in code page 936, checked against its limit.
    std::string text(const Section* s, const std::string& key, int limit, const char* why = nullptr) {
        // A missing section or key yields an empty text with no error; only values that are given
        // are checked.
        if (s == nullptr) return std::string();
        std::optional<std::string> v = s->get(key);
        if (!v) return std::string();
        return convert(s, key, *v, limit, why);
    }
    std::string convert(const Section* s, const std::string& key, const std::string& utf8, int limit,
                        const char* why = nullptr) {
        std::optional<std::string> cp = to_cp936(utf8);
        if (!cp) {
            error(s, key + ": the text has characters that code page 936 cannot hold");
            return std::string();
        }
        for (char c : *cp)
            if (c == '\0' || c == '\x07' || c == '\x08') {
                error(s, key + ": the text holds a byte 0x00, 0x07 or 0x08, which end fields");
                return std::string();
            }
        // The limit counts bytes after conversion, and Chinese characters take two bytes each in
        // code page 936, so 24 of them (48 bytes) exceed a 47-byte limit.
        if (static_cast<int>(cp->size()) > limit) {
            error(s, key + ": " + std::to_string(cp->size()) + " bytes in code page 936, at most " +
                         std::to_string(limit) + " allowed" + (why ? std::string(" (") + why + ")" : std::string()));
            return std::string();
        }
        return *cp;
    }

    // Plans a file of the appended data: the index of its piece, or -1 when it is refused.
    int plan(const Section* s, const std::string& key, const std::string& path, bool packed = false,
             const std::string& member = std::string()) {
        // Only the host file's kind and size are checked now; its bytes are read later by
        // emit_setup. A refused file adds an error and no piece.
        std::string why;
        const std::string host = join_path(manifest.folder, path);
        std::optional<int64_t> size = check_input(host, why);
        if (!size) {
            error(s, key + ": " + why);
            return -1;
        }
        pieces.push_back(Piece{s, key, host, *size, packed, member});
        return static_cast<int>(pieces.size()) - 1;
    }

    // A picture or icon: size and offset fields (overridable as raw texts).
    void blob(const Section* s, const std::string& key, Field& size_field, Field& offset_field) {
        // Without a picture both fields are "0". A path plans a piece, and a given -size or
        // -offset key then replaces that field with its text; the file is still appended, but the
        // overridden field is not filled in from it.
        size_field = Field{"0"};
        offset_field = Field{"0"};
        if (s == nullptr) return;
        if (std::optional<std::string> path = s->get(key); path && !path->empty()) {
            if (int p = plan(s, key, *path); p >= 0) {
                size_field = Field{"", p, true};
                offset_field = Field{"", p, false};
            }
        }
        if (s->get(key + "-size")) size_field = Field{text(s, key + "-size", 19)};
        if (s->get(key + "-offset")) offset_field = Field{text(s, key + "-offset", 19)};
    }

    // The agreement file: a small text, read here.
    std::optional<std::string> agreement_file(const Section* s, const std::string& path) {
        std::string why;
        const std::string host = join_path(manifest.folder, path);
        std::optional<int64_t> size = check_input(host, why);
        // The byte count is only a first bound; convert checks the 4096-byte limit again after the
        // text is in code page 936.
        if (size && *size > kMaxAgreementFile) {
            error(s, "agreement-file: " + path + " is " + std::to_string(*size) +
                         " bytes, more than the 4096 bytes in code page 936 that the agreement the wizard shows takes");
            return std::nullopt;
        }
        // value_or(0) avoids sizing the buffer from a missing value; the condition below then
        // reports check_input's reason.
        std::vector<uint8_t> bytes(static_cast<size_t>(size.value_or(0)));
        Input in;
        if (!size || !in.open(host, *size, why) || !in.read(bytes.data(), bytes.size(), why)) {
            error(s, "agreement-file: " + why);
            return std::nullopt;
        }
        return std::string(bytes.begin(), bytes.end());
    }
};

const Section* find_section(const Manifest& m, const std::string& name) {
    for (const Section& s : m.sections)
        if (s.name == name) return &s;
    return nullptr;
}

// Maps each allowed section to the keys it may hold; page1 to page5 share the "page" entry, and
// the map is built on first call.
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


// The fields of the setup data block and the files to append, with every refusal in b.errors.
void plan_setup(Builder& b, const std::string& key, int64_t image_size) {
    const Manifest& manifest = b.manifest;
    if (key.empty())
        b.errors.push_back("--key: the key may not be empty: the setup program reads a block under an empty key as "
                           "plain text, so the setup file could never load");

    // An absent section gives nullptr, and every lookup on it yields an empty text or a default.
    const Section* general = find_section(manifest, "general");
    const Section* window = find_section(manifest, "window");
    const Section* registry = find_section(manifest, "registry");
    const Section* options = find_section(manifest, "pack");

    // Appended data: pictures and icon, then the files.
    Field side_size, side_offset, icon_size, icon_offset, back_size, back_offset, splash_size, splash_offset;
    // Planning order is append order: side picture, icon, backdrop, splash, then the files in
    // manifest order.
    b.blob(general, "side-picture", side_size, side_offset);
    b.blob(general, "icon", icon_size, icon_offset);
    b.blob(window, "backdrop-picture", back_size, back_offset);
    b.blob(window, "splash-picture", splash_size, splash_offset);

    struct FileFields {
        // f[5] and f[6] stay empty here; the size and offset fields take their places when the
        // record is written.
        std::string f[10];
        Field size{"0"}, offset{"0"};
    };
    std::vector<FileFields> files;
    for (const Section& s : manifest.sections) {
        if (s.name != "file") continue;
        FileFields ff;
        ff.f[0] = b.text(&s, "name", 255);
        if (ff.f[0].empty()) b.error(&s, "name: a file needs a name (an empty name ends the file list)");
        ff.f[1] = b.text(&s, "folder", kAnyField);
        ff.f[2] = b.text(&s, "subfolder", 127);
        // shortcuts defaults to "0" only when the key is absent; a given empty value stays empty.
        ff.f[3] = s.get("shortcuts") ? b.text(&s, "shortcuts", kAnyField) : "0";
        ff.f[4] = b.text(&s, "copy", kAnyField);
        ff.f[7] = b.text(&s, "packed", kAnyField);
        ff.f[8] = b.text(&s, "description", 63);
        ff.f[9] = b.text(&s, "shortcut-subfolder", 127);
        if (std::optional<std::string> src = s.get("source"); src && !src->empty()) {
            // A file is packed only when its packed value is exactly TRUE, and its converted name
            // becomes the container's member name.
            if (int p = b.plan(&s, "source", *src, ff.f[7] == "TRUE", ff.f[0]); p >= 0) {
                ff.size = Field{"", p, true};
                ff.offset = Field{"", p, false};
            }
        } else if (!s.get("size") || !s.get("offset")) {
            // Without a source, both size and offset must be given as texts, since nothing is
            // appended for the file.
            b.error(&s, "source: a file needs its source, or both size and offset");
        }
        if (s.get("size")) ff.size = Field{b.text(&s, "size", kAnyField)};
        if (s.get("offset")) ff.offset = Field{b.text(&s, "offset", kAnyField)};
        files.push_back(ff);
    }

    // Nothing is read before the sizes are known to fit the format's offsets.
    int64_t total = image_size;
    // A packed piece counts only its container minimum plus the name, because the coded length is
    // unknown before coding; emit_setup checks the real size as it writes.
    for (const Piece& p : b.pieces)
        total += p.packed ? static_cast<int64_t>(kKmrwMinSize + p.member.size()) : p.size;
    if (total > kMaxFileSize)
        b.errors.push_back("the setup file would be over " + std::to_string(kMaxFileSize) +
                           " bytes, beyond its 32-bit offsets (" + std::to_string(total) + " bytes at least)");

    // Records 1-5: the page texts.
    for (int page = 1; page <= 5; ++page) {
        // Each page makes a 16-field record, eight texts and then eight empty fields; a missing
        // page section gives empty texts.
        const Section* s = find_section(manifest, "page" + std::to_string(page));
        for (int i = 1; i <= 8; ++i) {
            const std::string k = "text" + std::to_string(i);
            // Page 2's field 3 holds the agreement, so text3 there is refused.
            if (page == 2 && i == 3) {
                if (s && s->get(k)) b.error(s, "text3: page 2 takes its field 3 as the agreement text");
                std::string agreement;
                if (s && s->get("agreement") && s->get("agreement-file"))
                    b.error(s, "agreement: give the agreement text or its file, not both");
                if (s && s->get("agreement")) agreement = b.text(s, "agreement", 4096, "the agreement the wizard shows");
                if (s && s->get("agreement-file")) {
                    if (std::optional<std::string> t = b.agreement_file(s, *s->get("agreement-file"))) {
                        // A UTF-8 byte order mark is removed before conversion so it does not
                        // become part of the agreement text.
                        if (t->compare(0, 3, "\xEF\xBB\xBF") == 0) t->erase(0, 3);
                        agreement = b.convert(s, "agreement-file", to_crlf(*t), 4096, "the agreement the wizard shows");
                    }
                }
                b.add(agreement);
                continue;
            }
            if (s && (s->get("agreement") || s->get("agreement-file")) && page != 2 && i == 1)
                b.error(s, "agreement: only page 2 has an agreement text");
            // For example, page 4 shows one text, so its text1 may take 47 bytes and text2 to
            // text8 may take 255.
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
    // backdrop-colour and splash-time default to "0" when not given.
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
        // Fields 0 to 4 are name, folder, subfolder, shortcuts and copy, then size and offset,
        // then packed, description and shortcut-subfolder.
        for (int i = 0; i < 10; ++i) {
            if (i == 5)
                b.add(ff.size);
            else if (i == 6)
                b.add(ff.offset);
            else
                b.add(ff.f[i]);
        }
        b.add_empty(6);
    }
    // By default 16 empty fields end the list, their empty name marking the end; "no" leaves them
    // out, and any other value is refused.
    bool end_record = true;
    if (options && options->get("end-record")) {
        std::string v = *options->get("end-record");
        if (v == "no")
            end_record = false;
        else if (v != "yes")
            b.error(options, "end-record: yes or no");
    }
    if (end_record) b.add_empty(16);
}

std::string too_big_message() {
    return "the setup file would be over " + std::to_string(kMaxFileSize) + " bytes, beyond its 32-bit offsets";
}

// Appends the planned files, then the scrambled block and the trailer.
bool emit_setup(Builder& b, const std::string& key, Output& out, SetupImage* result) {
    // A piece's offset is the output size before it, and its size is the number of bytes it added,
    // which for a packed file is the whole container. For example, after a 100000-byte image a
    // 5000-byte side picture gets offset "100000" and size "5000".
    for (Piece& p : b.pieces) {
        std::string why;
        Input in;
        const int64_t at = out.size();
        bool too_big = false;
        bool ok = in.open(p.path, p.size, why);
        if (ok && p.packed)
            ok = append_container(out, in, p.size, p.member, kMaxFileSize, too_big, why);
        else if (ok && at + p.size > kMaxFileSize)
            ok = false, too_big = true;
        else if (ok)
            ok = out.copy(in, p.size, why);
        if (!ok) {
            // The first failure stops emitting; a FileOutput that is never committed is removed by
            // its destructor.
            b.error(p.section, p.key + ": " + (too_big ? too_big_message() : why));
            return false;
        }
        if (p.size_field >= 0) b.fields[static_cast<size_t>(p.size_field)] = std::to_string(out.size() - at);
        if (p.offset_field >= 0) b.fields[static_cast<size_t>(p.offset_field)] = std::to_string(at);
    }

    std::string table;
    int column = -1;
    // Every field, the filled-in sizes and offsets included, goes into table, with column carrying
    // state from one call to the next.
    for (const std::string& f : b.fields) AppendField(table, f.c_str(), 16, column);
    if (out.size() + static_cast<int64_t>(table.size()) > kMaxFileSize) {
        b.errors.push_back(too_big_message());
        return false;
    }
    // The block begins at the current end of the output, and the check above keeps its end within
    // kMaxFileSize.
    const int32_t seek = static_cast<int32_t>(out.size());
    const int32_t len = static_cast<int32_t>(table.size());
    std::vector<uint8_t> block(table.begin(), table.end());
    Scramble(block.data(), static_cast<int>(block.size()), key.c_str());
    char trailer[64];
    // A 3000-byte block at offset 105000 gives the trailer "&LEN:3000,SEEK:105000.".
    const int n = snprintf(trailer, sizeof trailer, "&LEN:%d,SEEK:%d.", static_cast<int>(len), static_cast<int>(seek));
    std::string why;
    if (!out.write(block, why) || !out.write(reinterpret_cast<const uint8_t*>(trailer), static_cast<size_t>(n), why)) {
        b.errors.push_back(why);
        return false;
    }
    // result receives the table as it was before scrambling, along with where the block lies.
    if (result) {
        result->table = table;
        result->block_seek = seek;
        result->block_len = len;
    }
    return true;
}

}  // namespace

std::optional<int64_t> check_input(const std::string& path, std::string& why) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is accepted; the size returned is
    // the one Input::open later demands.
    if (::stat(path.c_str(), &st) != 0) {
        why = "cannot read " + path + ": " + system_error(errno);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        why = path + " is a folder, not a file";
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        why = path + " is not a regular file";
        return std::nullopt;
    }
    if (st.st_size > kMaxFileSize) {
        why = path + " is " + std::to_string(st.st_size) + " bytes, over the " + std::to_string(kMaxFileSize) +
              " bytes that the format's 32-bit sizes and offsets allow";
        return std::nullopt;
    }
    return static_cast<int64_t>(st.st_size);
}

bool parse_manifest(const std::string& text, const std::string& folder, Manifest& out,
                    std::vector<std::string>& errors) {
    // out is reset first; the result counts only errors added here, so entries already in the
    // caller's vector do not fail the parse.
    out = Manifest{};
    out.folder = folder;
    const size_t errors_before = errors.size();
    auto refuse = [&](int number, const std::string& what) {
        errors.push_back("line " + std::to_string(number) + ": " + what);
    };
    Section ignored;               // takes the lines of a refused section, which are not checked further
    Section* current = nullptr;    // where key lines go; nullptr before the first section
    bool checking = false;         // whether the keys of the current section are checked
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A UTF-8 byte order mark is removed from the first line only.
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        std::string t = trim(line);
        // Blank lines and lines starting with # or ; are skipped.
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        if (t.front() == '[') {
            // Each header first points current at ignored, so keys after a refused header are
            // skipped silently and never land in the previous section. This also happens before
            // the push_back below, so current never points at an element the vector has moved.
            current = &ignored;
            checking = false;
            if (t.back() != ']') {
                refuse(number, "a section name ends with ']'");
                continue;
            }
            Section s;
            s.name = trim(t.substr(1, t.size() - 2));
            s.line = number;
            // All page names share one key set, but only page1 to page5 are accepted; [page6] and
            // [pages] are refused.
            std::string kind = s.name.compare(0, 4, "page") == 0 ? "page" : s.name;
            if (!known_keys().count(kind) ||
                (kind == "page" && (s.name.size() != 5 || s.name[4] < '1' || s.name[4] > '5'))) {
                refuse(number, "unknown section [" + s.name + "]");
                continue;
            }
            // Only file sections may repeat; every other name may appear once.
            if (s.name != "file" && find_section(out, s.name)) {
                refuse(number, "section [" + s.name + "] given twice");
                continue;
            }
            out.sections.push_back(std::move(s));
            current = &out.sections.back();
            checking = true;
            continue;
        }
        size_t eq = t.find('=');
        // A line without '=', or a key line before any header, is refused even when its section is
        // being ignored.
        if (eq == std::string::npos || current == nullptr) {
            refuse(number, "expected key = value inside a section");
            continue;
        }
        if (!checking) continue;
        Section& s = *current;
        std::string key = trim(t.substr(0, eq));
        std::string value;
        // The key is trimmed, and the value is trimmed and then unquoted, so quotes are needed to
        // keep leading or trailing blanks: title = "  Hi " keeps them.
        if (!unquote(trim(t.substr(eq + 1)), value)) {
            refuse(number, "bad escape in a quoted value");
            continue;
        }
        std::string kind = s.name.compare(0, 4, "page") == 0 ? "page" : s.name;
        if (!known_keys().at(kind).count(key)) {
            refuse(number, "unknown key '" + key + "' in [" + s.name + "]");
            continue;
        }
        // Duplicates are checked within one section, so each file section may have its own name.
        if (s.get(key)) {
            refuse(number, "key '" + key + "' given twice");
            continue;
        }
        s.entries.emplace_back(key, value);
    }
    return errors.size() == errors_before;
}

bool parse_manifest(const std::string& text, const std::string& folder, Manifest& out, std::string& error) {
    std::vector<std::string> errors;
    const bool ok = parse_manifest(text, folder, out, errors);
    error.clear();
    // All messages are joined into one string, separated by newlines.
    for (const std::string& e : errors) error += (error.empty() ? "" : "\n") + e;
    return ok;
}

bool load_manifest(const std::string& path, Manifest& out, std::vector<std::string>& errors) {
    const size_t slash = path.rfind('/');
    // For "cfg/setup.ini" the folder is "cfg"; a bare file name gets ".".
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    std::string why;
    std::optional<int64_t> size = check_input(path, why);
    std::vector<uint8_t> bytes(static_cast<size_t>(size.value_or(0)));
    Input in;
    if (!size || !in.open(path, *size, why) || !in.read(bytes.data(), bytes.size(), why)) {
        // On a read failure out still gets its path and folder, so later error messages can name
        // the manifest.
        out = Manifest{};
        out.path = path;
        out.folder = folder;
        errors.push_back("the manifest: " + why);
        return false;
    }
    std::vector<std::string> found;
    const bool ok = parse_manifest(std::string(bytes.begin(), bytes.end()), folder, out, found);
    out.path = path;
    // Each parse error is prefixed with the manifest's path.
    for (const std::string& e : found) errors.push_back(path + ": " + e);
    return ok;
}

bool build_setup(const std::vector<uint8_t>& image, const Manifest& manifest, const std::string& key, SetupImage& result,
                 std::vector<std::string>& errors) {
    // errors is cleared here, while write_setup appends to what the caller passes.
    errors.clear();
    result = SetupImage{};
    Builder b{manifest, errors, {}, {}};
    plan_setup(b, key, static_cast<int64_t>(image.size()));
    if (!errors.empty()) return false;
    // The image is copied into result.bytes, and MemoryOutput appends everything after it.
    result.bytes = image;
    MemoryOutput out(result.bytes);
    if (!emit_setup(b, key, out, &result)) {
        // On failure result is reset, so no half-built bytes are returned.
        result = SetupImage{};
        return false;
    }
    return true;
}

bool write_setup(const std::string& image_path, const Manifest& manifest, const std::string& key,
                 const std::string& output, std::vector<std::string>& errors) {
    std::string why;
    std::optional<int64_t> image_size = check_input(image_path, why);
    // A bad image does not stop planning; value_or(0) lets the manifest be checked as well, so
    // both kinds of problem are reported.
    if (!image_size) errors.push_back("--image: " + why);
    Builder b{manifest, errors, {}, {}};
    plan_setup(b, key, image_size.value_or(0));
    if (!errors.empty()) return false;
    FileOutput out;
    Input image;
    // The output is created only after planning passes, so a refused manifest leaves no file; the
    // image is opened against the size it was planned with.
    if (!out.create(output, why) || !image.open(image_path, *image_size, why) || !out.copy(image, *image_size, why)) {
        errors.push_back(why);
        return false;
    }
    if (!emit_setup(b, key, out, nullptr)) return false;
    // The setup program is committed as executable.
    if (!out.commit(true, why)) {
        errors.push_back(why);
        return false;
    }
    return true;
}

bool write_kmrw(const std::string& input, const std::string& member, const std::string& output,
                std::vector<std::string>& errors) {
    const size_t errors_before = errors.size();
    std::string why;
    std::optional<int64_t> size = check_input(input, why);
    // Both the input and the name are checked before returning, so both refusals are reported
    // together.
    if (!size) errors.push_back("--input: " + why);
    std::optional<std::string> name = to_cp936(member);
    if (!name)
        errors.push_back("--name: the member name has characters that code page 936 cannot hold");
    else if (name->size() > 0xFFFF)
        errors.push_back("--name: the member name is " + std::to_string(name->size()) +
                         " bytes in code page 936, at most 65535 allowed");
    if (errors.size() != errors_before) return false;
    FileOutput out;
    Input in;
    bool too_big = false;
    // The container is committed with mode 0644.
    if (!out.create(output, why) || !in.open(input, *size, why) ||
        !append_container(out, in, *size, *name, kMaxFileSize, too_big, why) || !out.commit(false, why)) {
        // too_big selects the size message; any other failure reports the reason from the step
        // that failed.
        errors.push_back(too_big ? "--input: the container would be over " + std::to_string(kMaxFileSize) +
                                       " bytes, beyond the format's 32-bit sizes"
                                 : why);
        return false;
    }
    return true;
}

}  // namespace pack
