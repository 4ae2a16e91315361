// Loading the full-size game data and looking things up in it, beside a plain
// jsoncpp parse of the same text in the same run.
//
// Before the timed benchmarks it prints the memory figures: the peak resident
// size of a process that only loads local.o (and of one that only parses the
// text with jsoncpp), and the heap the loaded configuration holds against the
// size of its kept rows as compact text. Goals: the load at least 3 times
// faster than the jsoncpp parse and at most twice the time of reading and
// inflating local.o alone, the loaded configuration at most 4 times its
// kept text, ConfigText by id under 1 us on the 50,000-row item table.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gamedata-gen/GameDataGenerator.h"
#include "gamedata/GameConfig.h"
#include "protocol/Json.h"

namespace {

namespace fs = std::filesystem;

struct Fixture {
    fs::path folder;
    std::string json;
    std::vector<std::string> itemIds;
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double Mb(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

// Runs `work` in a child process and gives the child's peak resident size.
template <typename Work>
long ChildPeakKb(Work work) {
    const pid_t child = fork();
    if (child == 0) _exit(work() ? 0 : 1);
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status))
        return -1;
    return usage.ru_maxrss;
}

void Prepare() {
    Fixture& data = Data();
    data.folder = fs::temp_directory_path() / ("wz3-bench-gamedata-" + std::to_string(getpid()));
    {
        const std::string json = wz3::datagen::GenerateGameDataJson();
        if (std::string error = wz3::datagen::WriteGameDataFiles(data.folder, json);
            !error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
    }
    malloc_trim(0);
    const auto localData = data.folder / wz3::GameConfig::kLocalDataFile;
    std::printf("game data: local.o %.1f MB\n", Mb(double(fs::file_size(localData))));

    // Peak memory, each in a process of its own started from this small one.
    struct rusage self {};
    getrusage(RUSAGE_SELF, &self);
    const long loadPeak =
        ChildPeakKb([&] { return wz3::GameConfig(data.folder).LoadGameConfig(); });
    const long parsePeak = ChildPeakKb([&] {
        std::string text(256u << 20, '\0');
        std::FILE* file = std::fopen(localData.c_str(), "rb");
        std::string stream(size_t(fs::file_size(localData)), '\0');
        const bool read =
            file && std::fread(stream.data(), 1, stream.size(), file) == stream.size();
        if (file) std::fclose(file);
        uLongf size = uLongf(text.size());
        if (!read ||
            uncompress(reinterpret_cast<Bytef*>(text.data()), &size,
                       reinterpret_cast<const Bytef*>(stream.data()), uLong(stream.size())) != Z_OK)
            return false;
        text.resize(size);
        return !wz3::ParseJson(text).isNull();
    });
    std::printf(
        "peak resident: load %.1f MB, jsoncpp parse %.1f MB (this process before: %.1f MB)\n",
        loadPeak / 1024.0, parsePeak / 1024.0, self.ru_maxrss / 1024.0);

    // What the loaded configuration holds.
    const size_t before = HeapInUse();
    auto config = std::make_unique<wz3::GameConfig>(data.folder);
    if (!config->LoadGameConfig()) {
        std::fprintf(stderr, "the load failed\n");
        std::exit(1);
    }
    const size_t held = HeapInUse() - before;
    const size_t kept = config->KeptTextBytes();
    std::printf(
        "loaded configuration: kept rows %.1f MB as compact text, heap held %.1f MB (%.2f x, goal "
        "<= 4)\n",
        Mb(double(kept)), Mb(double(held)), double(held) / double(kept));
    config.reset();

    // The text jsoncpp parses, and the ids of the item table.
    std::FILE* file = std::fopen(localData.c_str(), "rb");
    std::string stream(size_t(fs::file_size(localData)), '\0');
    if (!file || std::fread(stream.data(), 1, stream.size(), file) != stream.size()) std::exit(1);
    std::fclose(file);
    data.json.assign(64u << 20, '\0');
    uLongf size = uLongf(data.json.size());
    if (uncompress(reinterpret_cast<Bytef*>(data.json.data()), &size,
                   reinterpret_cast<const Bytef*>(stream.data()), uLong(stream.size())) != Z_OK)
        std::exit(1);
    data.json.resize(size);
    data.json.shrink_to_fit();
    for (int i = 0; i < 50000; ++i)
        data.itemIds.push_back(std::to_string(10001 + (i * 7919) % 50000));
    std::printf("JSON text %.1f MB\n", Mb(double(data.json.size())));
}

void LoadGameConfig(benchmark::State& state) {
    for (auto _ : state) {
        wz3::GameConfig config(Data().folder);
        if (!config.LoadGameConfig()) state.SkipWithError("the load failed");
        benchmark::DoNotOptimize(config.Loaded());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Data().json.size()));
}
BENCHMARK(LoadGameConfig)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What the load cannot do without: read local.o and inflate it, into a block
// that is not zero-filled first (as the load's own). The load's goal is at
// most twice this.
void InflateLocalDataAlone(benchmark::State& state) {
    const fs::path localData = Data().folder / wz3::GameConfig::kLocalDataFile;
    for (auto _ : state) {
        std::FILE* file = std::fopen(localData.c_str(), "rb");
        std::string stream(size_t(fs::file_size(localData)), '\0');
        const bool read = file && std::fread(stream.data(), 1, stream.size(), file) == stream.size();
        if (file) std::fclose(file);
        std::unique_ptr<char[]> text(new char[Data().json.size()]);
        uLongf size = uLongf(Data().json.size());
        if (!read || uncompress(reinterpret_cast<Bytef*>(text.get()), &size,
                                reinterpret_cast<const Bytef*>(stream.data()),
                                uLong(stream.size())) != Z_OK)
            state.SkipWithError("the inflate failed");
        benchmark::DoNotOptimize(text.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Data().json.size()));
}
BENCHMARK(InflateLocalDataAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void JsoncppParseOfTheSameText(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(wz3::ParseJson(Data().json));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Data().json.size()));
}
BENCHMARK(JsoncppParseOfTheSameText)->Unit(benchmark::kMillisecond)->MinTime(2.0);

class Loaded : public benchmark::Fixture {
  public:
    void SetUp(const benchmark::State&) override {
        if (!config_) {
            config_ = std::make_unique<wz3::GameConfig>(Data().folder);
            config_->LoadGameConfig();
        }
    }

  protected:
    static inline std::unique_ptr<wz3::GameConfig> config_;
};

// The item table holds 50,000 rows; ids are spread over all of it.
BENCHMARK_F(Loaded, ConfigTextById)(benchmark::State& state) {
    size_t i = 0;
    const auto& ids = Data().itemIds;
    for (auto _ : state)
        benchmark::DoNotOptimize(config_->ConfigText("pack.ItemConfig", ids[i++ % ids.size()]));
}

BENCHMARK_F(Loaded, ConfigTextOfAMissingId)(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(config_->ConfigText("pack.ItemConfig", "no such item"));
}

// A member no index covers: the walk over all 50,000 rows.
BENCHMARK_F(Loaded, ConfigTextByUnindexedMember)(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(config_->ConfigText("pack.ItemConfig", "NONE", "type", "id"));
}

BENCHMARK_F(Loaded, ConfigRowById)(benchmark::State& state) {
    size_t i = 0;
    const auto& ids = Data().itemIds;
    for (auto _ : state)
        benchmark::DoNotOptimize(config_->ConfigRow("pack.ItemConfig", ids[i++ % ids.size()]));
}

BENCHMARK_F(Loaded, CampaignList)(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(config_->CampaignList(150));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(Data().folder, ignored);
    return 0;
}
