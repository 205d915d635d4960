// The packing side of the KMRW format: an LZW encoder whose streams the setup program's decoder
// reads, and the writer of KMRW containers. Host code of the build tools and the tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pack {

// Writes codes most significant bit first into whole bytes.
class BitWriter {
public:
    void put(unsigned code, int width) {
        acc_ = (acc_ << width) | (code & ((1u << width) - 1));
        acc_bits_ += width;
        bits_ += static_cast<size_t>(width);
        if (acc_bits_ >= 32) {  // four whole bytes at once; fewer than 16 bits stay behind
            acc_bits_ -= 32;
            if (buf_.size() - len_ < 4) grow();
            const uint32_t v = static_cast<uint32_t>(acc_ >> acc_bits_);
            uint8_t* p = buf_.data() + len_;
            p[0] = static_cast<uint8_t>(v >> 24);
            p[1] = static_cast<uint8_t>(v >> 16);
            p[2] = static_cast<uint8_t>(v >> 8);
            p[3] = static_cast<uint8_t>(v);
            len_ += 4;
            acc_ &= (uint64_t{1} << acc_bits_) - 1;
        }
    }
    // Moves the bytes completed so far to the end of into.
    void take(std::vector<uint8_t>& into);
    // Fills the last byte with zero bits and returns the bytes not yet taken.
    std::vector<uint8_t> finish();
    size_t bits() const { return bits_; }
    // Bytes completed and not yet taken.
    size_t ready() const { return len_ + static_cast<size_t>(acc_bits_ / 8); }

private:
    void grow();
    void flush_whole_bytes();

    std::vector<uint8_t> buf_;  // its first len_ bytes are written and not yet taken
    size_t len_ = 0;
    uint64_t acc_ = 0;  // the low acc_bits_ bits are written but not yet in buf_
    int acc_bits_ = 0;
    size_t bits_ = 0;
};

struct LzwStats {
    int clears = 0;         // clear codes written, the first one included
    int max_width = 0;      // widest code written
    int final_next = 0;     // the decoder's next free code when it reads the end code
    size_t codes = 0;       // codes written, clear and end codes included
};

// The code stream of data: a clear code first, a clear whenever the next free code reaches 4092,
// the end code, then zero bits up to the byte's end.
std::vector<uint8_t> lzw_encode(const uint8_t* data, size_t size, LzwStats* stats = nullptr);
inline std::vector<uint8_t> lzw_encode(const std::vector<uint8_t>& data, LzwStats* stats = nullptr) {
    return lzw_encode(data.data(), data.size(), stats);
}

// The same code stream made piece by piece, for inputs that are not held whole: feed the data in
// pieces of any size, take the finished bytes whenever convenient, finish once at the end and take
// the rest. The stream equals lzw_encode of all pieces joined.
class LzwEncoder {
public:
    LzwEncoder();
    ~LzwEncoder();
    LzwEncoder(const LzwEncoder&) = delete;
    LzwEncoder& operator=(const LzwEncoder&) = delete;

    void feed(const uint8_t* data, size_t size);
    void finish();
    // Moves the stream's finished bytes to the end of into.
    void take(std::vector<uint8_t>& into);
    // Bytes of the stream not yet taken.
    size_t pending() const;
    const LzwStats& stats() const;

private:
    struct State;
    State* state_;
};

// The width of the code the decoder reads while its next free code is next.
int lzw_code_width(int next);

struct KmrwMember {
    std::string name;  // code page 936, stored without a terminator
    std::vector<uint8_t> data;
};

// A KMRW container: head, node and for each member its entry, name and LZW data.
std::vector<uint8_t> make_kmrw_container(const std::vector<KmrwMember>& members);

// Field offsets of the container, for writers of faulty test containers.
constexpr size_t kKmrwHeadSize = 12;
constexpr size_t kKmrwNodeSize = 6;
constexpr size_t kKmrwEntrySize = 20;
constexpr size_t kKmrwMinSize = kKmrwHeadSize + kKmrwNodeSize + kKmrwEntrySize;
// Where the unpacked and the packed size stand in a member's entry.
constexpr size_t kKmrwEntryUnpackedAt = 8;
constexpr size_t kKmrwEntryPackedAt = 12;

// The head and the node of a container.
std::vector<uint8_t> kmrw_head();
// A member's entry followed by its name; the code stream follows it.
std::vector<uint8_t> kmrw_entry(uint32_t unpacked, uint32_t packed, const std::string& name);
// A 32-bit field of the format, little-endian.
void kmrw_put_u32(uint8_t* at, uint32_t v);

}  // namespace pack
