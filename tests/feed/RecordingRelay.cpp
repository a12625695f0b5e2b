#include "RecordingRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace zz::test {

namespace {

int ConnectTo(int Port) {
    const int Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(static_cast<std::uint16_t>(Port));
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (Fd >= 0 && ::connect(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0)
        return Fd;
    if (Fd >= 0)
        ::close(Fd);
    return -1;
}

bool WriteAll(int Fd, const char* Data, std::size_t Size) {
    while (Size > 0) {
        const ssize_t Put = ::send(Fd, Data, Size, MSG_NOSIGNAL);
        if (Put <= 0)
            return false;
        Data += Put;
        Size -= static_cast<std::size_t>(Put);
    }
    return true;
}

} // namespace

RecordingRelay::RecordingRelay(int TargetPort) : Target(TargetPort) {
    Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Length = sizeof Address;
    if (Listener < 0 || ::bind(Listener, reinterpret_cast<sockaddr*>(&Address), Length) != 0 ||
        ::listen(Listener, 16) != 0 ||
        ::getsockname(Listener, reinterpret_cast<sockaddr*>(&Address), &Length) != 0 ||
        ::pipe2(Wake, O_CLOEXEC) != 0)
        throw std::runtime_error("the relay cannot listen");
    ListeningPort = ntohs(Address.sin_port);
    Worker = std::thread([this] { Run(); });
}

RecordingRelay::~RecordingRelay() {
    ::close(Wake[1]);
    Worker.join();
    ::close(Wake[0]);
    ::close(Listener);
}

std::string RecordingRelay::Recorded() const {
    std::lock_guard Guard(Lock);
    return Bytes;
}

std::size_t RecordingRelay::Accepted() const {
    std::lock_guard Guard(Lock);
    return Connections;
}

void RecordingRelay::Run() {
    // Each pair is a client's socket and its own connection to the target.
    std::vector<std::pair<int, int>> Pairs;
    while (true) {
        std::vector<pollfd> Watched{{Wake[0], POLLIN, 0}, {Listener, POLLIN, 0}};
        for (const auto& [Client, Server] : Pairs) {
            Watched.push_back({Client, POLLIN, 0});
            Watched.push_back({Server, POLLIN, 0});
        }
        if (::poll(Watched.data(), Watched.size(), -1) < 0)
            continue;
        if (Watched[0].revents)
            break;
        std::vector<std::pair<int, int>> Open;
        for (std::size_t I = 0; I < Pairs.size(); ++I) {
            bool Alive = true;
            for (int Side = 0; Side < 2 && Alive; ++Side) {
                const pollfd& Event = Watched[2 + 2 * I + static_cast<std::size_t>(Side)];
                if (!Event.revents)
                    continue;
                const int From = Side == 0 ? Pairs[I].first : Pairs[I].second;
                const int To = Side == 0 ? Pairs[I].second : Pairs[I].first;
                char Buffer[64 * 1024];
                const ssize_t Got = ::recv(From, Buffer, sizeof Buffer, 0);
                if (Got > 0) {
                    {
                        std::lock_guard Guard(Lock);
                        Bytes.append(Buffer, static_cast<std::size_t>(Got));
                    }
                    Alive = WriteAll(To, Buffer, static_cast<std::size_t>(Got));
                } else {
                    Alive = false;
                }
            }
            if (Alive) {
                Open.push_back(Pairs[I]);
            } else {
                ::close(Pairs[I].first);
                ::close(Pairs[I].second);
            }
        }
        Pairs = std::move(Open);
        // Accepted after the relaying above, which walks only the pairs that were polled.
        if (Watched[1].revents & POLLIN) {
            const int Client = ::accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int Server = Client >= 0 ? ConnectTo(Target) : -1;
            if (Server >= 0) {
                Pairs.emplace_back(Client, Server);
                std::lock_guard Guard(Lock);
                ++Connections;
            } else if (Client >= 0) {
                ::close(Client);
            }
        }
    }
    for (const auto& [Client, Server] : Pairs) {
        ::close(Client);
        ::close(Server);
    }
}

} // namespace zz::test
