#include "lzw_encode.h"

#include <cstring>

namespace pack {

namespace {

constexpr unsigned kClear = 256;
constexpr unsigned kEnd = 257;
constexpr int kFirst = 258;
constexpr int kClearAt = 4092;

// The strings of the encoder: (prefix code, next byte) -> code, open addressing; a new generation
// empties it at once.
class Dictionary {
public:
    Dictionary() : keys_(kSlots), codes_(kSlots), gens_(kSlots, 0) {}
    void reset() { ++gen_; }
    int find(unsigned prefix, uint8_t c) const {
        const uint32_t key = (prefix << 8) | c;
        for (size_t i = hash(key);; i = (i + 1) & (kSlots - 1)) {
            if (gens_[i] != gen_) return -1;
            if (keys_[i] == key) return codes_[i];
        }
    }
    void add(unsigned prefix, uint8_t c, int code) {
        const uint32_t key = (prefix << 8) | c;
        size_t i = hash(key);
        while (gens_[i] == gen_) i = (i + 1) & (kSlots - 1);
        gens_[i] = gen_;
        keys_[i] = key;
        codes_[i] = static_cast<uint16_t>(code);
    }

private:
    static constexpr size_t kSlots = 16384;
    static size_t hash(uint32_t key) { return (key * 2654435761u >> 8) & (kSlots - 1); }
    std::vector<uint32_t> keys_;
    std::vector<uint16_t> codes_;
    std::vector<uint32_t> gens_;
    uint32_t gen_ = 1;
};

// Writes codes at the width the decoder will read them with, following its next free code: the
// first code after the start or a clear adds no string, every later one adds one.
class CodeWriter {
public:
    explicit CodeWriter(LzwStats& stats) : stats_(stats) {}
    void emit(unsigned code) {
        const int width = lzw_code_width(dec_next_);
        bits_.put(code, width);
        ++stats_.codes;
        if (width > stats_.max_width) stats_.max_width = width;
        if (code == kClear) {
            ++stats_.clears;
            dec_next_ = kFirst;
            dec_has_prev_ = false;
        } else if (code != kEnd) {
            if (dec_has_prev_) ++dec_next_;
            dec_has_prev_ = true;
        } else {
            stats_.final_next = dec_next_;
        }
    }
    std::vector<uint8_t> finish() { return bits_.finish(); }

private:
    LzwStats& stats_;
    BitWriter bits_;
    int dec_next_ = kFirst;
    bool dec_has_prev_ = false;
};

void put_u16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

}  // namespace

void BitWriter::put(unsigned code, int width) {
    for (int i = width - 1; i >= 0; --i) {
        if (bits_ % 8 == 0) out_.push_back(0);
        if ((code >> i) & 1) out_.back() |= static_cast<uint8_t>(0x80 >> (bits_ % 8));
        ++bits_;
    }
}

std::vector<uint8_t> BitWriter::finish() { return out_; }

int lzw_code_width(int next) {
    int width = 0;
    for (unsigned v = static_cast<unsigned>(next + 1); v != 0; v >>= 1) ++width;
    return width < 9 ? 9 : width;
}

std::vector<uint8_t> lzw_encode(const uint8_t* data, size_t size, LzwStats* stats) {
    LzwStats local;
    LzwStats& st = stats ? *stats : local;
    st = LzwStats{};
    CodeWriter out(st);
    Dictionary dict;
    out.emit(kClear);
    if (size > 0) {
        int next = kFirst;
        unsigned w = data[0];
        for (size_t i = 1; i < size; ++i) {
            const uint8_t c = data[i];
            const int code = dict.find(w, c);
            if (code >= 0) {
                w = static_cast<unsigned>(code);
                continue;
            }
            out.emit(w);
            dict.add(w, c, next++);
            if (next == kClearAt) {
                out.emit(kClear);
                dict.reset();
                next = kFirst;
            }
            w = c;
        }
        out.emit(w);
    }
    out.emit(kEnd);
    return out.finish();
}

std::vector<uint8_t> make_kmrw_container(const std::vector<KmrwMember>& members) {
    std::vector<uint8_t> out;
    for (char c : {'K', 'M', 'R', 'W'}) out.push_back(static_cast<uint8_t>(c));
    put_u16(out, 10);    // version
    put_u16(out, 19);
    put_u32(out, 1);
    put_u16(out, 0x00EE);  // node
    put_u16(out, 0x0090);
    put_u16(out, 0);
    for (const KmrwMember& m : members) {
        const std::vector<uint8_t> packed = lzw_encode(m.data);
        put_u16(out, 0x00FF);
        put_u16(out, 19);
        put_u32(out, 0);
        put_u32(out, static_cast<uint32_t>(m.data.size()));
        put_u32(out, static_cast<uint32_t>(packed.size()));
        put_u16(out, static_cast<unsigned>(m.name.size()));
        put_u16(out, 0x7800);
        out.insert(out.end(), m.name.begin(), m.name.end());
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

}  // namespace pack
