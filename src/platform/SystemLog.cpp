#include "platform/SystemLog.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

namespace zz {

namespace {

// Month names of the timestamp are fixed English: the process locale must not change them.
constexpr std::array<const char*, 12> MonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Length of the longest prefix of Text not longer than Limit that ends on a UTF-8 character
// boundary, so that a cut never leaves half a character behind.
std::size_t CharacterBoundary(std::string_view Text, std::size_t Limit) {
    while (Limit > 0 && Limit < Text.size() &&
           (static_cast<unsigned char>(Text[Limit]) & 0xC0) == 0x80)
        --Limit;
    return Limit;
}

} // namespace

// The identifier "Velantis Zozuzizu" holds a blank. journald takes as identifier only a first
// word that ends in ':' (optionally with "[PID]" before it), and rsyslog ends its tag at the
// first blank or ':'. Neither can carry the blank in its identifier field, so the identifier
// is written unaltered: journald then keeps the whole "Velantis Zozuzizu[PID]: MESSAGE" as the
// message text and rsyslog's line reads the same, rather than a mangled name such as
// "Velantis_Zozuzizu" standing in a field of its own.
std::string FormatSystemLogHead(int Priority, std::string_view Identifier, const std::tm& LocalTime,
                                long Pid) {
    const char* Month = MonthNames[static_cast<std::size_t>(LocalTime.tm_mon) % MonthNames.size()];
    std::array<char, 64> Stamp{};
    const int StampLength =
        std::snprintf(Stamp.data(), Stamp.size(), "<%d>%s %2d %02d:%02d:%02d ", Priority, Month,
                      LocalTime.tm_mday, LocalTime.tm_hour, LocalTime.tm_min, LocalTime.tm_sec);
    std::array<char, 32> PidText{};
    const int PidLength = std::snprintf(PidText.data(), PidText.size(), "[%ld]: ", Pid);

    std::string Head(Stamp.data(), static_cast<std::size_t>(StampLength));
    Head.append(Identifier);
    Head.append(PidText.data(), static_cast<std::size_t>(PidLength));
    return Head;
}

void WriteSystemLog(std::string_view SocketPath, int Priority, std::string_view Identifier,
                    std::string_view Message) {
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    if (SocketPath.empty() || SocketPath.size() >= sizeof(Address.sun_path))
        return;
    std::memcpy(Address.sun_path, SocketPath.data(), SocketPath.size());

    const std::time_t Now = std::time(nullptr);
    std::tm LocalTime{};
    localtime_r(&Now, &LocalTime);
    std::string Head =
        FormatSystemLogHead(Priority, Identifier, LocalTime, static_cast<long>(getpid()));

    // The message is sent from where it lies, never copied, however long it is.
    std::array<iovec, 2> Parts = {iovec{Head.data(), Head.size()},
                                  iovec{const_cast<char*>(Message.data()), Message.size()}};
    msghdr Datagram{};
    Datagram.msg_name = &Address;
    Datagram.msg_namelen = sizeof(Address);
    Datagram.msg_iov = Parts.data();
    Datagram.msg_iovlen = Parts.size();

    // A socket per entry, as nothing may be shared between callers on different threads.
    const int Socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (Socket < 0)
        return;
    // Only the kernel knows how large a datagram may be, and a large one may find no buffers
    // under memory pressure; halve the message until it fits.
    while (::sendmsg(Socket, &Datagram, MSG_DONTWAIT | MSG_NOSIGNAL) < 0 &&
           (errno == EMSGSIZE || errno == ENOBUFS) && Parts[1].iov_len > 0)
        Parts[1].iov_len = CharacterBoundary(Message, Parts[1].iov_len / 2);
    ::close(Socket);
}

} // namespace zz
