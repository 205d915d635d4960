// The registry file: a human-readable text in the machine root.
//
//   ; comment lines start with a semicolon
//   NextKeyId=42
//   [HKEY_CURRENT_USER\Software\Example] #17
//   @=sz:"default value"
//   "Install_Path"=sz:"C:\\Program Files\\Example\\"
//   "Count"=dword:0000002a
//   "Blob"=hex(3):00,01,ff
//   ; end
//
// Every key has a section, also a key without values; "#17" is the key's serial number. Text is
// written as UTF-8 wherever code page 936 text converts to it and back unchanged; every other byte
// appears as an escape: \xHH inside quoted texts, %HH inside key names. REG_SZ and REG_EXPAND_SZ data
// with exactly one terminating zero byte is written as a quoted text (sz: / expand:), a REG_DWORD of
// four bytes as dword:, anything else as hex(type): bytes, so every value reads back byte for byte.
// The last line that is not empty must be "; end": a file without it was cut short and does not read.
// A key lies at most 512 levels below its root; names keep to Windows' lengths (see store.h).
#include "store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "cp936.h"
#include "regstore.h"
#include "vfs.h"
#include "winreg.h"

namespace regstore {

namespace {

const char* const kRootNames[kRootCount] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                            "HKEY_USERS", "HKEY_CURRENT_CONFIG"};

bool is_lead(unsigned char c) { return IsCp936Lead(c); }

// The last line of every file written; a file that does not end with it was cut short.
constexpr std::string_view kEndLine = "; end";

// Upper case, as the registry orders names.
unsigned char fold_byte(unsigned char c) { return (c >= 'a' && c <= 'z') ? (unsigned char)(c - 'a' + 'A') : c; }

// UTF-8 for a double-byte character when it converts both ways unchanged; "" otherwise.
const std::string& pair_utf8(unsigned char lead, unsigned char trail) {
    static std::mutex mu;
    static std::unordered_map<unsigned, std::string> cache;
    std::lock_guard<std::mutex> lock(mu);
    unsigned k = (unsigned)lead << 8 | trail;
    auto it = cache.find(k);
    if (it != cache.end()) return it->second;
    char pair[2] = {(char)lead, (char)trail};
    std::string u = cp936_to_utf8(std::string_view(pair, 2));
    if (utf8_to_cp936(u) != std::string_view(pair, 2)) u.clear();
    return cache.emplace(k, std::move(u)).first->second;
}

const char kHex[] = "0123456789abcdef";

// The backslash escapes of quoted texts: a character, and the letter that stands for it after the backslash.
struct Escape {
    char ch, letter;
};
constexpr Escape kEscapes[] = {{'\\', '\\'}, {'"', '"'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}};

// The letter of c's escape; 0 when c has none.
char escape_letter(unsigned char c) {
    for (const Escape& e : kEscapes)
        if ((unsigned char)e.ch == c) return e.letter;
    return 0;
}

// The character an escape letter stands for; 0 when it stands for none.
char escaped_char(char letter) {
    for (const Escape& e : kEscapes)
        if (e.letter == letter) return e.ch;
    return 0;
}

void put_hex_byte(std::string& out, char prefix1, char prefix2, unsigned char c) {
    if (prefix1) out += prefix1;
    if (prefix2) out += prefix2;
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// Writes code page 936 bytes as readable text. `quoted` selects the escapes of quoted texts
// (backslash escapes) or of key names (%HH).
// Whether a byte below 0x80 is written as itself in a quoted text or in a key name.
bool plain(unsigned char c, bool quoted) {
    if (c < 0x20 || c >= 0x7F) return false;
    return quoted ? c != '\\' && c != '"' : c != '%' && c != '[' && c != ']' && c != '#' && c != '\\';
}

void encode(std::string& out, std::string_view s, bool quoted) {
    for (size_t i = 0; i < s.size(); ++i) {
        size_t run = i;
        while (run < s.size() && plain((unsigned char)s[run], quoted)) ++run;
        if (run > i) {
            out.append(s.data() + i, run - i);
            i = run;
            if (i == s.size()) break;
        }
        unsigned char c = (unsigned char)s[i];
        if (c >= 0x80) {
            if (is_lead(c) && i + 1 < s.size()) {
                const std::string& u = pair_utf8(c, (unsigned char)s[i + 1]);
                if (!u.empty()) {
                    out += u;
                    ++i;
                    continue;
                }
            }
            if (quoted)
                put_hex_byte(out, '\\', 'x', c);
            else
                put_hex_byte(out, '%', 0, c);
            continue;
        }
        if (quoted) {
            if (char letter = escape_letter(c)) {
                out += '\\';
                out += letter;
                continue;
            }
            if (c < 0x20 || c == 0x7F)
                put_hex_byte(out, '\\', 'x', c);
            else
                out += (char)c;
        } else {
            if (c < 0x20 || c == 0x7F || c == '%' || c == '[' || c == ']' || c == '#' || c == '\\')
                put_hex_byte(out, '%', 0, c);
            else
                out += (char)c;
        }
    }
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool read_hex_byte(std::string_view s, size_t at, unsigned char& c) {
    if (at + 2 > s.size()) return false;
    int h = hex_digit(s[at]), l = hex_digit(s[at + 1]);
    if (h < 0 || l < 0) return false;
    c = (unsigned char)(h << 4 | l);
    return true;
}

// Appends a run of UTF-8 bytes as code page 936.
void flush_utf8(std::string& out, std::string& run) {
    if (run.empty()) return;
    out += utf8_to_cp936(run);
    run.clear();
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
bool decode_quoted(std::string_view s, size_t& pos, std::string& out) {
    if (pos >= s.size() || s[pos] != '"') return false;
    ++pos;
    std::string run;
    while (pos < s.size()) {
        unsigned char c = (unsigned char)s[pos];
        if (c >= 0x80) {
            run += (char)c;
            ++pos;
            continue;
        }
        flush_utf8(out, run);
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += (char)c;
            ++pos;
            continue;
        }
        if (pos + 1 >= s.size()) return false;
        char e = s[pos + 1];
        pos += 2;
        if (char ch = escaped_char(e)) {
            out += ch;
        } else if (e == 'x') {
            unsigned char b;
            if (!read_hex_byte(s, pos, b)) return false;
            out += (char)b;
            pos += 2;
        } else {
            return false;
        }
    }
    return false;
}

bool decode_name(std::string_view s, std::string& out) {
    std::string run;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = (unsigned char)s[i];
        if (c >= 0x80) {
            run += (char)c;
            continue;
        }
        flush_utf8(out, run);
        if (c == '%') {
            unsigned char b;
            if (!read_hex_byte(s, i + 1, b)) return false;
            out += (char)b;
            i += 2;
        } else {
            out += (char)c;
        }
    }
    flush_utf8(out, run);
    return true;
}

void write_value(std::string& out, const Value& v) {
    if (v.name.empty()) {
        out += '@';
    } else {
        out += '"';
        encode(out, v.name, true);
        out += '"';
    }
    out += '=';
    const std::string& d = v.data;
    bool text_form = (v.type == REG_SZ || v.type == REG_EXPAND_SZ) && !d.empty() && d.back() == '\0' &&
                     d.find('\0') == d.size() - 1;
    if (text_form) {
        out += v.type == REG_SZ ? "sz:\"" : "expand:\"";
        encode(out, std::string_view(d).substr(0, d.size() - 1), true);
        out += '"';
    } else if (v.type == REG_DWORD && d.size() == 4) {
        out += "dword:";
        for (int i = 3; i >= 0; --i) put_hex_byte(out, 0, 0, (unsigned char)d[(size_t)i]);
    } else {
        char buf[24];
        std::snprintf(buf, sizeof buf, "hex(%x):", (unsigned)v.type);
        out += buf;
        for (size_t i = 0; i < d.size(); ++i) {
            if (i) out += ',';
            put_hex_byte(out, 0, 0, (unsigned char)d[i]);
        }
    }
    out += '\n';
}

// A root and every key below it, each key before its sub-keys, sub-keys in their order.
void write_tree(std::string& out, const Key& root, const char* root_name) {
    struct Frame {
        const Key* key;
        size_t next_sub;
        size_t path_size;  // the length of path up to and including this key
    };
    std::string path = root_name;
    std::vector<Frame> stack;
    auto enter = [&](const Key& k) {
        out += '[';
        out += path;
        out += "] #";
        out += std::to_string(k.id);
        out += '\n';
        for (const Value& v : k.values()) write_value(out, v);
        stack.push_back(Frame{&k, 0, path.size()});
    };
    enter(root);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next_sub == f.key->subs.size()) {
            stack.pop_back();
            continue;
        }
        const Key& sub = *f.key->subs[f.next_sub++];
        path.resize(f.path_size);
        path += '\\';
        encode(path, sub.name, false);
        enter(sub);
    }
}

