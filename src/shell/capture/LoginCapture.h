#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/capture/BrowserPages.h"
#include "shell/capture/PageDocument.h"

namespace wz3 {

class HttpClient;

// Where "登录新帐号" looks for game pages.
struct CaptureSource {
    enum class Kind {
        Browser,  // the pages open in a browser with remote debugging on `port`
        Address,  // the page at `address`, fetched
        Pasted,   // `text`, the page the user pasted, which came from `address`
    };
    Kind kind = Kind::Browser;
    uint16_t port = kDefaultBrowserPort;
    std::string address;
    std::string text;

    static CaptureSource Browser(uint16_t port) { return {Kind::Browser, port, {}, {}}; }
    static CaptureSource Address(std::string address) {
        return {Kind::Address, kDefaultBrowserPort, std::move(address), {}};
    }
    static CaptureSource Pasted(std::string text, std::string address) {
        return {Kind::Pasted, kDefaultBrowserPort, std::move(address), std::move(text)};
    }
};

// What a capture found: one login record per browser tab (or page) with a
// game page, in tab order, ready to become an account's "info"; and what
// went wrong on the way (a browser that does not answer, a page that does
// not load, a game page without its key), for the user to read.
struct CapturedLogins {
    std::vector<Json::Value> logins;
    std::vector<std::string> problems;
};

// The pages of a source.
PageScan ReadCaptureSource(const CaptureSource& source, HttpClient& http);

// One tab's documents, the top one first and then its frames in order, into
// `capturedLogin` until a page has been read whole with its configuration
// script. True when one was.
bool WalkDocument(const PageDocument& document, HttpClient& http, Json::Value& capturedLogin);

// Every tab's login: `capturedLogin` starts empty for each tab, and a tab
// whose pages gave a "username" gives its record, with or without the
// server address. A record without a user name, server or login key cannot
// log in and is left out, with a problem line.
CapturedLogins CaptureLogins(const PageScan& scan, HttpClient& http);

// ReadCaptureSource and CaptureLogins: the whole capture, off the window's
// thread (it waits for the browser and for web pages).
CapturedLogins CaptureGameLogins(const CaptureSource& source, HttpClient& http);

// "username(server)" of a login record, for lines and lists (never the key).
std::string CapturedCaption(const Json::Value& login);

}  // namespace wz3
