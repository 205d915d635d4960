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
    void put(unsigned code, int width);
    // Fills the last byte with zero bits and returns the bytes.
    std::vector<uint8_t> finish();
    size_t bits() const { return bits_; }

private:
    std::vector<uint8_t> out_;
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

}  // namespace pack
