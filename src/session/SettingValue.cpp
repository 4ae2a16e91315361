#include "session/SettingValue.h"

#include "protocol/JsonReadWatch.h"
#include "session/settings/AccountDocument.h"

namespace wz3 {

const Json::Value& MemberOf(const Json::Value& v, const char* key) {
    static const Json::Value kNull;
    const Json::Value* member =
        v.isObject() ? v.find(key, key + std::char_traits<char>::length(key)) : nullptr;
    if (member) return *member;
    // A read past a member that was already missing has been told once.
    if (JsonReadWatch* watch = JsonReadWatch::Current(); watch && &v != &kNull)
        watch->Missing(v, key);
    return kNull;
}

bool SettingOn(const Json::Value& v) {
    return IsOn(v);
}

}  // namespace wz3
