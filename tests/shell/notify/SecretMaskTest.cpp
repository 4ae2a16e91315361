/*
 * Checks how secrets are hidden before text is shown. MaskedUrl keeps only the scheme, host and
 * port, drops any user and password, and turns everything after the host into an ellipsis.
 * MaskSecrets replaces every occurrence of each listed secret with *** and skips empty secrets.
 */
#include <gtest/gtest.h>

#include "shell/notify/SecretMask.h"

using namespace wz3;

namespace {

TEST(SecretMask, AnAddressShowsItsSchemeAndHostOnly) {
    const struct {
        const char* url;
        const char* shown;
    } cases[] = {
        {"https://hooks.example.com/bot/send?key=abc123", "https://hooks.example.com/…"},
        {"https://hooks.example.com", "https://hooks.example.com"},
        {"http://user:pw@127.0.0.1:8080/x", "http://127.0.0.1:8080/…"},
        {"smtps://mail.example.com:465", "smtps://mail.example.com:465"},
        {"hooks.example.com/token", "hooks.example.com/…"},
        {"https://h/?token=1", "https://h/…"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MaskedUrl(c.url), c.shown) << c.url;
}

TEST(SecretMask, EverySecretInATextIsReplaced) {
    // The expected output requires the whole URL to be replaced before the "pw1" inside it, or
    // part of the URL would be left visible.
    EXPECT_EQ(MaskSecrets("login pw1 failed for pw1 at https://h/t?k=pw1",
                          {"https://h/t?k=pw1", "pw1", ""}),
              "login *** failed for *** at ***");
    // The empty secret is ignored, and a secret that never occurs changes nothing.
    EXPECT_EQ(MaskSecrets("nothing here", {"", "x y"}), "nothing here");
    // A secret that the mask itself spells is not looked for again forever.
    EXPECT_EQ(MaskSecrets("a*b", {"*"}), "a***b");
}

}  // namespace