bool parse_value(std::string_view line, Value& v) {
    size_t pos = 0;
    if (line.empty()) return false;
    if (line[0] == '@') {
        pos = 1;
    } else if (!decode_quoted(line, pos, v.name) || v.name.empty()) {
        return false;
    }
    if (pos >= line.size() || line[pos] != '=') return false;
    std::string_view rest = line.substr(pos + 1);
    auto starts = [&](std::string_view p) { return rest.substr(0, p.size()) == p; };
    if (starts("sz:") || starts("expand:")) {
        v.type = starts("sz:") ? REG_SZ : REG_EXPAND_SZ;
        size_t q = rest.find(':') + 1;
        std::string_view qs = rest.substr(q);
        size_t p = 0;
        if (!decode_quoted(qs, p, v.data) || p != qs.size()) return false;
        v.data += '\0';
        return true;
    }
    if (starts("dword:")) {
        std::string_view h = rest.substr(6);
        if (h.size() != 8) return false;
        uint32_t n = 0;
        for (char c : h) {
            int d = hex_digit(c);
            if (d < 0) return false;
            n = n << 4 | (uint32_t)d;
        }
        v.type = REG_DWORD;
        v.data.assign({(char)(n & 0xFF), (char)(n >> 8 & 0xFF), (char)(n >> 16 & 0xFF), (char)(n >> 24 & 0xFF)});
        return true;
    }
    if (starts("hex(")) {
        size_t close = rest.find("):");
        if (close == std::string_view::npos || close == 4) return false;
        uint32_t t = 0;
        for (char c : rest.substr(4, close - 4)) {
            int d = hex_digit(c);
            if (d < 0 || t > 0x0FFFFFFF) return false;
            t = t << 4 | (uint32_t)d;
        }
        v.type = t;
        std::string_view bytes = rest.substr(close + 2);
        for (size_t i = 0; i < bytes.size();) {
            unsigned char b;
            if (!read_hex_byte(bytes, i, b)) return false;
            v.data += (char)b;
            i += 2;
            if (i < bytes.size()) {
                if (bytes[i] != ',') return false;
                ++i;
                if (i == bytes.size()) return false;
            }
        }
        return true;
    }
    return false;
}

