// Memory of many sessions in one process: the heap in use per session for a
// bare session, for its log filled to the cap, and for the same lines held
// the former way, as a JSON array in the account document.
//
//   wz3_bench_session_memory [--sessions N]
//
// Heap in use is the C library's count of allocated bytes (mallinfo2), so
// freed memory the library keeps does not count; the resident size of the
// process is printed beside it.

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "protocol/Clock.h"
#include "session/AccountLog.h"
#include "session/CMainWz3.h"

namespace {

using namespace wz3;

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

size_t ResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return size_t(std::strtoull(line.c_str() + 6, nullptr, 10));
    }
    return 0;
}

// Lines of the kinds an account writes most, with a number that makes each
// one different.
std::string LogText(int i) {
    switch (i % 4) {
        case 0:
            return "【副本:涿郡之战" + std::to_string(i % 9 + 1) + " +2】【目标:障碍】【得到:25经验," +
                   std::to_string(i) + "银两】";
        case 1:
            return "【冷却:" + std::to_string(i % 60) + "秒】";
        case 2:
            return "【系统公告】军团长" + std::to_string(i) + "在世界BOSS中获得了第一名!";
        default:
            return "【自动花费荣誉购买两个扩充背包道具】【花费:100勋章 得到:扩充背包(" +
                   std::to_string(i % 5) + ")】";
    }
}

void Row(const char* what, size_t before, size_t after, int sessions) {
    std::printf("%-44s %10.1f KB per session\n", what,
                double(after - before) / 1024.0 / double(sessions));
}

}  // namespace

int main(int argc, char** argv) {
    int sessionCount = 1000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sessions") == 0) sessionCount = std::atoi(argv[i + 1]);
    }
    if (sessionCount < 1) {
        std::fprintf(stderr, "usage: %s [--sessions N]\n", argv[0]);
        return 2;
    }
    Clock& clock = SystemClock::Instance();
    const std::filesystem::path dataDir = std::filesystem::temp_directory_path();
    const size_t residentStart = ResidentKb();

    const size_t start = HeapInUse();
    std::vector<std::unique_ptr<CMainWz3>> sessions;
    for (int i = 0; i < sessionCount; ++i) {
        SessionServices services;
        services.clock = &clock;
        services.dataDir = dataDir;
        sessions.push_back(std::make_unique<CMainWz3>(uint32_t(i), services));
    }
    const size_t bare = HeapInUse();

    for (auto& session : sessions) {
        for (int line = 0; line < int(AccountLog::kMaxLines); ++line) session->AddLog(LogText(line));
    }
    const size_t logged = HeapInUse();
    const size_t residentLogged = ResidentKb();

    // The former way: every line a string value of a "LOGLIST" array.
    std::vector<Json::Value> formerLists;
    formerLists.reserve(sessions.size());
    const size_t formerStart = HeapInUse();
    for (auto& session : sessions) {
        Json::Value& list = formerLists.emplace_back(Json::arrayValue);
        for (const std::string& line : session->LogLines()) list.append(line);
    }
    const size_t former = HeapInUse();

    size_t textBytes = 0;
    for (const std::string& line : sessions.front()->LogLines()) textBytes += line.size();
    std::printf("sessions                                     %d\n", sessionCount);
    std::printf("%-44s %10.1f KB per session\n", "the text of the log's lines",
                double(textBytes) / 1024.0);
    Row("a bare session", start, bare, sessionCount);
    Row("its log of 1,000 lines", bare, logged, sessionCount);
    Row("the same lines as a JSON array", formerStart, former, sessionCount);
    std::printf("%-44s %10.1f KB per session\n", "resident, sessions with their logs",
                double(residentLogged - residentStart) / double(sessionCount));
    return 0;
}
