// wz3_bench_scale: what many accounts cost the real programs.
//
// For each account count it starts wz3-sim with that many demo accounts and
// `wz3 --headless` importing them all (--save-key --login-all), both on one
// faster clock, so that the login limiter's turns (one every 5 s of server
// time by default, --login-spacing-ms) pass in machine seconds. Once every account is logged
// in it samples the programs, fills every account's log through the world
// (the world holds its answers, then one push of announcements, each a log
// line), samples again once the client has logged them all, and ends the
// client with SIGTERM (the exit's save). One table for all counts.
//
//   wz3_bench_scale [--accounts 10,100,1000] [--huge] [--scale 20]
//                   [--login-spacing-ms 5000] [--settle 5] [--idle] [--bin DIR]
//
// --huge adds 10000 accounts. Figures depend on the machine's load: note it.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SoakProcess.h"
#include "WorldLink.h"
#include "cli/CommandLine.h"
#include "protocol/Json.h"
#include "shell/OwnExecutable.h"

namespace wz3::bench {

namespace {

using soak::SoakProcess;
using soak::WorldLink;

// What the login watchdog writes when it fails an account's login.
constexpr const char* kWatchdogFailure = "【登录失败(可能";
// The log's cap: a full log holds this many lines.
constexpr int kLogLines = 1000;
// The announcement whose arrival the account logs as one line.
constexpr int kLoggedAnnouncement = 5007;
constexpr int kIdleSampleMs = 10000;

struct Options {
    std::vector<int> accounts = {10, 100, 1000};
    bool huge = false;
    double scale = 20;
    int64_t loginSpacingMs = 5000;
    int settleSeconds = 5;
    bool idle = false;
    std::string bin;
};

int64_t MachineMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Sleep(int64_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Say(const std::string& text) {
    std::fprintf(stderr, "scale: %s\n", text.c_str());
}

// What /proc tells about one process.
struct ProcessSample {
    double rssMb = 0;
    int threads = 0;
    int fds = 0;
    double cpuSeconds = 0;
    // Context switches of all its threads so far: the times a thread waited
    // and was woken again.
    uint64_t switches = 0;
};

uint64_t ContextSwitches(const std::string& proc) {
    uint64_t total = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(proc + "/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::ifstream status(it->path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.find("ctxt_switches:") == std::string::npos) continue;
            total += std::stoull(line.substr(line.find(':') + 1));
        }
    }
    return total;
}

ProcessSample Sample(pid_t pid) {
    ProcessSample sample;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream status(proc + "/status");
    for (std::string line; std::getline(status, line);) {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        if (name == "VmRSS:") {
            double kb = 0;
            fields >> kb;
            sample.rssMb = kb / 1024.0;
        } else if (name == "Threads:") {
            fields >> sample.threads;
        }
    }
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(proc + "/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++sample.fds;
    sample.switches = ContextSwitches(proc);
    std::ifstream stat(proc + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the program name, which may hold blanks, in brackets.
    const size_t close = text.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(text.substr(close + 2));
        std::string skip;
        for (int i = 3; i < 14; ++i) fields >> skip;
        double user = 0, system = 0;
        fields >> user >> system;
        sample.cpuSeconds = (user + system) / double(::sysconf(_SC_CLK_TCK));
    }
    return sample;
}

size_t CountLines(const std::filesystem::path& file, const std::string& part) {
    std::ifstream in(file);
    size_t count = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) ++count;
    return count;
}

struct Row {
    int accounts = 0;
    bool allIn = false;
    double loginSeconds = 0;
    size_t watchdogFailures = 0;
    double rssIdleKb = 0, rssFullKb = 0;
    double idleCpuPercent = 0;
    double wakeupsPerSecond = 0;
    ProcessSample client, codec, world;
    double exitSeconds = 0;
    double dataMb = 0;
    int exitStatus = -1;
};

class ScaleRun {
  public:
    ScaleRun(const Options& options, int accounts) : o_(options) { row_.accounts = accounts; }
    Row Run();

  private:
    std::string Program(const char* name) const { return o_.bin + "/" + name; }
    bool StartWorld(int64_t origin);
    bool StartClient(int64_t origin);
    bool WaitOnline(int64_t timeoutMs);
    void FillLogs();
    pid_t Codec() {
        const std::vector<pid_t> peers = soak::ChildrenNamed(client_.pid(), "wz3-codec");
        return peers.empty() ? -1 : peers.front();
    }

