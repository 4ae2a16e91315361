// A game page's text, its configuration script and the browser's target
// list, as the login capture reads them: any bytes. Nothing is fetched: the
// readers of each piece run on the input itself.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/capture/BrowserPages.h"
#include "shell/capture/FramePages.h"
#include "shell/capture/GamePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The page as the edge hands it on: UTF-8, or GBK made UTF-8.
    const wz3::PageScan pasted = wz3::PastedPage(std::string(text), "http://127.0.0.1/game/index.html");
    const std::string& page = pasted.windows.at(0).text;
    if (const std::optional<Json::Value> login = wz3::ReadFlashVars(page)) {
        // Every value comes from inside the page.
        for (const char* member : {"username", "flag", "time", "agent", "server"}) {
            if (!(*login)[member].isString() || (*login)[member].asString().size() > page.size())
                __builtin_trap();
        }
    }
    if (const std::optional<wz3::ServerAddress> address = wz3::ReadServerAddress(text)) {
        if (address->host.size() > size || address->port.size() > size) __builtin_trap();
    }
    const std::vector<std::string> frames = wz3::FrameAddresses(page, "http://127.0.0.1/game/index.html");
    if (frames.size() > wz3::kFramesPerDocument) __builtin_trap();
    for (const wz3::BrowserTarget& target : wz3::ReadTargetList(text)) {
        if (target.type != "page" && target.type != "iframe") __builtin_trap();
        if (!target.socketPath.starts_with("/devtools/")) __builtin_trap();
    }
    return 0;
}
