/*
 * Helpers that turn JSON values into request text and read loosely typed values.
 */
#include "activities/common/TextFormat.h"

#include <cstdlib>

#include "gamedata/ConfigQueries.h"
#include "protocol/Json.h"

namespace wz3 {

std::string HeroIdText(const Json::Value& id) {
    return Format("%2.0f", NumberOf(id));
}

std::string IdOf(const Json::Value& id) {
    return query::IdText(id);
}

std::string JsonString(std::string_view text) {
    return JsonCompact(Json::Value(std::string(text)));
}

// Text is parsed as far as it reads as a number: "12abc" gives 12, and text that does not start
// with a number gives 0, as null, booleans, arrays and objects do.
double NumberOf(const Json::Value& value) {
    if (value.isNumeric()) return value.asDouble();
    if (value.isString()) return std::strtod(value.asCString(), nullptr);
    return 0.0;
}

bool NonEmpty(const Json::Value& value) {
    switch (value.type()) {
        case Json::nullValue:
            return false;
        case Json::booleanValue:
            return value.asBool();
        case Json::intValue:
        case Json::uintValue:
        case Json::realValue:
            return value.asDouble() != 0.0;
        case Json::stringValue:
            return !value.asString().empty();
        default:
            // Arrays and objects count when they have at least one element or member.
            return !value.empty();
    }
}

}  // namespace wz3
