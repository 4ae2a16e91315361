// Building the configuration from the game data text: keep the filter's
// tables, drop the filter's members, write each row as compact JSON text and
// note its key members for the indexes.
#include <simdjson.h>

#include <algorithm>
#include <charconv>

#include "gamedata/ConfigFilter.h"
#include "gamedata/ConfigTables.h"
#include "gamedata/RowText.h"
#include "protocol/Json.h"

namespace wz3 {

const size_t kConfigTextPadding = simdjson::SIMDJSON_PADDING;

namespace {

namespace dom = simdjson::dom;

// What a kept table needs while its rows are written.
struct TableRules {
    ConfigTable* table = nullptr;
    const std::vector<std::string>* dropped = nullptr;
    std::vector<std::string_view> keyMembers;

    bool Drops(std::string_view member) const {
        return std::find(dropped->begin(), dropped->end(), member) != dropped->end();
    }
};

template <typename Number>
void AppendNumber(std::string& out, Number n) {
    char digits[32];
    auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

// Writes a value as compact JSON text that the JSON library reads back as
// the value it would have read from the game data itself: integers as
// integers, reals as reals (with the shortest digits that give the same
// number), texts with only the escapes JSON requires.
void WriteValue(dom::element value, std::string& out) {
    switch (value.type()) {
        case dom::element_type::OBJECT: {
            out += '{';
            bool first = true;
            const dom::object object = value.get_object().value_unsafe();
            for (dom::key_value_pair member : object) {
                if (!first) out += ',';
                first = false;
                rowtext::AppendQuoted(out, member.key);
                out += ':';
                WriteValue(member.value, out);
            }
            out += '}';
            return;
        }
        case dom::element_type::ARRAY: {
            out += '[';
            bool first = true;
            const dom::array array = value.get_array().value_unsafe();
            for (dom::element item : array) {
                if (!first) out += ',';
                first = false;
                WriteValue(item, out);
            }
            out += ']';
            return;
        }
        case dom::element_type::STRING:
            rowtext::AppendQuoted(out, value.get_string().value_unsafe());
            return;
        case dom::element_type::INT64:
            AppendNumber(out, value.get_int64().value_unsafe());
            return;
        case dom::element_type::UINT64:
            AppendNumber(out, value.get_uint64().value_unsafe());
            return;
        case dom::element_type::DOUBLE: {
            const size_t start = out.size();
            AppendNumber(out, value.get_double().value_unsafe());
            if (out.find_first_of(".eEn", start) == std::string::npos) out += ".0";
            return;
        }
        case dom::element_type::BOOL:
            out += value.get_bool().value_unsafe() ? "true" : "false";
            return;
        case dom::element_type::NULL_VALUE:
            out += "null";
            return;
    }
}

void WriteRow(dom::element value, const TableRules& rules, std::string& row,
              std::vector<std::optional<std::string>>& keys) {
    row.assign(1, '{');
    keys.assign(rules.keyMembers.size(), std::nullopt);
    // A row that is not an object keeps no members.
    if (value.type() == dom::element_type::OBJECT) {
        bool first = true;
        const dom::object object = value.get_object().value_unsafe();
        for (dom::key_value_pair member : object) {
            if (rules.Drops(member.key)) continue;
            if (!first) row += ',';
            first = false;
            rowtext::AppendQuoted(row, member.key);
            row += ':';
            WriteValue(member.value, row);
            const auto keyAt =
                std::find(rules.keyMembers.begin(), rules.keyMembers.end(), member.key);
            if (keyAt == rules.keyMembers.end()) continue;
            // The last member of a name counts, as it does for the JSON reader.
            auto& key = keys[size_t(keyAt - rules.keyMembers.begin())];
            key.reset();
            if (member.value.type() == dom::element_type::STRING)
                key = std::string(member.value.get_string().value_unsafe());
        }
    }
    row += '}';
}

void WriteTable(dom::element value, const TableRules& rules) {
    rules.table->Clear();  // a table named twice keeps its last rows
    // A table that is not an array holds no rows.
    if (value.type() != dom::element_type::ARRAY) return;
    std::string row;
    std::vector<std::optional<std::string>> keys;
    const dom::array rows = value.get_array().value_unsafe();
    for (dom::element item : rows) {
        WriteRow(item, rules, row, keys);
        rules.table->AddRow(row, keys);
    }
}

std::vector<TableRules> RulesFor(ConfigData& data) {
    std::vector<TableRules> rules;
    for (const FilterTable& filter : ConfigFilterTables()) {
        TableRules table;
        table.table = data.MutableTable(filter.name);
        table.dropped = &filter.dropped;
        table.keyMembers = IndexedMembers(filter.name);
        rules.push_back(std::move(table));
    }
    return rules;
}

}  // namespace

std::unique_ptr<ConfigData> BuildConfigFast(std::string_view text, bool* tooDeep) {
    if (tooDeep) *tooDeep = false;
    auto data = std::make_unique<ConfigData>();
    const std::vector<TableRules> rules = RulesFor(*data);
    // The whole text is checked first (the reader picks the fastest code the
    // processor runs), then only the kept tables are walked. The fast reader
    // takes the JSON library's depth limit: a row it kept nested deeper
    // would fail every lookup that reads it.
    dom::parser parser;
    if (parser.allocate(std::max<size_t>(text.size(), 64), size_t(kJsonDepthLimit))) return nullptr;
    dom::element root;
    if (const simdjson::error_code error =
            parser.parse(text.data(), text.size(), false).get(root)) {
        if (tooDeep) *tooDeep = error == simdjson::DEPTH_ERROR;
        return nullptr;
    }
    if (root.type() != dom::element_type::OBJECT) return nullptr;
    const dom::object tables = root.get_object().value_unsafe();
    for (dom::key_value_pair table : tables) {
        auto rule = std::find_if(rules.begin(), rules.end(),
                                 [&](const TableRules& r) { return r.table->Name() == table.key; });
        if (rule != rules.end()) WriteTable(table.value, *rule);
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
