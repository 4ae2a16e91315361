#include "shell/capture/LoginCapture.h"

#include "resources/http/HttpClient.h"
#include "shell/capture/FramePages.h"
#include "shell/capture/GamePage.h"

namespace wz3 {

namespace {

// A page address for the user's eyes: without its query, where a page may
// carry login parameters.
std::string ShownAddress(const Json::Value& login) {
    const std::string url = login["url"].asString();
    return url.substr(0, url.find('?'));
}

bool HasText(const Json::Value& login, const char* member) {
    return login[member].isString() && !login[member].asString().empty();
}

}  // namespace

PageScan ReadCaptureSource(const CaptureSource& source, HttpClient& http) {
    switch (source.kind) {
        case CaptureSource::Kind::Browser:
            return ScanBrowserPages("127.0.0.1", source.port);
        case CaptureSource::Kind::Address:
            return FetchPageWithFrames(source.address, http);
        case CaptureSource::Kind::Pasted:
            return PastedPage(source.text, source.address);
    }
    return {};
}

bool WalkDocument(const PageDocument& document, HttpClient& http, Json::Value& capturedLogin) {
    if (ParseGamePage(document.text, document.address, http, capturedLogin)) return true;
    for (const PageDocument& frame : document.frames) {
        if (WalkDocument(frame, http, capturedLogin)) return true;
    }
    return false;
}

CapturedLogins CaptureLogins(const PageScan& scan, HttpClient& http) {
    CapturedLogins captured;
    if (!scan.error.empty()) captured.problems.push_back(scan.error);
    for (const PageDocument& window : scan.windows) {
        Json::Value capturedLogin(Json::objectValue);
        WalkDocument(window, http, capturedLogin);
        if (!capturedLogin.isMember("username")) continue;
        if (!HasText(capturedLogin, "username") || !HasText(capturedLogin, "server") ||
            !HasText(capturedLogin, "flag")) {
            captured.problems.push_back("the game page " + ShownAddress(capturedLogin) +
                                        " names no user name, server or login key");
            continue;
        }
        if (!capturedLogin.isMember("serverIP")) {
            captured.problems.push_back(
                "the configuration script beside " + ShownAddress(capturedLogin) +
                " did not name the game server; " + CapturedCaption(capturedLogin) +
                " cannot connect until a later capture does");
        }
        captured.logins.push_back(std::move(capturedLogin));
    }
    return captured;
}

CapturedLogins CaptureGameLogins(const CaptureSource& source, HttpClient& http) {
    return CaptureLogins(ReadCaptureSource(source, http), http);
}

std::string CapturedCaption(const Json::Value& login) {
    return login["username"].asString() + "(" + login["server"].asString() + ")";
}

}  // namespace wz3
