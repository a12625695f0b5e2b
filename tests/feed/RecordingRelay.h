// A TCP relay on a free loopback port: passes every connection on to a target port and keeps
// every byte that crosses it, both ways, for tests that look at what travels on the wire. As an
// attacker in the path would, it can strip encryption: each server's PRELOGIN answer then
// reaches the client saying the server cannot encrypt (ENCRYPT_NOT_SUP).
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace zz::test {

class RecordingRelay {
public:
    enum class Mode { Pass, StripEncryption };

    explicit RecordingRelay(int TargetPort, Mode Relaying = Mode::Pass);
    ~RecordingRelay();
    RecordingRelay(const RecordingRelay&) = delete;
    RecordingRelay& operator=(const RecordingRelay&) = delete;

    int Port() const { return ListeningPort; }
    // Everything relayed so far, in the order it arrived.
    std::string Recorded() const;
    // What the clients sent, in the order it arrived.
    std::string FromClients() const;
    std::size_t Accepted() const;

private:
    void Run();

    struct Pair;
    bool Relay(Pair& Connection, bool FromClient);

    int Target;
    Mode Relaying;
    int Listener = -1;
    int ListeningPort = 0;
    int Wake[2] = {-1, -1};
    mutable std::mutex Lock;
    std::string Bytes;
    std::string ClientBytes;
    std::size_t Connections = 0;
    std::thread Worker;
};

} // namespace zz::test