// Inserts a new sub-key (serial number still to come) at its place `at` among the sorted sub-keys.
Key* add_sub(Key& parent, std::string name, size_t at) {
    auto k = std::make_unique<Key>();
    k->name = std::move(name);
    Key* raw = k.get();
    parent.subs.insert(parent.subs.begin() + (ptrdiff_t)at, std::move(k));
    return raw;
}

// The section header "[path] #id": finds or makes the key, with its serial number.
// The keys named by the previous section header, with their names as written: the next header
// mostly repeats the start of that path, and those levels need not be read again.
struct SectionChain {
    int root = -1;
    std::vector<std::pair<std::string_view, Key*>> levels;
};

Key* parse_section(std::string_view line, Tree& tree, std::unordered_set<uint64_t>& seen, SectionChain& chain) {
    size_t close = line.rfind(']');
    if (line.empty() || line[0] != '[' || close == std::string_view::npos) return nullptr;
    std::string_view path = line.substr(1, close - 1);
    std::string_view tail = line.substr(close + 1);
    uint64_t id = 0;
    if (tail.substr(0, 2) == " #") {
        for (char c : tail.substr(2)) {
            if (c < '0' || c > '9') return nullptr;
            id = id * 10 + (uint64_t)(c - '0');
        }
    } else if (!tail.empty()) {
        return nullptr;
    }
    size_t bs = path.find('\\');
    std::string_view root = path.substr(0, bs);
    int r = -1;
    for (int i = 0; i < kRootCount; ++i)
        if (root == kRootNames[i]) r = i;
    if (r < 0) return nullptr;
    if (chain.root != r) {
        chain.root = r;
        chain.levels.clear();
    }
    Key* k = &tree.roots[r];
    size_t depth = 0;
    while (bs != std::string_view::npos) {
        size_t next = path.find('\\', bs + 1);
        std::string_view raw =
            path.substr(bs + 1, next == std::string_view::npos ? std::string_view::npos : next - bs - 1);
        if (++depth > kMaxDepth) return nullptr;
        if (depth <= chain.levels.size() && chain.levels[depth - 1].first == raw) {
            k = chain.levels[depth - 1].second;
            bs = next;
            continue;
        }
        chain.levels.resize(depth - 1);
        std::string name;
        if (!decode_name(raw, name) || name.empty() || name.size() > kMaxKeyName) return nullptr;
        // Sections come in order as written, so a new key mostly goes last.
        size_t at = k->subs.empty() || compare_names(k->subs.back()->name, name) < 0 ? k->subs.size()
                                                                                      : k->lower_bound(name);
        Key* sub = at < k->subs.size() && compare_names(k->subs[at]->name, name) == 0 ? k->subs[at].get()
                                                                                       : add_sub(*k, std::move(name), at);
        chain.levels.emplace_back(raw, sub);
        k = sub;
        bs = next;
    }
    // A serial number is kept once; a repeated one (a hand-edited file) gets a new number.
    if (id && k != &tree.roots[r] && k->id != id && !seen.count(id)) {
        k->id = id;
        seen.insert(id);
    }
    return k;
}

