#include "session/SettingValue.h"

#include "session/settings/AccountDocument.h"

namespace wz3 {

const Json::Value& MemberOf(const Json::Value& v, const char* key) {
    static const Json::Value kNull;
    if (!v.isObject()) return kNull;
    const Json::Value* member = v.find(key, key + std::char_traits<char>::length(key));
    return member ? *member : kNull;
}

bool SettingOn(const Json::Value& v) {
    return IsOn(v);
}

}  // namespace wz3
