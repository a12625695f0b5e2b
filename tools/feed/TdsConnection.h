// One client connection's bytes in and the server's bytes out: packet framing, the TLS layer
// when PRELOGIN chose one, and the session behind them. Knows nothing of sockets, so the server
// and the fuzz target feed it alike.
#pragma once

#include "feed/TdsPackets.h"
#include "feed/TdsSession.h"
#include "feed/TlsChannel.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zz {

class TdsConnection {
public:
    using Clock = TdsSession::Clock;

    TdsConnection(std::uint64_t Id, sqlite3* Db, const SessionConfig& Config, StatementLog* Log);

    // Bytes as they came from the client.
    void Receive(std::string_view Bytes);
    // Handles the next complete message received, if any, and returns whether there was one.
    // Throws MalformedMessage (also for broken TLS) when the connection cannot go on.
    bool Step(Clock::time_point Now);
    void OnTimer(Clock::time_point Now) { Session.OnTimer(Now); }
    std::optional<Clock::time_point> Deadline() const { return Session.Deadline(); }

    // The bytes to send, in order, encrypted where the session runs inside TLS.
    std::string TakeOutput();
    bool Closing() const { return Session.Closing(); }

private:
    void Handshake(const TdsMessage& Message);

    const SessionConfig& Config;
    PacketReader Reader;
    TdsSession Session;
    std::unique_ptr<TlsChannel> Tls;
    bool InHandshake = false;
    std::string Output;
};

} // namespace zz
