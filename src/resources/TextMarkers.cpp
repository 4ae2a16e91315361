/*
 * Finds text between marker strings and returns views into the caller's text. QuotedAfter finds
 * its marker, then lets TextBetween take the first quoted run after it.
 */
#include "resources/TextMarkers.h"

namespace wz3 {

std::optional<std::string_view> TextBetween(std::string_view text, std::string_view start,
                                            std::string_view end, size_t from) {
    const size_t at = text.find(start, from);
    if (at == std::string_view::npos) return std::nullopt;
    // The end search starts after the start marker, so with a quote as both markers, "a"b yields
    // a, not an empty view.
    const size_t begin = at + start.size();
    const size_t stop = text.find(end, begin);
    if (stop == std::string_view::npos) return std::nullopt;
    return text.substr(begin, stop - begin);
}

std::optional<std::string_view> QuotedAfter(std::string_view text, std::string_view marker) {
    const size_t at = text.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    return TextBetween(text, "\"", "\"", at + marker.size());
}

}  // namespace wz3
