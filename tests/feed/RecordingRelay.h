// A TCP relay on a free loopback port: passes every connection on to a target port and keeps
// every byte that crosses it, both ways, for tests that look at what travels on the wire.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace zz::test {

class RecordingRelay {
public:
    explicit RecordingRelay(int TargetPort);
    ~RecordingRelay();
    RecordingRelay(const RecordingRelay&) = delete;
    RecordingRelay& operator=(const RecordingRelay&) = delete;

    int Port() const { return ListeningPort; }
    // Everything relayed so far, in the order it arrived.
    std::string Recorded() const;
    std::size_t Accepted() const;

private:
    void Run();

    int Target;
    int Listener = -1;
    int ListeningPort = 0;
    int Wake[2] = {-1, -1};
    mutable std::mutex Lock;
    std::string Bytes;
    std::size_t Connections = 0;
    std::thread Worker;
};

} // namespace zz::test
