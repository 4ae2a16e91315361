/*
 * Reads and writes paths in the account document. FindPath walks object members read-only and
 * returns one shared null for a missing step or a non-object. MakePath creates each step. The
 * setting and name readers build on FindPath and convert with IsOn and TextOf, so none of them
 * adds members.
 */
#include "session/settings/AccountDocument.h"

#include "protocol/Json.h"

namespace wz3 {

namespace {

const Json::Value& NullValue() {
    // A function-local static, so every failed lookup can return a reference that stays valid.
    static const Json::Value null;
    return null;
}

const Json::Value* Member(const Json::Value& object, std::string_view key) {
    if (!object.isObject()) return nullptr;
    // The pointer-range find takes the view's bytes without needing a terminating NUL; an absent
    // key gives a null pointer.
    return object.find(key.data(), key.data() + key.size());
}

}  // namespace

const Json::Value& FindPath(const Json::Value& root, std::initializer_list<std::string_view> path) {
    const Json::Value* at = &root;
    for (std::string_view step : path) {
        at = Member(*at, step);
        if (!at) return NullValue();
    }
    return *at;
}

Json::Value& MakePath(Json::Value& root, std::initializer_list<std::string_view> path) {
    Json::Value* at = &root;
    for (std::string_view step : path) {
        // For {"data","10_7"} with "data" a number, "data" becomes {} and then gains "10_7" as
        // null; what the step held is lost.
        if (!at->isObject()) *at = Json::Value(Json::objectValue);
        at = &(*at)[std::string(step)];
    }
    return *at;
}

bool IsOn(const Json::Value& v) {
    // Strings (even "1"), null, arrays and objects are off.
    switch (v.type()) {
        case Json::booleanValue:
            return v.asBool();
        case Json::intValue:
            return v.asInt64() != 0;
        case Json::uintValue:
            return v.asUInt64() != 0;
        case Json::realValue:
            return v.asDouble() != 0.0;
        default:
            return false;
    }
}

std::string TextOf(const Json::Value& v) {
    switch (v.type()) {
        case Json::stringValue:
        case Json::intValue:
        case Json::uintValue:
        case Json::realValue:
        case Json::booleanValue:
            return v.asString();
        default:
            return {};
    }
}

const Json::Value& Setting(const Json::Value& document, std::string_view group,
                           std::string_view key) {
    // For example, group "" and key "savekey" reads "set"."savekey".
    if (group.empty()) return FindPath(document, {"set", key});
    return FindPath(document, {"set", group, key});
}

bool SettingOn(const Json::Value& document, std::string_view group, std::string_view key) {
    return IsOn(Setting(document, group, key));
}

int32_t SettingInt(const Json::Value& document, std::string_view group, std::string_view key) {
    return AsInt(Setting(document, group, key));
}

std::string SettingText(const Json::Value& document, std::string_view group, std::string_view key) {
    return TextOf(Setting(document, group, key));
}

std::string PlayerNameOf(const Json::Value& document) {
    return TextOf(FindPath(document, {"data", "10_7", "content", "player", "name"}));
}

std::string AccountDisplayName(const Json::Value& document) {
    // Without player data, the name part is empty and this gives "(" + server + ")".
    return PlayerNameOf(document) + "(" + TextOf(FindPath(document, {"info", "server"})) + ")";
}

std::string AccountTabCaption(const Json::Value& document) {
    return TextOf(FindPath(document, {"info", "username"})) + "(" +
           TextOf(FindPath(document, {"info", "server"})) + ")";
}

}  // namespace wz3
