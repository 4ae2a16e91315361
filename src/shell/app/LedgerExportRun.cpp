/*
 * Exports the stored statistics from the data folder to the given file over the from/to range,
 * printing the counts or the error.
 */
#include "shell/app/LedgerExportRun.h"

#include "shell/ledger/StoredLedger.h"

#include <cstdio>

namespace wz3 {

int RunLedgerExport(const AppOptions& options) {
    const StoredLedgerResult result = ExportStoredLedger(
        DataDirOf(options), options.exportStats, {options.statsFrom, options.statsTo});
    if (!result.error.empty()) {
        std::fprintf(stderr, "wz3: no statistics written: %s\n", result.error.c_str());
        return 1;
    }
    std::printf("wz3: %zu rows of %zu accounts written to %s\n", result.rows, result.accounts,
                options.exportStats.c_str());
    return 0;
}

}  // namespace wz3
