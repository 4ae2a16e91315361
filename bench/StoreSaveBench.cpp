// Writing data.o for many accounts shaped like real ones: the settings every
// account gains on load, a full log (1,000 lines) and two weeks of day
// statistics. Two ways side by side: the store's (each document staged as
// text in one kept buffer and compressed from there) and the former one (a
// compact jsoncpp text per account, then the content built from the texts in
// a block reserved for a thousand full documents, then compressed). Each
// reports the file size; before the timed runs it prints what each adds to
// the peak resident size, measured in a child process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "protocol/ByteArray.h"
#include "protocol/Json.h"
#include "session/settings/SettingsDefaults.h"
#include "shell/store/AccountStore.h"
#include "shell/store/DataFile.h"

namespace {

using namespace wz3;

Json::Value RealisticDocument(int index) {
    const std::string user = "user" + std::to_string(index);
    Json::Value document;
    ApplySettingsDefaults(document,
                          R"({"info":{"username":")" + user +
                              R"(","server":"s12","flag":"0f3a9c2e7d41b8a6","time":1765600000}})",
                          13);
    Json::Value& log = document["LOGLIST"];
    for (int line = 0; line < 1000; ++line)
        log.append("【2026-12-13 " + std::to_string(10 + line % 12) + ":" +
                   std::to_string(10 + line % 50) + ":07】 领取俸禄，获得铜钱 " +
                   std::to_string(1000 + line * 37) + "，\"粮草\" +" + std::to_string(line));
    Json::Value& total = document["total"];
    for (int day = 1; day <= 14; ++day) {
        Json::Value& items = total["2026-12-" + std::to_string(day)];
        for (const char* item : {"铜钱", "粮草", "元宝", "声望", "功勋", "经验"}) {
            items[item]["get"] = Json::Int64(day) * 123456789;
            items[item]["use"] = -day * 4321;
        }
    }
    document["data"]["10_7"]["level"] = 87;
    document["data"]["10_7"]["rate"] = 0.375;
    return document;
}

const std::vector<Json::Value>& Documents(size_t count) {
    static std::vector<Json::Value> documents;
    while (documents.size() < count) documents.push_back(RealisticDocument(int(documents.size())));
    return documents;
}

std::string SaveAsTheStore(size_t count, size_t* contentSize = nullptr) {
    const std::vector<Json::Value>& documents = Documents(count);
    DataFileWriter writer(StoreVersions{}, int32_t(count));
    for (size_t i = 0; i < count; ++i) writer.AppendAccount(documents[i]);
    std::string bytes = writer.Finish(0);
    if (contentSize) *contentSize = writer.ContentSize();
    return bytes;
}

std::vector<std::string> TextsOf(size_t count) {
    const std::vector<Json::Value>& documents = Documents(count);
    std::vector<std::string> texts;
    for (size_t i = 0; i < count; ++i) texts.push_back(JsonCompact(documents[i]) + "\n");
    return texts;
}

std::string SaveThroughTexts(size_t count) {
    const std::vector<std::string> texts = TextsOf(count);
    // The content in one block sized for a thousand full documents.
    const StoreVersions versions;
    ByteArray content(82120000);
    content.writeDouble(versions.mainMovieVersion);
    content.writeDouble(versions.dataVersion);
    content.writeInt(int32_t(texts.size()));
    for (const std::string& text : texts) content.writeString(text);
    content.writeInt(versions.programVersion);
    content.writeInt(versions.codecPeerVersion);
    content.writeInt(0);
    if (!content.compress()) return {};
    return std::string(reinterpret_cast<const char*>(content.data()), size_t(content.length()));
}

long PeakResidentKb() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// How far a save of `count` accounts raises the peak resident size, measured
// in a child that holds the documents already (so the timed runs' heap does
// not blur it).
template <typename Save>
double PeakAddedMb(size_t count, Save save) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    Documents(count);
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const long before = PeakResidentKb();
        benchmark::DoNotOptimize(save(count));
        const double mb = double(PeakResidentKb() - before) / 1024.0;
        if (write(ends[1], &mb, sizeof mb) != sizeof mb) _exit(1);
        _exit(0);
    }
    close(ends[1]);
    double mb = -1;
    if (read(ends[0], &mb, sizeof mb) != sizeof mb) mb = -1;
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return mb;
}

void BM_SaveAsTheStore(benchmark::State& state) {
    const size_t count = size_t(state.range(0));
    size_t content = 0;
    size_t file = 0;
    for (auto _ : state) {
        std::string bytes = SaveAsTheStore(count, &content);
        file = bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["content_bytes"] = double(content);
    state.counters["file_bytes"] = double(file);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(content));
}

void BM_SaveThroughTexts(benchmark::State& state) {
    const size_t count = size_t(state.range(0));
    size_t file = 0;
    for (auto _ : state) {
        std::string bytes = SaveThroughTexts(count);
        file = bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["file_bytes"] = double(file);
}

// The JSON alone, without the compression both ways share: the store's
// writer stages each document in one buffer it keeps.
void BM_DocumentsAsTheStore(benchmark::State& state) {
    const std::vector<Json::Value>& documents = Documents(size_t(state.range(0)));
    DataFileWriter writer(StoreVersions{}, 0);
    for (auto _ : state)
        for (const Json::Value& document : documents) writer.StageAccount(document);
}

void BM_DocumentsAsTexts(benchmark::State& state) {
    const size_t count = size_t(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(TextsOf(count));
}

BENCHMARK(BM_DocumentsAsTheStore)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentsAsTexts)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAsTheStore)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveThroughTexts)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The same file both ways, or the timings compare nothing.
    if (SaveAsTheStore(20) != SaveThroughTexts(20)) {
        std::fprintf(stderr, "the two ways write different files\n");
        return 1;
    }
    const double store = PeakAddedMb(1000, [](size_t n) { return SaveAsTheStore(n); });
    const double texts = PeakAddedMb(1000, [](size_t n) { return SaveThroughTexts(n); });
    std::printf(
        "peak resident size added by a save of 1000 accounts: store %.1f MB, through texts %.1f "
        "MB\n",
        store, texts);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
