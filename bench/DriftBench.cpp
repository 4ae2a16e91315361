// What watching a handler's reads costs per message: the dispatch of a
// dungeon reply whose members are all there, with and without the protocol
// drift list, and of one that lacks a member its handler reads. The handler
// parses the body and reads it as the real ones do; the difference between
// the first two is the watch's cost on the normal path (goal: within a few
// percent, and no allocation of its own).
//
//   wz3_bench_drift [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "protocol/Clock.h"
#include "protocol/Json.h"
#include "protocol/JsonReadWatch.h"
#include "session/CMainWz3.h"
#include "session/SettingValue.h"
#include "session/drift/ProtocolDrift.h"

namespace {

using namespace wz3;

class DungeonReader final : public Activity {
  public:
    bool Register(const SessionTables& tables) override {
        return tables.Module(22, [](const RECVSTRCT& m) {
            const Json::Value body = ParseJson(m.body);
            const WatchedRoot watched(body);
            const Json::Value& content = MemberOf(body, "content");
            int64_t sum = AsInt(MemberOf(body, "code")) + AsInt(MemberOf(content, "point"));
            for (const Json::Value& entry : MemberOf(content, "list"))
                sum += AsInt(MemberOf(entry, "id")) + AsInt(MemberOf(entry, "count"));
            benchmark::DoNotOptimize(sum);
        });
    }
};

std::string Reply(const char* idName) {
    std::string body = R"({"code":0,"content":{"point":3,"list":[)";
    for (int i = 0; i < 20; ++i)
        body += std::string(i ? "," : "") + "{\"" + idName + "\":" + std::to_string(i) +
                ",\"count\":2}";
    return body + "]}}";
}

void Dispatch(benchmark::State& state, bool watched, const char* idName) {
    ManualClock clock;
    ProtocolDrift drift;
    SessionServices services;
    services.clock = &clock;
    if (watched) services.drift = &drift;
    CMainWz3 session(1, services);
    session.AddActivity(std::make_unique<DungeonReader>());
    session.SetOnline(true);
    RECVSTRCT message;
    message.module = 22;
    message.action = 1;
    message.body = Reply(idName);
    for (auto _ : state) session.DispatchReceived(message);
}

void WholeReplyUnwatched(benchmark::State& state) {
    Dispatch(state, false, "id");
}
void WholeReplyWatched(benchmark::State& state) {
    Dispatch(state, true, "id");
}
// Every element lacks "id": twenty short reads, one finding per message.
void RenamedMemberWatched(benchmark::State& state) {
    Dispatch(state, true, "itemId");
}
BENCHMARK(WholeReplyUnwatched);
BENCHMARK(WholeReplyWatched);
BENCHMARK(RenamedMemberWatched);

}  // namespace

BENCHMARK_MAIN();
