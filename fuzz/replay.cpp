// replay.cpp -- runs a libFuzzer target once over given inputs, without
// libFuzzer: for checkers that cannot run beside libFuzzer and the
// sanitizers, such as valgrind. Each argument is a file or a directory
// whose files are taken in name order; each file's name is printed on the
// standard error stream ("Running: NAME"), then its bytes go to the
// target's LLVMFuzzerTestOneInput, after one call of its
// LLVMFuzzerInitialize.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// Adds to files the input files named by path: the file itself, or the
// regular files of a directory in name order. False when path cannot be read.
bool ListInputs(const char *path, std::vector<std::string> &files)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) {
        files.push_back(path);
        return !ec;
    }
    std::vector<std::string> inDir;
    for (const auto &entry : std::filesystem::directory_iterator(path, ec)) {
        if (entry.is_regular_file(ec)) {
            inDir.push_back(entry.path().string());
        }
    }
    std::sort(inDir.begin(), inDir.end());
    files.insert(files.end(), inDir.begin(), inDir.end());
    return !ec;
}

// Reads the whole file into bytes, sized to it exactly, so that a read past
// the input's end is a read past the block; false when it cannot be read.
bool ReadInput(const std::string &path, std::vector<uint8_t> &bytes)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || !in.seekg(0)) {
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    return static_cast<bool>(in.read(reinterpret_cast<char *>(bytes.data()), size));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s FILE_OR_DIRECTORY...\n", argv[0]);
        return 2;
    }
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (!ListInputs(argv[i], files)) {
            fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
    }
    LLVMFuzzerInitialize(&argc, &argv);
    for (const std::string &file : files) {
        std::vector<uint8_t> input;
        if (!ReadInput(file, input)) {
            fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        fprintf(stderr, "Running: %s\n", file.c_str());
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    printf("Ran %zu inputs\n", files.size());
    return 0;
}
