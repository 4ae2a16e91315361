// The game data text that local.o inflates to, built into the configuration
// tables both ways the load may take (the fast reader, then the JSON
// library for text it refuses), and every row of every kept table read back
// the way lookups read it.

#include <cstdlib>
#include <string>

#include "gamedata/ConfigTables.h"
#include "protocol/Json.h"

using namespace wz3;

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

void ReadEveryRow(const ConfigData& data) {
    for (const ConfigTable& table : data.Tables()) {
        for (uint32_t row = 0; row < table.RowCount(); ++row) {
            const Json::Value value = table.Row(row);
            Require(value.isObject());
            const Json::Value& id = value["id"];
            if (id.isString()) Require(table.Find("id", id.asString()) <= row);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text.reserve(size + kConfigTextPadding);
    std::unique_ptr<ConfigData> fast = BuildConfigFast(text);
    std::unique_ptr<ConfigData> slow = BuildConfigFromJson(ParseJson(text));
    if (fast) ReadEveryRow(*fast);
    if (slow) ReadEveryRow(*slow);
    return 0;
}
