// The game data text that local.o inflates to, built into the configuration
// tables both ways the load may take (the fast reader, then the JSON
// library for text it refuses), and every row of every kept table read back
// the way lookups read it. The fast reader is also made to take the text the
// long way (a dropped member whose name holds a surrogate pair, in front):
// both ways keep the same rows or refuse alike.

#include <cstdlib>
#include <memory>
#include <optional>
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

std::unique_ptr<ConfigData> BuildFast(std::string text) {
    text.reserve(text.size() + kConfigTextPadding);
    return BuildConfigFast(text);
}

// The text with a member the quick scan leaves to the full reader in front,
// or nothing when it does not start an object with a member.
std::optional<std::string> TheLongWay(const std::string& text) {
    size_t at = text.find_first_not_of(" \t\n\r");
    if (at == std::string::npos || text[at] != '{') return std::nullopt;
    const size_t member = text.find_first_not_of(" \t\n\r", at + 1);
    if (member == std::string::npos || text[member] != '"') return std::nullopt;
    std::string longWay = text;
    longWay.insert(at + 1, "\"\\ud83d\\ude00\":0,");
    return longWay;
}

void RequireSameRows(const ConfigData* quick, const ConfigData* full) {
    Require(!quick == !full);
    if (!quick) return;
    for (const ConfigTable& table : quick->Tables()) {
        const ConfigTable& other = *full->Table(table.Name());
        Require(table.RowCount() == other.RowCount());
        for (uint32_t row = 0; row < table.RowCount(); ++row)
            Require(table.RowText(row) == other.RowText(row));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<ConfigData> fast = BuildFast(text);
    std::unique_ptr<ConfigData> slow = BuildConfigFromJson(ParseJson(text));
    if (fast) ReadEveryRow(*fast);
    if (slow) ReadEveryRow(*slow);
    if (const std::optional<std::string> longWay = TheLongWay(text))
        RequireSameRows(fast.get(), BuildFast(*longWay).get());
    return 0;
}
