#include "lzw_encode.h"

#include <cstring>

namespace pack {

namespace {

constexpr unsigned kClear = 256;
constexpr unsigned kEnd = 257;
constexpr int kFirst = 258;
constexpr int kClearAt = 4092;

// The strings of the encoder: (prefix code, next byte) -> code, open addressing. Each slot holds
// its generation, key and code in one word, so a probe is one load and a new generation empties
// the table at once.
class Dictionary {
public:
    Dictionary() : slots_(kSlots, 0) {}
    void reset() {
        if (++gen_ == 0) {  // the generations wrapped: forget every old one for real
            std::fill(slots_.begin(), slots_.end(), 0);
            gen_ = 1;
        }
    }
    int find(unsigned prefix, uint8_t c) const {
        const uint64_t key = (static_cast<uint64_t>(prefix) << 8) | c;
        const uint64_t want = (static_cast<uint64_t>(gen_) << 32) | (key << 12);
        for (size_t i = hash(key);; i = (i + 1) & (kSlots - 1)) {
            const uint64_t v = slots_[i];
            if ((v >> 32) != gen_) return -1;
            if ((v & ~uint64_t{0xFFF}) == want) return static_cast<int>(v & 0xFFF);
        }
    }
    void add(unsigned prefix, uint8_t c, int code) {
        const uint64_t key = (static_cast<uint64_t>(prefix) << 8) | c;
        size_t i = hash(key);
        while ((slots_[i] >> 32) == gen_) i = (i + 1) & (kSlots - 1);
        slots_[i] = (static_cast<uint64_t>(gen_) << 32) | (key << 12) | static_cast<uint64_t>(code);
    }

private:
    static constexpr size_t kSlots = 16384;  // at most 3834 strings live at once
    static size_t hash(uint64_t key) { return static_cast<size_t>((key * 2654435761u) >> 8) & (kSlots - 1); }
    std::vector<uint64_t> slots_;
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
    BitWriter& bits() { return bits_; }
    const BitWriter& bits() const { return bits_; }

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
    acc_ = (acc_ << width) | (code & ((1u << width) - 1));
    acc_bits_ += width;
    bits_ += static_cast<size_t>(width);
    while (acc_bits_ >= 8) {
        acc_bits_ -= 8;
        out_.push_back(static_cast<uint8_t>(acc_ >> acc_bits_));
    }
    acc_ &= (uint64_t{1} << acc_bits_) - 1;
}

void BitWriter::take(std::vector<uint8_t>& into) {
    if (into.empty())
        into.swap(out_);
    else
        into.insert(into.end(), out_.begin(), out_.end());
    out_.clear();
}

std::vector<uint8_t> BitWriter::finish() {
    if (acc_bits_ > 0) {
        out_.push_back(static_cast<uint8_t>(acc_ << (8 - acc_bits_)));
        bits_ += static_cast<size_t>(8 - acc_bits_);
        acc_ = 0;
        acc_bits_ = 0;
    }
    std::vector<uint8_t> rest;
    rest.swap(out_);
    return rest;
}

int lzw_code_width(int next) {
    int width = 0;
    for (unsigned v = static_cast<unsigned>(next + 1); v != 0; v >>= 1) ++width;
    return width < 9 ? 9 : width;
}

struct LzwEncoder::State {
    LzwStats stats;
    CodeWriter out{stats};
    Dictionary dict;
    std::vector<uint8_t> tail;  // the bytes finish() gave back
    int next = kFirst;
    unsigned w = 0;  // the string matched so far, when has_w
    bool has_w = false;
    bool finished = false;
};

LzwEncoder::LzwEncoder() : state_(new State) { state_->out.emit(kClear); }

LzwEncoder::~LzwEncoder() { delete state_; }

void LzwEncoder::feed(const uint8_t* data, size_t size) {
    State& s = *state_;
    if (s.finished || size == 0) return;
    size_t i = 0;
    if (!s.has_w) {
        s.w = data[0];
        s.has_w = true;
        i = 1;
    }
    unsigned w = s.w;
    int next = s.next;
    for (; i < size; ++i) {
        const uint8_t c = data[i];
        const int code = s.dict.find(w, c);
        if (code >= 0) {
            w = static_cast<unsigned>(code);
            continue;
        }
        s.out.emit(w);
        s.dict.add(w, c, next++);
        if (next == kClearAt) {
            s.out.emit(kClear);
            s.dict.reset();
            next = kFirst;
        }
        w = c;
    }
    s.w = w;
    s.next = next;
}

void LzwEncoder::finish() {
    State& s = *state_;
    if (s.finished) return;
    s.finished = true;
    if (s.has_w) s.out.emit(s.w);
    s.out.emit(kEnd);
    s.tail = s.out.bits().finish();
}

void LzwEncoder::take(std::vector<uint8_t>& into) {
    State& s = *state_;
    s.out.bits().take(into);
    into.insert(into.end(), s.tail.begin(), s.tail.end());
    s.tail.clear();
}

size_t LzwEncoder::pending() const {
    return state_->tail.size() + state_->out.bits().ready();
}

const LzwStats& LzwEncoder::stats() const { return state_->stats; }

std::vector<uint8_t> lzw_encode(const uint8_t* data, size_t size, LzwStats* stats) {
    LzwEncoder enc;
    enc.feed(data, size);
    enc.finish();
    std::vector<uint8_t> out;
    enc.take(out);
    if (stats) *stats = enc.stats();
    return out;
}

std::vector<uint8_t> kmrw_head() {
    std::vector<uint8_t> out;
    for (char c : {'K', 'M', 'R', 'W'}) out.push_back(static_cast<uint8_t>(c));
    put_u16(out, 10);  // version
    put_u16(out, 19);
    put_u32(out, 1);
    put_u16(out, 0x00EE);  // node
    put_u16(out, 0x0090);
    put_u16(out, 0);
    return out;
}

std::vector<uint8_t> kmrw_entry(uint32_t unpacked, uint32_t packed, const std::string& name) {
    std::vector<uint8_t> out;
    put_u16(out, 0x00FF);
    put_u16(out, 19);
    put_u32(out, 0);
    put_u32(out, unpacked);
    put_u32(out, packed);
    put_u16(out, static_cast<unsigned>(name.size()));
    put_u16(out, 0x7800);
    out.insert(out.end(), name.begin(), name.end());
    return out;
}

void kmrw_put_u32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

std::vector<uint8_t> make_kmrw_container(const std::vector<KmrwMember>& members) {
    std::vector<uint8_t> out = kmrw_head();
    for (const KmrwMember& m : members) {
        const std::vector<uint8_t> packed = lzw_encode(m.data);
        const std::vector<uint8_t> entry =
            kmrw_entry(static_cast<uint32_t>(m.data.size()), static_cast<uint32_t>(packed.size()), m.name);
        out.insert(out.end(), entry.begin(), entry.end());
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

}  // namespace pack
