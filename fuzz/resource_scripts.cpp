// The game's version scripts as its page host may serve them: any bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resources/versioning/ResourceScripts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    if (const auto versions = wz3::ParseResourceScript(script)) {
        // The texts go into download addresses: they come from inside the script.
        if (versions->mainText.size() > size || versions->dataText.size() > size) __builtin_trap();
    }
    if (const auto root = wz3::ParseCdnRoot(script)) {
        if (root->empty() || root->size() > size) __builtin_trap();
    }
    return 0;
}
