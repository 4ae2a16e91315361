/*
 * Exercises the pure text parsers behind the web updates on literal pages and scripts, with no
 * network. These are the resource script and CDN root readers, the version page reader, the three
 * scraping steps over the hosting pages, and the key, signature-address and signature checks. Each
 * test pairs well-formed input with near misses that must be refused, so what fails pins down the
 * accepted shapes as much as what passes.
 */
#include <gtest/gtest.h>

#include "resources/update/HostedLinks.h"
#include "resources/update/Signature.h"
#include "resources/update/VersionPage.h"
#include "resources/versioning/ResourceScripts.h"

using namespace wz3;

namespace {

TEST(ResourceScriptTest, BothVersionsAreReadAsTextAndAsNumbers) {
    const auto versions = ParseResourceScript(
        "var localDataVersion = \"20141013.5\";\nvar mainVersion = \"1.0.3\";\n");
    ASSERT_TRUE(versions);
    EXPECT_EQ(versions->mainText, "1.0.3");
    // From "1.0.3" only the leading decimal, 1.0, becomes the number, while mainText keeps the
    // whole string.
    EXPECT_EQ(versions->main, 1.0);
    EXPECT_EQ(versions->dataText, "20141013.5");
    EXPECT_EQ(versions->data, 20141013.5);

    // Versions that are words or empty still parse: the quoted text is kept as it stands, and a
    // number that cannot be read falls to 0.0.
    const auto words = ParseResourceScript("mainVersion = \"beta\"; localDataVersion = \"\";");
    ASSERT_TRUE(words);
    EXPECT_EQ(words->main, 0.0);
    EXPECT_EQ(words->dataText, "");

    // Each script is refused: nothing at all, only one of the two names, unquoted values, or a
    // quote left open.
    for (const char* script :
         {"", "var mainVersion = \"1\";", "localDataVersion = \"2\"",
          "mainVersion = 1; localDataVersion = 2;", "mainVersion = \"1; localDataVersion = \"2"}) {
        EXPECT_FALSE(ParseResourceScript(script)) << script;
    }
}

TEST(ResourceScriptTest, TheCdnRootIsTheQuotedTextAfterItsMarker) {
    EXPECT_EQ(ParseCdnRoot("var cndObj={};\ncndObj.root= \"http://cdn.example/ver180/\";"),
              "http://cdn.example/ver180/");
    // An empty root, a space before the equals sign or a missing closing quote all give no root,
    // so the marker is matched literally, spacing included.
    EXPECT_FALSE(ParseCdnRoot("cndObj.root= \"\";"));
    EXPECT_FALSE(ParseCdnRoot("cndObj.root = \"http://cdn.example/ver180/\";"));
    EXPECT_FALSE(ParseCdnRoot("cndObj.root= \"http://cdn.example/ver180/"));
}

TEST(VersionPageTest, MarkersAreFoundAnywhereInThePage) {
    // The markers sit inside other markup and in any order. The literal backslash-n in the content
    // becomes CRLF, "end" closes the announcement, and the spaces around a link are trimmed
    // (vermain has two before it and one after).
    const VersionPage page = ParseVersionPage(
        "<html>[verObj:2014101305 http://pan.example/s/obj]</html>\n"
        "[content:新版本已发布\\n请更新end] [vermain:2014101402  http://pan.example/s/wz3 ]");
    ASSERT_TRUE(page.announcement);
    EXPECT_EQ(*page.announcement, "新版本已发布\r\n请更新");
    ASSERT_TRUE(page.program);
    EXPECT_EQ(page.program->version, 2014101402);
    EXPECT_EQ(page.program->address, "http://pan.example/s/wz3");
    ASSERT_TRUE(page.codecPeer);
    EXPECT_EQ(page.codecPeer->version, 2014101305);
    EXPECT_EQ(page.codecPeer->address, "http://pan.example/s/obj");
}

TEST(VersionPageTest, AnAnnouncementWithoutItsEndIsNone) {
    // Without "end" the announcement is dropped, but the markers after it are still read.
    const VersionPage page = ParseVersionPage("[content:no end here [vermain:5 x]");
    EXPECT_FALSE(page.announcement);
    ASSERT_TRUE(page.program);
    EXPECT_EQ(page.program->version, 5);
    EXPECT_FALSE(page.codecPeer);

    // Empty or partial markers still give entries: an empty vermain gives version 0 and an empty
    // address, and a verObj with only a number gets version 12. For "\\end" only the text before
    // "end" is kept, which is a lone backslash.
    const VersionPage odd = ParseVersionPage("[vermain:] [verObj:12] [content:\\end]");
    ASSERT_TRUE(odd.program);
    EXPECT_EQ(odd.program->version, 0);
    EXPECT_EQ(odd.program->address, "");
    EXPECT_EQ(odd.codecPeer->version, 12);
    EXPECT_EQ(*odd.announcement, "\\");
    // An empty page gives no program entry.
    EXPECT_FALSE(ParseVersionPage("").program);
}

TEST(HostedLinksTest, EachScrapingStepReadsItsPage) {
    // The frame address is the quoted src of the iframe named frxcx. Another name, an empty src or
    // an unquoted src gives none.
    EXPECT_EQ(
        HostedFrameAddress("<div><iframe name=\"frxcx\" class=\"x\" src=\"/fn?s=abc\"></iframe>"),
        "/fn?s=abc");
    EXPECT_FALSE(HostedFrameAddress("<iframe name=\"other\" src=\"/fn\">"));
    EXPECT_FALSE(HostedFrameAddress("<iframe name=\"frxcx\" src=\"\">"));
    EXPECT_FALSE(HostedFrameAddress("<iframe name=\"frxcx\" src=/fn>"));

    // The token is the text between "?" and "_c" in a quoted script string that follows the Yz3
    // input. A string placed before the input, an empty token or an unclosed quote gives none.
    EXPECT_EQ(HostedFrameToken("<input name=\"Yz3\" value=\"\"><script>var d = '?t0k3n_c';"),
              "t0k3n");
    EXPECT_FALSE(HostedFrameToken("<script>var d = '?t0k3n_c';</script><input name=\"Yz3\">"));
    EXPECT_FALSE(HostedFrameToken("name=\"Yz3\" '?_c'"));
    EXPECT_FALSE(HostedFrameToken("name=\"Yz3\" '"));

    // QuotedLinkAround returns the whole quoted value that ends with the given suffix. With no
    // such value it returns an empty string; in the last case there is no opening quote before the
    // suffix.
    const std::string answer =
        "{\"zt\":1,\"a\":\"http://f.example/1/wz3.exe\",\"b\":\"http://f.example/2/obj.o\"}";
    EXPECT_EQ(QuotedLinkAround(answer, "/wz3.exe"), "http://f.example/1/wz3.exe");
    EXPECT_EQ(QuotedLinkAround(answer, "/obj.o"), "http://f.example/2/obj.o");
    EXPECT_EQ(QuotedLinkAround(answer, "/local.o"), "");
    EXPECT_EQ(QuotedLinkAround("/wz3.exe\"", "/wz3.exe"), "");
}

TEST(SignatureTest, KeysAreSixtyFourHexDigitsAndSignaturesSitBesideTheirFile) {
    // The built-in key parses. An empty text, the key two digits short, and 64 characters ending
    // in non-hex ones do not.
    EXPECT_TRUE(ParsePublicKey(kBuiltInUpdateKey));
    EXPECT_FALSE(ParsePublicKey(""));
    EXPECT_FALSE(ParsePublicKey(std::string(kBuiltInUpdateKey).substr(2)));
    EXPECT_FALSE(ParsePublicKey(std::string(62, '0') + "zz"));
    EXPECT_EQ(SignatureUrl("http://f.example/1/wz3.exe"), "http://f.example/1/wz3.exe.sig");
    // ".sig" goes onto the path, before any query or fragment.
    EXPECT_EQ(SignatureUrl("http://f.example/obj.o?v=2#x"), "http://f.example/obj.o.sig?v=2#x");
    const std::vector<uint8_t> bytes = {1, 2, 3};
    // For these bytes, both a zeroed 64-byte signature and an empty one are rejected.
    EXPECT_FALSE(
        SignatureHolds(*ParsePublicKey(kBuiltInUpdateKey), bytes, std::vector<uint8_t>(64)));
    EXPECT_FALSE(SignatureHolds(*ParsePublicKey(kBuiltInUpdateKey), bytes, {}));
}

}  // namespace
