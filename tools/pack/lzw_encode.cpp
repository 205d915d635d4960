/*
 * Packs data with LZW into a stream of variable-width codes and wraps the packed members in KMRW
 * containers. The encoder looks up pairs of (prefix code, byte) in a flat Dictionary and emits the
 * code of the longest matched string at the first unknown pair. It clears the dictionary when its
 * next code reaches 4092. CodeWriter sizes each code by the decoder's own next free code, which
 * runs one behind the encoder's, and BitWriter packs the codes most significant bit first.
 * LzwEncoder keeps its matched string between feed calls, so data can be streamed in pieces.
 */
#include "lzw_encode.h"

#include <algorithm>
#include <cstring>

namespace pack {

namespace {

// Codes 0 to 255 stand for single bytes; clear and end sit just above them, and strings start at
// 258.
constexpr unsigned kClear = 256;
constexpr unsigned kEnd = 257;
constexpr int kFirst = 258;
// The encoder's next code stops below 4092 and the decoder's runs one behind it, so no code is
// wider than lzw_code_width(4091), which is 12 bits.
constexpr int kClearAt = 4092;

// The strings of the encoder: (prefix code, next byte) -> code, one slot for every pair, 0 for
// none (no string gets a code below 258). A clear empties only the slots that were filled.
class Dictionary {
public:
    // Slots are indexed by (prefix << 8) | byte, and a prefix is always below 4092, so 4096 * 256
    // slots hold every pair. filled_ needs only kClearAt entries.
    Dictionary() : slots_(size_t{4096} * 256, 0), filled_(kClearAt, 0) {}
    void reset() {
        uint16_t* slots = slots_.data();
        const uint32_t* filled = filled_.data();
        // Zeroing only the filled slots avoids clearing about a million entries at each clear.
        for (size_t i = 0; i < count_; ++i) slots[filled[i]] = 0;
        count_ = 0;
    }
    uint16_t* slots() { return slots_.data(); }
    // Called at most kClearAt - kFirst times between two resets.
    void add(uint32_t at, int code) {
        slots_.data()[at] = static_cast<uint16_t>(code);
        filled_.data()[count_++] = at;
    }

private:
    std::vector<uint16_t> slots_;
    std::vector<uint32_t> filled_;  // the slots filled since the last reset
    size_t count_ = 0;
};

// Writes codes at the width the decoder will read them with, following its next free code: the
// first code after the start or a clear adds no string, every later one adds one.
class CodeWriter {
public:
    explicit CodeWriter(LzwStats& stats) : stats_(stats) {}
    void emit(unsigned code) {
        bits_.put(code, width_);
        ++stats_.codes;
        if (width_ > stats_.max_width) stats_.max_width = width_;
        if (code == kClear) {
            ++stats_.clears;
            dec_next_ = kFirst;
            width_ = 9;
            dec_has_prev_ = false;
        } else if (code != kEnd) {
            // Example: after a clear, dec_next is 258 and width is 9. The first code adds nothing,
            // and each later code increments dec_next; when dec_next reaches 511, 511 + 1 == 512
            // and the width becomes 10. Likewise it reaches 11 at 1023 and 12 at 2047.
            if (dec_has_prev_ && ++dec_next_ + 1 == (1 << width_)) ++width_;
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
    int width_ = 9;  // lzw_code_width(dec_next_), kept as it grows
    bool dec_has_prev_ = false;
};

// Fields are little-endian, low byte first.
void put_u16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

}  // namespace

// The buffer doubles, starting at 4096 bytes, so growing costs amortized constant time.
void BitWriter::grow() { buf_.resize(std::max<size_t>(buf_.size() * 2, 4096)); }

void BitWriter::flush_whole_bytes() {
    while (acc_bits_ >= 8) {
        acc_bits_ -= 8;
        if (len_ == buf_.size()) grow();
        // Each pass moves the highest 8 pending bits out, so the bytes keep the order of the bits.
        buf_[len_++] = static_cast<uint8_t>(acc_ >> acc_bits_);
    }
    // The bits that remain stay in acc_ for the next code.
    acc_ &= (uint64_t{1} << acc_bits_) - 1;
}

// Only whole bytes move; a partial byte waits for later codes or for finish.
void BitWriter::take(std::vector<uint8_t>& into) {
    flush_whole_bytes();
    into.insert(into.end(), buf_.data(), buf_.data() + len_);
    len_ = 0;
}

std::vector<uint8_t> BitWriter::finish() {
    flush_whole_bytes();
    if (acc_bits_ > 0) {
        if (len_ == buf_.size()) grow();
        buf_[len_++] = static_cast<uint8_t>(acc_ << (8 - acc_bits_));
        // bits_ counts the zero padding as well.
        bits_ += static_cast<size_t>(8 - acc_bits_);
        acc_ = 0;
        acc_bits_ = 0;
    }
    std::vector<uint8_t> rest(buf_.data(), buf_.data() + len_);
    len_ = 0;
    return rest;
}

int lzw_code_width(int next) {
    int width = 0;
    // The width is the bit count of next + 1, with 9 as the minimum. Example: next 258 gives 259,
    // which is 9 bits; next 511 gives 512, which is 10 bits.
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

// Every stream opens with a clear code, even one for empty input.
LzwEncoder::LzwEncoder() : state_(new State) { state_->out.emit(kClear); }

LzwEncoder::~LzwEncoder() { delete state_; }

void LzwEncoder::feed(const uint8_t* data, size_t size) {
    State& s = *state_;
    if (s.finished || size == 0) return;
    size_t i = 0;
    // The first byte of all the input only starts a match and emits nothing.
    if (!s.has_w) {
        s.w = data[0];
        s.has_w = true;
        i = 1;
    }
    unsigned w = s.w;
    int next = s.next;
    const uint16_t* slots = s.dict.slots();
    for (; i < size; ++i) {
        const uint8_t c = data[i];
        const uint32_t at = (w << 8) | c;
        // The pair is known, so the match grows by one byte.
        if (const uint16_t code = slots[at]; code != 0) {
            w = code;
            continue;
        }
        // The longest match is emitted, and the match plus c becomes the next code.
        s.out.emit(w);
        s.dict.add(at, next++);
        // The clear follows the last added code at once, so the decoder resets in step with the
        // encoder.
        if (next == kClearAt) {
            s.out.emit(kClear);
            s.dict.reset();
            next = kFirst;
        }
        w = c;
    }
    // The match and the next code are stored so that the following feed continues mid-string; this
    // makes pieces give the same stream as the joined data.
    s.w = w;
    s.next = next;
}

void LzwEncoder::finish() {
    State& s = *state_;
    if (s.finished) return;
    s.finished = true;
    // has_w is false only when no byte was fed, so empty input yields just a clear code and an end
    // code.
    if (s.has_w) s.out.emit(s.w);
    s.out.emit(kEnd);
    s.tail = s.out.bits().finish();
}

void LzwEncoder::take(std::vector<uint8_t>& into) {
    State& s = *state_;
    // After finish the bit buffer is empty and tail holds the remainder, so taking the buffer
    // first keeps the bytes in stream order.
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
    // The head is the magic, then 2 + 2 + 4 bytes (kKmrwHeadSize 12), then a 6-byte node
    // (kKmrwNodeSize).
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
    // The fields take 2 + 2 + 4 + 4 + 4 + 2 + 2 = 20 bytes, placing unpacked at offset 8 and
    // packed at offset 12, as the header's constants say.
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
        // Each member is encoded on its own, so every stream starts with its own clear code; sizes
        // are cut to 32 bits.
        const std::vector<uint8_t> packed = lzw_encode(m.data);
        const std::vector<uint8_t> entry =
            kmrw_entry(static_cast<uint32_t>(m.data.size()), static_cast<uint32_t>(packed.size()), m.name);
        out.insert(out.end(), entry.begin(), entry.end());
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

}  // namespace pack