// Calls fn on every key of the tree, each key before its sub-keys, sub-keys in their order.
template <typename Fn>
void for_each_key(Tree& tree, Fn fn) {
    std::vector<Key*> stack;
    for (int r = kRootCount; r-- > 0;) stack.push_back(&tree.roots[r]);
    while (!stack.empty()) {
        Key* k = stack.back();
        stack.pop_back();
        fn(*k);
        for (size_t i = k->subs.size(); i-- > 0;) stack.push_back(k->subs[i].get());
    }
}

}  // namespace

const char* root_name(int root) { return root >= 0 && root < kRootCount ? kRootNames[root] : ""; }

Tree::Tree() {
    for (int i = 0; i < kRootCount; ++i) {
        roots[i].name = kRootNames[i];
        roots[i].id = (uint64_t)i + 1;
    }
}

Key::~Key() {
    // Destroying sub-keys one at a time, each stripped of its own sub-keys first, keeps the depth of
    // the calls at one level whatever the depth of the tree.
    std::vector<std::unique_ptr<Key>> pending = std::move(subs);
    while (!pending.empty()) {
        std::unique_ptr<Key> k = std::move(pending.back());
        pending.pop_back();
        for (auto& s : k->subs) pending.push_back(std::move(s));
        k->subs.clear();
    }
}

std::string fold(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = (unsigned char)name[i];
        if (is_lead(c) && i + 1 < name.size()) {
            out += (char)c;
            out += name[++i];
        } else {
            out += (char)fold_byte(c);
        }
    }
    return out;
}

namespace {

// Walks the bytes of fold(s) without making it.
struct FoldedBytes {
    std::string_view s;
    size_t at = 0;
    bool trail = false;  // the next byte is the second byte of a double-byte character
    bool done() const { return at >= s.size(); }
    unsigned char next() {
        unsigned char c = (unsigned char)s[at++];
        if (trail) {
            trail = false;
            return c;
        }
        trail = is_lead(c) && at < s.size();
        return fold_byte(c);
    }
};

}  // namespace

int compare_names(std::string_view a, std::string_view b) {
    FoldedBytes fa{a}, fb{b};
    while (!fa.done() && !fb.done()) {
        unsigned char x = fa.next(), y = fb.next();
        if (x != y) return x < y ? -1 : 1;
    }
    if (fa.done() && fb.done()) return 0;
    return fa.done() ? -1 : 1;
}

std::vector<std::string> split_path(std::string_view path) { return cp936_split(path, "\\"); }

