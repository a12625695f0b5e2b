/*
 * Moves one connection's bytes between the client, an optional TLS layer, the packet reader and
 * the TdsSession. Receive routes incoming bytes to TLS once its handshake is done, and to the
 * reader otherwise. Step feeds decrypted text to the reader and takes one message. That message
 * goes to the TLS handshake or to the session, and TLS is started or dropped when the session's
 * TlsUse changes. TakeOutput returns handshake replies first, then the session's output, which is
 * encrypted once TLS is up.
 */
#include "feed/TdsConnection.h"

#include "feed/ByteReader.h"

namespace zz {

TdsConnection::TdsConnection(std::uint64_t Id, sqlite3* Db, const SessionConfig& Config,
                             StatementLog* Log)
    : Config(Config), Session(Id, Db, Config, Log) {}

void TdsConnection::Receive(std::string_view Bytes) {
    if (Tls && !InHandshake)
        Tls->Receive(Bytes);
    else
        Reader.Feed(Bytes);
}

bool TdsConnection::Step(Clock::time_point Now) {
    if (Tls && !InHandshake)
        Reader.Feed(Tls->Decrypt());
    auto Message = Reader.Next();
    if (!Message)
        return false;
    if (InHandshake) {
        Handshake(*Message);
        return true;
    }
    const TlsUse Before = Session.Tls();
    Session.OnMessage(std::move(*Message), Now);
    const TlsUse Use = Session.Tls();
    // A switch to LoginOnly or Session means PRELOGIN just chose TLS. The PRELOGIN packets that
    // follow then carry the handshake.
    if (Use != Before && (Use == TlsUse::LoginOnly || Use == TlsUse::Session)) {
        Tls = std::make_unique<TlsChannel>(*Config.Certificate);
        InHandshake = true;
    } else if (Tls && Use == TlsUse::LoginOnly) {
        // TLS carried the one LOGIN7; the session goes on in the clear, its answer included.
        Reader.Feed(Tls->TakeUnread());
        Tls.reset();
    }
    return true;
}

void TdsConnection::Handshake(const TdsMessage& Message) {
    if (Message.Type != TdsPacket::Prelogin)
        throw MalformedMessage("expected the TLS handshake in PRELOGIN packets");
    Tls->Receive(Message.Payload);
    const bool Done = Tls->Handshake();
    if (const std::string Reply = Tls->TakeCipher(); !Reply.empty())
        Output += SplitIntoPackets(Reply, TdsPacket::DefaultSize, 0);
    if (Done) {
        InHandshake = false;
        // Bytes the reader buffered beyond the handshake's last message follow it on the wire, so
        // they go to TLS.
        Tls->Receive(Reader.TakeBuffered());
    }
}

std::string TdsConnection::TakeOutput() {
    std::string Plain = Session.TakeOutput();
    if (Tls && !InHandshake && !Plain.empty()) {
        Tls->Encrypt(Plain);
        Plain = Tls->TakeCipher();
    }
    // Handshake replies are placed before any session output.
    return std::exchange(Output, {}) + Plain;
}

} // namespace zz
