// bench_bsdl [FOLDER [repetitions]]: reads the largest BSDL file of the
// folder (the real files of tests/bsdl/data by default) again and again and
// prints the time one read takes, the file's size and figures, and the
// process's peak memory.

#include "BsdlRead.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

std::filesystem::path LargestFile(const std::filesystem::path &folder)
{
    std::filesystem::path largest;
    std::uintmax_t size = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || extension == ".md")
            continue;
        if (entry.file_size() > size) {
            size = entry.file_size();
            largest = entry.path();
        }
    }
    return largest;
}

} // namespace

int main(int argc, char **argv)
{
    const std::filesystem::path folder = argc > 1 ? argv[1] : ZEQ_BSDL_DATA;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    const std::filesystem::path file = LargestFile(folder);
    if (file.empty()) {
        std::fprintf(stderr, "bench_bsdl: no BSDL file in %s\n", folder.string().c_str());
        return 1;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();

    std::vector<double> ms;
    BsdlPart part;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        auto read = ReadBsdl(text, file.filename().string());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (const auto *error = std::get_if<BsdlError>(&read)) {
            std::fprintf(stderr, "bench_bsdl: %s\n", error->text().c_str());
            return 1;
        }
        part = std::get<BsdlPart>(std::move(read));
    }
    std::sort(ms.begin(), ms.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s: %zu bytes, %zu instructions, %u boundary cells, %zu ports\n", file.filename().string().c_str(),
                text.size(), part.instructions.size(), part.boundaryLength, part.ports.size());
    std::printf("read %d times: min %.3f ms   median %.3f ms   (%.1f MB/s at the median)\n", repetitions, ms.front(),
                ms[ms.size() / 2], static_cast<double>(text.size()) / 1e3 / ms[ms.size() / 2]);
    std::printf("peak memory (max RSS): %ld KiB\n", usage.ru_maxrss);
    return 0;
}
