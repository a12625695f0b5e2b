/*
 * Runs the server's single-threaded epoll loop over the listening socket, a signalfd for SIGTERM
 * and SIGINT, and one Connection per client, each wrapping a TdsConnection that parses requests
 * and produces answers. Bytes flow through Read, Answer and Flush: received data goes into the
 * TdsConnection, its output collects in the Connection's Outbox, and Flush sends what the socket
 * takes. Watch keeps each socket's epoll interest in step with that buffer, pausing input while
 * unsent output is at its cap. The loop's timeout is the nearest connection deadline or listener
 * pause, which FireTimers then handles.
 */
#include "feed/FeedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace zz {

namespace {

constexpr std::size_t ReadChunk = 64 * 1024;
// A client that sends requests without reading the answers is not read from while this much
// output waits for it, so its answers cannot pile up without bound.
constexpr std::size_t MaxUnsentOutput = 16 * 1024 * 1024;
constexpr int MaxEvents = 64;
// How long the listener rests when the process has no descriptor left for a new client.
constexpr std::chrono::milliseconds AcceptPause{100};

[[noreturn]] void Fail(const std::string& What) {
    throw std::runtime_error(What + ": " + std::strerror(errno));
}

} // namespace

// Outbox holds answers not yet fully sent, of which Sent bytes are already written; Events mirrors
// the socket's epoll mask, starting as the EPOLLIN that Accept registers, so Watch can skip
// needless changes.
struct FeedServer::Connection {
    Connection(int Socket, std::uint64_t Id, sqlite3* Db, const SessionConfig& Config,
               StatementLog* Log)
        : Fd(Socket), Link(Id, Db, Config, Log) {}

    int Fd;
    TdsConnection Link;
    std::string Outbox;
    std::size_t Sent = 0;
    std::uint32_t Events = EPOLLIN;

    std::size_t Unsent() const { return Outbox.size() - Sent; }
};

FeedServer::FeedServer(sqlite3* Db, SessionConfig Config, StatementLog* Log)
    : Db(Db), Config(std::move(Config)), Log(Log) {}

FeedServer::~FeedServer() {
    for (const auto& [Fd, C] : Connections)
        ::close(Fd);
    for (int Fd : {Listener, Signals, Epoll})
        if (Fd >= 0)
            ::close(Fd);
}

std::uint16_t FeedServer::Listen(const ListenAddress& Address) {
    Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (Listener < 0)
        Fail("socket");
    const int On = 1;
    ::setsockopt(Listener, SOL_SOCKET, SO_REUSEADDR, &On, sizeof On);
    sockaddr_in Local{};
    Local.sin_family = AF_INET;
    Local.sin_port = htons(Address.Port);
    ::inet_pton(AF_INET, Address.Host.c_str(), &Local.sin_addr);
    if (::bind(Listener, reinterpret_cast<sockaddr*>(&Local), sizeof Local) != 0)
        Fail("cannot listen on " + Address.Host + ":" + std::to_string(Address.Port));
    if (::listen(Listener, SOMAXCONN) != 0)
        Fail("listen");
    // Reads back the bound address, because for a requested port of 0 the kernel picks one.
    socklen_t Length = sizeof Local;
    ::getsockname(Listener, reinterpret_cast<sockaddr*>(&Local), &Length);

    // The signals are blocked first so they are no longer delivered the usual way and instead make
    // Signals readable, which Run treats as the order to stop.
    sigset_t Stop;
    sigemptyset(&Stop);
    sigaddset(&Stop, SIGTERM);
    sigaddset(&Stop, SIGINT);
    ::sigprocmask(SIG_BLOCK, &Stop, nullptr);
    Signals = ::signalfd(-1, &Stop, SFD_NONBLOCK | SFD_CLOEXEC);
    Epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (Signals < 0 || Epoll < 0)
        Fail("event loop");
    for (int Fd : {Listener, Signals}) {
        epoll_event Event{};
        Event.events = EPOLLIN;
        Event.data.fd = Fd;
        ::epoll_ctl(Epoll, EPOLL_CTL_ADD, Fd, &Event);
    }
    return ntohs(Local.sin_port);
}

void FeedServer::Run() {
    std::array<epoll_event, MaxEvents> Events{};
    while (true) {
        // An interrupted wait leaves Count negative, so the event loop is skipped but timers are
        // still checked.
        const int Count = ::epoll_wait(Epoll, Events.data(), MaxEvents, MillisToNextDeadline());
        if (Count < 0 && errno != EINTR)
            Fail("epoll_wait");
        for (int I = 0; I < Count; ++I) {
            const int Fd = Events[static_cast<std::size_t>(I)].data.fd;
            const std::uint32_t What = Events[static_cast<std::size_t>(I)].events;
            if (Fd == Signals)
                return;
            if (Fd == Listener) {
                Accept();
                continue;
            }
            // An earlier event in the same batch may already have closed this descriptor.
            const auto Found = Connections.find(Fd);
            if (Found == Connections.end())
                continue;
            if (What & (EPOLLIN | EPOLLERR | EPOLLHUP))
                Read(*Found->second);
            else if (What & EPOLLOUT)
                Flush(*Found->second);
        }
        FireTimers();
    }
}

void FeedServer::Accept() {
    // Accepts until the queue is empty, so clients arriving together need only one wake-up.
    while (true) {
        const int Fd = ::accept4(Listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (Fd < 0 && (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)) {
            // The waiting client stays queued and the listener readable: watched on, it would
            // wake the loop at once, for ever. It rests until a connection ends or a while passes.
            ::epoll_ctl(Epoll, EPOLL_CTL_DEL, Listener, nullptr);
            AcceptResumes = TdsConnection::Clock::now() + AcceptPause;
            return;
        }
        if (Fd < 0)
            return; // EAGAIN, or a client gone before it was accepted
        const int On = 1;
        ::setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &On, sizeof On);
        auto C = std::make_unique<Connection>(Fd, ++Accepted, Db, Config, Log);
        epoll_event Event{};
        Event.events = EPOLLIN;
        Event.data.fd = Fd;
        ::epoll_ctl(Epoll, EPOLL_CTL_ADD, Fd, &Event);
        Connections.emplace(Fd, std::move(C));
    }
}

