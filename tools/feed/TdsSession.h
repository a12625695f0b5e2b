// One client connection's protocol state: login, requests, delayed answers and attention.
// It turns complete client messages into response packets and knows nothing of sockets.
#pragma once

#include "feed/Faults.h"
#include "feed/StatementLog.h"
#include "feed/TdsLogin.h"
#include "feed/TdsPackets.h"
#include "feed/TdsRpc.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace zz {

class TlsCredentials;

struct SessionConfig {
    std::string User;
    std::string Password;
    Faults Defaults;
    TlsMode Tls = TlsMode::None;
    const TlsCredentials* Certificate = nullptr; // set unless Tls is None
};

class TdsSession {
public:
    using Clock = std::chrono::steady_clock;

    TdsSession(std::uint64_t Id, sqlite3* Db, const SessionConfig& Config, StatementLog* Log);

    // Throws MalformedMessage for anything the connection cannot go on after.
    void OnMessage(TdsMessage Message, Clock::time_point Now);
    // Sends a delayed answer once it is due, then the requests that waited behind it; those
    // may throw MalformedMessage like OnMessage.
    void OnTimer(Clock::time_point Now);
    std::optional<Clock::time_point> Deadline() const;

    std::string TakeOutput() { return std::exchange(Output, {}); }
    // The connection ends once the output has been sent.
    bool Closing() const { return State == Phase::Closing; }
    // What PRELOGIN chose; None until it has been answered.
    TlsUse Tls() const { return Encryption; }

private:
    enum class Phase : std::uint8_t { Prelogin, Login, Silent, Ready, Closing };

    struct Answer {
        std::string Bytes;
        std::optional<std::size_t> CutAt;
        std::vector<LogEntry> Entries;
        bool Delay = false;
    };

    struct Pending {
        Answer Reply;
        Clock::time_point Due;
    };

    void Login(std::string_view Payload);
    void Refuse(TokenWriter& W);
    void Request(const TdsMessage& Message, Clock::time_point Now);
    Answer Batch(std::string_view Payload);
    Answer Rpc(std::string_view Payload);
    // Returns false once the response has been cut off.
    bool Call(const RpcCall& Each, TokenWriter& W, Answer& Reply);
    void Attention();
    void Release(Answer& Reply);
    void Send(std::string_view Message, bool Complete = true);
    void Record(const std::vector<LogEntry>& Entries, bool Cancelled);

    std::uint64_t Id;
    std::uint16_t Spid;
    sqlite3* Db;
    const SessionConfig& Config;
    StatementLog* Log;

    Phase State = Phase::Prelogin;
    TlsUse Encryption = TlsUse::None;
    Faults Active;
    std::size_t PacketSize = TdsPacket::DefaultSize;
    std::size_t TextSize = 0; // SET TEXTSIZE; 0: NVARCHAR(MAX) values go whole
    std::optional<Pending> Delayed;
    std::deque<TdsMessage> Queued;
    std::size_t QueuedBytes = 0;
    std::map<std::int32_t, std::string> Handles;
    std::int32_t NextHandle = 1;
    std::string Output;
};

} // namespace zz
