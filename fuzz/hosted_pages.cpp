// The file-hosting service's pages: the share page, the frame page and the
// frame's answer, each any bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resources/update/HostedLinks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    if (const auto frame = wz3::HostedFrameAddress(page); frame && frame->size() > size)
        __builtin_trap();
    if (const auto token = wz3::HostedFrameToken(page); token && token->empty()) __builtin_trap();
    for (const char* needle : {"/wz3.exe", "/obj.o", "/local.o"}) {
        const std::string link = wz3::QuotedLinkAround(page, needle);
        if (!link.empty() && link.find(needle) == std::string::npos) __builtin_trap();
    }
    return 0;
}