void FeedServer::Read(Connection& C) {
    char Buffer[ReadChunk];
    // Input is read only while unsent output is below the cap; anything further stays in the
    // socket until Flush or Watch allows more.
    while (C.Unsent() < MaxUnsentOutput) {
        const ssize_t Got = ::recv(C.Fd, Buffer, sizeof Buffer, 0);
        if (Got == 0 || (Got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return Close(C.Fd);
        if (Got < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (C.Link.Closing())
            continue;
        C.Link.Receive(std::string_view(Buffer, static_cast<std::size_t>(Got)));
        if (!Answer(C))
            return Close(C.Fd);
    }
    Flush(C);
}

bool FeedServer::Answer(Connection& C) {
    // Whatever goes wrong with one client's input ends that connection only.
    try {
        // Each Step gets the current time, and its output moves into Outbox; stopping at the cap
        // leaves ready requests waiting until Flush calls Answer again.
        while (C.Unsent() < MaxUnsentOutput && C.Link.Step(TdsConnection::Clock::now()))
            C.Outbox += C.Link.TakeOutput();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void FeedServer::Flush(Connection& C) {
    try {
        C.Outbox += C.Link.TakeOutput();
    } catch (const std::exception&) {
        return Close(C.Fd);
    }
    while (true) {
        while (C.Sent < C.Outbox.size()) {
            const ssize_t Put =
                ::send(C.Fd, C.Outbox.data() + C.Sent, C.Outbox.size() - C.Sent, MSG_NOSIGNAL);
            if (Put < 0 && errno == EINTR)
                continue;
            if (Put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (Put < 0)
                return Close(C.Fd);
            C.Sent += static_cast<std::size_t>(Put);
        }
        // Compacts once over half is sent: with 10 bytes queued and 6 sent, the 6 are erased and
        // Sent becomes 0, so the buffer does not keep growing at its front.
        if (C.Sent > C.Outbox.size() / 2) {
            C.Outbox.erase(0, C.Sent);
            C.Sent = 0;
        }
        // Requests held back by the output cap are answered once the client has caught up.
        if (!C.Outbox.empty() || C.Link.Closing())
            break;
        if (!Answer(C))
            return Close(C.Fd);
        if (C.Outbox.empty())
            break;
    }
    // SHUT_WR ends the stream after the last answer before the descriptor is closed.
    if (C.Outbox.empty() && C.Link.Closing()) {
        ::shutdown(C.Fd, SHUT_WR);
        return Close(C.Fd);
    }
    Watch(C);
}

void FeedServer::Watch(Connection& C) {
    // Reading pauses at the cap and writing is watched only while output waits, so a full Outbox
    // gives EPOLLOUT alone.
    const std::uint32_t Wanted =
        (C.Unsent() < MaxUnsentOutput ? EPOLLIN : 0u) | (C.Outbox.empty() ? 0u : EPOLLOUT);
    if (Wanted == C.Events)
        return;
    epoll_event Event{};
    Event.events = Wanted;
    Event.data.fd = C.Fd;
    ::epoll_ctl(Epoll, EPOLL_CTL_MOD, C.Fd, &Event);
    C.Events = Wanted;
}

// Removed from epoll before close; the erase destroys the Connection, so any reference to it
// dangles afterwards, and the freed descriptor lets a resting listener accept again.
void FeedServer::Close(int Fd) {
    ::epoll_ctl(Epoll, EPOLL_CTL_DEL, Fd, nullptr);
    ::close(Fd);
    Connections.erase(Fd);
    ResumeAccepting();
}

void FeedServer::ResumeAccepting() {
    if (!AcceptResumes)
        return;
    AcceptResumes.reset();
    epoll_event Event{};
    Event.events = EPOLLIN;
    Event.data.fd = Listener;
    ::epoll_ctl(Epoll, EPOLL_CTL_ADD, Listener, &Event);
}

// Rounds up so the loop does not wake just before a deadline and spin: 2.3 ms left gives 3. Past
// deadlines clamp to 0, very distant ones to INT_MAX, and -1 waits without limit.
int FeedServer::MillisToNextDeadline() const {
    std::optional<TdsConnection::Clock::time_point> Next = AcceptResumes;
    for (const auto& [Fd, C] : Connections)
        if (const auto Due = C->Link.Deadline(); Due && (!Next || *Due < *Next))
            Next = Due;
    if (!Next)
        return -1;
    const auto Wait =
        std::chrono::ceil<std::chrono::milliseconds>(*Next - TdsConnection::Clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(Wait.count(), 0, INT_MAX));
}

void FeedServer::FireTimers() {
    const auto Now = TdsConnection::Clock::now();
    if (AcceptResumes && *AcceptResumes <= Now)
        ResumeAccepting();
    // Due descriptors are gathered first because Close erases from Connections, which would break
    // this iteration.
    std::vector<int> Due;
    for (const auto& [Fd, C] : Connections)
        if (const auto When = C->Link.Deadline(); When && *When <= Now)
            Due.push_back(Fd);
    for (int Fd : Due) {
        Connection& C = *Connections.at(Fd);
        try {
            C.Link.OnTimer(Now); // may start requests that waited in line
        } catch (const std::exception&) {
            Close(Fd);
            continue;
        }
        Flush(C);
    }
}

} // namespace zz
