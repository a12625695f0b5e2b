// The TDS server: one thread, one epoll loop over the listening socket, every connection,
// and SIGTERM/SIGINT, which end it cleanly.
#pragma once

#include "feed/ListenAddress.h"
#include "feed/TdsConnection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace zz {

class FeedServer {
public:
    FeedServer(sqlite3* Db, SessionConfig Config, StatementLog* Log);
    ~FeedServer();
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    // Binds and listens; returns the port. Throws std::runtime_error.
    std::uint16_t Listen(const ListenAddress& Address);
    // Serves until SIGTERM or SIGINT arrives.
    void Run();

private:
    struct Connection;

    void Accept();
    void Read(Connection& C);
    // Answers the complete messages received, while the unsent output stays below its cap.
    // False when the client broke the protocol.
    bool Answer(Connection& C);
    void Flush(Connection& C);
    void Watch(Connection& C);
    void Close(int Fd);
    // Watches the listener again after Accept set it aside.
    void ResumeAccepting();
    int MillisToNextDeadline() const;
    void FireTimers();

    sqlite3* Db;
    SessionConfig Config;
    StatementLog* Log;
    int Epoll = -1;
    int Listener = -1;
    int Signals = -1;
    std::uint64_t Accepted = 0;
    // Set while the listener rests for want of descriptors: when it is watched again.
    std::optional<TdsConnection::Clock::time_point> AcceptResumes;
    std::map<int, std::unique_ptr<Connection>> Connections;
};

} // namespace zz