size_t Key::lower_bound(std::string_view sub) const {
    size_t lo = 0, hi = subs.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (compare_names(subs[mid]->name, sub) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

Key* Key::find(std::string_view sub) const {
    size_t at = lower_bound(sub);
    if (at < subs.size() && compare_names(subs[at]->name, sub) == 0) return subs[at].get();
    return nullptr;
}

namespace {

// A key of more values than this keeps an index of their names.
constexpr size_t kIndexFrom = 16;

}  // namespace

size_t Key::index_of(std::string_view value_name) {
    if (values_.size() <= kIndexFrom) {
        for (size_t i = 0; i < values_.size(); ++i)
            if (compare_names(values_[i].name, value_name) == 0) return i;
        return values_.size();
    }
    if (index_.empty()) {
        index_.reserve(values_.size());
        for (size_t i = 0; i < values_.size(); ++i) index_.emplace(fold(values_[i].name), i);
    }
    auto it = index_.find(fold(value_name));
    return it == index_.end() ? values_.size() : it->second;
}

Value* Key::find_value(std::string_view value_name) {
    size_t i = index_of(value_name);
    return i < values_.size() ? &values_[i] : nullptr;
}

void Key::put_value(Value v, bool respell) {
    size_t i = index_of(v.name);
    if (i < values_.size()) {
        Value& old = values_[i];
        if (respell) old.name = std::move(v.name);
        old.type = v.type;
        old.data = std::move(v.data);
        return;
    }
    if (!index_.empty()) index_.emplace(fold(v.name), values_.size());
    values_.push_back(std::move(v));
}

bool Key::erase_value(std::string_view value_name) {
    size_t i = index_of(value_name);
    if (i == values_.size()) return false;
    values_.erase(values_.begin() + (ptrdiff_t)i);
    if (values_.size() <= kIndexFrom) {
        index_.clear();
    } else if (!index_.empty()) {
        index_.erase(fold(value_name));
        for (auto& [name, at] : index_)
            if (at > i) --at;
    }
    return true;
}

std::string serialize(const Tree& tree) {
    std::string out =
        "; Registry of this machine. One [key] section per key, its values below it.\n"
        "; @ is the default value; sz: and expand: hold texts, dword: a number, hex(type): raw bytes.\n";
    out += "NextKeyId=" + std::to_string(tree.next_id) + "\n";
    for (int r = 0; r < kRootCount; ++r) write_tree(out, tree.roots[r], kRootNames[r]);
    out += kEndLine;
    out += '\n';
    return out;
}

bool parse(std::string_view text, Tree& tree) {
    tree = Tree();
    Key* cur = nullptr;
    uint64_t next = 0;
    std::unordered_set<uint64_t> seen;
    for (uint64_t i = 1; i <= kRootCount; ++i) seen.insert(i);
    // An editor may have put a byte-order mark before the first line.
    size_t pos = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    // Whether the last line that is not empty is the end line: a file cut short lacks it.
    bool ended = false;
    SectionChain chain;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        ended = line == kEndLine;
        if (line[0] == ';') continue;
        if (line[0] == '[') {
            cur = parse_section(line, tree, seen, chain);
            if (!cur) return false;
            continue;
        }
        if (!cur) {
            if (line.substr(0, 10) != "NextKeyId=") return false;
            for (char c : line.substr(10)) {
                if (c < '0' || c > '9') return false;
                next = next * 10 + (uint64_t)(c - '0');
            }
            continue;
        }
        Value v;
        if (!parse_value(line, v) || v.name.size() > kMaxValueName) return false;
        // A value named twice in a key (a file edited by hand) keeps its first place and its last data.
        cur->put_value(std::move(v), true);
    }
    if (!ended) return false;
    uint64_t m = 0;
    for_each_key(tree, [&](Key& k) { m = std::max(m, k.id); });
    tree.next_id = std::max(next, m + 1);
    for_each_key(tree, [&](Key& k) {
        if (!k.id) k.id = tree.take_id();
    });
    return true;
}

std::string file_path() { return vfs::root() + "/registry.txt"; }
std::string lock_path() { return vfs::root() + "/registry.lock"; }

namespace {

// Reads the rest of an open file.
bool read_fd(int fd, std::string& out) {
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buf, (size_t)n);
    }
}

