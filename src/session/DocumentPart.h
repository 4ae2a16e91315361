#pragma once

#include <json/value.h>

namespace wz3 {

// A part of the account document that a group keeps beside it, in a form
// cheaper than JSON values, while the session runs. The session hands it what
// a document put in from outside holds at its place (a loaded account, a
// replaced "set") and has it put back for the store's write. Both run under
// the session's document lock.
class DocumentPart {
  public:
    virtual ~DocumentPart() = default;

    // Takes over what `document` holds at the part's place, if anything, and
    // removes it from there.
    virtual void Adopt(Json::Value& document) = 0;
    // Puts the part into `document` as it would stand there (nothing when
    // the account never had it).
    virtual void PutBack(Json::Value& document) const = 0;
};

}  // namespace wz3
