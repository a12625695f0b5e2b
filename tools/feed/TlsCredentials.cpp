/*
 * Loads a PEM certificate and private key into one GnuTLS credentials object, which the class owns
 * and frees in its destructor. Each file is first opened and one byte is read from it. A missing,
 * unreadable or empty file is therefore reported with its own cause before GnuTLS sees it.
 */
#include "feed/TlsCredentials.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zz {

namespace {

// GnuTLS reports a missing or unreadable file only as a file error; name the cause first.
void RequireReadable(const std::string& Path) {
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    char Byte = 0;
    const ssize_t Got = Fd < 0 ? -1 : ::read(Fd, &Byte, 1);
    // errno is saved before close can change it. It comes from open when Fd is negative, and from
    // read otherwise.
    const int Error = errno;
    if (Fd >= 0)
        ::close(Fd);
    if (Got < 0)
        throw std::runtime_error("cannot read " + Path + ": " + std::strerror(Error));
    if (Got == 0)
        throw std::runtime_error("cannot read " + Path + ": the file is empty");
}

} // namespace

TlsCredentials::TlsCredentials(const std::string& CertFile, const std::string& KeyFile) {
    RequireReadable(CertFile);
    RequireReadable(KeyFile);
    if (gnutls_certificate_allocate_credentials(&Credentials) != GNUTLS_E_SUCCESS)
        throw std::runtime_error("cannot set up TLS");
    const int Result = gnutls_certificate_set_x509_key_file(Credentials, CertFile.c_str(),
                                                            KeyFile.c_str(), GNUTLS_X509_FMT_PEM);
    if (Result < 0) {
        // Freed here because the destructor does not run when a constructor throws.
        gnutls_certificate_free_credentials(Credentials);
        throw std::runtime_error("cannot use " + CertFile + " with the key " + KeyFile + ": " +
                                 gnutls_strerror(Result));
    }
}

TlsCredentials::~TlsCredentials() {
    gnutls_certificate_free_credentials(Credentials);
}

} // namespace zz
