#include "shell/ledger/StatsLedger.h"
#include "shell/ledger/StoredLedger.h"

#include "../store/StoreTestFolder.h"
#include "protocol/Json.h"
#include "session/settings/AccountDocument.h"
#include "shell/store/AccountStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace wz3;

namespace {

// Two days of one account: silver earned and spent, and an item name that a
// spreadsheet would read as a formula.
Json::Value Account(const std::string& user) {
    return ParseJson(R"j({"info":{"username":")j" + user + R"j(","server":"s1"},"total":{)j"
                     R"j("2026-03-02":{"银两":{"Rewards":120,"Costs":150},"=SUM(A1)":{"Rewards":1}},)j"
                     R"j("2026-03-03":{"银两":{"Rewards":7.9},"粮食, 上等":{"Costs":true}},)j"
                     R"j("2026-03-04":null}})j");
}

TEST(StatsLedger, RowsFollowTheStatisticsWithinTheDays) {
    struct Case {
        DayRange range;
        size_t rows;
    };
    for (const Case& c : std::vector<Case>{{{}, 5},
                                           {{"2026-03-03", ""}, 2},
                                           {{"", "2026-03-02"}, 3},
                                           {{"2026-03-05", ""}, 0}}) {
        std::vector<LedgerRow> rows;
        AppendLedgerRows("甲(s1)", Account("甲"), c.range, rows);
        EXPECT_EQ(rows.size(), c.rows) << c.range.from << ".." << c.range.to;
    }
    std::vector<LedgerRow> rows;
    AppendLedgerRows("甲(s1)", Account("甲"), {}, rows);
    // Real numbers are cut, booleans count one: as the statistics page reads them.
    EXPECT_EQ(rows[3].item, "粮食, 上等");
    EXPECT_EQ(rows[3].kind, "Costs");
    EXPECT_EQ(rows[3].amount, 1);
    EXPECT_EQ(rows[4].item, "银两");
    EXPECT_EQ(rows[4].amount, 7);
}

TEST(StatsLedger, CsvQuotesSeparatorsAndDisarmsFormulas) {
    std::vector<LedgerRow> rows;
    AppendLedgerRows("甲(s1)", Account("甲"), {"", "2026-03-03"}, rows);
    rows.push_back({"a\"b", "2026-03-03", "-1", "Costs", -5});
    EXPECT_EQ(LedgerCsv(rows),
              "\xEF\xBB\xBF"
              "account,day,item,kind,amount\r\n"
              "甲(s1),2026-03-02,'=SUM(A1),Rewards,1\r\n"
              "甲(s1),2026-03-02,银两,Rewards,120\r\n"
              "甲(s1),2026-03-02,银两,Costs,150\r\n"
              "甲(s1),2026-03-03,\"粮食, 上等\",Costs,1\r\n"
              "甲(s1),2026-03-03,银两,Rewards,7\r\n"
              "\"a\"\"b\",2026-03-03,'-1,Costs,-5\r\n");
}

TEST(StatsLedger, NetByDayIsPerAccountOrSummed) {
    std::vector<LedgerRow> rows;
    AppendLedgerRows("甲(s1)", Account("甲"), {}, rows);
    AppendLedgerRows("乙(s1)", Account("乙"), {}, rows);
    using Days = std::map<std::string, int64_t>;
    EXPECT_EQ(NetByDay(rows, {"银两"}, "甲(s1)"), (Days{{"2026-03-02", -30}, {"2026-03-03", 7}}));
    EXPECT_EQ(NetByDay(rows, {"银两", "=SUM(A1)"}, ""),
              (Days{{"2026-03-02", -58}, {"2026-03-03", 14}}));
    EXPECT_EQ(LedgerItems(rows), (std::set<std::string>{"=SUM(A1)", "粮食, 上等", "银两"}));
}

TEST(StatsLedger, DayTexts) {
    for (const char* good : {"2026-03-04", "1999-12-31"}) EXPECT_TRUE(IsDayText(good)) << good;
    for (const char* bad : {"", "2026-3-04", "2026/03/04", "2026-03-04 ", "20260-03-0", "abcd-ef-gh"})
        EXPECT_FALSE(IsDayText(bad)) << bad;
}

class StoredLedgerTest : public StoreTestFolder {};

TEST_F(StoredLedgerTest, TheStoredAccountsAreWrittenAndAFailureKeepsTheOldFile) {
    std::vector<std::unique_ptr<LockedAccountDocument>> accounts;
    std::vector<AccountDocumentOwner*> owners;
    for (const char* user : {"甲", "乙"}) {
        accounts.push_back(std::make_unique<LockedAccountDocument>(Account(user)));
        owners.push_back(accounts.back().get());
    }
    ASSERT_TRUE(AccountStore(dir).SaveAccountStore({}, owners, 0).dataSaved);
    const StoredLedgerResult written =
        ExportStoredLedger(dir, Path("out.csv"), {"2026-03-03", "2026-03-03"});
    ASSERT_EQ(written.error, "");
    EXPECT_EQ(written.accounts, 2u);
    EXPECT_EQ(written.rows, 4u);
    const std::string csv = Read("out.csv");
    EXPECT_NE(csv.find("乙(s1),2026-03-03,银两,Rewards,7\r\n"), std::string::npos) << csv;

    // A data folder without data.o: the error names it, the old CSV stays.
    const std::filesystem::path empty = dir / "empty";
    std::filesystem::create_directory(empty);
    const StoredLedgerResult failed = ExportStoredLedger(empty, Path("out.csv"), {});
    EXPECT_NE(failed.error.find("data.o"), std::string::npos) << failed.error;
    EXPECT_EQ(Read("out.csv"), csv);
    Write("data.o", "not a data file");
    EXPECT_NE(ExportStoredLedger(dir, Path("out.csv"), {}).error, "");
    EXPECT_EQ(Read("out.csv"), csv);
}

}  // namespace
