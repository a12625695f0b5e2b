/*
 * Makes certificates for the TLS tests by running openssl into each object's own temporary
 * directory, and runs the client side of a GnuTLS handshake entirely in memory. TlsClientSide
 * installs push and pull callbacks on its session: whatever GnuTLS writes is appended to Outgoing,
 * and reads are served from Incoming, failing with EAGAIN when it is empty. Handshake and Encrypt
 * each drive the session and then return and clear everything it wrote, so the caller carries
 * those bytes to the server in its own framing.
 */
#include "TlsTestKit.h"

#include "Processes.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zz::test {

namespace {

// Throws with openssl's error output when it exits nonzero.
void Openssl(const std::vector<std::string>& Args) {
    std::vector<std::string> Command{"openssl"};
    Command.insert(Command.end(), Args.begin(), Args.end());
    const auto Made = RunProgram(Command);
    if (Made.ExitCode != 0)
        throw std::runtime_error("openssl cannot make a certificate: " + Made.Err);
}

} // namespace

// Key and Cert are already paths inside Dir here, since Dir is declared before them; the key has
// no passphrase and the certificate lasts one day.
TestCertificate::TestCertificate() {
    Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", Key, "-out", Cert, "-days",
             "1", "-subj", "/CN=localhost"});
}

TestCertificate::TestCertificate(const std::string& SubjectAltName) {
    Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", Key, "-out", Cert, "-days",
             "1", "-subj", "/CN=zozuzizu-feed", "-addext", "subjectAltName=" + SubjectAltName});
}

// Makes a key and a signing request, writes the extensions file, then signs the request with
// Signer's key; CA:FALSE marks the result as not a CA.
TestCertificate::TestCertificate(const std::string& SubjectAltName, const TestCertificate& Signer) {
    const std::string Request = Dir.File("request.pem");
    const std::string Extensions = Dir.File("extensions.cnf");
    Openssl({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", Key, "-out", Request,
             "-subj", "/CN=zozuzizu-feed"});
    std::ofstream(Extensions) << "basicConstraints = critical, CA:FALSE\n"
                              << "subjectAltName = " << SubjectAltName << "\n";
    Openssl({"x509", "-req", "-in", Request, "-CA", Signer.Cert, "-CAkey", Signer.Key,
             "-set_serial", "2", "-days", "1", "-extfile", Extensions, "-out", Cert});
}

TlsClientSide::TlsClientSide() {
    gnutls_certificate_allocate_credentials(&Credentials);
    gnutls_init(&Session, GNUTLS_CLIENT | GNUTLS_NONBLOCK);
    gnutls_set_default_priority(Session);
    gnutls_credentials_set(Session, GNUTLS_CRD_CERTIFICATE, Credentials);
    // The callbacks cast this pointer back, so the object has to stay at one address; copying is
    // deleted and no move is declared.
    gnutls_transport_set_ptr(Session, this);
    gnutls_transport_set_push_function(
        Session, [](gnutls_transport_ptr_t Self, const void* Data, std::size_t Size) -> ssize_t {
            static_cast<TlsClientSide*>(Self)->Outgoing.append(static_cast<const char*>(Data),
                                                               Size);
            // Reports every byte as sent, since it only goes into the buffer.
            return static_cast<ssize_t>(Size);
        });
    gnutls_transport_set_pull_function(
        Session, [](gnutls_transport_ptr_t Self, void* Data, std::size_t Size) -> ssize_t {
            auto& Client = *static_cast<TlsClientSide*>(Self);
            if (Client.Incoming.empty()) {
                // With no server bytes waiting, EAGAIN makes the handshake return GNUTLS_E_AGAIN
                // instead of blocking.
                gnutls_transport_set_errno(Client.Session, EAGAIN);
                return -1;
            }
            const std::size_t Given = std::min(Size, Client.Incoming.size());
            std::memcpy(Data, Client.Incoming.data(), Given);
            Client.Incoming.erase(0, Given);
            return static_cast<ssize_t>(Given);
        });
    gnutls_transport_set_pull_timeout_function(
        Session, [](gnutls_transport_ptr_t Self, unsigned) -> int {
            // Zero tells GnuTLS that no data is ready, so it does not wait.
            return static_cast<TlsClientSide*>(Self)->Incoming.empty() ? 0 : 1;
        });
}

TlsClientSide::~TlsClientSide() {
    gnutls_deinit(Session);
    gnutls_certificate_free_credentials(Credentials);
}

// Runs the handshake as far as the bytes received so far allow; GNUTLS_E_AGAIN only means more
// server bytes are needed.
std::string TlsClientSide::Handshake(std::string_view FromServer) {
    Incoming.append(FromServer);
    const int Result = gnutls_handshake(Session);
    if (Result == GNUTLS_E_SUCCESS)
        Complete = true;
    else if (Result != GNUTLS_E_AGAIN)
        throw std::runtime_error(std::string("TLS handshake: ") + gnutls_strerror(Result));
    // Returns and clears what GnuTLS wrote, which may be empty.
    return std::exchange(Outgoing, {});
}

// Sends one record and returns the ciphertext the push callback collected.
std::string TlsClientSide::Encrypt(std::string_view Plain) {
    if (gnutls_record_send(Session, Plain.data(), Plain.size()) < 0)
        throw std::runtime_error("TLS record not sent");
    return std::exchange(Outgoing, {});
}

} // namespace zz::test
