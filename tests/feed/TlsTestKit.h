// TLS for the encryption tests: a self-signed certificate made at run time, as the demo makes
// one, and the client side of a handshake over memory, so that a test can put each TLS flight
// into TDS packets itself and break the exchange where it wants.
#pragma once

#include "TempDir.h"

#include <gnutls/gnutls.h>

#include <string>
#include <string_view>

namespace zz::test {

// Each made by openssl; a constructor throws when it fails.
struct TestCertificate {
    TestCertificate(); // self-signed for CN=localhost; also serves as a CA
    // A server's certificate naming it by SubjectAltName, such as "IP:127.0.0.1": self-signed,
    // or signed by Signer.
    explicit TestCertificate(const std::string& SubjectAltName);
    TestCertificate(const std::string& SubjectAltName, const TestCertificate& Signer);
    TempDir Dir;
    std::string Cert = Dir.File("cert.pem");
    std::string Key = Dir.File("key.pem");
};

class TlsClientSide {
public:
    TlsClientSide();
    ~TlsClientSide();
    TlsClientSide(const TlsClientSide&) = delete;
    TlsClientSide& operator=(const TlsClientSide&) = delete;

    // Takes the server's handshake bytes and returns the client's next flight (the first call,
    // with nothing, gives the ClientHello). Throws when the handshake fails.
    std::string Handshake(std::string_view FromServer);
    bool Done() const { return Complete; }
    std::string Encrypt(std::string_view Plain);

private:
    gnutls_session_t Session = nullptr;
    gnutls_certificate_credentials_t Credentials = nullptr;
    std::string Incoming;
    std::string Outgoing;
    bool Complete = false;
};

} // namespace zz::test
