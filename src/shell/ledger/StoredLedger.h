#pragma once

#include "shell/ledger/StatsLedger.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace wz3 {

struct StoredLedgerResult {
    // What went wrong; empty on success. The file is then as it was.
    std::string error;
    size_t accounts = 0;
    size_t rows = 0;
};

// `wz3 --export-stats`: writes the day statistics of every account in the
// data folder's data.o, as last saved, to `file` as CSV (LedgerCsv). The data
// folder is only read, so this works while the program runs; an account
// whose text does not load is left out. The file is replaced whole or not
// at all.
StoredLedgerResult ExportStoredLedger(const std::filesystem::path& dataDir,
                                      const std::filesystem::path& file, const DayRange& range);

}  // namespace wz3
