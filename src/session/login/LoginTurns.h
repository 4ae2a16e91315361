#pragma once

namespace wz3 {

class CMainWz3;

// Where a session that lost its connection asks for its turn to connect
// again. The process lets its accounts connect a few seconds apart, so that a
// game server's restart does not bring every account back in the same second.
class LoginTurns {
  public:
    virtual ~LoginTurns() = default;

    // Called on the session's pump. True: the session's login is started at
    // its turn (by whoever keeps the turns); false: it connects now.
    virtual bool QueueReconnect(CMainWz3& session) = 0;
};

}  // namespace wz3
