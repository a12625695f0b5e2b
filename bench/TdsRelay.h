// A relay on a free loopback port in front of zozuzizu-feed that notes when a client connects
// and when its first request (a SQL batch or an RPC call) arrives: the moment the feed would
// receive it, read from the TDS packet headers passing through. Point TDSPORT at Port().
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace zz {

class TTdsRelay {
public:
    using TClock = std::chrono::steady_clock;

    struct TConnection {
        TClock::time_point Accepted;
        // TClock::time_point{} while no request came.
        TClock::time_point FirstRequest;
        std::size_t Requests = 0;
    };

    // Listens on 127.0.0.1 at a free port and relays every client to FeedPort there.
    explicit TTdsRelay(std::uint16_t FeedPort);
    ~TTdsRelay();
    TTdsRelay(const TTdsRelay&) = delete;
    TTdsRelay& operator=(const TTdsRelay&) = delete;

    std::uint16_t Port() const { return ListenPort; }

    // Every connection so far, in the order they came.
    std::vector<TConnection> Connections() const;
    // When the last byte passed in either direction; TClock::time_point{} before any.
    TClock::time_point LastTraffic() const;

private:
    struct TPipe;

    void Run();
    // Passes what Pipe's client sent on, counting the requests among the packets.
    bool ClientToFeed(TPipe& Pipe);
    bool FeedToClient(TPipe& Pipe);

    std::uint16_t FeedPort;
    std::uint16_t ListenPort = 0;
    int Listener = -1;
    std::atomic<bool> Stop{false};
    mutable std::mutex Lock;
    std::vector<TConnection> Seen;
    TClock::time_point Traffic;
    std::thread Worker;
};

} // namespace zz
