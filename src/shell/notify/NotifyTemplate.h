#pragma once

#include <map>
#include <string>
#include <string_view>

namespace wz3 {

// How a value is written into a template.
enum class TemplateEscaping {
    None,  // as it is (a mail's text)
    Json,  // as the inside of a JSON string: quotes, backslashes and control
           // characters escaped, so that a webhook body stays valid JSON
           // whatever an account name or a log text holds
};

// The placeholders a notification fills in.
struct TemplateFields {
    std::map<std::string, std::string, std::less<>> values;
};

// Replaces every "{name}" of `text` whose name is in `fields` with its value,
// escaped as told. Anything else, unknown names and lone braces included,
// stays as written: a body template may hold JSON objects of its own.
// Values are never scanned again, so a value that reads "{text}" stays that.
std::string FillTemplate(std::string_view text, const TemplateFields& fields,
                         TemplateEscaping escaping);

// `value` as the inside of a JSON string (UTF-8 kept as it is).
std::string JsonStringInside(std::string_view value);

}  // namespace wz3
