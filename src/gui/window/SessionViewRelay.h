#pragma once

#include <QPointer>

#include <cstdint>

#include "session/SessionView.h"

class QObject;

namespace wz3 {

// What the window shows of the displayed account, changed on the window's
// thread. Each change names the session it came from; the window drops the
// changes of a session that is no longer displayed.
class AccountDisplay {
  public:
    virtual ~AccountDisplay() = default;
    virtual void ApplyStatusLine(uint32_t sessionId, int line, const std::string& text) = 0;
    virtual void ApplyStatusBlock(uint32_t sessionId,
                                  const std::array<std::string, kStatusLineCount>& lines) = 0;
    virtual void ApplyLog(uint32_t sessionId, const std::vector<std::string>& newestFirst) = 0;
    virtual void ApplyLogLine(uint32_t sessionId, const std::string& line) = 0;
    virtual void ApplyLogSwitches(uint32_t sessionId, bool saveKey, bool saveLog) = 0;
};

// One session's view of the window. The session calls it on its pump thread
// or the window's, holding its document lock; every change is queued to the
// window's thread in order and never waited for.
class SessionViewRelay final : public SessionView {
  public:
    SessionViewRelay(QObject* windowObject, AccountDisplay& display, uint32_t sessionId)
        : window_(windowObject), display_(display), sessionId_(sessionId) {}

    void SetStatusLine(int line, const std::string& text) override;
    void ShowStatusBlock(const std::array<std::string, kStatusLineCount>& lines) override;
    void ShowLog(const std::vector<std::string>& newestFirst) override;
    void InsertLogLine(const std::string& line) override;
    void ShowLogSwitches(bool saveKey, bool saveLog) override;

  private:
    template <typename Change>
    void Post(Change change);

    QPointer<QObject> window_;
    AccountDisplay& display_;
    const uint32_t sessionId_;
};

}  // namespace wz3
