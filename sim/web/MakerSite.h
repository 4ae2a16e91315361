#pragma once

#include <httplib.h>
#include <json/value.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "web/DownloadFaults.h"
#include "web/Signer.h"

namespace wz3::sim {

// How a published file is signed.
enum class SignatureChoice {
    Good,     // by the maker's key
    Bad,      // a signature of other bytes
    Missing,  // no signature file at all
};

std::optional<SignatureChoice> SignatureChoiceFromText(const std::string& text);

// The program maker's side: the version page and a file-hosting service
// whose download links are scraped from its pages.
//
//   update/ver.txt   [content:<announcement, "\n" for a line break>end]
//                    [vermain:<program version> <download page>]
//                    [verObj:<codec peer version> <download page>]
//   pan/wz3          the share page; sets the cookie "pan_visit" and embeds
//                    <iframe name="frxcx" src="/fn?s=wz3">
//   fn?s=wz3         GET: the frame, whose script carries the token as
//                    '?<token>_c' after name="Yz3"; POST
//                    "Yz0=dq&Yz1=<token>&Yz2=&Yz3=&Yz4=" with the cookie:
//                    {"zt":1,"exe":"<.../wz3.exe>","obj":"<.../obj.o>",
//                    "local":"<.../local.o>"}, else {"zt":0}
//   files/<n>/wz3.exe, files/<n>/obj.o and each with ".sig" beside it: the
//                    published files and their Ed25519 signatures (64 bytes)
//
// An entry of the version page appears once a file of its kind is published;
// its address is the share page when the file is hosted, else the file's own.
class MakerSite {
  public:
    static constexpr const char* kVersionPagePath = "/update/ver.txt";
    static constexpr const char* kShare = "wz3";

    MakerSite(const Signer& signer, DownloadFaults& faults);

    void AddRoutes(httplib::Server& server, std::function<std::string()> origin);

    void Announce(std::string text);
    // Publishes the program (kind Program) or the codec peer (CodecPeer).
    void Publish(FileKind kind, int64_t version, std::vector<uint8_t> bytes,
                 SignatureChoice signature, bool hosted);
    Json::Value Status() const;

  private:
    struct Published {
        int64_t version = 0;
        int revision = 0;
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        std::shared_ptr<const std::vector<uint8_t>> signature;  // null: none
        bool hosted = true;
    };

    std::string VersionPage(const std::string& origin) const;
    std::string FileLink(const std::string& origin, FileKind kind) const;
    void ServeFile(const httplib::Request& request, httplib::Response& response);

    const Signer& signer_;
    DownloadFaults& faults_;
    mutable std::mutex mutex_;
    std::string announcement_;
    std::optional<Published> program_;
    std::optional<Published> peer_;
    int revisions_ = 0;
    const std::string token_;
};

}  // namespace wz3::sim
