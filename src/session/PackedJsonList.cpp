/*
 * Holds one array of the document as compact JSON texts. Adopt moves the array out of the
 * document, Append adds an element and caps the length, and Elements and PutBack parse the texts
 * back into an array.
 */
#include "session/PackedJsonList.h"

#include "protocol/Json.h"

namespace wz3 {

PackedJsonList::PackedJsonList(std::vector<std::string> path) : path_(std::move(path)) {}

void PackedJsonList::Append(const Json::Value& element, size_t limit) {
    texts_.Append(JsonCompact(element));
    listed_ = true;
    // With a limit of 200, the 201st append hides one text. Hidden texts reach 100 when there are
    // 300 texts, and those 100 are then dropped together, leaving 200.
    if (texts_.size() - hidden_ > limit) hidden_ = texts_.size() - limit;
    if (hidden_ >= CompactLines::kBlockLines) {
        texts_.DropOldest(hidden_);
        hidden_ = 0;
    }
}

Json::Value PackedJsonList::Elements() const {
    Json::Value elements(Json::arrayValue);
    size_t index = 0;
    texts_.ForEach([&](std::string_view text) {
        // Hidden texts are skipped.
        if (index++ >= hidden_) elements.append(ParseJson(text));
    });
    return elements;
}

// The object holding the list's member, or null when a step is missing or is
// no object.
Json::Value* PackedJsonList::Parent(Json::Value& document) const {
    Json::Value* node = &document;
    for (size_t i = 0; i + 1 < path_.size(); ++i) {
        if (!node->isObject() || !node->isMember(path_[i])) return nullptr;
        node = &(*node)[path_[i]];
    }
    return node->isObject() ? node : nullptr;
}

void PackedJsonList::Adopt(Json::Value& document) {
    Json::Value* parent = Parent(document);
    // A document without the member leaves the list as it was.
    if (!parent || !parent->isMember(path_.back())) return;
    texts_.Clear();
    hidden_ = 0;
    Json::Value removed;
    parent->removeMember(path_.back(), &removed);
    listed_ = removed.isArray();
    if (!listed_) return;
    for (const Json::Value& element : removed) texts_.Append(JsonCompact(element));
}

void PackedJsonList::PutBack(Json::Value& document) const {
    if (!listed_ || !document.isObject()) return;
    Json::Value* node = &document;
    for (const std::string& step : path_) {
        // Steps on the way that are missing or are not objects become objects, replacing whatever
        // stood there.
        if (!node->isObject()) *node = Json::Value(Json::objectValue);
        node = &(*node)[step];
    }
    *node = Elements();
}

}  // namespace wz3
