#pragma once

#include <json/value.h>

#include <functional>
#include <mutex>

namespace wz3 {

// Whoever holds an account document (the session) and guards it against its
// own pump while someone else reads or writes it: the account store takes
// its snapshot and drops the login key through this, the settings copy
// replaces "set" through it.
class AccountDocumentOwner {
  public:
    virtual ~AccountDocumentOwner() = default;

    // Runs `use` on the document while nothing else can change it. `use`
    // must not call back into the same owner.
    virtual void WithAccountDocument(const std::function<void(Json::Value&)>& use) = 0;
    // The same for the store: the document whole, as it is written to the
    // account file. A session keeps its log apart and puts it back for this.
    virtual void WithStoredDocument(const std::function<void(Json::Value&)>& use) {
        WithAccountDocument(use);
    }
};

// A document with its own lock: what a session can embed, and what the
// store and the settings copy are tested with.
class LockedAccountDocument final : public AccountDocumentOwner {
  public:
    LockedAccountDocument() = default;
    explicit LockedAccountDocument(Json::Value document) : document_(std::move(document)) {}

    void WithAccountDocument(const std::function<void(Json::Value&)>& use) override {
        std::lock_guard lock(mutex_);
        use(document_);
    }

    // A copy taken under the lock.
    Json::Value Snapshot() {
        std::lock_guard lock(mutex_);
        return document_;
    }

  private:
    std::mutex mutex_;
    Json::Value document_;
};

}  // namespace wz3
