// pack: writes a setup program file from a manifest, or a bare KMRW container from one file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "scramble.h"
#include "setup_writer.h"

namespace {

// Prints both command forms to standard error and returns 2, the exit status of every malformed
// invocation.
int usage() {
    fprintf(stderr,
            "usage:\n"
            "  pack setup --manifest FILE --image SETUP_PROGRAM --output FILE [--key KEY]\n"
            "  pack kmrw --input FILE --name MEMBER_NAME --output FILE\n");
    return 2;
}

// Searches only the arguments after the subcommand and takes the argument that follows the flag;
// stopping one short of argc makes a flag given last with no value count as absent. When a flag
// repeats, the first one wins.
bool option(int argc, char** argv, const char* name, std::string& value) {
    for (int i = 2; i + 1 < argc; ++i)
        if (strcmp(argv[i], name) == 0) {
            value = argv[i + 1];
            return true;
        }
    return false;
}

// Lists every refusal of the run; the exit status is 1.
int refused(const std::vector<std::string>& errors, bool written_nothing) {
    for (const std::string& e : errors) fprintf(stderr, "pack: %s\n", e.c_str());
    if (written_nothing) fprintf(stderr, "pack: nothing written\n");
    return 1;
}

int run_kmrw(int argc, char** argv) {
    std::string input, name, output;
    if (!option(argc, argv, "--input", input) || !option(argc, argv, "--name", name) ||
        !option(argc, argv, "--output", output))
        return usage();
    std::vector<std::string> errors;
    if (!pack::write_kmrw(input, name, output, errors)) return refused(errors, true);
    return 0;
}

int run_setup(int argc, char** argv) {
    // The key starts as the built-in default, and the optional --key replaces it only when given.
    std::string manifest_path, image_path, output, key = g_pszDataBlockKey;
    if (!option(argc, argv, "--manifest", manifest_path) || !option(argc, argv, "--image", image_path) ||
        !option(argc, argv, "--output", output))
        return usage();
    option(argc, argv, "--key", key);
    pack::Manifest manifest;
    std::vector<std::string> errors;
    // Its result is not checked: manifest errors stay in errors, and write_setup refuses to write
    // while errors is not empty, so every problem is reported in one run.
    pack::load_manifest(manifest_path, manifest, errors);
    if (!pack::write_setup(image_path, manifest, key, output, errors)) return refused(errors, true);
    return 0;
}

}  // namespace

// argv[1] picks the subcommand; an unknown one, or none, gets the usage text.
int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (strcmp(argv[1], "kmrw") == 0) return run_kmrw(argc, argv);
    if (strcmp(argv[1], "setup") == 0) return run_setup(argc, argv);
    return usage();
}
