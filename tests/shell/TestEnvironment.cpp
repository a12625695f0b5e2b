/*
 * Provides what the shell tests run in: a temporary directory made by mkdtemp and removed
 * recursively with its object, an environment guard that saves each variable's first value before
 * changing it and restores them all in its destructor, and a Unix datagram socket bound to a path
 * or an abstract name. Datagrams are read by polling with a timeout and then calling a
 * non-blocking recv. StateOf reduces a status datagram to "state/checkpoint".
 */
#include "TestEnvironment.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zz::test {

namespace {

// Only a guard against a hanging test; a passing test never waits this long.
constexpr int PatienceMs = 30000;

[[noreturn]] void ThrowErrno(const char* What) {
    throw std::system_error(errno, std::generic_category(), What);
}

} // namespace

std::string ReadFile(const std::filesystem::path& Path) {
    std::ifstream File(Path, std::ios::binary);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

void WriteScript(const std::filesystem::path& Path, const std::string& Text) {
    std::ofstream(Path) << Text;
    std::filesystem::permissions(Path, std::filesystem::perms::owner_all);
}

TTempDir::TTempDir() {
    // mkdtemp rewrites the trailing six X's in place, so it needs the writable buffer of a
    // std::string.
    std::string Template = (std::filesystem::temp_directory_path() / "zz-svc-XXXXXX").string();
    if (!mkdtemp(Template.data()))
        ThrowErrno("mkdtemp");
    Root = Template;
}

TTempDir::~TTempDir() {
    std::error_code Ignored;
    // The error_code overload keeps the destructor from throwing, for example when the directory
    // is already gone.
    std::filesystem::remove_all(Root, Ignored);
}

// A name saved as absent is unset again rather than set to an empty value.
TEnvironment::~TEnvironment() {
    for (const auto& [Name, Value] : Saved)
        if (Value)
            setenv(Name.c_str(), Value->c_str(), 1);
        else
            unsetenv(Name.c_str());
}

void TEnvironment::Set(const std::string& Name, std::optional<std::string> Value) {
    // Only the first Set of a name records the old value. After Set("A", "1") and then Set("A",
    // "2"), the destructor restores what A held before both calls, not "1".
    if (!Saved.count(Name)) {
        const char* Old = std::getenv(Name.c_str());
        Saved[Name] = Old ? std::optional<std::string>(Old) : std::nullopt;
    }
    if (Value)
        setenv(Name.c_str(), Value->c_str(), 1);
    else
        unsetenv(Name.c_str());
}

TNotifySocket::TNotifySocket(std::string Address) : Name(std::move(Address)) {
    sockaddr_un Bound{};
    Bound.sun_family = AF_UNIX;
    std::memcpy(Bound.sun_path, Name.data(), Name.size());
    // The length covers the family field, the name and its terminating NUL. For an abstract name
    // the '@' becomes NUL and the trailing byte is dropped. For example, "@ab" gives 2 + 3 + 1 - 1
    // = 5 bytes, "\0ab".
    socklen_t Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + Name.size() + 1);
    if (Name[0] == '@') {
        Bound.sun_path[0] = '\0';
        --Length;
    }
    Socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (Socket < 0)
        ThrowErrno("socket");
    if (::bind(Socket, reinterpret_cast<const sockaddr*>(&Bound), Length) != 0)
        ThrowErrno("bind");
}

TNotifySocket::~TNotifySocket() {
    ::close(Socket);
}

std::optional<std::string> TNotifySocket::Next() {
    return Receive(PatienceMs);
}

std::optional<std::string> TNotifySocket::Queued() {
    return Receive(0);
}

std::optional<std::string> TNotifySocket::Receive(int TimeoutMs) {
    pollfd Wait{Socket, POLLIN, 0};
    // Zero means a timeout and a negative value means an error; both give nothing. Queued passes
    // 0, so it only checks what is already queued.
    if (::poll(&Wait, 1, TimeoutMs) <= 0)
        return std::nullopt;
    char Buffer[4096];
    // A datagram longer than the buffer is cut to 4096 bytes.
    const ssize_t Length = ::recv(Socket, Buffer, sizeof(Buffer), MSG_DONTWAIT);
    if (Length < 0)
        return std::nullopt;
    return std::string(Buffer, static_cast<std::size_t>(Length));
}

// A later line overrides an earlier one, and a missing key stays empty, so "X_STATE=4" alone gives
// "4/". The numbers 8 and 13 are the lengths of the prefixes.
std::string StateOf(const std::string& Datagram) {
    std::istringstream Lines(Datagram);
    std::string Line, State, CheckPoint;
    while (std::getline(Lines, Line)) {
        if (Line.rfind("X_STATE=", 0) == 0)
            State = Line.substr(8);
        if (Line.rfind("X_CHECKPOINT=", 0) == 0)
            CheckPoint = Line.substr(13);
    }
    return State + "/" + CheckPoint;
}

} // namespace zz::test
