#include "cp936.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Runs one iconv conversion over the whole input, replacing what does not convert.
std::string convert(const char* to, const char* from, std::string_view in, std::string_view bad) {
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) return std::string(in);
    std::string out;
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = out.data();
    size_t dst_left = out.size();
    while (src_left > 0) {
        size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
        if (r != (size_t)-1) break;
        if (errno == E2BIG) {
            size_t used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dst_left = out.size() - used;
            continue;
        }
        // EILSEQ or EINVAL: skip one input byte and emit a replacement.
        ++src;
        --src_left;
        if (dst_left < bad.size()) {
            size_t used = dst - out.data();
            out.resize(out.size() * 2 + bad.size());
            dst = out.data() + used;
            dst_left = out.size() - used;
        }
        for (char c : bad) {
            *dst++ = c;
            --dst_left;
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(dst - out.data());
    iconv_close(cd);
    return out;
}

}  // namespace

std::vector<std::string> cp936_split(std::string_view text, std::string_view separators) {
    std::vector<std::string> parts;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = (unsigned char)text[i];
        if (IsCp936Lead(c) && i + 1 < text.size()) {
            cur += (char)c;
            cur += text[++i];
        } else if (separators.find((char)c) != std::string_view::npos) {
            if (!cur.empty()) parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += (char)c;
        }
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

namespace {

// The system converter's mapping of code page 936, read from it once, character by character, so that
// the conversions below give exactly the bytes a one-shot iconv conversion gives (what does not
// convert becomes one "?" per byte) without its cost per call. Each direction is read on its first use.
struct Cp936Encoding {
    // Basic Multilingual Plane code point -> code page 936: 0 when the code page lacks it, a single
    // byte as 0x00XX (never below 0x80: ASCII is copied, not looked up), two bytes as 0xXXYY.
    std::vector<uint16_t> code = std::vector<uint16_t>(0x10000, 0);
};
struct Cp936Decoding {
    // Two bytes (lead 0x81-0xFE) -> code point, at ((lead - 0x81) << 8) | trail; 0 when they do not
    // form a character. A lone byte 0x80-0xFF -> code point at single[byte - 0x80].
    std::vector<uint16_t> pair = std::vector<uint16_t>(126 * 256, 0);
    uint16_t single[128] = {};
};

// One conversion of a few bytes; the output, or nothing when the converter refuses them whole.
bool ConvertOne(iconv_t cd, const char* in, size_t n, char* out, size_t cap, size_t& got) {
    char* src = const_cast<char*>(in);
    char* dst = out;
    size_t srcLeft = n, dstLeft = cap;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    bool ok = r != static_cast<size_t>(-1) && srcLeft == 0 && iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<size_t>(-1);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    got = static_cast<size_t>(dst - out);
    return ok;
}

// The code point of a UTF-32LE output of exactly one character of the plane, or 0.
uint16_t OneBmpChar(const char* out, size_t got) {
    if (got != 4) return 0;
    const auto* u = reinterpret_cast<const unsigned char*>(out);
    uint32_t c = u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
    return c > 0 && c < 0x10000 ? static_cast<uint16_t>(c) : 0;
}

// Null when the converter cannot be opened or gives something the table cannot hold; the one-shot
// conversion is used then.
const Cp936Encoding* ReadEncoding() {
    iconv_t cd = iconv_open("CP936", "UTF-32LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    auto t = std::make_unique<Cp936Encoding>();
    bool ok = true;
    char out[16];
    size_t got = 0;
    for (uint32_t c = 0x80; ok && c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF), 0, 0};
        if (!ConvertOne(cd, in, 4, out, sizeof out, got)) continue;
        const auto* o = reinterpret_cast<const unsigned char*>(out);
        if (got == 1 && o[0] >= 0x80)
            t->code[c] = o[0];
        else if (got == 2 && IsCp936Lead(o[0]))
            t->code[c] = static_cast<uint16_t>((o[0] << 8) | o[1]);
        else
            ok = false;
    }
    iconv_close(cd);
    return ok ? t.release() : nullptr;
}

const Cp936Decoding* ReadDecoding() {
    iconv_t cd = iconv_open("UTF-32LE", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    auto t = std::make_unique<Cp936Decoding>();
    bool ok = true;
    char out[16];
    size_t got = 0;
    for (unsigned b = 0x80; ok && b < 0x100; ++b) {
        const char in[1] = {static_cast<char>(b)};
        if (ConvertOne(cd, in, 1, out, sizeof out, got) && (t->single[b - 0x80] = OneBmpChar(out, got)) == 0) ok = false;
    }
    for (unsigned lead = 0x81; ok && lead <= 0xFE; ++lead)
        for (unsigned trail = 0; ok && trail < 0x100; ++trail) {
            const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            if (!ConvertOne(cd, in, 2, out, sizeof out, got)) continue;
            uint16_t c = OneBmpChar(out, got);
            if (c == 0) ok = false;  // not one character of the plane: the pair cannot be kept as one entry
            t->pair[((lead - 0x81) << 8) | trail] = c;
        }
    iconv_close(cd);
    return ok ? t.release() : nullptr;
}

// Never destroyed, like A936's texts, so conversions stay fast while static objects are torn down.
const Cp936Encoding* Encoding() {
    static const Cp936Encoding* const table = ReadEncoding();
    return table;
}
const Cp936Decoding* Decoding() {
    static const Cp936Decoding* const table = ReadDecoding();
    return table;
}

// The length of the run of ASCII bytes at the start of [p, end).
size_t AsciiRun(const unsigned char* p, const unsigned char* end) {
    const unsigned char* q = p;
    while (end - q >= 8) {
        uint64_t w;
        std::memcpy(&w, q, 8);
        if (w & 0x8080808080808080ull) break;
        q += 8;
    }
    while (q < end && *q < 0x80) ++q;
    return static_cast<size_t>(q - p);
}

}  // namespace

std::string cp936_to_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    size_t ascii = AsciiRun(p, end);
    if (ascii == s.size()) return std::string(s);
    const Cp936Decoding* t = Decoding();
    if (!t) return convert("UTF-8", "CP936", s, "?");
    // Two bytes give at most three; a lone byte that is a character may give three.
    std::string out(s.size() + s.size() / 2 + 3, '\0');
    char* o = out.data();
    std::memcpy(o, p, ascii);
    o += ascii;
    p += ascii;
    auto put = [&o](uint32_t c) {
        if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
        } else {
            *o++ = static_cast<char>(0xE0 | (c >> 12));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        *o++ = static_cast<char>(0x80 | (c & 0x3F));
    };
    while (p < end) {
        unsigned char b = *p;
        if (b < 0x80) {
            size_t n = AsciiRun(p, end);
            std::memcpy(o, p, n);
            o += n;
            p += n;
            continue;
        }
        uint16_t c = IsCp936Lead(b) && end - p >= 2 ? t->pair[((b - 0x81u) << 8) | p[1]] : 0;
        if (c != 0) {
            put(c);
            p += 2;
            continue;
        }
        c = t->single[b - 0x80];
        if (c != 0) {
            size_t used = static_cast<size_t>(o - out.data());
            if (out.size() - used < 3 + static_cast<size_t>(end - p) * 3 / 2) {
                out.resize(out.size() * 2 + 8);
                o = out.data() + used;
            }
            put(c);
        } else {
            *o++ = '?';  // one byte at a time, as the converter skips them
        }
        ++p;
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::string utf8_to_cp936(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    size_t ascii = AsciiRun(p, end);
    if (ascii == s.size()) return std::string(s);
    const Cp936Encoding* t = Encoding();
    if (!t) return convert("CP936", "UTF-8", s, "?");
    const uint16_t* encode = t->code.data();
    std::string out(s.size(), '\0');  // never longer: a character gives at most its own count of bytes
    char* o = out.data();
    std::memcpy(o, p, ascii);
    o += ascii;
    p += ascii;
    while (p < end) {
        unsigned char b = *p;
        if (b < 0x80) {
            size_t n = AsciiRun(p, end);
            std::memcpy(o, p, n);
            o += n;
            p += n;
            continue;
        }
        // A well-formed character of three or two bytes (no overlong form; surrogates are not in the
        // table); four-byte ones lie beyond the plane, which the code page lacks.
        uint16_t code = 0;
        size_t len = 1;
        if (b >= 0xE0 && b <= 0xEF) {
            if (end - p >= 3 && (((p[1] ^ 0x80u) | (p[2] ^ 0x80u)) < 0x40)) {
                uint32_t c = ((b & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
                if (c >= 0x800) {
                    code = encode[c];
                    len = 3;
                }
            }
        } else if (b >= 0xC2 && b <= 0xDF && end - p >= 2 && (p[1] ^ 0x80u) < 0x40) {
            code = encode[((b & 0x1Fu) << 6) | (p[1] & 0x3Fu)];
            len = 2;
        }
        if (code == 0) {  // one byte at a time, as the converter skips them
            *o++ = '?';
            ++p;
            continue;
        }
        if (code > 0xFF) *o++ = static_cast<char>(code >> 8);
        *o++ = static_cast<char>(code & 0xFF);
        p += len;
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::u16string cp936_to_utf16(std::string_view s) {
    std::string raw = convert("UTF-16LE", "CP936", s, std::string_view("?\0", 2));
    std::u16string out(raw.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (char16_t)((unsigned char)raw[2 * i] | ((unsigned char)raw[2 * i + 1] << 8));
    return out;
}

std::string utf16_to_cp936(std::u16string_view s) {
    std::string raw(s.size() * 2, '\0');
    for (size_t i = 0; i < s.size(); ++i) {
        raw[2 * i] = (char)(s[i] & 0xFF);
        raw[2 * i + 1] = (char)(s[i] >> 8);
    }
    return convert("CP936", "UTF-16LE", raw, "?");
}

std::u32string cp936_to_utf32(std::string_view s) {
    std::string raw = convert("UTF-32LE", "CP936", s, std::string_view("?\0\0\0", 4));
    std::u32string out(raw.size() / 4, U'\0');
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char* p = (const unsigned char*)raw.data() + 4 * i;
        out[i] = (char32_t)(p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24));
    }
    return out;
}

const char* A936(const char* utf8) {
    if (utf8 == nullptr) return "";
    static std::mutex mu;
    // Never destroyed, so the texts stay valid while static objects are torn down. The nodes of an
    // unordered_map do not move when it grows, so the pointers handed out stay valid.
    static auto* converted = new std::unordered_map<std::string, std::string>();
    std::lock_guard<std::mutex> lock(mu);
    auto it = converted->find(utf8);
    if (it == converted->end()) it = converted->emplace(utf8, utf8_to_cp936(utf8)).first;
    return it->second.c_str();
}
