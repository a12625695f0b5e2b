#include "platform/SystemLog.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <syslog.h>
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

// Sends the Parts as one datagram; Parts[MessageAt] holds Message or a prefix of it. Only the
// kernel knows how large a datagram may be, and a large one may find no buffers under memory
// pressure; while it is refused for either, the message is halved and Cut is told its new
// length, so that the entry is cut rather than lost.
template <typename TCut>
void SendEntry(std::string_view SocketPath, std::span<iovec> Parts, std::size_t MessageAt,
               std::string_view Message, TCut Cut) {
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    if (SocketPath.empty() || SocketPath.size() >= sizeof(Address.sun_path))
        return;
    std::memcpy(Address.sun_path, SocketPath.data(), SocketPath.size());

    msghdr Datagram{};
    Datagram.msg_name = &Address;
    Datagram.msg_namelen = sizeof(Address);
    Datagram.msg_iov = Parts.data();
    Datagram.msg_iovlen = Parts.size();

    // A socket per entry, as nothing may be shared between callers on different threads.
    const int Socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (Socket < 0)
        return;
    iovec& Kept = Parts[MessageAt];
    while (::sendmsg(Socket, &Datagram, MSG_DONTWAIT | MSG_NOSIGNAL) < 0 &&
           (errno == EMSGSIZE || errno == ENOBUFS) && Kept.iov_len > 0) {
        Kept.iov_len = CharacterBoundary(Message, Kept.iov_len / 2);
        Cut(Kept.iov_len);
    }
    ::close(Socket);
}

// Length of a value in the binary form of journald's native protocol: 64-bit little-endian.
constexpr std::size_t JournalLengthSize = 8;

void PutJournalLength(char* At, std::uint64_t Length) {
    for (std::size_t Byte = 0; Byte < JournalLengthSize; ++Byte)
        At[Byte] = static_cast<char>((Length >> (8 * Byte)) & 0xFF);
}

bool NeedsBinaryForm(std::string_view Value) {
    return Value.find('\n') != std::string_view::npos;
}

// What precedes a value in journald's native protocol: "NAME=", or for a value that holds a
// newline, the binary form "NAME\n" and the value's length. The value and a newline follow.
std::string JournalFieldHead(std::string_view Name, std::string_view Value) {
    std::string Head(Name);
    if (!NeedsBinaryForm(Value))
        return Head += '=';
    Head += '\n';
    Head.resize(Head.size() + JournalLengthSize);
    PutJournalLength(Head.data() + Head.size() - JournalLengthSize, Value.size());
    return Head;
}

void AppendJournalField(std::string& Entry, std::string_view Name, std::string_view Value) {
    Entry += JournalFieldHead(Name, Value);
    Entry += Value;
    Entry += '\n';
}

} // namespace

// An identifier may hold a blank, as "Velantis Zozuzizu" does. rsyslog ends its tag at the
// first blank or ':', so the blank cannot stand in its tag field; the identifier is written
// unaltered, and the line reads "Velantis Zozuzizu[PID]: MESSAGE" rather than a mangled name
// such as "Velantis_Zozuzizu". journald reads the same layout no better, and is written to in
// its native protocol instead.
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
    const std::time_t Now = std::time(nullptr);
    std::tm LocalTime{};
    localtime_r(&Now, &LocalTime);
    std::string Head =
        FormatSystemLogHead(Priority, Identifier, LocalTime, static_cast<long>(getpid()));

    // The message is sent from where it lies, never copied, however long it is.
    std::array<iovec, 2> Parts = {iovec{Head.data(), Head.size()},
                                  iovec{const_cast<char*>(Message.data()), Message.size()}};
    SendEntry(SocketPath, Parts, 1, Message, [](std::size_t) {});
}

void WriteJournal(std::string_view SocketPath, int Priority, std::string_view Identifier,
                  std::string_view Message) {
    std::string Fields;
    AppendJournalField(Fields, "PRIORITY", std::to_string(LOG_PRI(Priority)));
    AppendJournalField(Fields, "SYSLOG_FACILITY", std::to_string(LOG_FAC(Priority)));
    AppendJournalField(Fields, "SYSLOG_IDENTIFIER", Identifier);
    AppendJournalField(Fields, "SYSLOG_PID", std::to_string(getpid()));
    std::string MessageHead = JournalFieldHead("MESSAGE", Message);
    char End = '\n';

    std::array<iovec, 4> Parts = {
        iovec{Fields.data(), Fields.size()}, iovec{MessageHead.data(), MessageHead.size()},
        iovec{const_cast<char*>(Message.data()), Message.size()}, iovec{&End, 1}};
    // A cut message keeps the form of the whole one, with the binary form's length corrected.
    const bool Binary = NeedsBinaryForm(Message);
    SendEntry(SocketPath, Parts, 2, Message, [&](std::size_t Length) {
        if (Binary)
            PutJournalLength(MessageHead.data() + MessageHead.size() - JournalLengthSize, Length);
    });
}

} // namespace zz
