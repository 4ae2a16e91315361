/*
 * Runs the program maker's side of the simulated world: a version page listing the published
 * program and codec peer, a share page whose token handshake yields download links, and the file
 * routes that serve the bytes and their signatures. Publish stores each file as a shared,
 * unchanging buffer with a revision drawn from one counter. Every link carries that revision, so a
 * link goes stale once a newer file of its kind is published. All published state sits behind
 * mutex_, and handlers copy the shared pointer out under the lock before sending. The visit token
 * is fixed for the object's life and ties together the cookie, the frame's script and the POST.
 */
#include "web/MakerSite.h"

#include <random>

#include "protocol/Json.h"

namespace wz3::sim {

namespace {

// Cookie set by the share page. The POST to /fn answers with links only when the request carries
// this cookie with the current token.
constexpr const char* kVisitCookie = "pan_visit";

// Builds the token as "t" followed by four random numbers of 0 to 99999 each, unpadded, so its
// length varies: 42, 17, 0 and 55 give "t4217055".
std::string NewToken() {
    std::random_device random;
    std::string token = "t";
    for (int i = 0; i < 4; ++i) token += std::to_string(random() % 100000);
    return token;
}

// Only these two names are routed under /files/, and ServeFile maps the name back to the kind.
const char* FileName(FileKind kind) {
    return kind == FileKind::Program ? "wz3.exe" : "obj.o";
}

// Keeps the announcement on one line of the version page: each line feed becomes a backslash and
// an n, and each carriage return is dropped, so "a\r\nb" becomes the literal text a\nb.
std::string Escaped(const std::string& announcement) {
    std::string text;
    for (char c : announcement) {
        if (c == '\n') {
            text += "\\n";
        } else if (c != '\r') {
            text += c;
        }
    }
    return text;
}

}  // namespace

// Any other text, including empty text, gives nothing so that the caller can reject the command.
std::optional<SignatureChoice> SignatureChoiceFromText(const std::string& text) {
    if (text == "good") return SignatureChoice::Good;
    if (text == "bad") return SignatureChoice::Bad;
    if (text == "none") return SignatureChoice::Missing;
    return std::nullopt;
}

// The token is drawn once here and is reused by every page and POST for the object's life.
MakerSite::MakerSite(const Signer& signer, DownloadFaults& faults)
    : signer_(signer),
      faults_(faults),
      announcement_("欢迎使用霁峦辅助精灵。\n这是模拟世界的更新公告。"),
      token_(NewToken()) {}

void MakerSite::Announce(std::string text) {
    std::lock_guard lock(mutex_);
    announcement_ = std::move(text);
}

// Signing runs outside the lock because it needs only the bytes. A Bad signature is a real
// signature by the key, made over a copy with one extra zero byte, so it does not verify the bytes
// that are served.
void MakerSite::Publish(FileKind kind, int64_t version, std::vector<uint8_t> bytes,
                        SignatureChoice signature, bool hosted) {
    Published file;
    file.version = version;
    file.hosted = hosted;
    if (signature != SignatureChoice::Missing) {
        std::vector<uint8_t> signed_ = bytes;
        if (signature == SignatureChoice::Bad) signed_.push_back(0);
        const auto sig = signer_.Sign(signed_);
        file.signature = std::make_shared<const std::vector<uint8_t>>(sig.begin(), sig.end());
    }
    // The buffers are shared and never changed, so a download already under way keeps its bytes
    // even if a newer file replaces this one.
    file.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    std::lock_guard lock(mutex_);
    // One counter serves both kinds. Publishing the program and then the peer gives revisions 1
    // and 2, and republishing the program gives 3, after which links to revision 1 answer 404.
    file.revision = ++revisions_;
    (kind == FileKind::Program ? program_ : peer_) = std::move(file);
}

// A version key appears only for a kind that has been published.
Json::Value MakerSite::Status() const {
    std::lock_guard lock(mutex_);
    Json::Value status(Json::objectValue);
    status["announcement"] = announcement_;
    if (program_) status["programVersion"] = Json::Int64(program_->version);
    if (peer_) status["codecPeerVersion"] = Json::Int64(peer_->version);
    return status;
}

// Reads program_ and peer_ without locking, so callers must hold mutex_. With nothing published
// the revision is 0, which ServeFile never matches because revisions start at 1.
std::string MakerSite::FileLink(const std::string& origin, FileKind kind) const {
    const std::optional<Published>& file = kind == FileKind::Program ? program_ : peer_;
    return origin + "/files/" + std::to_string(file ? file->revision : 0) + "/" + FileName(kind);
}

std::string MakerSite::VersionPage(const std::string& origin) const {
    std::lock_guard lock(mutex_);
    // Lines end in CRLF, and the announcement is escaped so that it cannot break the bracketed
    // entry.
    std::string page = "霁峦辅助精灵 更新页\r\n[content:" + Escaped(announcement_) + "end]\r\n";
    const std::string share = origin + "/pan/" + kShare;
    // A hosted file sends the reader to the share page, where the direct link comes only through
    // the /fn handshake. Otherwise the entry carries the direct file link.
    if (program_) {
        page += "[vermain:" + std::to_string(program_->version) + " " +
                (program_->hosted ? share : FileLink(origin, FileKind::Program)) + "]\r\n";
    }
    if (peer_) {
        page += "[verObj:" + std::to_string(peer_->version) + " " +
                (peer_->hosted ? share : FileLink(origin, FileKind::CodecPeer)) + "]\r\n";
    }
    return page;
}

// The route's pattern admits only digits in the first group and one of the two names in the
// second, so atoi and the name test see nothing else.
void MakerSite::ServeFile(const httplib::Request& request, httplib::Response& response) {
    const int revision = std::atoi(request.matches[1].str().c_str());
    const std::string name = request.matches[2];
    const bool signature = request.matches[3].length() > 0;
    const FileKind kind = name == "wz3.exe" ? FileKind::Program : FileKind::CodecPeer;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    {
        std::lock_guard lock(mutex_);
        const std::optional<Published>& file = kind == FileKind::Program ? program_ : peer_;
        // Any revision other than the current one gives no bytes and so 404, as does a signature
        // request for a file published without a signature.
        if (file && file->revision == revision) bytes = signature ? file->signature : file->bytes;
    }
    if (!bytes) {
        response.status = 404;
        return;
    }
    // Signatures bypass the fault injector and only file bytes go through it, so a test can break
    // downloads while signatures stay fetchable.
    if (signature) {
        response.set_content(std::string(bytes->begin(), bytes->end()), "application/octet-stream");
        return;
    }
    faults_.Serve(kind, bytes, "application/octet-stream", response);
}

void MakerSite::AddRoutes(httplib::Server& server, std::function<std::string()> origin) {
    // origin is called on each request, so the page carries the port the server actually bound.
    server.Get(kVersionPagePath, [this, origin](const httplib::Request&, httplib::Response& res) {
        res.set_content(VersionPage(origin()), "text/plain; charset=utf-8");
    });
    server.Get(std::string("/pan/") + kShare, [this](const httplib::Request&,
                                                     httplib::Response& response) {
        // A client that never visits the share page has no cookie and gets zt 0 from the POST.
        response.set_header("Set-Cookie", std::string(kVisitCookie) + "=" + token_ + "; path=/");
        response.set_content(
            "<html><head><title>wz3 - 分享</title></head><body>\n"
            "<div class=\"n_box\"><div class=\"b\">wz3</div></div>\n"
            "<iframe name=\"frxcx\" class=\"ifr2\" src=\"/fn?s=" +
                std::string(kShare) +
                "\" frameborder=\"0\" scrolling=\"no\"></iframe>\n</body></html>\n",
            "text/html; charset=utf-8");
    });
    server.Get("/fn", [this](const httplib::Request&, httplib::Response& response) {
        // The token appears only in this script, so a client has to read it from here.
        response.set_content(
            "<html><body><form>\n<input type=\"hidden\" name=\"Yz3\" value=\"\">\n"
            "<script type=\"text/javascript\">var ajaxdata = '?" +
                token_ + "_c';\nvar pgs;</script>\n</form></body></html>\n",
            "text/html; charset=utf-8");
    });
    server.Post(
        "/fn", [this, origin](const httplib::Request& request, httplib::Response& response) {
            // A substring match on the whole Cookie header, so other cookies around this one do
            // not matter.
            const bool visited = request.get_header_value("Cookie").find(
                                     std::string(kVisitCookie) + "=" + token_) != std::string::npos;
            // The body must equal this string exactly, including field order and the empty fields.
            // Any other encoding is refused.
            const bool tokenOk = request.body == "Yz0=dq&Yz1=" + token_ + "&Yz2=&Yz3=&Yz4=";
            Json::Value answer(Json::objectValue);
            answer["zt"] = visited && tokenOk ? 1 : 0;
            if (visited && tokenOk) {
                // The lock is taken because FileLink reads the published files without locking.
                std::lock_guard lock(mutex_);
                const std::string site = origin();
                answer["exe"] = FileLink(site, FileKind::Program);
                answer["obj"] = FileLink(site, FileKind::CodecPeer);
                answer["local"] = site + "/files/0/local.o";
            } else {
                answer["inf"] = "sign error";
            }
            response.set_content(JsonCompact(answer), "text/plain; charset=utf-8");
        });
    // The optional third group chooses the signature over the file, e.g. /files/2/obj.o.sig asks
    // for the signature of revision 2's peer.
    server.Get(R"(/files/(\d+)/(wz3\.exe|obj\.o)(\.sig)?)",
               [this](const httplib::Request& request, httplib::Response& response) {
                   ServeFile(request, response);
               });
}

}  // namespace wz3::sim
