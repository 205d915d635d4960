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
    std::string path;    // the manifest file, named in refusals; empty for a text parsed in memory
    std::string folder;  // relative paths are taken from here
    std::vector<Section> sections;
};

// Parses a manifest text. Every line that is refused adds a message naming its line to errors and
// is left out; out holds the rest. True when nothing was refused.
bool parse_manifest(const std::string& text, const std::string& folder, Manifest& out,
                    std::vector<std::string>& errors);
// The same with the messages joined by line ends.
bool parse_manifest(const std::string& text, const std::string& folder, Manifest& out, std::string& error);
bool load_manifest(const std::string& path, Manifest& out, std::vector<std::string>& errors);

// The largest input and the largest setup file: offsets and sizes of the format are signed 32-bit.
constexpr int64_t kMaxFileSize = INT32_MAX;

// Checks, without reading it, that path names a regular file the format can hold; its size, or an
// empty result with the reason in why.
std::optional<int64_t> check_input(const std::string& path, std::string& why);

struct SetupImage {
    std::vector<uint8_t> bytes;  // the whole file
    int32_t block_len = 0;
    int32_t block_seek = 0;
    std::string table;  // the data block's text before scrambling
};

// Builds the setup program file in memory from the program image and the manifest; false with
// every refusal in errors (one line each).
bool build_setup(const std::vector<uint8_t>& image, const Manifest& manifest, const std::string& key, SetupImage& out,
                 std::vector<std::string>& errors);

// Writes the setup program file from the image file and the manifest to output (under a temporary
// name, renamed into place, with the execute bit), reading every input in pieces. Refusals already
// in errors (of the manifest's parse or the command line) are kept and stop the write as well; the
// result is true when the file was written.
bool write_setup(const std::string& image_path, const Manifest& manifest, const std::string& key,
                 const std::string& output, std::vector<std::string>& errors);

// Writes a KMRW container with one member, the input file under the name member (UTF-8; stored in
// code page 936), reading the input in pieces. Every refusal is added to errors.
bool write_kmrw(const std::string& input, const std::string& member, const std::string& output,
                std::vector<std::string>& errors);

}  // namespace pack
