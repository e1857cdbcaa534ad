// bench_svf [megabytes]: writes an SVF file of about that size (default
// 200) made of million-bit scans wrapped at 80 digits, then times the
// player's two passes over it, the check and the play against a port that
// does nothing, and prints the peak memory after each. The memory stays that
// of one statement's values, however large the file.

#include "SvfPlayer.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

class NullPort final : public zeqsvf::SvfPort {
public:
    void scan(bool, const std::uint8_t *, std::uint32_t, std::uint32_t, std::uint8_t *tdo) override
    {
        if (tdo)
            *tdo = 0; // the device is not asked; the figures are the player's
    }
    void shortScan(bool, const std::uint8_t *, std::uint32_t, std::uint32_t, std::uint8_t *) override {}
    void tms(const std::uint8_t *, std::uint32_t) override {}
    void pulses(std::uint32_t) override {}
    void setTrst(bool) override {}
    void setDivisor(std::uint32_t) override {}
    void flush() override {}
};

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string WriteFile(std::size_t megabytes)
{
    const char *dir = std::getenv("TMPDIR");
    const std::string path = std::string(dir && *dir ? dir : "/tmp") + "/bench_svf.svf";
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::string lines;
    for (int i = 0; i < 250000; ++i) {
        lines.push_back("0123456789ABCDEF"[(i * 7 + i / 13) % 16]);
        if (i % 80 == 79)
            lines += "\n";
    }
    std::fputs("TRST ABSENT;\nENDDR IDLE;\nENDIR IRPAUSE;\nSTATE IDLE;\nSIR 8 TDI(04);\n", file.get());
    const std::string statement = "SDR 1000000 TDI(\n" + lines + ");\nRUNTEST 100 TCK;\n";
    for (std::size_t written = 0; written < megabytes << 20; written += statement.size())
        std::fputs(statement.c_str(), file.get());
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    const std::string path = WriteFile(megabytes);
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    zeqsvf::PlayOptions options;
    options.machine.extension = true;

    std::printf("file %s, %zu MB of million-bit scans\n", path.c_str(), megabytes);
    std::printf("peak memory before reading: %ld kB\n", PeakKilobytes());
    auto start = std::chrono::steady_clock::now();
    std::uint64_t statements = 0;
    if (const auto error = zeqsvf::CheckSvf(file.get(), options, &statements)) {
        std::fprintf(stderr, "%llu:%llu: %s\n", static_cast<unsigned long long>(error->at.line),
                     static_cast<unsigned long long>(error->at.column), error->what.c_str());
        return 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("check: %llu statements in %.2f s, %.1f MB/s, peak memory %ld kB\n",
                static_cast<unsigned long long>(statements), seconds, megabytes / seconds, PeakKilobytes());

    std::rewind(file.get());
    NullPort port;
    start = std::chrono::steady_clock::now();
    const zeqsvf::PlaySummary summary = zeqsvf::PlaySvf(file.get(), port, options);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("play:  %llu scans, %llu bits in %.2f s, %.1f MB/s, peak memory %ld kB\n",
                static_cast<unsigned long long>(summary.scans), static_cast<unsigned long long>(summary.bits),
                seconds, megabytes / seconds, PeakKilobytes());
    std::remove(path.c_str());
    return 0;
}
