#include "activities/common/Reply.h"

#include "protocol/Json.h"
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

Reply ReadReply(const RECVSTRCT& message) {
    Reply reply;
    reply.json = ParseJson(message.body);
    if (reply.json.isObject()) {
        reply.code = AsInt(MemberOf(reply.json, "code"));
    } else if (reply.json.isNumeric()) {
        reply.code = AsInt(reply.json);
    }
    return reply;
}

}  // namespace wz3
