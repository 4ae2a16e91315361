// The maker's version page: any bytes, markers or none.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resources/update/VersionPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    const wz3::VersionPage parsed = wz3::ParseVersionPage(page);
    // A backslash and an n become CR LF: the text is never longer than the page.
    if (parsed.announcement && parsed.announcement->size() > size) __builtin_trap();
    for (const auto& release : {parsed.program, parsed.codecPeer}) {
        if (release && release->address.size() > size) __builtin_trap();
    }
    return 0;
}
