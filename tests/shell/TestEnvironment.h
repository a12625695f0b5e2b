// What the systemd tests run in: a temporary directory of their own, environment variables
// set for the test and put back after it, and datagram sockets bound in that directory.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace zz::test {

// The whole text of a file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& Path);

// Writes an executable script.
void WriteScript(const std::filesystem::path& Path, const std::string& Text);

// A temporary directory, removed with the object.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return Root; }

private:
    std::filesystem::path Root;
};

// Sets environment variables (nothing: unset) and restores their old values when destroyed.
class TEnvironment {
public:
    ~TEnvironment();
    void Set(const std::string& Name, std::optional<std::string> Value);

private:
    std::map<std::string, std::optional<std::string>> Saved;
};

// A datagram socket the service manager would listen on: a path, or an abstract name when
// Address starts with '@'.
class TNotifySocket {
public:
    explicit TNotifySocket(std::string Address);
    ~TNotifySocket();
    TNotifySocket(const TNotifySocket&) = delete;
    TNotifySocket& operator=(const TNotifySocket&) = delete;

    const std::string& Address() const { return Name; }
    // The next datagram, waiting for it; nothing when none comes.
    std::optional<std::string> Next();
    // The next datagram if one is queued now.
    std::optional<std::string> Queued();

private:
    std::optional<std::string> Receive(int TimeoutMs);

    std::string Name;
    int Socket = -1;
};

// The X_STATE and X_CHECKPOINT of a status datagram, as "state/check point", e.g. "4/0".
std::string StateOf(const std::string& Datagram);

} // namespace zz::test
