// Runs a harness over files and folders of inputs without libFuzzer, so that every build
// replays the kept corpora as a plain test. Usage: fuzz_NAME SEEDS [MORE...]. Exits non-zero
// when the harness crashes or the seeds give no input (a moved or emptied corpus would
// otherwise replay nothing and pass); later paths may be missing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int RunFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 1;
}

// The inputs a file or folder gives, each run once.
int RunPath(const std::filesystem::path& path) {
    int runs = 0;
    if (std::filesystem::is_directory(path)) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            if (entry.is_regular_file()) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) runs += RunFile(file);
    } else if (std::filesystem::is_regular_file(path)) {
        runs += RunFile(path);
    }
    return runs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEEDS [MORE...]\n", argv[0]);
        return 2;
    }
    const int seeds = RunPath(argv[1]);
    int runs = seeds;
    for (int i = 2; i < argc; ++i) runs += RunPath(argv[i]);
    std::printf("%d inputs run\n", runs);
    if (seeds == 0) {
        std::fprintf(stderr, "no input in the seeds at %s\n", argv[1]);
        return 1;
    }
    return 0;
}
