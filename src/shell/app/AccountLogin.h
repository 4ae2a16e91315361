#pragma once

namespace wz3 {

class CMainWz3;

// The session's login operations as the application starts them.

// StartLogin(delayMs) of the session, the first request going out after
// `delayMs`; with `startAutomation` its automation starts 4 s after the
// login completes ("启动挂机", "全部登录挂机", the crash recovery).
bool StartAccountLogin(CMainWz3& session, int delayMs, bool startAutomation);

// Disconnect() of the session: its disconnect job runs shortly.
void DisconnectAccount(CMainWz3& session);

}  // namespace wz3