    const Options& o_;
    Row row_;
    std::filesystem::path folder_;
    SoakProcess world_, client_;
    WorldLink link_;
};

bool ScaleRun::StartWorld(int64_t origin) {
    const std::filesystem::path logins = folder_ / "logins";
    std::filesystem::create_directories(logins);
    std::vector<std::string> argv = {Program("wz3-sim"),  "--game-port",      "0",
                                     "--control-port",    "0",                "--demo-accounts",
                                     std::to_string(row_.accounts),           "--write-logins",
                                     logins.string(),     "--data-scale",     "0.001",
                                     "--time-scale",      std::to_string(o_.scale),
                                     "--time-origin",     std::to_string(origin),
                                     "--write-game-data", (folder_ / "data").string()};
    if (std::string error = world_.Start(argv, folder_ / "world.log"); !error.empty()) {
        Say(error);
        return false;
    }
    uintmax_t offset = 0;
    uint16_t controlPort = 0;
    for (int waited = 0; waited < 120000 && world_.Running(); waited += 50) {
        for (const std::string& line : soak::NewLines(folder_ / "world.log", offset)) {
            if (line.starts_with("control-port "))
                controlPort = uint16_t(std::stoi(line.substr(13)));
            if (line == "ready") return controlPort != 0 && link_.Connect(controlPort);
        }
        Sleep(50);
    }
    Say("the world did not get ready (see world.log)");
    return false;
}

bool ScaleRun::StartClient(int64_t origin) {
    std::vector<std::string> argv = {Program("wz3"), "--headless", "--data-dir",
                                     (folder_ / "data").string(), "--bridge-port", "0",
                                     "--save-key", "--time-scale",
                                     std::to_string(o_.scale), "--time-origin",
                                     std::to_string(origin), "--login-spacing-ms",
                                     std::to_string(o_.loginSpacingMs)};
    // Imported accounts log in at once and only keep their connection; with
    // --login-all they take the limiter's turns and then play.
    if (!o_.idle) argv.push_back("--login-all");
    for (const auto& file : std::filesystem::directory_iterator(folder_ / "logins"))
        argv.insert(argv.end(), {"--import-login", file.path().string()});
    if (std::string error = client_.Start(argv, folder_ / "client.log"); !error.empty()) {
        Say(error);
        return false;
    }
    return true;
}

bool ScaleRun::WaitOnline(int64_t timeoutMs) {
    const int64_t until = MachineMs() + timeoutMs;
    while (MachineMs() < until && client_.Running()) {
        if (link_.Online() == row_.accounts) return true;
        Sleep(250);
    }
    return false;
}

// The client writes every log line to its output too: once that has not
// grown for 2 s, the announcements have all been logged (10 minutes at most).
void WaitForQuiet(const std::filesystem::path& output) {
    std::error_code error;
    uintmax_t last = 0;
    int quietMs = 0;
    for (int waited = 0; waited < 600000 && quietMs < 2000; waited += 500) {
        Sleep(500);
        const uintmax_t size = std::filesystem::file_size(output, error);
        quietMs = size == last ? quietMs + 500 : 0;
        last = size;
    }
}

void ScaleRun::FillLogs() {
    Json::Value messages(Json::arrayValue);
    for (int i = 0; i < kLogLines; ++i) {
        Json::Value message;
        message["channel"] = -3;
        message["id"] = kLoggedAnnouncement;
        message["content"]["player"]["name"] = "军团长" + std::to_string(i);
        messages.append(message);
    }
    Json::Value command;
    command["op"] = "push";
    command["code"] = "15_-1";
    command["connection"] = 0;
    command["body"]["content"] = messages;
    link_.Command(JsonCompact(command));
}

Row ScaleRun::Run() {
    folder_ = std::filesystem::temp_directory_path() /
              ("wz3-scale-" + std::to_string(row_.accounts) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "data");
    const int64_t origin =
        std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch())
            .count();
    if (!StartWorld(origin) || !StartClient(origin)) return row_;

    // Every turn of the limiter, twice over, and a minute for the start.
    const int64_t turnsMs = int64_t(double(row_.accounts * o_.loginSpacingMs) / o_.scale);
    const int64_t start = MachineMs();
    row_.allIn = WaitOnline(2 * turnsMs + 60000);
    row_.loginSeconds = double(MachineMs() - start) / 1000.0;
    Say(std::to_string(row_.accounts) + " accounts: " + (row_.allIn ? "all" : "not all") +
        " logged in after " + std::to_string(row_.loginSeconds) + " s");

    // The accounts' first requests after the login settle before the sample.
    Sleep(int64_t(o_.settleSeconds) * 1000);
    const ProcessSample before = Sample(client_.pid());
    Sleep(kIdleSampleMs);
    row_.client = Sample(client_.pid());
    row_.idleCpuPercent =
        (row_.client.cpuSeconds - before.cpuSeconds) * 100000.0 / double(kIdleSampleMs);
    row_.wakeupsPerSecond =
        double(row_.client.switches - before.switches) * 1000.0 / double(kIdleSampleMs);
    row_.rssIdleKb = row_.client.rssMb * 1024.0 / row_.accounts;
    if (const pid_t codec = Codec(); codec > 0) row_.codec = Sample(codec);
    row_.world = Sample(world_.pid());

