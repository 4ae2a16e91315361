/*
 * Fills placeholders of a notice template: FillTemplate copies the text between brace pairs, swaps
 * known names for their values (JSON-escaped through JsonStringInside when asked) and keeps every
 * other brace as written.
 */
#include "shell/notify/NotifyTemplate.h"

#include "protocol/JsonCompactWriter.h"

namespace wz3 {

std::string JsonStringInside(std::string_view value) {
    std::string quoted;
    AppendJsonQuoted(quoted, value);
    // Only the quoted form is in the string, so dropping its first and last character leaves the
    // escaped inside.
    return quoted.substr(1, quoted.size() - 2);
}

std::string FillTemplate(std::string_view text, const TemplateFields& fields,
                         TemplateEscaping escaping) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('{', at);
        if (open == std::string_view::npos) break;
        // This is the first '}' after the brace: in "{a{text}" the name "a{text" is unknown, so
        // the scan resumes at 'a' and then fills "{text}".
        const size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos) break;
        out.append(text, at, open - at);
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const auto found = fields.values.find(name);
        if (found == fields.values.end()) {
            // Not ours (a JSON object's brace): keep the brace and look on
            // from the next character, where a placeholder may begin.
            out += '{';
            at = open + 1;
            continue;
        }
        out += escaping == TemplateEscaping::Json ? JsonStringInside(found->second) : found->second;
        at = close + 1;
    }
    out.append(text.substr(std::min(at, text.size())));
    return out;
}

}  // namespace wz3
