#include "session/drift/MessageShape.h"

#include <json/value.h>

#include <cstdint>

#include "protocol/Json.h"
#include "session/drift/ProtocolDrift.h"

namespace wz3 {

namespace {

constexpr int kShapeDepth = 2;
constexpr std::string_view kCut = "…";

void AppendShape(const Json::Value& v, int depth, std::string& out) {
    // Stops early: past the limit nothing more will be kept.
    if (out.size() > kMaxShapeBytes) return;
    if (v.isObject()) {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end() && out.size() <= kMaxShapeBytes; ++it) {
            if (!first) out += ',';
            first = false;
            out += it.name();
            if (depth > 0) AppendShape(*it, depth - 1, out);
        }
        out += '}';
    } else if (v.isArray()) {
        out += '[';
        if (!v.empty() && depth > 0) AppendShape(v[0u], depth - 1, out);
        out += ']';
    }
}

// The length of the longest prefix of `text` within `maxBytes` that ends on
// the boundary of a UTF-8 character.
size_t CharacterBoundary(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    size_t end = maxBytes;
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

}  // namespace

std::string BoundedText(std::string_view text, size_t maxBytes) {
    const size_t keep = CharacterBoundary(text, maxBytes);
    std::string out(text.substr(0, keep));
    for (char& c : out) {
        if (uint8_t(c) < 0x20 || c == 0x7F) c = '?';
    }
    if (keep < text.size()) out += kCut;
    return out;
}

std::string MessageShape(std::string_view body) {
    const Json::Value json = ParseJson(body);
    if (!json.isObject() && !json.isArray()) {
        // A body that does not parse is null too; tell them apart.
        if (json.isNull() && !body.empty() && body != "null") return "(不是JSON)";
        return ValueKindName(json.type());
    }
    std::string shape;
    AppendShape(json, kShapeDepth, shape);
    return BoundedText(shape, kMaxShapeBytes);
}

}  // namespace wz3
