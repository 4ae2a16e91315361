#include "shell/notify/AccountNotices.h"

#include <optional>
#include <vector>

#include "protocol/Clock.h"
#include "session/CMainWz3.h"
#include "session/SessionEvents.h"
#include "session/settings/AccountDocument.h"
#include "shell/notify/DailyDigest.h"
#include "shell/notify/Notifier.h"

namespace wz3 {

std::string NoticeAccountName(CMainWz3& session) {
    std::string name;
    // The player data of this login names the character, also when the
    // window's caption still shows the login's user.
    session.WithAccountDocument([&](Json::Value& document) {
        name = PlayerNameOf(document).empty() ? AccountTabCaption(document)
                                              : AccountDisplayName(document);
    });
    return name;
}

void AccountNotices::Watch(CMainWz3& session) {
    SessionHooks& hooks = session.Hooks();
    // The hooks live in the session: the pointer is good while they run.
    hooks.Subscribe<ConnectionLost>([this, s = &session] { OnConnectionLost(*s); });
    hooks.Subscribe<PlayerDataLoaded>([this, s = &session] { OnLoggedIn(*s); });
    hooks.Subscribe<LoginKeyRefused>([this, s = &session] { OnKeyRefused(*s); });
    hooks.Subscribe<NewDay>([this, s = &session] { OnNewDay(*s); });
}

void AccountNotices::Forget(const CMainWz3& session) {
    std::lock_guard lock(mutex_);
    lost_.erase(session.SessionId());
}

void AccountNotices::OnConnectionLost(CMainWz3& session) {
    const std::string account = NoticeAccountName(session);
    std::lock_guard lock(mutex_);
    // A reconnection that fails again is the same loss: its time runs on.
    lost_.try_emplace(session.SessionId(), Lost{account, clock_.TickMs(), false});
}

void AccountNotices::OnLoggedIn(CMainWz3& session) {
    std::lock_guard lock(mutex_);
    lost_.erase(session.SessionId());
}

void AccountNotices::OnKeyRefused(CMainWz3& session) {
    notifier_.Post({NotifyKind::KeyRefused, NoticeAccountName(session),
                    "登录key已失效,请重新在游戏网页上登录游戏再按'登录新帐号'"});
}

void AccountNotices::CheckDisconnects() {
    const int64_t waitMs = int64_t(notifier_.Settings().disconnectMinutes) * 60000;
    const int64_t now = clock_.TickMs();
    std::vector<Lost> due;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, lost] : lost_) {
            if (lost.told || now - lost.sinceMs < waitMs) continue;
            lost.told = true;
            due.push_back(lost);
        }
    }
    for (const Lost& lost : due) {
        notifier_.Post(
            {NotifyKind::Disconnected, lost.account,
             "断线" + std::to_string((now - lost.sinceMs) / 60000) + "分钟未能重新登录"});
    }
}

void AccountNotices::OnNewDay(CMainWz3& session) {
    const std::string today = session.DayKey();
    std::optional<std::string> day;
    std::string text;
    session.WithAccountDocument([&](Json::Value& document) {
        const Json::Value& told = FindPath(document, {"data", kDigestDayKey});
        day = DigestDay(document, today, told.isString() ? told.asString() : std::string());
        if (!day) return;
        MakePath(document, {"data", kDigestDayKey}) = *day;
        text = DigestText(document, *day);
    });
    if (day) notifier_.Post({NotifyKind::DailyDigest, NoticeAccountName(session), text});
}

}  // namespace wz3
