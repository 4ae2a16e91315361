// docs/architecture.md shows who owns each timer job and each chain position;
// the tables in the code declare it. The two agree row for row.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "session/ActivityKind.h"
#include "session/TimerJobTable.h"

namespace wz3::test {
namespace {

// Trims spaces only, not tabs. An empty or all-space cell becomes empty, because both finds then
// return npos.
std::string Trim(const std::string& text) {
    const size_t begin = text.find_first_not_of(' ');
    const size_t end = text.find_last_not_of(' ');
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// The rows of the Markdown table under `header` (a line of the file), each
// as its cells; nothing when the header is missing.
std::vector<std::vector<std::string>> TableRows(const std::string& header) {
    // The file is read fresh at each call. If it is missing, the stream fails and no rows come
    // back.
    std::ifstream in(std::filesystem::path(WZ3_SOURCE_DIR) / "docs" / "architecture.md");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    // Skips every line up to and including the header, which has to match the whole line exactly,
    // spacing included.
    while (std::getline(in, line) && line != header) {
    }
    // The line after the header is taken as the separator and not read as a row.
    if (!std::getline(in, line)) return rows;  // the |---| line
    // The table ends at the first line that does not start with "|".
    while (std::getline(in, line) && line.starts_with("|")) {
        std::vector<std::string> cells;
        // With the leading pipe cut off, splitting on '|' yields one cell per column and no empty
        // piece after the last pipe, so "| 3 | a | b |" gives three cells.
        std::stringstream row(line.substr(1));
        std::string cell;
        while (std::getline(row, cell, '|')) cells.push_back(Trim(cell));
        rows.push_back(cells);
    }
    return rows;
}

TEST(OwnershipDoc, TheTimerJobTableIsTheOneInTheCode) {
    const auto rows = TableRows("| Timer | Job | Owner |");
    ASSERT_FALSE(rows.empty()) << "docs/architecture.md has no table of timer jobs";
    const TimerJobTable jobs;
    // shown records each id already seen, so a repeated row makes emplace fail.
    std::map<int32_t, bool> shown;
    for (const auto& cells : rows) {
        ASSERT_EQ(cells.size(), 3u);
        const int32_t id = std::stoi(cells[0]);
        const TimerJob* job = jobs.Find(id);
        ASSERT_NE(job, nullptr) << "timer " << id << " carries no job";
        EXPECT_EQ(cells[1], job->name) << "timer " << id;
        EXPECT_EQ(cells[2], job->owner) << "timer " << id;
        EXPECT_TRUE(shown.emplace(id, true).second) << "timer " << id << " twice";
    }
    // Every id below timer::kCount that has a job needs a row. Together with the first loop this
    // makes the doc and the code agree both ways.
    for (int32_t id = 0; id < timer::kCount; ++id) {
        if (jobs.Find(id)) {
            EXPECT_TRUE(shown.contains(id)) << "timer " << id << " is missing";
        }
    }
}

TEST(OwnershipDoc, TheChainPositionsAreTheOnesInTheCode) {
    const auto rows = TableRows("| Position | Event | Window check | Entry and leave step |");
    // Positions start at -1, hence the extra row.
    ASSERT_EQ(rows.size(), size_t(kChainPositions + 1));
    // Rows have to be in order, -1, 0, 1 and so on, since each row is checked against a running
    // counter.
    int32_t position = -1;
    for (const auto& cells : rows) {
        ASSERT_EQ(cells.size(), 4u);
        ASSERT_EQ(std::stoi(cells[0]), position);
        const auto kind = ActivityKind(position);
        EXPECT_EQ(cells[1], ActivityDisplayName(kind));
        // An empty window-check owner appears in the doc as "none".
        EXPECT_EQ(cells[2], WindowCheckOwner(kind).empty() ? "none" : WindowCheckOwner(kind))
            << position;
        EXPECT_EQ(cells[3], EventOwner(kind)) << position;
        ++position;
    }
}

}  // namespace
}  // namespace wz3::test
