#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wz3 {

class HttpClient;

// The download links behind a page of the file-hosting service.
struct HostedLinks {
    bool ok = false;
    std::string exeLink;   // the link that contains "/wz3.exe"
    std::string objLink;   // "/obj.o"
    std::string dataLink;  // "/local.o"
};

// Follows the hosting service's pages to the links: the share page's frame
// (<iframe name="frxcx" … src="…">, relative to the service's `base`), the
// token in the frame page (after name="Yz3", from the second character after
// the next "'" up to the next "_"), and the frame's answer to the POST
// "Yz0=dq&Yz1=<token>&Yz2=&Yz3=&Yz4=", which names the links. `ok` when the
// answer came; a link it does not name is empty.
HostedLinks ResolveHostedLinks(HttpClient& http, std::string_view pageUrl, std::string_view base);

// The steps of the scraping, each on the text of one page.
std::optional<std::string> HostedFrameAddress(std::string_view sharePage);
std::optional<std::string> HostedFrameToken(std::string_view framePage);
// The address in double quotes around the first `needle`; empty when none.
std::string QuotedLinkAround(std::string_view text, std::string_view needle);

}  // namespace wz3
