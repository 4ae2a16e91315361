/*
 * Each function forwards to the session; StartAccountLogin marks automation as pending before the
 * login starts.
 */
#include "shell/app/AccountLogin.h"

#include "session/CMainWz3.h"

namespace wz3 {

bool StartAccountLogin(CMainWz3& session, int delayMs, bool startAutomation) {
    if (startAutomation) session.SetAutoStartPending(true);
    return session.StartLogin(delayMs);
}

void DisconnectAccount(CMainWz3& session) {
    session.Disconnect();
}

}  // namespace wz3
