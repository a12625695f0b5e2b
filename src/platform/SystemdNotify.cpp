/*
 * Turns a service status record into a systemd notify datagram and sends it over a Unix datagram
 * socket. NotifyMessage builds newline-terminated NAME=value lines from the status. SendNotify
 * opens a new socket on each call, sends the text once, closes the socket, and reports any failure
 * as a Windows error code through WindowsErrorOfErrno.
 */
#include "platform/SystemdNotify.h"

#include "platform/WindowsErrors.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zz {

namespace {

// Indexed by state minus one, so state 1 maps to "stopped" and state 7 maps to "paused".
constexpr const char* StateNames[] = {"stopped", "start pending",    "stop pending",
                                      "running", "continue pending", "pause pending",
                                      "paused"};

constexpr std::uint32_t Stopped = 1;
constexpr std::uint32_t StopPending = 3;
constexpr std::uint32_t Running = 4;

// These are the states StateNames calls start, stop, continue and pause pending.
bool IsPending(std::uint32_t State) {
    return State == 2 || State == 3 || State == 5 || State == 6;
}

void AddAssignment(std::string& Message, std::string_view Name, std::string_view Value) {
    Message.append(Name);
    Message += '=';
    Message.append(Value);
    Message += '\n';
}

} // namespace

std::string NotifyMessage(const TServiceStatus& Status) {
    std::string Message;
    if (Status.CurrentState == Running)
        AddAssignment(Message, "READY", "1");
    if (Status.CurrentState == StopPending)
        AddAssignment(Message, "STOPPING", "1");
    // While pending, the manager waits as long as the wait hint promises before it gives up.
    if (IsPending(Status.CurrentState))
        AddAssignment(Message, "EXTEND_TIMEOUT_USEC",
                      std::to_string(std::uint64_t{Status.WaitHint} * 1000));
    // A state outside 1 to 7 gets no STATUS line but still appears in X_STATE. State 4, for
    // example, takes StateNames[3], "running".
    if (Status.CurrentState >= Stopped && Status.CurrentState <= std::size(StateNames))
        AddAssignment(Message, "STATUS", StateNames[Status.CurrentState - 1]);
    AddAssignment(Message, "X_STATE", std::to_string(Status.CurrentState));
    AddAssignment(Message, "X_CHECKPOINT", std::to_string(Status.CheckPoint));
    AddAssignment(Message, "X_ACCEPT", std::to_string(Status.ControlsAccepted));
    AddAssignment(Message, "X_WAITHINT", std::to_string(Status.WaitHint));
    return Message;
}

TServiceError SendNotify(std::string_view Address, std::string_view Message) {
    sockaddr_un Socket{};
    Socket.sun_family = AF_UNIX;
    // The address must be at least two bytes long. It must also be shorter than sun_path, which
    // leaves the zeroed Socket room for a path's terminating zero.
    if (Address.size() < 2 || Address.size() >= sizeof(Socket.sun_path) ||
        (Address[0] != '/' && Address[0] != '@'))
        return ErrorInvalidHandle;
    std::memcpy(Socket.sun_path, Address.data(), Address.size());
    // An abstract name starts with a zero byte and has no terminator.
    if (Address[0] == '@')
        Socket.sun_path[0] = '\0';
    // The length counts the terminator for a path but not for an abstract name, whose every byte
    // is significant. For example, "/run/n" gives the offset plus 7.
    const auto Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + Address.size() +
                                               (Address[0] == '@' ? 0 : 1));

    const int Handle = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (Handle < 0)
        return WindowsErrorOfErrno(errno);
    const ssize_t Sent = ::sendto(Handle, Message.data(), Message.size(), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&Socket), Length);
    // errno is saved before close, which may overwrite it.
    const int Error = errno;
    ::close(Handle);
    if (Sent < 0)
        return WindowsErrorOfErrno(Error);
    return std::nullopt;
}

} // namespace zz