// What tells one state of the file from another.
struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime = {}, ctime = {};

    static Stamp of(const struct stat& st) { return Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }
    bool operator==(const Stamp& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

// The tree of the file as it was last read or written by this process.
struct Cache {
    std::string path;
    int fd = -1;  // that file, held open
    Stamp stamp;
    std::unique_ptr<Tree> tree;

    void drop() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        tree.reset();
        path.clear();
    }
    // Keeps tree as the content of the open file fd (taken over) at path.
    void keep(const std::string& p, int file, std::unique_ptr<Tree> t) {
        struct stat st;
        if (::fstat(file, &st) != 0) {
            ::close(file);
            drop();
            return;
        }
        if (fd >= 0) ::close(fd);
        path = p;
        fd = file;
        stamp = Stamp::of(st);
        tree = std::move(t);
    }
    bool holds(const std::string& p, const struct stat& st) const {
        return tree && fd >= 0 && path == p && stamp == Stamp::of(st);
    }
};

Cache& cache() {
    // Never destroyed: a thread may still call the registry while the program exits.
    static Cache* c = new Cache;
    return *c;
}

// Writes text to a new file beside path and renames it into place; gives back that file, open, or -1.
int write_atomically(const std::string& path, const std::string& text) {
    static std::atomic<unsigned> serial{0};
    std::string tmp = path + "." + std::to_string(::getpid()) + "." + std::to_string(++serial) + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += (size_t)n;
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return -1;
    }
    std::string dir = path.substr(0, path.rfind('/'));
    int dfd = ::open(dir.empty() ? "/" : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return fd;
}

// One lock for the threads of this process on top of the file lock between processes.
std::mutex& process_lock() {
    static std::mutex mu;
    return mu;
}

// The tree of the file at path, from the cache while the file is unchanged: ERROR_SUCCESS or
// ERROR_REGISTRY_CORRUPT. A file that does not exist is an empty registry (given in fresh).
LONG current_tree(const std::string& path, Tree*& tree, std::unique_ptr<Tree>& fresh) {
    Cache& c = cache();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        c.drop();
        if (errno != ENOENT) return ERROR_REGISTRY_CORRUPT;
        fresh = std::make_unique<Tree>();
        tree = fresh.get();
        return ERROR_SUCCESS;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        c.drop();
        return ERROR_REGISTRY_CORRUPT;
    }
    if (c.holds(path, st)) {
        ::close(fd);
        tree = c.tree.get();
        return ERROR_SUCCESS;
    }
    c.drop();
    std::string text;
    auto parsed = std::make_unique<Tree>();
    if (!read_fd(fd, text) || !parse(text, *parsed)) {
        ::close(fd);
        return ERROR_REGISTRY_CORRUPT;
    }
    c.keep(path, fd, std::move(parsed));
    if (c.tree) {
        tree = c.tree.get();
    } else {
        // The file could not be looked at again: use this reading once.
        fresh = std::make_unique<Tree>();
        if (!parse(text, *fresh)) return ERROR_REGISTRY_CORRUPT;
        tree = fresh.get();
    }
    return ERROR_SUCCESS;
}

}  // namespace

void drop_cache() {
    std::lock_guard<std::mutex> guard(process_lock());
    cache().drop();
}

LONG transact(bool write, const std::function<LONG(Tree&, bool& changed)>& fn) {
    std::lock_guard<std::mutex> guard(process_lock());
    std::string lpath = lock_path();
    int lfd = ::open(lpath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lfd < 0) return ERROR_ACCESS_DENIED;
    while (::flock(lfd, write ? LOCK_EX : LOCK_SH) != 0) {
        if (errno != EINTR) {
            ::close(lfd);
            return ERROR_ACCESS_DENIED;
        }
    }
    const std::string path = file_path();
    Tree* tree = nullptr;
    std::unique_ptr<Tree> fresh;
    LONG rc = current_tree(path, tree, fresh);
    if (rc == ERROR_SUCCESS) {
        bool changed = false;
        rc = fn(*tree, changed);
        if (write && rc == ERROR_SUCCESS && changed) {
            int fd = write_atomically(path, serialize(*tree));
            if (fd < 0) {
                rc = ERROR_CANTWRITE;
                cache().drop();  // the kept tree holds the change that did not reach the file
            } else {
                cache().keep(path, fd, fresh ? std::move(fresh) : std::move(cache().tree));
            }
        } else if (changed || (write && rc != ERROR_SUCCESS)) {
            // A change that is not written (or a failed change) must not outlive this call.
            if (!fresh) cache().drop();
        }
    }
    ::flock(lfd, LOCK_UN);
    ::close(lfd);
    return rc;
}

}  // namespace regstore
