// The files the account store reads at start: data.o as it lies on disk, the
// content of data.o (compressed here, so that the input reaches the account
// texts), ver.o and err.o. Every account text goes through the same load a
// stored account does. An account text that loads is also saved and loaded
// again: the same document comes back, in the bytes the jsoncpp writer gives.

#include <fuzzer/FuzzedDataProvider.h>
#include <json/value.h>

#include <cstdlib>
#include <string>

#include "protocol/ByteArray.h"
#include "protocol/Json.h"
#include "session/settings/SettingsDefaults.h"
#include "shell/store/AccountStore.h"
#include "shell/store/CrashRecords.h"
#include "shell/store/DataFile.h"

using namespace wz3;

namespace {

void LoadDataFile(std::string_view bytes) {
    const std::optional<DataFileContent> content = DecodeDataFile(bytes);
    if (!content) return;
    for (const std::string& text : content->accountTexts) {
        Json::Value document;
        ApplySettingsDefaults(document, text, 15);
    }
}

std::string Compressed(const std::string& content) {
    ByteArray b(uint32_t(content.size()) + 1);
    b.writeBytes(content.data(), uint32_t(content.size()));
    if (!b.compress()) return {};
    return b.textOfFirst(b.length());
}

void SaveAndLoadAgain(const std::string& text) {
    Json::Value document;
    if (!ApplySettingsDefaults(document, text, 15)) return;
    DataFileWriter writer(StoreVersions{}, 1);
    writer.AppendAccount(document);
    const std::optional<DataFileContent> content = DecodeDataFile(writer.Finish(0));
    if (!content || content->accountTexts.size() != 1) std::abort();
    const std::string& stored = content->accountTexts[0];
    if (ParseJson(stored) != document) std::abort();
    // Comments, which the library writer would keep, need a slash.
    if (text.find('/') == std::string::npos && stored != StoredAccountText(document)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int kind = input.ConsumeIntegralInRange(0, 4);
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    switch (kind) {
        case 0:
            LoadDataFile(bytes);
            break;
        case 1:
            LoadDataFile(Compressed(bytes));
            break;
        case 2: {
            StoreVersions versions;
            DecodeVersionFile(bytes, versions);
            break;
        }
        case 3:
            for (const std::string& line : SplitCrashRecordLines(bytes)) ParseCrashRecord(line);
            break;
        case 4:
            SaveAndLoadAgain(bytes);
            break;
    }
    return 0;
}
