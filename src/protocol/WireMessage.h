#pragma once

#include <cstdint>
#include <string>

namespace wz3 {

// One decoded game message as it leaves the protocol layer: what the codec
// peer delivers in a kind-0 reply, or what the receive path builds itself for
// the short 64_1 frame. The session turns it into its received-message record.
struct WireMessage {
    int32_t code = 0;
    double seq = 0.0;
    int32_t action = 0;
    int32_t module = 0;
    std::string body;  // UTF-8 JSON text
};

}  // namespace wz3
