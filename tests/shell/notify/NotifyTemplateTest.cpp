/*
 * Checks FillTemplate, which replaces each {name} in a template with that name's value from
 * TemplateFields. Values are escaped for a JSON string or left raw, as the caller asks. It also
 * checks that the webhook channel's default body template stays one parseable JSON object whatever
 * the values hold.
 */
#include <gtest/gtest.h>

#include "protocol/Json.h"
#include "shell/notify/NotifySettings.h"
#include "shell/notify/NotifyTemplate.h"

using namespace wz3;

namespace {

// Every case shares the same event and account values; only the text value varies.
TemplateFields Fields(std::string text) {
    TemplateFields fields;
    fields.values["event"] = "断线未恢复";
    fields.values["account"] = "赵云";
    fields.values["text"] = std::move(text);
    return fields;
}

struct FillCase {
    const char* name;
    const char* templateText;
    const char* text;
    TemplateEscaping escaping;
    const char* expected;
};

const FillCase kFillCases[] = {
    {"plain", "{event}: {account} {text}", "掉线", TemplateEscaping::Json, "断线未恢复: 赵云 掉线"},
    {"quote and backslash", R"({"t":"{text}"})", R"(a"b\c)", TemplateEscaping::Json,
     R"({"t":"a\"b\\c"})"},
    {"line breaks and tab", "{text}", "a\nb\r\tc", TemplateEscaping::Json, R"(a\nb\r\tc)"},
    {"other control characters", "{text}", "a\x01\x1f", TemplateEscaping::Json, R"(a\u0001\u001f)"},
    {"unescaped for mail", "{text}", "a\"b\nc", TemplateEscaping::None, "a\"b\nc"},
    {"unknown names stay", "{nope} {text}", "x", TemplateEscaping::Json, "{nope} x"},
    {"a JSON object around a placeholder", R"({"msg":{"content":"{text}"}})", "x",
     TemplateEscaping::Json, R"({"msg":{"content":"x"}})"},
    {"a value is not expanded again", "{text}", "{account}", TemplateEscaping::Json, "{account}"},
    {"a lone brace at the end", "{text} {", "x", TemplateEscaping::Json, "x {"},
    {"an unclosed placeholder", "{text", "x", TemplateEscaping::Json, "{text"},
    {"nothing to fill", "", "x", TemplateEscaping::Json, ""},
};

TEST(NotifyTemplate, FillsPlaceholdersAndEscapesValuesAsTold) {
    for (const FillCase& c : kFillCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FillTemplate(c.templateText, Fields(c.text), c.escaping), c.expected);
    }
}

// Whatever an account name or a log line holds, the default body stays one
// JSON object that gives the value back unchanged.
TEST(NotifyTemplate, TheDefaultBodyStaysValidJsonForAnyText) {
    // The texts include a closing quote and brace that try to break out of the string. One is
    // built with an explicit length of 3 so that its embedded NUL byte is kept.
    const std::string texts[] = {"普通",        "\"},\"x\":{\"",        "\\",
                                 "\n\t",        std::string("a\0b", 3), "{text}{account}",
                                 "\xe2\x80\xa8"};
    for (const std::string& text : texts) {
        TemplateFields fields = Fields(text);
        // The account gets the same hostile text, so two placeholders are exercised at once.
        fields.values["account"] = text;
        const std::string body = FillTemplate(WebhookChannelSettings::kDefaultBodyTemplate, fields,
                                              TemplateEscaping::Json);
        const Json::Value parsed = ParseJson(body);
        ASSERT_TRUE(parsed.isObject()) << body;
        EXPECT_EQ(parsed["text"].asString(), text);
        EXPECT_EQ(parsed["account"].asString(), text);
        EXPECT_EQ(parsed["title"].asString(), "断线未恢复");
        // Exactly five members means no text managed to add a member or end the object early.
        EXPECT_EQ(parsed.size(), 5u) << body;
    }
}

}  // namespace
