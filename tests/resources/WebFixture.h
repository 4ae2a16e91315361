#pragma once

// The simulated world's web side in process, and a data folder of the test's
// own: the counterpart of every test of the HTTP client, the game resource
// versions and the program update.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "protocol/Json.h"
#include "support/TempFolder.h"
#include "web/WebControl.h"
#include "web/WebServer.h"

namespace wz3::test {

// The data set scale the tests' web side hands out: small, so quick.
inline constexpr double kTestDataScale = 0.004;

class WebFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        web = std::make_unique<sim::WebServer>(sim::WebOptions{0, kTestDataScale});
        ASSERT_EQ(web->Start(), "");
    }
    void TearDown() override { web.reset(); }

    std::string Url(std::string_view path) const { return web->Origin() + std::string(path); }

    // Runs a control command; fails the test when it is refused.
    Json::Value Control(const std::string& json) {
        const Json::Value command = ParseJson(json);
        const std::optional<Json::Value> answer = sim::ExecuteWebControl(*web, command);
        EXPECT_TRUE(answer && (*answer)["ok"].asBool()) << json;
        return answer ? *answer : Json::Value();
    }

    std::filesystem::path Path(std::string_view name) const { return dir / name; }
    void Write(std::string_view name, std::string_view bytes) const {
        std::ofstream out(Path(name), std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::string Read(std::string_view name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(std::string_view name) const { return std::filesystem::exists(Path(name)); }

    TempFolder folder{"wz3-web"};
    const std::filesystem::path dir = folder.path();
    std::unique_ptr<sim::WebServer> web;
};

}  // namespace wz3::test
