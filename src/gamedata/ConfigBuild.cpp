// Building the configuration from the game data text: keep the filter's
// tables, drop the filter's members, write each row as compact JSON text and
// note its key members for the indexes.
#include <simdjson.h>

#include <algorithm>

#include "gamedata/ConfigTables.h"
#include "gamedata/FullReader.h"
#include "gamedata/RowScan.h"
#include "gamedata/TableRules.h"
#include "protocol/Json.h"

namespace wz3 {

const size_t kConfigTextPadding = simdjson::SIMDJSON_PADDING;

namespace {

using rowscan::SkipBlanks;

// The whole text by the quick scan alone: false when it holds anything the
// scan leaves to the full reader (the tables are then half written).
bool QuickBuild(std::string_view text, const std::vector<TableRules>& rules) {
    constexpr size_t npos = std::string_view::npos;
    // The one check the scan leaves to the text as a whole.
    if (!simdjson::validate_utf8(text.data(), text.size())) return false;
    size_t i = SkipBlanks(text, 0);
    if (i >= text.size() || text[i] != '{') return false;
    i = SkipBlanks(text, i + 1);
    if (i < text.size() && text[i] == '}') return SkipBlanks(text, i + 1) == text.size();
    std::string name;
    for (;;) {
        if (i >= text.size() || text[i] != '"') return false;
        name.clear();
        const size_t nameEnd = rowscan::EndOfString(text, i, &name);
        if (nameEnd == npos) return false;
        i = SkipBlanks(text, nameEnd);
        if (i >= text.size() || text[i] != ':') return false;
        i = SkipBlanks(text, i + 1);
        const auto rule = std::find_if(rules.begin(), rules.end(), [&](const TableRules& r) {
            return r.table->Name() == name;
        });
        if (rule != rules.end()) rule->table->Clear();  // a table named twice keeps its last rows
        if (rule != rules.end() && i < text.size() && text[i] == '[')
            i = WriteRows(text, i, *rule, nullptr);
        else
            i = rowscan::CheckValue(text, i, 1);
        if (i == npos) return false;
        i = SkipBlanks(text, i);
        if (i < text.size() && text[i] == '}') return SkipBlanks(text, i + 1) == text.size();
        if (i >= text.size() || text[i] != ',') return false;
        i = SkipBlanks(text, i + 1);
    }
}

}  // namespace

std::unique_ptr<ConfigData> BuildConfigFast(std::string_view text, bool* tooDeep) {
    if (tooDeep) *tooDeep = false;
    // The game data as the game writes it is plain text and takes one quick
    // scan; any other text is read again in full, on fresh tables. Both write
    // the same rows.
    auto data = std::make_unique<ConfigData>();
    if (QuickBuild(text, RulesFor(*data))) {
        data->Finish();
        return data;
    }
    data = std::make_unique<ConfigData>();
    bool deep = false;
    if (!ReadTablesFully(text, RulesFor(*data), deep)) {
        if (tooDeep) *tooDeep = deep;
        return nullptr;
    }
    data->Finish();
    return data;
}

std::unique_ptr<ConfigData> BuildConfigFromJson(const Json::Value& root) {
    if (!root.isObject()) return nullptr;
    auto data = std::make_unique<ConfigData>();
    std::vector<std::optional<std::string>> keys;
    for (const TableRules& rule : RulesFor(*data)) {
        const Json::Value& source = root[rule.table->Name()];
        if (!source.isArray()) continue;
        for (const Json::Value& row : source) {
            Json::Value kept(Json::objectValue);
            if (row.isObject())
                for (const std::string& member : row.getMemberNames())
                    if (!rule.Drops(member)) kept[member] = row[member];
            keys.assign(rule.keyMembers.size(), std::nullopt);
            const Json::Value& keptRow = kept;  // reading must not add members
            for (size_t i = 0; i < rule.keyMembers.size(); ++i) {
                const Json::Value& key = keptRow[std::string(rule.keyMembers[i])];
                if (key.isString()) keys[i] = key.asString();
            }
            rule.table->AddRow(JsonCompact(kept), keys);
        }
    }
    data->Finish();
    return data;
}

}  // namespace wz3
