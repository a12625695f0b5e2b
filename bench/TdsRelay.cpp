/*
 * Forwards each local TCP client to a second loopback port and notes the times of each connection
 * and of its requests. The constructor binds a listener on a port the kernel picks, then starts
 * one worker thread. That thread runs Run, which polls the listener and both sockets of every
 * pipe, and opens a feed connection for each new client. ClientToFeed follows TDS packet headers
 * across recv boundaries and counts the packets that start a request. FeedToClient only forwards.
 * Seen and Traffic are shared with the Connections and LastTraffic readers and are changed only
 * under Lock.
 */
#include "TdsRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace zz {

namespace {

// TDS packet types that start a request, and the end-of-message bit of a packet's status.
constexpr std::uint8_t SqlBatch = 0x01;
constexpr std::uint8_t RpcCall = 0x03;
constexpr std::uint8_t TransactionManager = 0x0E;
constexpr std::uint8_t EndOfMessage = 0x01;
// A TDS header is 8 bytes. Byte 0 is the type, byte 1 the status, and bytes 2 and 3 the packet's
// length, header included, high byte first.
constexpr std::size_t HeaderSize = 8;

// With port 0, bind lets the kernel choose a free port.
sockaddr_in Loopback(std::uint16_t Port) {
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Address.sin_port = htons(Port);
    return Address;
}

// Repeats until every byte is sent, since send may take only part of the data. EINTR is retried.
// MSG_NOSIGNAL makes a closed peer give an error here rather than SIGPIPE. The result is false on
// an error or on a send of zero bytes.
bool SendAll(int Socket, const std::uint8_t* Data, std::size_t Size) {
    while (Size > 0) {
        const ssize_t Sent = send(Socket, Data, Size, MSG_NOSIGNAL);
        if (Sent < 0 && errno == EINTR)
            continue;
        if (Sent <= 0)
            return false;
        Data += Sent;
        Size -= static_cast<std::size_t>(Sent);
    }
    return true;
}

// Turns off Nagle's algorithm so that small TDS packets pass at once in both directions. A failure
// is ignored.
void NoDelay(int Socket) {
    const int On = 1;
    setsockopt(Socket, IPPROTO_TCP, TCP_NODELAY, &On, sizeof On);
}

} // namespace

struct TTdsRelay::TPipe {
    int Client = -1;
    int Feed = -1;
    // Index is this connection's position in Seen, which Run fills in when the client is accepted.
    std::size_t Index = 0;
    // The client's stream as TDS packets: the header read so far, the bytes of the packet
    // still to come, and whether a message continues in the next packet.
    std::array<std::uint8_t, HeaderSize> Header{};
    std::size_t HeaderBytes = 0;
    std::size_t BodyLeft = 0;
    bool InMessage = false;
    // Cleared on a header that makes no sense (e.g. encrypted traffic): nothing more is counted.
    bool Readable = true;
};

TTdsRelay::TTdsRelay(std::uint16_t FeedPort) : FeedPort(FeedPort) {
    Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Address = Loopback(0);
    socklen_t Size = sizeof Address;
    // getsockname reads back the port the kernel chose for port 0. Any failing step throws with
    // errno's text.
    if (Listener < 0 || bind(Listener, reinterpret_cast<sockaddr*>(&Address), Size) != 0 ||
        listen(Listener, 16) != 0 ||
        getsockname(Listener, reinterpret_cast<sockaddr*>(&Address), &Size) != 0)
        throw std::runtime_error(std::string("relay socket: ") + std::strerror(errno));
    ListenPort = ntohs(Address.sin_port);
    // The worker starts last, once ListenPort and Listener are set.
    Worker = std::thread(&TTdsRelay::Run, this);
}

TTdsRelay::~TTdsRelay() {
    // Run sees Stop within one 50 ms poll. It is joined before Listener is closed because it polls
    // that socket.
    Stop = true;
    Worker.join();
    close(Listener);
}

std::vector<TTdsRelay::TConnection> TTdsRelay::Connections() const {
    // Returns a copy taken under the lock, so the caller can read it while the worker goes on
    // adding entries.
    const std::lock_guard Guard(Lock);
    return Seen;
}

TTdsRelay::TClock::time_point TTdsRelay::LastTraffic() const {
    const std::lock_guard Guard(Lock);
    return Traffic;
}

