/*
 * Turns the web side's JSON control commands into calls on the parts of a WebServer: publishing
 * content and maker files, setting the announcement, adding and clearing download faults, and
 * reading or clearing the request log. Each command is chosen by its "op" string. A known command
 * answers with Done or Failed, and an unknown one gives nothing so that the caller can offer it
 * elsewhere. Optional fields fall back to their defaults before they are checked.
 */
#include "web/WebControl.h"

#include <fstream>
#include <iterator>

#include "ControlAnswer.h"

namespace wz3::sim {

namespace {

// An absent or non-string field reads as empty text, so callers test for emptiness and not for
// type.
std::string Text(const Json::Value& command, const char* name) {
    const Json::Value& v = command[name];
    return v.isString() ? v.asString() : std::string();
}

Json::Value Publish(WebServer& web, const Json::Value& command, FileKind kind) {
    const std::string path = Text(command, "file");
    std::ifstream in(path, std::ios::binary);
    // An empty path or a file that cannot be opened fails before anything is published.
    if (path.empty() || !in) return Failed("cannot read the file \"" + path + "\"");
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    // The version must be a JSON integer, so a numeric string such as "2014" is refused. The file
    // has been read by now, but nothing has been published.
    if (!command["version"].isIntegral()) return Failed("\"version\" must be a number");
    const std::optional<SignatureChoice> signature = SignatureChoiceFromText(
        command.isMember("signature") ? Text(command, "signature") : "good");
    if (!signature) return Failed("\"signature\" is good, bad or none");
    // hosted is true unless the command gives it.
    const bool hosted = !command.isMember("hosted") || command["hosted"].asBool();
    web.maker().Publish(kind, command["version"].asInt64(), std::move(bytes), *signature, hosted);
    return Done();
}

Json::Value FailDownloads(WebServer& web, const Json::Value& command) {
    // kind stays empty when "what" is absent, and the fault list gets it that way.
    std::optional<FileKind> kind;
    if (command.isMember("what")) {
        kind = FileKindFromText(Text(command, "what"));
        if (!kind) return Failed("\"what\" is main, data, program or peer");
    }
    const std::optional<FaultMode> mode =
        FaultModeFromText(command.isMember("mode") ? Text(command, "mode") : "error");
    if (!mode) return Failed("\"mode\" is error, cut or stall");
    // count is 1 unless given, and it must lie between 1 and 1000.
    const int count = command.isMember("count") ? command["count"].asInt() : 1;
    if (count < 1 || count > 1000) return Failed("\"count\" is 1 to 1000");
    web.faults().Add(kind, *mode, count);
    return Done();
}

}  // namespace

const char* WebControlCommandsHelp() {
    return R"(The web side's commands:
  {"op":"publishData","version":"2002"}     -> "version"; a new data resource
        (without "version": the next number)
  {"op":"publishMain","version":"1002"}     -> "version"; a new main movie
  {"op":"publishProgram","version":2014101301,"file":"path","signature":"good",
   "hosted":true}                           a new program on the version page
        ("signature": good, bad or none; "hosted": behind the hosting pages)
  {"op":"publishPeer", ...the same}         a new codec peer
  {"op":"announce","text":"..."}            the version page's announcement
  {"op":"failDownloads","what":"data","mode":"stall","count":1}
        the next downloads of main, data, program or peer (no "what": any)
        fail: "error" (500), "cut" (short of their length) or "stall"
  {"op":"clearFaults"}
  {"op":"webRequests","path":"/js/"}        -> "requests":["GET /js/resource.js?time=1"]
  {"op":"clearWebRequests"}
  {"op":"web"}                              -> "port", "signingKey", "content", "maker"
)";
}

std::optional<Json::Value> ExecuteWebControl(WebServer& web, const Json::Value& command) {
    const std::string op = Text(command, "op");
    if (op == "publishData" || op == "publishMain") {
        Json::Value answer = Done();
        // The answer carries the version the content site returns, not simply the text that was
        // sent.
        answer["version"] = op == "publishData"
                                ? web.content().PublishData(Text(command, "version"))
                                : web.content().PublishMain(Text(command, "version"));
        return answer;
    }
    if (op == "publishProgram") return Publish(web, command, FileKind::Program);
    if (op == "publishPeer") return Publish(web, command, FileKind::CodecPeer);
    if (op == "announce") {
        web.maker().Announce(Text(command, "text"));
        return Done();
    }
    if (op == "failDownloads") return FailDownloads(web, command);
    if (op == "clearFaults") {
        web.faults().Clear();
        return Done();
    }
    if (op == "webRequests") {
        Json::Value answer = Done();
        answer["requests"] = Json::Value(Json::arrayValue);
        // With no path given, the prefix "/" matches every logged target that starts with a slash.
        const std::string path = command.isMember("path") ? Text(command, "path") : "/";
        for (const std::string& line : web.Requests(path)) answer["requests"].append(line);
        return answer;
    }
    if (op == "clearWebRequests") {
        web.ClearRequests();
        return Done();
    }
    if (op == "web") {
        Json::Value answer = Done();
        answer["port"] = web.port();
        answer["signingKey"] = web.signer().PublicKeyHex();
        answer["content"] = web.content().Status();
        answer["maker"] = web.maker().Status();
        return answer;
    }
    // Not a web command, so the caller passes it on.
    return std::nullopt;
}

}  // namespace wz3::sim
