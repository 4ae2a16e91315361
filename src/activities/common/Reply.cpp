#include "activities/common/Reply.h"

#include <string_view>

#include "protocol/Json.h"
#include "protocol/JsonReadWatch.h"
#include "session/SettingValue.h"

namespace wz3 {

const Json::Value& Reply::Content() const {
    return MemberOf(json, "content");
}

const Json::Value& Reply::Content(const char* member) const {
    return MemberOf(Content(), member);
}

bool Reply::HasCode() const {
    return json.isObject() && json.isMember("code");
}

Reply::Reply(const RECVSTRCT& message)
    : json(ParseJson(message.body)), watch_(JsonReadWatch::Current()) {
    if (watch_) watch_->WatchRoot(json);
    if (json.isObject()) {
        // Not every message carries a "code": looked up without counting
        // its absence as a departure.
        constexpr std::string_view kCode = "code";
        const Json::Value* member = json.find(kCode.data(), kCode.data() + kCode.size());
        code = member ? AsInt(*member) : 0;
    } else if (json.isNumeric()) {
        code = AsInt(json);
    }
}

Reply& Reply::operator=(const Reply& other) {
    json = other.json;
    code = other.code;
    return *this;
}

Reply& Reply::operator=(Reply&& other) noexcept {
    json = std::move(other.json);
    code = other.code;
    return *this;
}

Reply::~Reply() {
    if (watch_) JsonReadWatch::ForgetIfLive(watch_, json);
}

Reply ReadReply(const RECVSTRCT& message) {
    // Made in place: the watched reply is the caller's own.
    return Reply(message);
}

}  // namespace wz3
