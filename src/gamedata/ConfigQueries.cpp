/*
 * Answers lookups on loaded tables. Each query finds the table by name and asks it for a row by
 * key member. It then either reads one member straight from the row's compact text, without
 * building a JSON value, or turns the whole row into one. A missing table, row or member gives an
 * empty answer instead of failing.
 */
#include "gamedata/ConfigQueries.h"

#include <cmath>

#include "gamedata/RowText.h"
#include "protocol/Json.h"

namespace wz3::query {

namespace {

const ConfigTable* TableOf(const ConfigData* data, std::string_view table) {
    return data ? data->Table(table) : nullptr;
}

}  // namespace

std::string Text(const ConfigData* data, std::string_view table, std::string_view id,
                 std::string_view keyMember, std::string_view valueMember) {
    const ConfigTable* t = TableOf(data, table);
    if (!t) return {};
    const uint32_t row = t->Find(keyMember, id);
    if (row == ConfigTable::kNone) return {};
    const auto token = rowtext::FindMember(t->RowText(row), valueMember);
    return token ? rowtext::ValueAsText(*token) : std::string();
}

Json::Value RowOrFirst(const ConfigData* data, std::string_view table, std::string_view id,
                       std::string_view keyMember) {
    const ConfigTable* t = TableOf(data, table);
    if (!t || t->RowCount() == 0) return {};
    const uint32_t row = t->Find(keyMember, id);
    // When nothing matches, row 0 stands in; the RowCount check above guarantees it exists.
    return t->Row(row == ConfigTable::kNone ? 0 : row);
}

Json::Value ExactRow(const ConfigData* data, std::string_view table, std::string_view id,
                     std::string_view keyMember) {
    const ConfigTable* t = TableOf(data, table);
    if (!t) return {};
    const uint32_t row = t->Find(keyMember, id);
    return row == ConfigTable::kNone ? Json::Value() : t->Row(row);
}

const Json::Value& Member(const Json::Value& value, const char* name) {
    static const Json::Value null;
    return value.isObject() ? value[name] : null;
}

std::string IdText(const Json::Value& value) {
    if (value.isString()) return value.asString();
    if (value.isInt64()) return std::to_string(value.asInt64());
    if (value.isUInt64()) return std::to_string(value.asUInt64());
    // A real counts only without a fraction and under 1e18 in size, so the int64 cast cannot
    // overflow: 30.0 gives "30", 1.5 gives empty.
    if (value.isDouble() && std::trunc(value.asDouble()) == value.asDouble() &&
        std::abs(value.asDouble()) < 1e18)
        return std::to_string(int64_t(value.asDouble()));
    return {};
}

}  // namespace wz3::query
