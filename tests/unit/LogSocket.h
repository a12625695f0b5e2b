// A stand-in for a system log socket, classic or journald's: a Unix datagram socket bound in a
// temporary directory of its own, both removed with the object.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zz {

class TLogSocket {
public:
    TLogSocket();
    ~TLogSocket();
    TLogSocket(const TLogSocket&) = delete;
    TLogSocket& operator=(const TLogSocket&) = delete;

    const std::string& Path() const { return SocketPath; }

    // The next queued datagram, or nothing when none is queued; never waits, as a datagram
    // is queued before the call that sent it returns. In a classic entry, a timestamp
    // "Mmm dd hh:mm:ss" after the priority is replaced by "STAMP" when it is a local time
    // between this socket's creation and now, so that whole entries can be compared as text.
    std::optional<std::string> Next();

private:
    std::filesystem::path Directory;
    std::string SocketPath;
    int Socket = -1;
    std::time_t Created = 0;
};

// The datagram of an entry in journald's native protocol whose values hold no newline, with the
// fields in the order the writer sends them and this process's id.
std::string PlainJournalEntry(int Severity, int Facility, std::string_view Identifier,
                              std::string_view Message);

} // namespace zz
