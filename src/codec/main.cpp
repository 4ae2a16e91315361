// wz3-codec: the codec peer. Connects to the client's bridge on 127.0.0.1 at
// the port given on the command line and answers every bridge frame with one
// frame, until the bridge closes the connection.

#include <asio.hpp>
#include <cstdio>
#include <optional>

#include "cli/CommandLine.h"
#include "codec/CodecPeer.h"

int main(int argc, char** argv) {
    std::optional<uint16_t> portOption, portArgument;
    CLI::App app(
        "wz3-codec: the codec peer. It connects to the bridge of wz3 on 127.0.0.1 and\n"
        "answers every bridge frame with one frame until the bridge closes. wz3 starts\n"
        "it by itself; start it by hand for wz3 --codec-command \"\".",
        "wz3-codec");
    app.add_option("PORT", portArgument, "the bridge port")->check(CLI::Range(1, 65535));
    app.add_option("--port", portOption, "the bridge port, as an option")
        ->type_name("N")
        ->check(CLI::Range(1, 65535));
    if (const std::optional<int> code = wz3::ParseCommandLine(app, argc, argv)) return *code;
    const std::optional<uint16_t> given = portOption ? portOption : portArgument;
    if (!given) {
        std::fputs("wz3-codec: the bridge port is missing (wz3-codec PORT)\n", stderr);
        return 2;
    }
    const unsigned port = *given;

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
