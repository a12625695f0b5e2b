/*
 * Speaks TDS over a plain loopback TCP socket without any library, so tests can send arbitrary
 * bytes and read the server's answers. Send writes raw bytes and ignores failures. ReadMessage
 * reassembles one message from packets, each read through ReadExactly, which waits at most
 * ReadTimeoutMs for data and throws when none comes. Login chains a PRELOGIN exchange and a LOGIN7
 * exchange, and ServerCloses drains the socket until the server hangs up.
 */
#include "RawTdsClient.h"

#include "TokenScanner.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace zz::test {

namespace {

// Generous: only a broken server makes a test wait this long.
constexpr int ReadTimeoutMs = 20000;

} // namespace

RawTdsClient::RawTdsClient(int Port) : Fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(static_cast<std::uint16_t>(Port));
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (Fd < 0 || ::connect(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0)
        throw std::runtime_error("cannot connect to the feed");
}

RawTdsClient::~RawTdsClient() {
    Abort();
}

void RawTdsClient::Abort() {
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
}

void RawTdsClient::Send(std::string_view Bytes) {
    while (!Bytes.empty()) {
        // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE.
        const ssize_t Put = ::send(Fd, Bytes.data(), Bytes.size(), MSG_NOSIGNAL);
        if (Put <= 0)
            return; // the server may already have closed; the reads tell
        Bytes.remove_prefix(static_cast<std::size_t>(Put));
    }
}

bool RawTdsClient::ReadExactly(char* Out, std::size_t Count) {
    while (Count > 0) {
        pollfd P{Fd, POLLIN, 0};
        if (::poll(&P, 1, ReadTimeoutMs) != 1)
            throw std::runtime_error("no answer from the feed");
        const ssize_t Got = ::recv(Fd, Out, Count, 0);
        // End of stream or an error means the server closed the connection, reported as false
        // rather than as an exception.
        if (Got <= 0)
            return false;
        Out += Got;
        Count -= static_cast<std::size_t>(Got);
    }
    return true;
}

std::optional<std::string> RawTdsClient::ReadMessage() {
    std::string Message;
    while (true) {
        char Header[8];
        if (!ReadExactly(Header, sizeof Header))
            return std::nullopt;
        // Bytes 2 and 3 hold the packet length, big-endian and including the 8-byte header: 00 10
        // means 16, so 8 body bytes follow.
        const std::size_t Length =
            (static_cast<std::uint8_t>(Header[2]) << 8) | static_cast<std::uint8_t>(Header[3]);
        std::string Body(Length - 8, '\0');
        if (!ReadExactly(Body.data(), Body.size()))
            return std::nullopt;
        Message += Body;
        // Bit 0 of the status byte marks the last packet of a message; otherwise the next packet's
        // body is appended.
        if (Header[1] & 1)
            return Message;
    }
}

bool RawTdsClient::ServerCloses() {
    char Buffer[4096];
    while (true) {
        pollfd P{Fd, POLLIN, 0};
        // Silence for ReadTimeoutMs counts as not closing.
        if (::poll(&P, 1, ReadTimeoutMs) != 1)
            return false;
        const ssize_t Got = ::recv(Fd, Buffer, sizeof Buffer, 0);
        if (Got <= 0)
            return true;
    }
}

bool RawTdsClient::Login(const LoginFields& Fields) {
    SendMessage(0x12, PreloginPayload());
    if (!ReadMessage())
        return false;
    SendMessage(0x10, Login7Payload(Fields));
    const auto Answer = ReadMessage();
    // The login counts as accepted only when the answer carries a login acknowledgement version.
    return Answer && ScanTokens(*Answer).LoginAckVersion.has_value();
}

} // namespace zz::test
