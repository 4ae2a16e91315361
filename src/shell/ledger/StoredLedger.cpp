#include "shell/ledger/StoredLedger.h"

#include "protocol/AtomicFile.h"
#include "protocol/FileRead.h"
#include "protocol/Json.h"
#include "session/settings/AccountDocument.h"
#include "shell/store/DataFile.h"

#include <optional>
#include <vector>

namespace wz3 {

StoredLedgerResult ExportStoredLedger(const std::filesystem::path& dataDir,
                                      const std::filesystem::path& file, const DayRange& range) {
    StoredLedgerResult result;
    const std::filesystem::path dataFile = dataDir / "data.o";
    const FileRead read = ReadRegularFile(dataFile);
    if (!read.error.empty()) {
        result.error = read.error;
        return result;
    }
    std::string problem;
    const std::optional<DataFileContent> content = DecodeDataFile(read.bytes, &problem);
    if (!content) {
        result.error = dataFile.string() + " " + problem;
        return result;
    }
    std::vector<LedgerRow> rows;
    for (const std::string& text : content->accountTexts) {
        const Json::Value document = ParseJson(text);
        if (!document.isObject()) continue;
        AppendLedgerRows(AccountTabCaption(document), document, range, rows);
        ++result.accounts;
    }
    result.rows = rows.size();
    result.error = WriteFileAtomically(file, LedgerCsv(rows));
    return result;
}

}  // namespace wz3
