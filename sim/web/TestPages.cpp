/*
 * Registers fixed routes on the shared server that reproduce awkward server behaviour for client
 * tests: chosen status codes, repeated cookies, echoed requests, redirects and a redirect loop,
 * bodies whose charset is unnamed or named only inside the body, and byte bodies of a chosen size.
 * Each handler keeps no state and reads only its own request.
 */
#include "web/TestPages.h"

#include <json/value.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "protocol/Json.h"

namespace wz3::sim {

namespace {

// Caps /test/bytes at 64 MiB, and a larger n is cut to this size.
constexpr size_t kLargestTestBody = size_t(64) << 20;

// "霁峦 更新" in GBK.
const char kGbkText[] = "\xf6\xab\xc2\xcd \xb8\xfc\xd0\xc2";

}  // namespace

void AddTestPages(httplib::Server& server) {
    server.Get(
        R"(/test/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            // Codes are clamped to 100 to 599, so /test/status/42 answers 100 and /test/status/999
            // answers 599, while the body still names the number asked for.
            response.status = std::clamp(std::atoi(request.matches[1].str().c_str()), 100, 599);
            response.set_content("status " + request.matches[1].str(), "text/plain");
        });
    server.Get("/test/cookie", [](const httplib::Request& request, httplib::Response& response) {
        const std::string name = request.get_param_value("name");
        response.set_header("Set-Cookie",
                            name + "=" + request.get_param_value("value") + "; path=/; HttpOnly");
        // set_header adds a header and does not replace one, so the answer carries two Set-Cookie
        // lines for the same name.
        if (request.has_param("again"))
            response.set_header("Set-Cookie", name + "=" + request.get_param_value("again"));
        response.set_content("cookie set", "text/plain");
    });
    const auto echo = [](const httplib::Request& request, httplib::Response& response) {
        Json::Value headers(Json::objectValue);
        // A header sent twice keeps only its last value here, because each assignment overwrites
        // the key.
        for (const auto& [name, value] : request.headers) headers[name] = value;
        headers["@method"] = request.method;
        headers["@version"] = request.version;
        headers["@body"] = request.body;
        response.set_content(JsonCompact(headers), "application/json; charset=utf-8");
    };
    server.Get("/test/echo", echo);
    server.Post("/test/echo", echo);
    server.Get("/test/redirect", [](const httplib::Request& request, httplib::Response& response) {
        response.status = 302;
        // The target is passed on unchanged, whether relative or absolute.
        response.set_header("Location", request.get_param_value("to"));
        response.set_content("moved", "text/plain");
    });
    server.Get("/test/loop", [](const httplib::Request&, httplib::Response& response) {
        response.status = 302;
        // There is no body, so a client that follows redirects loops until it reaches its own
        // limit.
        response.set_header("Location", "/test/loop");
    });
    server.Get("/test/gbk", [](const httplib::Request&, httplib::Response& response) {
        // The content type names no charset, so the client has to find the encoding itself.
        response.set_content(std::string("<p>") + kGbkText + "</p>", "text/html");
    });
    server.Get("/test/utf8-body", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<?xml version=\"1.0\" encoding=\"utf-8\"?><p>霁峦 更新</p>",
                             "text/xml");
    });
    server.Get("/test/bytes", [](const httplib::Request& request, httplib::Response& response) {
        // An absent or non-numeric n parses as 0 and gives an empty body.
        const size_t count =
            std::min(size_t(std::strtoull(request.get_param_value("n").c_str(), nullptr, 10)),
                     kLargestTestBody);
        auto bytes = std::make_shared<std::vector<char>>(count);
        // Each byte is i*7+3 cut to a char: i=0 gives 3, i=1 gives 10, and i=37 gives 262, which
        // wraps to 6. A client can therefore check any position.
        for (size_t i = 0; i < count; ++i) (*bytes)[i] = char(i * 7 + 3);
        // The length is announced up front. The provider writes each requested slice, and the
        // captured shared pointer keeps the buffer alive after the handler returns.
        response.set_content_provider(
            count, "application/octet-stream",
            [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                sink.write(bytes->data() + offset, length);
                return true;
            });
    });
}

}  // namespace wz3::sim
