// The notification settings file and the body template: any bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/Json.h"
#include "shell/notify/NotifySettings.h"
#include "shell/notify/NotifyTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    wz3::NotifySettings settings;
    std::string problem;
    if (wz3::ParseNotifySettings(text, settings, problem)) {
        // What was read is written back and read again unchanged.
        wz3::NotifySettings again;
        if (!wz3::ParseNotifySettings(wz3::NotifySettingsJson(settings), again, problem))
            __builtin_trap();
        if (wz3::NotifySettingsJson(again) != wz3::NotifySettingsJson(settings)) __builtin_trap();
    } else if (problem.empty()) {
        __builtin_trap();
    }
    // The bytes as a body template, and as the text put into the default
    // one: the default body stays one JSON object.
    wz3::TemplateFields fields;
    fields.values["text"] = std::string(text);
    wz3::FillTemplate(text, fields, wz3::TemplateEscaping::Json);
    const std::string body = wz3::FillTemplate(wz3::WebhookChannelSettings::kDefaultBodyTemplate,
                                               fields, wz3::TemplateEscaping::Json);
    if (!wz3::ParseJson(body).isObject()) __builtin_trap();
    return 0;
}
