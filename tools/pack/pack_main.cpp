// pack: writes a setup program file from a manifest, or a bare KMRW container from one file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cp936.h"
#include "lzw_encode.h"
#include "scramble.h"
#include "setup_writer.h"

namespace {

int usage() {
    fprintf(stderr,
            "usage:\n"
            "  pack setup --manifest FILE --image SETUP_PROGRAM --output FILE [--key KEY]\n"
            "  pack kmrw --input FILE --name MEMBER_NAME --output FILE\n");
    return 2;
}

bool option(int argc, char** argv, const char* name, std::string& value) {
    for (int i = 2; i + 1 < argc; ++i)
        if (strcmp(argv[i], name) == 0) {
            value = argv[i + 1];
            return true;
        }
    return false;
}

int run_kmrw(int argc, char** argv) {
    std::string input, name, output;
    if (!option(argc, argv, "--input", input) || !option(argc, argv, "--name", name) ||
        !option(argc, argv, "--output", output))
        return usage();
    std::vector<uint8_t> data;
    if (!pack::read_file(input, data)) {
        fprintf(stderr, "pack: cannot read %s\n", input.c_str());
        return 1;
    }
    const std::string member = utf8_to_cp936(name);
    if (member.size() > 0xFFFF || data.size() > 0x7FFFFFFF) {
        fprintf(stderr, "pack: %s is too big for a KMRW member\n", input.c_str());
        return 1;
    }
    if (!pack::write_file(output, pack::make_kmrw_container({pack::KmrwMember{member, data}}), false)) {
        fprintf(stderr, "pack: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

int run_setup(int argc, char** argv) {
    std::string manifest_path, image_path, output, key = g_pszDataBlockKey;
    if (!option(argc, argv, "--manifest", manifest_path) || !option(argc, argv, "--image", image_path) ||
        !option(argc, argv, "--output", output))
        return usage();
    option(argc, argv, "--key", key);
    pack::Manifest manifest;
    std::string error;
    if (!pack::load_manifest(manifest_path, manifest, error)) {
        fprintf(stderr, "pack: %s: %s\n", manifest_path.c_str(), error.c_str());
        return 1;
    }
    std::vector<uint8_t> image;
    if (!pack::read_file(image_path, image)) {
        fprintf(stderr, "pack: cannot read %s\n", image_path.c_str());
        return 1;
    }
    pack::SetupImage setup;
    std::vector<std::string> errors;
    if (!pack::build_setup(image, manifest, key, setup, errors)) {
        for (const std::string& e : errors) fprintf(stderr, "pack: %s: %s\n", manifest_path.c_str(), e.c_str());
        fprintf(stderr, "pack: nothing written\n");
        return 1;
    }
    if (!pack::write_file(output, setup.bytes, true)) {
        fprintf(stderr, "pack: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (strcmp(argv[1], "kmrw") == 0) return run_kmrw(argc, argv);
    if (strcmp(argv[1], "setup") == 0) return run_setup(argc, argv);
    return usage();
}
