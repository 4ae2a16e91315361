/*
 * Wraps one loopback socket connection to the game port. Send encodes a request frame from the
 * action, module, body and sequence number. Receive reads one game frame, skips its first 8 bytes
 * and decodes the rest into a WireMessage. Failures come back as false or nullopt, whether from a
 * timeout, a short read or a body that will not decode.
 */
#pragma once

// A bare game client for the simulator: requests out, messages in, through
// the payload codec.

#include <optional>
#include <string>

#include "codec/PayloadCodec.h"
#include "support/LoopbackSocket.h"

namespace wz3::test {

class SimClient {
  public:
    explicit SimClient(uint16_t port) : socket_(LoopbackSocket::Connect(port)) {}

    bool connected() const { return socket_.valid(); }
    LoopbackSocket& socket() { return socket_; }

    bool Send(int32_t module, int32_t action, const std::string& body, double seq) {
        return socket_.Write(codec::EncodeRequestFrame(action, uint8_t(module), body, seq));
    }

    std::optional<WireMessage> Receive(int timeoutMs = 10000) {
        auto frame = socket_.ReadGameFrame(timeoutMs);
        if (!frame) return std::nullopt;
        auto decoded = codec::DecodeMessageBody({frame->data() + 8, frame->size() - 8});
        if (!decoded) return std::nullopt;
        return *decoded.value;
    }

  private:
    LoopbackSocket socket_;
};

}  // namespace wz3::test
