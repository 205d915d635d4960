// The setup program file that the packing tool writes: the setup program image, the appended data
// (pictures, icon, installed files plain or as KMRW containers), the scrambled setup data block and
// the trailer "&LEN:%d,SEEK:%d.".
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pack {

// One section of a manifest: its keys in the order given, values as written (UTF-8).
struct Section {
    std::string name;
    int line = 0;
    std::vector<std::pair<std::string, std::string>> entries;
    std::optional<std::string> get(const std::string& key) const;
};

struct Manifest {
    std::string folder;  // relative paths are taken from here
    std::vector<Section> sections;
};

// Parses a manifest text; false with a message naming the line on a syntax error.
bool parse_manifest(const std::string& text, const std::string& folder, Manifest& out, std::string& error);
bool load_manifest(const std::string& path, Manifest& out, std::string& error);

struct SetupImage {
    std::vector<uint8_t> bytes;  // the whole file
    int32_t block_len = 0;
    int32_t block_seek = 0;
    std::string table;  // the data block's text before scrambling
};

// Builds the setup program file from the program image and the manifest; false with every refusal
// in errors (one line each).
bool build_setup(const std::vector<uint8_t>& image, const Manifest& manifest, const std::string& key, SetupImage& out,
                 std::vector<std::string>& errors);

bool read_file(const std::string& path, std::vector<uint8_t>& bytes);
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes, bool executable);

}  // namespace pack