    // The world stops answering: play stops, so that the client's output
    // falls quiet once the announcements are logged, and the exit's own wait
    // for replies is short and the same for every count.
    link_.Command(R"({"op":"hold","held":true})");
    FillLogs();
    WaitForQuiet(folder_ / "client.log");
    // The fill's messages are garbage now; the client hands freed pages
    // back once a minute, so a settle of a minute or more samples what the
    // full logs themselves hold.
    Sleep(int64_t(o_.settleSeconds) * 1000);
    row_.rssFullKb = Sample(client_.pid()).rssMb * 1024.0 / row_.accounts;
    const int64_t stop = MachineMs();
    client_.Signal(SIGTERM);
    const std::optional<int> exit = client_.Wait(600000);
    row_.exitSeconds = double(MachineMs() - stop) / 1000.0;
    row_.exitStatus = exit.value_or(-1);
    if (!exit) client_.Stop(1000);
    std::error_code error;
    row_.dataMb = double(std::filesystem::file_size(folder_ / "data" / "data.o", error)) / 1e6;
    row_.watchdogFailures = CountLines(folder_ / "client.log", kWatchdogFailure);
    link_.Close();
    world_.Stop(10000);
    if (row_.allIn && row_.exitStatus == 0) std::filesystem::remove_all(folder_);
    else Say("kept " + folder_.string());
    return row_;
}

void PrintTable(const std::vector<Row>& rows, const Options& o) {
    auto line = [&](const char* what, auto value) {
        std::printf("| %-40s |", what);
        for (const Row& row : rows) std::printf(" %12s |", value(row).c_str());
        std::printf("\n");
    };
    auto fixed = [](double value, int digits) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", digits, value);
        return std::string(text);
    };
    auto pair = [](int a, int b) { return std::to_string(a) + " / " + std::to_string(b); };
    line("accounts", [](const Row& r) { return std::to_string(r.accounts); });
    line("all logged in", [](const Row& r) { return std::string(r.allIn ? "yes" : "no"); });
    line("login time (s, machine)", [&](const Row& r) { return fixed(r.loginSeconds, 1); });
    line("logins failed by the watchdog",
         [](const Row& r) { return std::to_string(r.watchdogFailures); });
    line("wz3 resident per account, idle (KB)", [&](const Row& r) { return fixed(r.rssIdleKb, 0); });
    line("wz3 resident per account, full log (KB)",
         [&](const Row& r) { return fixed(r.rssFullKb, 0); });
    line("wz3 resident, idle (MB)", [&](const Row& r) { return fixed(r.client.rssMb, 0); });
    line("wz3 CPU after the logins (% of a core)",
         [&](const Row& r) { return fixed(r.idleCpuPercent, 1); });
    line("wz3 wake-ups per second after the logins",
         [&](const Row& r) { return fixed(r.wakeupsPerSecond, 0); });
    line("threads / fds: wz3", [&](const Row& r) { return pair(r.client.threads, r.client.fds); });
    line("threads / fds: wz3-codec",
         [&](const Row& r) { return pair(r.codec.threads, r.codec.fds); });
    line("threads / fds: wz3-sim", [&](const Row& r) { return pair(r.world.threads, r.world.fds); });
    line("exit with its save (s, machine)", [&](const Row& r) { return fixed(r.exitSeconds, 2); });
    line("data.o (MB)", [&](const Row& r) { return fixed(r.dataMb, 2); });
    line("client exit status", [](const Row& r) { return std::to_string(r.exitStatus); });
    if (o.idle) std::printf("logged in without automation; ");
    std::printf("time scale %g, logins %lld ms apart; load average at the end: ", o.scale,
                static_cast<long long>(o.loginSpacingMs));
    std::ifstream load("/proc/loadavg");
    std::string text;
    std::getline(load, text);
    std::printf("%s\n", text.c_str());
}

}  // namespace

int Main(int argc, char** argv) {
    Options o;
    CLI::App app("wz3_bench_scale: the cost of many accounts in wz3, wz3-codec and wz3-sim");
    app.add_option("--accounts", o.accounts, "account counts (default 10,100,1000)")
        ->delimiter(',');
    app.add_flag("--huge", o.huge, "add 10000 accounts");
    app.add_option("--scale", o.scale, "time scale of both programs (default 20)");
    app.add_option("--login-spacing-ms", o.loginSpacingMs,
                   "the client's login limiter: server milliseconds between two logins (default 5000)");
    app.add_option("--settle", o.settleSeconds,
                   "machine seconds between the last login and the idle sample, and between\n"
                   "the log fill and the full-log sample (default 5)");
    app.add_flag("--idle", o.idle,
                 "log the accounts in without their automation (heartbeats only): the idle cost");
    app.add_option("--bin", o.bin, "folder of wz3, wz3-codec and wz3-sim (default: this one's)");
    CLI11_PARSE(app, argc, argv);
    if (o.bin.empty()) o.bin = std::filesystem::path(OwnExecutable()).parent_path().string();
    if (o.huge) o.accounts.push_back(10000);
    ::signal(SIGPIPE, SIG_IGN);

    std::vector<Row> rows;
    for (int accounts : o.accounts) rows.push_back(ScaleRun(o, accounts).Run());
    PrintTable(rows, o);
    for (const Row& row : rows)
        if (!row.allIn || row.exitStatus != 0) return 1;
    return 0;
}

}  // namespace wz3::bench

int main(int argc, char** argv) {
    return wz3::bench::Main(argc, argv);
}
