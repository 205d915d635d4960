#include "cp936.h"

#include <iconv.h>

#include <cerrno>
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

std::string cp936_to_utf8(std::string_view s) { return convert("UTF-8", "CP936", s, "?"); }
std::string utf8_to_cp936(std::string_view s) { return convert("CP936", "UTF-8", s, "?"); }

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
