#include "world/Control.h"

#include <algorithm>

#include "protocol/CommandCode.h"
#include "protocol/Json.h"

namespace wz3::sim {

namespace {

constexpr int kLongestWaitMs = 600000;

Json::Value Failed(const std::string& why) {
    Json::Value answer(Json::objectValue);
    answer["ok"] = false;
    answer["error"] = why;
    return answer;
}

Json::Value Done() {
    Json::Value answer(Json::objectValue);
    answer["ok"] = true;
    return answer;
}

// A body given as text is sent as it is; any other JSON value as compact JSON.
std::string BodyText(const Json::Value& body) {
    if (body.isNull()) return "";
    if (body.isString()) return body.asString();
    return JsonCompact(body);
}

bool ReadCode(const Json::Value& command, CommandCode& code) {
    const Json::Value& text = command["code"];
    if (!text.isString() || text.asString().find('_') == std::string::npos) return false;
    code = ParseCode(text.asString());
    return code.module >= 0 && code.module <= 255;
}

uint32_t ConnectionOf(const Json::Value& command) {
    return uint32_t(std::max<int64_t>(0, AsInt64(command["connection"])));
}

Json::Value RequestJson(const ReceivedRequest& r) {
    Json::Value v(Json::objectValue);
    v["connection"] = r.connection;
    v["code"] = FormatCode(r.module, r.action);
    v["seq"] = r.seq;
    v["body"] = r.body;
    v["serverMs"] = Json::Int64(r.serverMs);
    return v;
}

}  // namespace

Json::Value ExecuteControl(GameServer& server, const Json::Value& command) {
    if (!command.isObject()) return Failed("a command is a JSON object");
    const std::string op = command["op"].isString() ? command["op"].asString() : "";
    CommandCode code;

    if (op == "answer") {
        if (!ReadCode(command, code)) return Failed("answer needs \"code\" like \"22_1\"");
        ScriptedAnswers::Answer a;
        a.code = code;
        a.body = BodyText(command["body"]);
        a.result = AsInt(command["result"]);
        a.times = command.isMember("times") ? AsInt(command["times"]) : -1;
        if (a.times == 0) return Failed("\"times\" is -1 (for good) or a count above 0");
        server.Answer(std::move(a));
        return Done();
    }
    if (op == "clearAnswers") {
        server.ClearAnswers();
        return Done();
    }
    if (op == "push") {
        if (!ReadCode(command, code)) return Failed("push needs \"code\" like \"32_-2\"");
        WireMessage m{AsInt(command["result"]), 0.0, code.action, code.module,
                      BodyText(command["body"])};
        Json::Value answer = Done();
        answer["sent"] = server.Push(ConnectionOf(command), m);
        return answer;
    }
    if (op == "pushTime") {
        Json::Value answer = Done();
        answer["sent"] = server.PushTime(ConnectionOf(command));
        return answer;
    }
    if (op == "drop") {
        Json::Value answer = Done();
        answer["dropped"] = server.Drop(ConnectionOf(command));
        return answer;
    }
    if (op == "connections") {
        Json::Value answer = Done();
        answer["connections"] = Json::Value(Json::arrayValue);
        for (uint32_t id : server.Connections()) answer["connections"].append(id);
        return answer;
    }
    if (op == "requests") {
        const bool filtered = ReadCode(command, code);
        Json::Value answer = Done();
        answer["requests"] = Json::Value(Json::arrayValue);
        for (const auto& r : server.Requests()) {
            if (filtered && (r.module != code.module || r.action != code.action)) continue;
            answer["requests"].append(RequestJson(r));
        }
        return answer;
    }
    if (op == "waitRequests") {
        if (!ReadCode(command, code)) return Failed("waitRequests needs \"code\"");
        const int count = std::max(1, AsInt(command["count"]));
        const int timeoutMs = std::clamp(
            command.isMember("timeoutMs") ? AsInt(command["timeoutMs"]) : 10000, 0, kLongestWaitMs);
        if (!server.WaitForRequests(code, size_t(count), timeoutMs))
            return Failed("no " + std::to_string(count) + " request(s) " + FormatCode(code) +
                          " in time");
        return Done();
    }
    if (op == "setTime") {
        SimClock& clock = server.world().clock();
        if (command["local"].isString()) {
            if (!clock.SetLocal(command["local"].asString()))
                return Failed("\"local\" is \"YYYY-MM-DD HH:MM:SS\"");
        } else if (command["ms"].isNumeric()) {
            clock.SetNowMs(AsInt64(command["ms"]));
        } else {
            return Failed("setTime needs \"local\" or \"ms\"");
        }
        return Done();
    }
    if (op == "time") {
        Json::Value answer = Done();
        answer["ms"] = Json::Int64(server.world().clock().NowMs());
        return answer;
    }
    return Failed("unknown op \"" + op + "\"");
}

}  // namespace wz3::sim
