#pragma once

#include "shell/app/AppOptions.h"

namespace wz3 {

// `wz3 --export-stats FILE`: writes the CSV, says on standard output how many
// rows of how many accounts went where (on standard error what went wrong),
// and returns the exit code.
int RunLedgerExport(const AppOptions& options);

}  // namespace wz3
