#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>
#include <vector>

#include "session/CompactLines.h"
#include "session/DocumentPart.h"

namespace wz3 {

// A JSON array of the account document, newest element last, kept beside the
// document as one compact text per element, most of them deflated
// (CompactLines). An array of small objects costs a node and an allocation
// per member, many times its text: a chat log of two hundred messages on
// every account.
//
// Not locked: the session's document lock guards it like the document.
class PackedJsonList final : public DocumentPart {
  public:
    // The array at `path` below the document's root ({"set", "YFDG", "chat_list"}).
    explicit PackedJsonList(std::vector<std::string> path);

    // Appends `element` and forgets the oldest elements beyond `limit`.
    void Append(const Json::Value& element, size_t limit);
    // The elements, oldest first, as the array the document would hold.
    Json::Value Elements() const;
    size_t size() const { return texts_.size() - hidden_; }

    // An array at the path becomes the list; anything else there is dropped
    // and the list is empty, as such a log always read.
    void Adopt(Json::Value& document) override;
    void PutBack(Json::Value& document) const override;

  private:
    Json::Value* Parent(Json::Value& document) const;

    const std::vector<std::string> path_;
    CompactLines texts_;
    // The oldest texts already beyond the limit: they go a block at a time,
    // so that an append does not inflate and deflate a block again.
    size_t hidden_ = 0;
    // The document had the array, or an append made one.
    bool listed_ = false;
};

}  // namespace wz3
