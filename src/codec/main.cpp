// wz3-codec: the codec peer. Connects to the client's bridge on 127.0.0.1 at
// the port given on the command line and answers every bridge frame with one
// frame, until the bridge closes the connection.

#include <asio.hpp>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "codec/CodecPeer.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: wz3-codec [--port] PORT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string_view portText;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            portText = argv[++i];
        } else if (!arg.empty() && arg[0] != '-') {
            portText = arg;
        } else {
            return Usage();
        }
    }
    unsigned port = 0;
    auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (ec != std::errc() || end != portText.data() + portText.size() || port == 0 || port > 65535)
        return Usage();

    using asio::ip::tcp;
    asio::io_context context;
    tcp::socket bridge(context);
    asio::error_code error;
    bridge.connect(tcp::endpoint(asio::ip::address_v4::loopback(), uint16_t(port)), error);
    if (error) {
        std::fprintf(stderr, "wz3-codec: cannot reach the bridge on port %u: %s\n", port,
                     error.message().c_str());
        return 1;
    }
    bridge.set_option(tcp::no_delay(true), error);

    wz3::codec::BridgeFrameSplitter splitter;
    std::vector<uint8_t> buffer(64 * 1024);
    for (;;) {
        const size_t n = bridge.read_some(asio::buffer(buffer), error);
        if (error) return 0;  // the bridge closed: the client is gone or reloads us
        splitter.Append({buffer.data(), n});
        while (auto frame = splitter.Next()) {
            const std::vector<uint8_t> reply = wz3::codec::AnswerBridgeFrame(*frame);
            asio::write(bridge, asio::buffer(reply), error);
            if (error) return 0;
        }
    }
}
