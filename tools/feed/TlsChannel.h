// One connection's TLS server side over memory buffers: the caller moves the bytes between it
// and the TDS framing, since the handshake travels inside PRELOGIN packets.
#pragma once

#include "feed/TlsCredentials.h"

#include <gnutls/gnutls.h>

#include <string>
#include <string_view>
#include <utility>

namespace zz {

class TlsChannel {
public:
    explicit TlsChannel(const TlsCredentials& Credentials);
    ~TlsChannel();
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    // Bytes received from the client.
    void Receive(std::string_view Cipher) { Incoming.append(Cipher); }
    // Runs the handshake as far as the bytes received allow; true once it is complete.
    // Throws MalformedMessage when the client broke it.
    bool Handshake();
    // The plain text of the complete records received so far. Throws MalformedMessage on a bad
    // record or when the client ended TLS.
    std::string Decrypt();
    void Encrypt(std::string_view Plain);
    // Bytes for the client.
    std::string TakeCipher() { return std::exchange(Outgoing, {}); }
    // Bytes received but not yet read as records.
    std::string TakeUnread();

private:
    static ssize_t Push(gnutls_transport_ptr_t Self, const void* Data, std::size_t Size);
    static ssize_t Pull(gnutls_transport_ptr_t Self, void* Data, std::size_t Size);
    static int PullTimeout(gnutls_transport_ptr_t Self, unsigned int Millis);

    gnutls_session_t Session = nullptr;
    std::string Incoming;
    std::size_t Consumed = 0;
    std::string Outgoing;
};

} // namespace zz
