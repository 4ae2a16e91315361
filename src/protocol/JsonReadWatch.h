#pragma once

#include <json/value.h>

namespace wz3 {

// Told of the reads of a message body that come up empty or find a value of
// another kind than the reader takes, while the current thread handles that
// message. The readers of the program's JSON (MemberOf, AsInt) call it only
// on such a read, so a message whose members are all there and of the right
// kind costs nothing beyond the reads themselves.
class JsonReadWatch {
  public:
    // The watch of the current thread, or null when none is installed.
    static JsonReadWatch* Current() { return current_; }

    // `holder` has no member `member` (or is no object at all).
    virtual void Missing(const Json::Value& holder, const char* member) = 0;
    // `value` was read as `expected` but holds another kind.
    virtual void WrongType(const Json::Value& value, Json::ValueType expected) = 0;

    // A parsed message body whose reads are to be watched: a reply object
    // tells its watch when it is made and when it goes.
    virtual void WatchRoot(const Json::Value& root) = 0;
    virtual void ForgetRoot(const Json::Value& root) = 0;
    // Forgets `root` in `watch` if that watch is still installed on this
    // thread: a root may outlive the handling of its message (a reply kept
    // in a member), and then its watch is gone.
    static void ForgetIfLive(JsonReadWatch* watch, const Json::Value& root) {
        for (JsonReadWatch* live = current_; live; live = live->previous_) {
            if (live == watch) {
                live->ForgetRoot(root);
                return;
            }
        }
    }

  protected:
    // Installs this watch on the current thread for the watch's lifetime (a
    // watch lives on the stack of the code that handles one message).
    JsonReadWatch() : previous_(current_) { current_ = this; }
    ~JsonReadWatch() { current_ = previous_; }

  private:
    JsonReadWatch(const JsonReadWatch&) = delete;
    JsonReadWatch& operator=(const JsonReadWatch&) = delete;

    static thread_local JsonReadWatch* current_;
    JsonReadWatch* previous_;
};

// Watches `root` for the current thread's watch while it lives: a parsed
// message body that a handler reads.
class WatchedRoot {
  public:
    explicit WatchedRoot(const Json::Value& root) : root_(root), watch_(JsonReadWatch::Current()) {
        if (watch_) watch_->WatchRoot(root_);
    }
    ~WatchedRoot() { JsonReadWatch::ForgetIfLive(watch_, root_); }
    WatchedRoot(const WatchedRoot&) = delete;
    WatchedRoot& operator=(const WatchedRoot&) = delete;

  private:
    const Json::Value& root_;
    JsonReadWatch* watch_;
};

}  // namespace wz3
