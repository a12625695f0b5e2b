/*
 * Runs a loopback TCP relay on a worker thread. The constructor binds an OS-chosen port and starts
 * Run, which polls the listener, a wake pipe and both sockets of every connection. Each accepted
 * client gets its own connection to the target, and Relay copies bytes between them, appending
 * each chunk under Lock to the records that Recorded, FromClients and Accepted read from the test
 * thread. In StripEncryption mode the server's first packet is held until it is complete,
 * rewritten by StripEncryption and then passed on. The destructor closes the wake pipe's write end
 * to end Run, then joins the thread before closing the remaining descriptors.
 */
#include "RecordingRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace zz::test {

namespace {

// Returns a socket connected to the target on loopback, or -1 after closing any socket it made.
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

// Loops over partial sends and returns false once the peer is gone; MSG_NOSIGNAL turns that case
// into an error instead of SIGPIPE.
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

// Marks the encryption option of a PRELOGIN answer, given whole, as ENCRYPT_NOT_SUP.
void StripEncryption(std::string& Packet) {
    constexpr std::size_t Header = 8;
    constexpr char EncryptionOption = 0x01;
    constexpr char NotSupported = 0x02;
    // Option entries are 5 bytes each, a token followed by a big-endian offset and length, read
    // until a 0xff terminator. Offsets count from the payload, so Header is added to them. Only
    // the first byte of the encryption option's data changes, and only if it lies inside Packet.
    for (std::size_t Entry = Header; Entry + 5 <= Packet.size() && Packet[Entry] != '\xff';
         Entry += 5) {
        const std::size_t Offset = (static_cast<unsigned char>(Packet[Entry + 1]) << 8) |
                                   static_cast<unsigned char>(Packet[Entry + 2]);
        const std::size_t Length = (static_cast<unsigned char>(Packet[Entry + 3]) << 8) |
                                   static_cast<unsigned char>(Packet[Entry + 4]);
        if (Packet[Entry] == EncryptionOption && Length >= 1 && Header + Offset < Packet.size())
            Packet[Header + Offset] = NotSupported;
    }
}

} // namespace

// A client's socket, its own connection to the target, and, while the server's first packet
// is being stripped, the part of it received so far.
struct RecordingRelay::Pair {
    int Client;
    int Server;
    // Set once the server's first packet has gone to the client; from then on the server's bytes
    // pass unchanged.
    bool Answered = false;
    std::string Held;
};

RecordingRelay::RecordingRelay(int TargetPort, Mode Relaying)
    : Target(TargetPort), Relaying(Relaying) {
    Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Length = sizeof Address;
    // Binding port 0 picks a free port, which getsockname then reads back into Address.
    if (Listener < 0 || ::bind(Listener, reinterpret_cast<sockaddr*>(&Address), Length) != 0 ||
        ::listen(Listener, 16) != 0 ||
        ::getsockname(Listener, reinterpret_cast<sockaddr*>(&Address), &Length) != 0 ||
        ::pipe2(Wake, O_CLOEXEC) != 0)
        throw std::runtime_error("the relay cannot listen");
    ListeningPort = ntohs(Address.sin_port);
    // Started last, once every member the thread reads has been set.
    Worker = std::thread([this] { Run(); });
}

// Closing the write end makes the read end report end of file, which Run takes as the signal to
// stop. The join must come before closing descriptors the thread still polls.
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

std::string RecordingRelay::FromClients() const {
    std::lock_guard Guard(Lock);
    return ClientBytes;
}

std::size_t RecordingRelay::Accepted() const {
    std::lock_guard Guard(Lock);
    return Connections;
}

// Passes on what one side sent; false when the connection is over.
bool RecordingRelay::Relay(Pair& Connection, bool FromClient) {
    const int From = FromClient ? Connection.Client : Connection.Server;
    const int To = FromClient ? Connection.Server : Connection.Client;
    char Buffer[64 * 1024];
    const ssize_t Got = ::recv(From, Buffer, sizeof Buffer, 0);
    if (Got <= 0)
        return false;
    const std::string_view Received(Buffer, static_cast<std::size_t>(Got));
    {
        std::lock_guard Guard(Lock);
        // Bytes are recorded before forwarding, so they appear in the record even when passing
        // them on fails.
        Bytes.append(Received);
        if (FromClient)
            ClientBytes.append(Received);
    }
    // Client bytes, Pass mode and every server packet after the first go straight through.
    if (FromClient || Relaying == Mode::Pass || Connection.Answered)
        return WriteAll(To, Received.data(), Received.size());
    Connection.Held.append(Received);
    constexpr std::size_t Header = 8;
    // The packet length is unknown until the 8-byte header is complete, so the connection stays
    // open while the bytes are held.
    if (Connection.Held.size() < Header)
        return true;
    const std::size_t Length = (static_cast<unsigned char>(Connection.Held[2]) << 8) |
                               static_cast<unsigned char>(Connection.Held[3]);
    // Bytes 2 and 3 give the whole packet length: a header with 00 26 means 38 bytes are held
    // before anything reaches the client.
    if (Connection.Held.size() < Length)
        return true;
    std::string Answer = std::move(Connection.Held);
    StripEncryption(Answer);
    Connection.Answered = true;
    return WriteAll(To, Answer.data(), Answer.size());
}

void RecordingRelay::Run() {
    std::vector<Pair> Pairs;
    while (true) {
        // Rebuilt each round: index 0 is the wake pipe, 1 the listener, then 2+2I the client and
        // 3+2I the server of pair I.
        std::vector<pollfd> Watched{{Wake[0], POLLIN, 0}, {Listener, POLLIN, 0}};
        for (const Pair& Connection : Pairs) {
            Watched.push_back({Connection.Client, POLLIN, 0});
            Watched.push_back({Connection.Server, POLLIN, 0});
        }
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (::poll(Watched.data(), Watched.size(), -1) < 0)
            continue;
        // Shutdown is checked before any relaying, so pending bytes are not passed on once the
        // destructor has asked to stop.
        if (Watched[0].revents)
            break;
        std::vector<Pair> Open;
        for (std::size_t I = 0; I < Pairs.size(); ++I) {
            bool Alive = true;
            // The server side is skipped once the client side has ended the pair.
            for (int Side = 0; Side < 2 && Alive; ++Side)
                if (Watched[2 + 2 * I + static_cast<std::size_t>(Side)].revents)
                    Alive = Relay(Pairs[I], Side == 0);
            if (Alive) {
                Open.push_back(std::move(Pairs[I]));
            } else {
                ::close(Pairs[I].Client);
                ::close(Pairs[I].Server);
            }
        }
        Pairs = std::move(Open);
        // Accepted after the relaying above, which walks only the pairs that were polled.
        if (Watched[1].revents & POLLIN) {
            const int Client = ::accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
            // A client whose target connection fails is closed at once, so that client sees the
            // connection drop.
            const int Server = Client >= 0 ? ConnectTo(Target) : -1;
            if (Server >= 0) {
                Pairs.push_back({Client, Server, false, {}});
                std::lock_guard Guard(Lock);
                // Only pairs that reached the target are counted.
                ++Connections;
            } else if (Client >= 0) {
                ::close(Client);
            }
        }
    }
    // Pairs still open at shutdown are closed here; the destructor closes the listener and the
    // wake pipe.
    for (const Pair& Connection : Pairs) {
        ::close(Connection.Client);
        ::close(Connection.Server);
    }
}

} // namespace zz::test
