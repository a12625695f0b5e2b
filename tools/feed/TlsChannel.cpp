/*
 * Runs the server side of TLS with GnuTLS over in-memory buffers instead of a socket. Receive
 * appends client bytes to Incoming, from which GnuTLS reads through Pull; anything GnuTLS writes
 * lands in Outgoing through Push, for TakeCipher to hand back. The caller first repeats Handshake
 * until it returns true, then uses Decrypt and Encrypt for records.
 */
#include "feed/TlsChannel.h"

#include "feed/ByteReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zz {

namespace {

// TDS 7 carries only the handshake inside PRELOGIN packets. TLS 1.3 would send session tickets
// after it, straight on the wire, where a login-only client already expects TDS in the clear;
// SQL Server keeps these connections to TLS 1.2 for the same reason.
constexpr const char* Priorities = "NORMAL:-VERS-ALL:+VERS-TLS1.2";
// Size of the stack buffer each record read goes through.
constexpr std::size_t RecordChunk = 16 * 1024;

[[noreturn]] void Broken(int Error) {
    throw MalformedMessage(std::string("TLS: ") + gnutls_strerror(Error));
}

} // namespace

// The session is non-blocking, so a lack of bytes comes back as GNUTLS_E_AGAIN instead of waiting.
TlsChannel::TlsChannel(const TlsCredentials& Credentials) {
    if (gnutls_init(&Session, GNUTLS_SERVER | GNUTLS_NONBLOCK) != GNUTLS_E_SUCCESS)
        throw std::runtime_error("cannot start a TLS session");
    if (gnutls_priority_set_direct(Session, Priorities, nullptr) != GNUTLS_E_SUCCESS ||
        gnutls_credentials_set(Session, GNUTLS_CRD_CERTIFICATE, Credentials.Handle()) !=
            GNUTLS_E_SUCCESS) {
        // The session is released here because a throwing constructor leaves no destructor to do
        // it.
        gnutls_deinit(Session);
        throw std::runtime_error("cannot start a TLS session");
    }
    gnutls_certificate_server_set_request(Session, GNUTLS_CERT_IGNORE);
    // The callbacks reach this object through this pointer, so it must stay at its address;
    // copying is deleted for that reason.
    gnutls_transport_set_ptr(Session, this);
    gnutls_transport_set_push_function(Session, &TlsChannel::Push);
    gnutls_transport_set_pull_function(Session, &TlsChannel::Pull);
    gnutls_transport_set_pull_timeout_function(Session, &TlsChannel::PullTimeout);
}

TlsChannel::~TlsChannel() {
    gnutls_deinit(Session);
}

bool TlsChannel::Handshake() {
    const int Result = gnutls_handshake(Session);
    if (Result == GNUTLS_E_SUCCESS)
        return true;
    // Not enough bytes yet: the caller feeds more and calls again.
    if (Result == GNUTLS_E_AGAIN || Result == GNUTLS_E_INTERRUPTED)
        return false;
    Broken(Result);
}

std::string TlsChannel::Decrypt() {
    std::string Plain;
    char Buffer[RecordChunk];
    while (true) {
        // Reads until Pull runs dry, so one call returns every complete record received so far.
        const ssize_t Got = gnutls_record_recv(Session, Buffer, sizeof Buffer);
        if (Got > 0) {
            Plain.append(Buffer, static_cast<std::size_t>(Got));
            continue;
        }
        if (Got == GNUTLS_E_AGAIN || Got == GNUTLS_E_INTERRUPTED)
            return Plain;
        // A return of 0 means the client closed the TLS session.
        if (Got == 0)
            throw MalformedMessage("TLS: the client closed it");
        Broken(static_cast<int>(Got));
    }
}

void TlsChannel::Encrypt(std::string_view Plain) {
    while (!Plain.empty()) {
        const ssize_t Put = gnutls_record_send(Session, Plain.data(), Plain.size());
        if (Put < 0)
            Broken(static_cast<int>(Put));
        // Push accepts every byte, so each send makes progress and the loop ends.
        Plain.remove_prefix(static_cast<std::size_t>(Put));
    }
}

// Hands back the bytes received but not yet consumed by GnuTLS and empties the buffer.
std::string TlsChannel::TakeUnread() {
    std::string Unread = Incoming.substr(Consumed);
    Incoming.clear();
    Consumed = 0;
    return Unread;
}

ssize_t TlsChannel::Push(gnutls_transport_ptr_t Self, const void* Data, std::size_t Size) {
    static_cast<TlsChannel*>(Self)->Outgoing.append(static_cast<const char*>(Data), Size);
    return static_cast<ssize_t>(Size);
}

ssize_t TlsChannel::Pull(gnutls_transport_ptr_t Self, void* Data, std::size_t Size) {
    auto& Channel = *static_cast<TlsChannel*>(Self);
    const std::size_t Left = Channel.Incoming.size() - Channel.Consumed;
    // No bytes left: report EAGAIN so GnuTLS returns GNUTLS_E_AGAIN to its caller.
    if (Left == 0) {
        gnutls_transport_set_errno(Channel.Session, EAGAIN);
        return -1;
    }
    const std::size_t Given = std::min(Size, Left);
    std::memcpy(Data, Channel.Incoming.data() + Channel.Consumed, Given);
    Channel.Consumed += Given;
    // Once every byte is consumed the buffer is emptied, so Incoming does not keep bytes already
    // read.
    if (Channel.Consumed == Channel.Incoming.size()) {
        Channel.Incoming.clear();
        Channel.Consumed = 0;
    }
    return static_cast<ssize_t>(Given);
}

// Never waits; reports 1 only when unread bytes are already buffered.
int TlsChannel::PullTimeout(gnutls_transport_ptr_t Self, unsigned int) {
    const auto& Channel = *static_cast<const TlsChannel*>(Self);
    return Channel.Incoming.size() > Channel.Consumed ? 1 : 0;
}

} // namespace zz