bool TTdsRelay::ClientToFeed(TPipe& Pipe) {
    std::array<std::uint8_t, 65536> Buffer;
    const ssize_t Got = recv(Pipe.Client, Buffer.data(), Buffer.size(), 0);
    if (Got <= 0)
        return false;
    const TClock::time_point Now = TClock::now();
    std::size_t Requests = 0;
    // Header bytes are kept in Pipe between calls, so a header split across two recv calls is
    // still put together whole. Body bytes are only skipped. For a header length of 256, BodyLeft
    // becomes 248.
    for (std::size_t At = 0; Pipe.Readable && At < static_cast<std::size_t>(Got);) {
        if (Pipe.BodyLeft > 0) {
            const std::size_t Skip = std::min(Pipe.BodyLeft, static_cast<std::size_t>(Got) - At);
            Pipe.BodyLeft -= Skip;
            At += Skip;
            continue;
        }
        Pipe.Header[Pipe.HeaderBytes++] = Buffer[At++];
        if (Pipe.HeaderBytes < HeaderSize)
            continue;
        Pipe.HeaderBytes = 0;
        const std::uint8_t Type = Pipe.Header[0];
        // For bytes 0x01 0x00 this gives 256.
        const std::size_t Length = std::size_t{Pipe.Header[2]} << 8 | Pipe.Header[3];
        // Such a header marks the pipe unreadable: parsing stops for good, but the bytes are still
        // forwarded below.
        if (Length < HeaderSize || Type == 0 || Type > 0x12) {
            Pipe.Readable = false;
            break;
        }
        // Only a packet that begins a message counts. A batch sent in three packets counts once,
        // because the status of the first two leaves InMessage set.
        if (!Pipe.InMessage && (Type == SqlBatch || Type == RpcCall || Type == TransactionManager))
            ++Requests;
        Pipe.InMessage = (Pipe.Header[1] & EndOfMessage) == 0;
        Pipe.BodyLeft = Length - HeaderSize;
    }
    {
        const std::lock_guard Guard(Lock);
        TConnection& Connection = Seen[Pipe.Index];
        // FirstRequest is taken from the first recv in which any request was counted.
        if (Requests > 0 && Connection.Requests == 0)
            Connection.FirstRequest = Now;
        Connection.Requests += Requests;
        Traffic = Now;
    }
    // Every received byte is forwarded whether parsed or not. A false return makes Run close both
    // sockets.
    return SendAll(Pipe.Feed, Buffer.data(), static_cast<std::size_t>(Got));
}

bool TTdsRelay::FeedToClient(TPipe& Pipe) {
    std::array<std::uint8_t, 65536> Buffer;
    const ssize_t Got = recv(Pipe.Feed, Buffer.data(), Buffer.size(), 0);
    if (Got <= 0)
        return false;
    {
        const std::lock_guard Guard(Lock);
        // Answers from the feed update only Traffic. They are not parsed.
        Traffic = TClock::now();
    }
    return SendAll(Pipe.Client, Buffer.data(), static_cast<std::size_t>(Got));
}

void TTdsRelay::Run() {
    std::vector<TPipe> Pipes;
    while (!Stop) {
        // Entry 0 of Waits is the listener. Pipe i's client and feed follow at 1 + 2i and 2 + 2i,
        // which is how the loop below reads them.
        std::vector<pollfd> Waits{{Listener, POLLIN, 0}};
        for (const TPipe& Pipe : Pipes) {
            Waits.push_back({Pipe.Client, POLLIN, 0});
            Waits.push_back({Pipe.Feed, POLLIN, 0});
        }
        // The timeout only bounds how late a stop is seen.
        if (poll(Waits.data(), Waits.size(), 50) <= 0)
            continue;
        if (Waits[0].revents & POLLIN) {
            // Each client gets its own new connection to the feed. If that connect fails, the
            // client is closed and nothing is added to Seen.
            const int Client = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (Client >= 0) {
                const TClock::time_point Now = TClock::now();
                const int Feed = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                const sockaddr_in Address = Loopback(FeedPort);
                if (Feed < 0 || connect(Feed, reinterpret_cast<const sockaddr*>(&Address),
                                        sizeof Address) != 0) {
                    close(Client);
                    if (Feed >= 0)
                        close(Feed);
                } else {
                    NoDelay(Client);
                    NoDelay(Feed);
                    const std::lock_guard Guard(Lock);
                    // The index is Seen's size before the push, so it points at the entry pushed
                    // next.
                    Pipes.push_back({.Client = Client, .Feed = Feed, .Index = Seen.size()});
                    Seen.push_back({.Accepted = Now, .FirstRequest = {}, .Requests = 0});
                    Traffic = Now;
                }
            }
        }
        std::vector<TPipe> Open;
        for (std::size_t i = 0; i < Pipes.size(); ++i) {
            TPipe& Pipe = Pipes[i];
            const short FromClient = Waits[1 + 2 * i].revents;
            const short FromFeed = Waits[2 + 2 * i].revents;
            bool Alive = true;
            // A hang-up or an error is handled by reading too: recv then returns 0 or fails, and
            // the pipe is closed.
            if (FromClient & (POLLIN | POLLHUP | POLLERR))
                Alive = ClientToFeed(Pipe);
            if (Alive && (FromFeed & (POLLIN | POLLHUP | POLLERR)))
                Alive = FeedToClient(Pipe);
            if (Alive) {
                Open.push_back(Pipe);
            } else {
                close(Pipe.Client);
                close(Pipe.Feed);
            }
        }
        // Only the pipes still alive are kept. Their Index values stay the same, so the entries in
        // Seen of closed connections remain.
        Pipes = std::move(Open);
    }
    // Sockets still open when Stop is seen are closed here. The listener is closed by the
    // destructor.
    for (const TPipe& Pipe : Pipes) {
        close(Pipe.Client);
        close(Pipe.Feed);
    }
}

} // namespace zz
