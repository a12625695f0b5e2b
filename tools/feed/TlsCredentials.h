// The server's certificate and private key for TLS, loaded once at start.
#pragma once

#include <gnutls/gnutls.h>

#include <string>

namespace zz {

class TlsCredentials {
public:
    // Throws std::runtime_error naming the file that cannot be read or used.
    TlsCredentials(const std::string& CertFile, const std::string& KeyFile);
    ~TlsCredentials();
    TlsCredentials(const TlsCredentials&) = delete;
    TlsCredentials& operator=(const TlsCredentials&) = delete;

    gnutls_certificate_credentials_t Handle() const { return Credentials; }

private:
    gnutls_certificate_credentials_t Credentials = nullptr;
};

} // namespace zz
