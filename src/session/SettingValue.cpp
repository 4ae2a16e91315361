#include "session/SettingValue.h"

namespace wz3 {

const Json::Value& MemberOf(const Json::Value& v, const char* key) {
    static const Json::Value kNull;
    if (!v.isObject()) return kNull;
    const Json::Value* member = v.find(key, key + std::char_traits<char>::length(key));
    return member ? *member : kNull;
}

bool SettingOn(const Json::Value& v) {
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

}  // namespace wz3
