#pragma once

// The client as a real process: `wz3` started with a data folder of its own,
// its standard output read line by line.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "protocol/FileRead.h"
#include "protocol/Json.h"
#include "shell/ChildProcess.h"
#include "shell/store/DataFile.h"
#include "support/BuiltPrograms.h"
#include "support/TempFolder.h"

namespace wz3::test {

class ClientProcess {
  public:
    // Starts wz3 with `arguments`; its lines are kept as they are read.
    ::testing::AssertionResult Start(const std::vector<std::string>& arguments) {
        return StartProgram(BuiltProgram("wz3"), arguments);
    }
    // The same with a copy of wz3 elsewhere.
    ::testing::AssertionResult StartProgram(const std::string& program,
                                            const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        lines_.clear();
        const std::string error = process_.Start(argv, true);
        if (!error.empty()) return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess();
    }

    // Reads lines until one satisfies `match` (returned), or nothing within
    // the time.
    std::optional<std::string> WaitForLine(const std::function<bool(const std::string&)>& match,
                                           int timeoutMs = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) return std::nullopt;
            std::optional<std::string> line = process_.ReadLine(int(left));
            if (!line) return std::nullopt;
            lines_.push_back(*line);
            if (match(*line)) return line;
        }
    }
    std::optional<std::string> WaitForText(const std::string& text, int timeoutMs = 20000) {
        return WaitForLine(
            [&](const std::string& line) { return line.find(text) != std::string::npos; },
            timeoutMs);
    }
    // How many lines read so far contain `text`.
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& line : lines_) n += line.find(text) != std::string::npos;
        return n;
    }
    const std::vector<std::string>& Lines() const { return lines_; }
    std::string Transcript() const {
        std::string all;
        for (const std::string& line : lines_) all += line + "\n";
        return all;
    }

    bool Signal(int signal) { return process_.pid() > 0 && ::kill(process_.pid(), signal) == 0; }
    // Reads what is left and waits for the end; the exit status.
    std::optional<int> WaitExit(int timeoutMs = 20000) {
        while (std::optional<std::string> line = process_.ReadLine(timeoutMs))
            lines_.push_back(*line);
        return process_.WaitExit(timeoutMs);
    }
    ChildProcess& process() { return process_; }

  private:
    ChildProcess process_;
    std::vector<std::string> lines_;
};

// Settings with the day's free rewards switched off (sign-in, mail, gifts,
// shop purchases and the rest add silver and items of their own, which would
// mix with what a scenario counts). The corps purchase goes off with them: its
// block of defaults also holds the event gifts' switch; and the royal
// challenge and the beast duel, whose wins add silver too.
inline void WithoutDailyRewards(Json::Value& set) {
    for (const char* key : {"Report", "OpenMail", "FreeReward", "VipReward", "DiaoYu", "getGift",
                            "ylwq", "GetGift", "ShenLu", "Zbp", "buyPACK", "buyTNLH", "LongZhu",
                            "YaoCopper", "YaoJade", "buyCorp", "Wqzb", "Jzss"})
        set["other"][key] = false;
}

// The accounts of the data.o in `dir`, as their documents.
inline std::vector<Json::Value> StoredAccounts(const std::filesystem::path& dir) {
    std::string bytes;
    if (!ReadWholeFile(dir / "data.o", bytes)) return {};
    std::optional<DataFileContent> content = DecodeDataFile(bytes);
    if (!content) return {};
    std::vector<Json::Value> documents;
    for (const std::string& text : content->accountTexts) documents.push_back(ParseJson(text));
    return documents;
}

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

}  // namespace wz3::test
