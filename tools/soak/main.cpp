// wz3-soak: many accounts left alone for hours of server time, with faults.
//
// It starts wz3-sim with N demo accounts and `wz3 --headless` logging them
// all in, both on a clock `scale` times as fast from one origin, so that H
// hours of server time pass in minutes. On a schedule of server time it
// drops every game connection, kills the codec peer, stalls it (SIGSTOP for
// some seconds of the machine's), fills the disk for the store's periodic
// saves (a file size limit on the client, so that every write beyond a few
// bytes fails), restarts the world on the same port, and crashes the client
// (SIGSEGV: it saves, records its logged-in accounts and starts again in
// place). At the end every account must be logged in; after the client's
// exit data.o must hold every account with every setting it started with,
// its log within the cap, and day statistics whose wallet sums equal the
// world's ledger of what each account gained and spent. One table says how
// it went; the exit status is 0 when every check held.

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SoakChecks.h"
#include "SoakProcess.h"
#include "WorldLink.h"
#include "cli/CommandLine.h"
#include "protocol/Json.h"

namespace wz3::soak {

namespace {

struct Options {
    int accounts = 20;
    double hours = 6;
    double scale = 0;       // 0: the hours in about five minutes of the machine's
    std::string bin;        // folder of wz3, wz3-codec and wz3-sim
    std::string folder;     // work folder (new under $TMPDIR when empty)
    int stallSeconds = 8;   // how long the codec peer stays stopped
    bool faults = true;
    // The faults to inject by their place in the schedule (1 to 7); all when empty.
    std::vector<int> onlyFaults;
    // The run's middle is local midnight, so that the day rolls over.
    bool throughMidnight = true;
    double dataScale = 0.001;
};

constexpr int64_t kStoreSavePeriodMs = 900000;  // the client's periodic save
constexpr size_t kLogCap = 1000;

int64_t MachineMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Sleep(int64_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string Fixed(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

void Say(const std::string& text) {
    std::printf("soak: %s\n", text.c_str());
    std::fflush(stdout);
}

// A fault at a point of the run (0..1 of its server time).
struct Fault {
    double at;
    std::string name;
    std::function<std::string()> inject;  // what happened, for the report
    bool done = false;
    std::string outcome;
};

class Soak {
  public:
    explicit Soak(Options options) : o_(std::move(options)) {}

    int Run();

  private:
    int RunIn();
    int64_t OriginForMidnight() const;
    std::string Program(const char* name) const { return o_.bin + "/" + name; }
    bool StartWorld(bool first);
    bool StartClient();
    bool WaitOnline(int timeoutMs);
    std::vector<Fault> Schedule();
    std::string KillPeer();
    std::string StallPeer();
    std::string FillDisk();
    std::string RestartWorld();
    std::string CrashClient();
    int Report(int64_t serverStart, int64_t serverEnd, int64_t machineStart, int online,
               int clientExit);

    Options o_;
    std::filesystem::path folder_, data_, logins_, ledger_;
    int64_t origin_ = 0;
    SoakProcess world_, client_;
    WorldLink link_;
    uint16_t gamePort_ = 0;
    uintmax_t worldOffset_ = 0;
    int64_t loginMs_ = 0;
    std::vector<Fault> faults_;
    // Each account's setting keys once every account had logged in.
    std::map<std::string, std::set<std::string>> first_;
};

bool Soak::StartWorld(bool first) {
    std::vector<std::string> argv = {Program("wz3-sim"),
                                     "--game-port", std::to_string(gamePort_),
                                     "--control-port", "0",
                                     "--demo-accounts", std::to_string(o_.accounts),
                                     "--write-logins", logins_.string(),
                                     "--data-scale", std::to_string(o_.dataScale),
                                     "--time-scale", std::to_string(o_.scale),
                                     "--time-origin", std::to_string(origin_),
                                     "--ledger", ledger_.string()};
    if (first) argv.insert(argv.end(), {"--write-game-data", data_.string()});
    if (std::string error = world_.Start(argv, folder_ / "world.log"); !error.empty()) {
        Say(error);
        return false;
    }
    uint16_t controlPort = 0;
    for (int waited = 0; waited < 60000; waited += 50) {
        for (const std::string& line : NewLines(folder_ / "world.log", worldOffset_)) {
            if (line.starts_with("game-port ")) gamePort_ = uint16_t(std::stoi(line.substr(10)));
            if (line.starts_with("control-port "))
                controlPort = uint16_t(std::stoi(line.substr(13)));
            if (line == "ready") return controlPort != 0 && link_.Connect(controlPort);
        }
        if (!world_.Running()) break;
        Sleep(50);
    }
    Say("the world did not get ready (see world.log)");
    return false;
}

bool Soak::StartClient() {
    std::vector<std::string> argv = {Program("wz3"), "--headless", "--data-dir", data_.string(),
                                     "--bridge-port", "0", "--save-key", "--login-all",
                                     "--time-scale", std::to_string(o_.scale),
                                     "--time-origin", std::to_string(origin_)};
    for (const auto& file : std::filesystem::directory_iterator(logins_))
        argv.insert(argv.end(), {"--import-login", file.path().string()});
    if (std::string error = client_.Start(argv, folder_ / "client.log"); !error.empty()) {
        Say(error);
        return false;
    }
    return true;
}

bool Soak::WaitOnline(int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 250) {
        if (link_.Online() == o_.accounts) return true;
        Sleep(250);
    }
    return false;
}

std::string Soak::KillPeer() {
    const std::vector<pid_t> peers = ChildrenNamed(client_.pid(), "wz3-codec");
    for (pid_t peer : peers) ::kill(peer, SIGKILL);
    return peers.empty() ? "no peer running" : "killed";
}

std::string Soak::StallPeer() {
    const std::vector<pid_t> peers = ChildrenNamed(client_.pid(), "wz3-codec");
    if (peers.empty()) return "no peer running";
    for (pid_t peer : peers) ::kill(peer, SIGSTOP);
    Sleep(int64_t(o_.stallSeconds) * 1000);
    for (pid_t peer : peers) ::kill(peer, SIGCONT);
    return "stopped " + std::to_string(o_.stallSeconds) + " s";
}

std::string Soak::FillDisk() {
    // Two periodic saves fall into the time the limit holds. The client's
    // own output (a file too) is cut short meanwhile, so whether the saves
    // failed shows in data.o: not replaced while the limit holds, replaced
    // again by the first save after.
    const int64_t periodMs = int64_t(double(kStoreSavePeriodMs) / o_.scale);
    const int64_t holdMs = int64_t(2.5 * double(periodMs));
    rlimit before{};
    if (::prlimit(client_.pid(), RLIMIT_FSIZE, nullptr, &before) != 0) return "no prlimit";
    rlimit full = before;
    full.rlim_cur = 4096;
    if (::prlimit(client_.pid(), RLIMIT_FSIZE, &full, nullptr) != 0) return "no prlimit";
    std::error_code error;
    const auto dataO = data_ / "data.o";
    const auto limited = std::filesystem::last_write_time(dataO, error);
    Sleep(holdMs);
    const bool keptDuring = std::filesystem::last_write_time(dataO, error) == limited;
    ::prlimit(client_.pid(), RLIMIT_FSIZE, &before, nullptr);
    Sleep(periodMs + periodMs / 2);
    const bool savedAfter = std::filesystem::last_write_time(dataO, error) != limited;
    return std::to_string(holdMs / 1000) + " s; data.o " +
           (keptDuring ? "untouched meanwhile" : "REPLACED meanwhile") + ", " +
           (savedAfter ? "saved after" : "NOT saved after");
}

std::string Soak::RestartWorld() {
    link_.Close();
    world_.Stop(10000);
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (StartWorld(false)) return "on port " + std::to_string(gamePort_);
        Sleep(500);  // the port may still be held a moment
    }
    return "did not start again";
}

std::string Soak::CrashClient() {
    if (!client_.Signal(SIGSEGV)) return "no client running";
    return "SIGSEGV";
}

std::vector<Fault> Soak::Schedule() {
    std::vector<Fault> faults;
    if (!o_.faults) return faults;
    auto add = [&](double at, std::string name, std::function<std::string()> inject) {
        faults.push_back({at, std::move(name), std::move(inject), false, {}});
    };
    add(0.10, "game connections dropped", [this] {
        return JsonCompact(link_.Command(R"({"op":"drop","connection":0})")["dropped"]) +
               " dropped";
    });
    add(0.20, "codec peer killed", [this] { return KillPeer(); });
    add(0.30, "codec peer stalled", [this] { return StallPeer(); });
    add(0.40, "disk full for the store save", [this] { return FillDisk(); });
    add(0.55, "world restarted", [this] { return RestartWorld(); });
    add(0.70, "client crashed", [this] { return CrashClient(); });
    add(0.85, "game connections dropped", [this] {
        return JsonCompact(link_.Command(R"({"op":"drop","connection":0})")["dropped"]) +
               " dropped";
    });
    if (o_.onlyFaults.empty()) return faults;
    std::vector<Fault> chosen;
    for (size_t i = 0; i < faults.size(); ++i)
        if (std::find(o_.onlyFaults.begin(), o_.onlyFaults.end(), int(i + 1)) != o_.onlyFaults.end())
            chosen.push_back(std::move(faults[i]));
    return chosen;
}

int64_t Soak::OriginForMidnight() const {
    // The faster clocks read origin + (machine - origin) × scale: an origin
    // in the past puts their start later than the machine's now, here half
    // the run before the next local midnight. Both programs take the same
    // origin, so they agree all the same.
    const int64_t now = MachineMs();
    std::time_t seconds = std::time_t(now / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    local.tm_mday += 1;
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    local.tm_isdst = -1;
    const int64_t midnight = int64_t(std::mktime(&local)) * 1000;
    const int64_t start = midnight - int64_t(o_.hours * 3600000 / 2);
    if (start <= now || o_.scale <= 1) return now;
    return now - int64_t(double(start - now) / (o_.scale - 1));
}

int Soak::Run() {
    const bool ownFolder = o_.folder.empty();
    if (ownFolder) {
        std::string pattern = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") +
                              "/wz3-soak.XXXXXX";
        if (!::mkdtemp(pattern.data())) return Say("cannot make a work folder"), 1;
        o_.folder = pattern;
    }
    folder_ = std::filesystem::absolute(o_.folder);
    // The ledger and data.o of an earlier run would count in this one.
    if (std::filesystem::exists(folder_ / "ledger.jsonl") ||
        std::filesystem::exists(folder_ / "data"))
        return Say("the work folder " + folder_.string() + " holds an earlier run"), 2;
    const int status = RunIn();
    // A folder of its own is removed after a run that passed; one that
    // failed is kept for its logs.
    std::error_code error;
    if (ownFolder && status == 0) std::filesystem::remove_all(folder_, error);
    return status;
}

int Soak::RunIn() {
    data_ = folder_ / "data";
    logins_ = folder_ / "logins";
    ledger_ = folder_ / "ledger.jsonl";
    std::filesystem::create_directories(data_);
    std::filesystem::create_directories(logins_);
    if (o_.scale <= 0) o_.scale = std::max(1.0, std::round(o_.hours * 3600 / 300));
    origin_ = o_.throughMidnight ? OriginForMidnight() : MachineMs();
    Say("folder " + folder_.string() + ", " + std::to_string(o_.accounts) + " accounts, " +
        Fixed(o_.hours, 2) + " h of server time at " + Fixed(o_.scale, 0) +
        " times as fast from " + std::to_string(origin_));

    const int64_t machineStart = MachineMs();
    if (!StartWorld(true) || !StartClient()) return 1;
    if (!WaitOnline(600000)) {
        Say("not every account logged in (see client.log)");
        return 1;
    }
    loginMs_ = MachineMs() - machineStart;
    Say("every account logged in after " + std::to_string(loginMs_) + " ms");
    std::map<std::string, std::set<std::string>> first;
    for (const auto& [account, document] : StoredAccounts(data_))
        first[account] = SettingKeys(document);

    const int64_t serverStart = link_.ServerMs();
    const int64_t serverEnd = serverStart + int64_t(o_.hours * 3600000);
    faults_ = Schedule();
    for (;;) {
        const int64_t now = link_.ServerMs();
        // A fault that holds the run up (a stall, the full disk) pushes the
        // later ones on: the run ends once every one has been injected.
        const bool allInjected =
            std::all_of(faults_.begin(), faults_.end(), [](const Fault& f) { return f.done; });
        if (now >= serverEnd && allInjected) break;
        const double at = double(now - serverStart) / double(serverEnd - serverStart);
        for (Fault& fault : faults_) {
            if (fault.done || at < fault.at || now == 0) continue;
            fault.done = true;
            fault.outcome = fault.inject();
            Say(fault.name + ": " + fault.outcome);
            break;  // one at a time: the next one waits for the next look
        }
        if (!client_.Running()) {
            Say("the client ended (see client.log)");
            break;
        }
        Sleep(250);
    }
    // Whatever a fault late in the run still holds up settles first.
    const int online = WaitOnline(120000) ? o_.accounts : link_.Online();
    const int64_t serverStop = link_.ServerMs();
    // The world stops answering, and the answers on their way reach the
    // client before it saves: its statistics then hold all the ledger holds.
    link_.Command(R"({"op":"hold","held":true})");
    Sleep(2000);
    client_.Signal(SIGTERM);
    const std::optional<int> exit = client_.Wait(120000);
    if (!exit) client_.Stop(1000);
    link_.Close();
    world_.Stop(10000);
    if (first.empty()) Say("data.o held no accounts after the logins");
    first_ = std::move(first);
    return Report(serverStart, serverStop, machineStart, online, exit.value_or(-1));
}

void Row(const std::string& what, const std::string& value) {
    std::printf("| %-44s | %-40s |\n", what.c_str(), value.c_str());
}

int Soak::Report(int64_t serverStart, int64_t serverEnd, int64_t machineStart, int online,
                 int clientExit) {
    int badLines = 0;
    const DaySums ledger = ReadLedger(ledger_, badLines);
    const auto stored = StoredAccounts(data_);
    const std::vector<AccountFinding> findings = CheckAccounts(stored, first_, ledger);
    int missing = 0, settingsLost = 0, logsOver = 0, logsEmpty = 0, differing = 0,
        dayPairs = 0, names = 0, days = 0;
    for (const AccountFinding& f : findings) {
        missing += !f.stored;
        settingsLost += f.settingsLost > 0;
        logsOver += f.logLines > kLogCap;
        logsEmpty += f.stored && f.logLines == 0;
        differing += f.namesDiffering > 0;
        dayPairs += f.daysDiffering;
        names += f.namesCompared;
        days = std::max(days, f.days);
        if (!f.difference.empty()) Say(f.account + " differs: " + f.difference);
    }
    int64_t worldSilver = 0;
    for (const auto& [account, byDay] : ledger)
        for (const auto& [day, byName] : byDay)
            if (auto it = byName.find("银两"); it != byName.end()) worldSilver += it->second;

    const bool passed = online == o_.accounts && clientExit == 0 && missing == 0 &&
                        settingsLost == 0 && logsOver == 0 && logsEmpty == 0 && differing == 0 &&
                        int(first_.size()) == o_.accounts;
    std::printf("\n| %-44s | %-40s |\n", "soak", passed ? "passed" : "FAILED");
    std::printf("|%s|%s|\n", std::string(46, '-').c_str(), std::string(42, '-').c_str());
    Row("accounts", std::to_string(o_.accounts));
    Row("server time passed (h)", Fixed(double(serverEnd - serverStart) / 3600000.0, 2));
    Row("time scale", Fixed(o_.scale, 0));
    Row("machine time (min)", Fixed(double(MachineMs() - machineStart) / 60000.0, 1));
    Row("all logged in after (s, machine)", Fixed(double(loginMs_) / 1000.0, 1));
    for (const Fault& fault : faults_)
        Row("fault: " + fault.name + " at " + Fixed(fault.at * o_.hours, 1) + " h",
            fault.done ? fault.outcome : "not reached");
    Row("logged in at the end", std::to_string(online) + " of " + std::to_string(o_.accounts));
    Row("client exit status", std::to_string(clientExit));
    Row("accounts in data.o", std::to_string(stored.size()));
    Row("accounts missing from data.o", std::to_string(missing));
    Row("accounts that lost a setting", std::to_string(settingsLost));
    Row("logs over the cap / empty", std::to_string(logsOver) + " / " + std::to_string(logsEmpty));
    Row("days in the statistics (most)", std::to_string(days));
    Row("world ledger: silver of all accounts", std::to_string(worldSilver));
    Row("ledger lines that did not read", std::to_string(badLines));
    Row("wallet sums compared (account x name)", std::to_string(names));
    Row("accounts whose sums differ from the world's", std::to_string(differing));
    Row("(name, day) pairs that differ", std::to_string(dayPairs));
    Row("work folder", folder_.string());
    return passed ? 0 : 1;
}

}  // namespace

}  // namespace wz3::soak

int main(int argc, char** argv) {
    wz3::soak::Options o;
    CLI::App app("wz3-soak: many accounts for hours of server time against wz3-sim, with faults",
                 "wz3-soak");
    app.add_option("--accounts", o.accounts, "demo accounts (default 20)")
        ->check(CLI::Range(1, 1000));
    app.add_option("--hours", o.hours, "hours of server time (default 6)")
        ->check(CLI::Range(0.01, 240.0));
    app.add_option("--scale", o.scale,
                   "time scale (default: the hours in about five minutes)")
        ->check(CLI::Range(0.0, 10000.0));
    app.add_option("--bin", o.bin, "folder of wz3, wz3-codec and wz3-sim (default: this one's)");
    app.add_option("--folder", o.folder, "work folder (default: a new one under $TMPDIR)");
    app.add_option("--stall-seconds", o.stallSeconds, "how long the codec peer is stopped")
        ->check(CLI::Range(0, 600));
    app.add_flag("!--no-faults", o.faults, "inject no faults");
    app.add_option("--only-faults", o.onlyFaults,
                   "inject only these faults, by their place in the schedule (1-7, e.g. 2,3)")
        ->delimiter(',')
        ->check(CLI::Range(1, 7));
    app.add_flag("!--from-now", o.throughMidnight,
                 "start the server clock at the machine's now (default: half the\n"
                 "run before the next local midnight, so that the day rolls over)");
    if (const std::optional<int> code = wz3::ParseCommandLine(app, argc, argv)) return *code;
    if (o.bin.empty()) {
        std::error_code error;
        o.bin = std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
    }
    ::signal(SIGPIPE, SIG_IGN);
    return wz3::soak::Soak(o).Run();
}
