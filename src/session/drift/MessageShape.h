#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wz3 {

// The shape of a message body, for the drift list of messages nobody
// handles: the member names of its objects two levels deep, sorted as the
// JSON reader keeps them, "[…]" around the shape of an array's first element,
// and the kind of a bare value: {"code":0,"content":{"id":1,"list":[{"a":1}]}}
// is "{code,content{id,list[{a}]}}". Names are the server's text: control
// characters become "?", and the whole is cut, on a character boundary, at
// kMaxShapeBytes.
constexpr size_t kMaxShapeBytes = 160;
std::string MessageShape(std::string_view body);

// A member path or name from the server made safe to show and bounded in
// size: control characters become "?", the text is cut on a character
// boundary at `maxBytes`, with "…" when cut.
std::string BoundedText(std::string_view text, size_t maxBytes);

}  // namespace wz3
