// Arbitrary bytes as one client's side of a connection, fed in pieces through the same
// framing, TLS layer and session that a socket's bytes go through. The first byte chooses
// the server's encryption and the size of the pieces.
#include "common/AppConst.h"
#include "feed/DemoData.h"
#include "feed/FeedDatabase.h"
#include "feed/TdsConnection.h"
#include "feed/TlsCredentials.h"

#include <gnutls/x509.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace {

// A throwaway self-signed certificate, so that the TLS paths run as with --tls-cert.
std::unique_ptr<zz::TlsCredentials> MakeCredentials() {
    gnutls_x509_privkey_t Key = nullptr;
    gnutls_x509_crt_t Cert = nullptr;
    gnutls_x509_privkey_init(&Key);
    // An ECDSA P-256 key signs the certificate itself, so the certificate is its own issuer. It is
    // valid from a minute ago until a day ahead. The 9 is the length of "localhost". Only a
    // signing failure stops the process.
    gnutls_x509_privkey_generate(Key, GNUTLS_PK_ECDSA,
                                 GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0);
    gnutls_x509_crt_init(&Cert);
    gnutls_x509_crt_set_version(Cert, 3);
    const unsigned char Serial = 1;
    gnutls_x509_crt_set_serial(Cert, &Serial, 1);
    const time_t Now = time(nullptr);
    gnutls_x509_crt_set_activation_time(Cert, Now - 60);
    gnutls_x509_crt_set_expiration_time(Cert, Now + 86400);
    gnutls_x509_crt_set_dn_by_oid(Cert, GNUTLS_OID_X520_COMMON_NAME, 0, "localhost", 9);
    gnutls_x509_crt_set_key(Cert, Key);
    if (gnutls_x509_crt_sign2(Cert, Cert, Key, GNUTLS_DIG_SHA256, 0) != GNUTLS_E_SUCCESS)
        std::abort();
    gnutls_datum_t CertPem{}, KeyPem{};
    gnutls_x509_crt_export2(Cert, GNUTLS_X509_FMT_PEM, &CertPem);
    gnutls_x509_privkey_export2(Key, GNUTLS_X509_FMT_PEM, &KeyPem);
    const auto Dir = std::filesystem::temp_directory_path();
    // The process id in the names keeps fuzzer processes running side by side from writing the
    // same files. The files are removed as soon as the TlsCredentials object has been built from
    // them.
    const std::string CertFile = Dir / ("zz-feedfuzz-cert-" + std::to_string(getpid()) + ".pem");
    const std::string KeyFile = Dir / ("zz-feedfuzz-key-" + std::to_string(getpid()) + ".pem");
    std::ofstream(CertFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(CertPem.data), CertPem.size);
    std::ofstream(KeyFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(KeyPem.data), KeyPem.size);
    auto Credentials = std::make_unique<zz::TlsCredentials>(CertFile, KeyFile);
    std::filesystem::remove(CertFile);
    std::filesystem::remove(KeyFile);
    // The PEM buffers come from gnutls's export2 functions and are freed with gnutls_free.
    gnutls_free(CertPem.data);
    gnutls_free(KeyPem.data);
    gnutls_x509_crt_deinit(Cert);
    gnutls_x509_privkey_deinit(Key);
    return Credentials;
}

struct TFeed {
    // Members are built in declaration order before this body runs: the in-memory database, then
    // the credentials. The schema and one demo day, keyed by today's date, go into the database.
    TFeed() {
        Db.CreateSchema();
        zz::AddDemoDay(Db, zz::LocalDateTimeNow().substr(0, 10));
        for (auto Mode : {zz::TlsMode::None, zz::TlsMode::Login, zz::TlsMode::Full}) {
            // Each mode's config goes in the slot given by its numeric value, and every config
            // points to the same credentials.
            zz::SessionConfig& Config = Configs[static_cast<std::size_t>(Mode)];
            Config.User = zz::DBUser;
            Config.Password = zz::DBPassword;
            Config.Tls = Mode;
            Config.Certificate = Credentials.get();
        }
    }

    zz::FeedDatabase Db{":memory:", zz::FeedDatabase::Access::Create};
    std::unique_ptr<zz::TlsCredentials> Credentials = MakeCredentials();
    zz::SessionConfig Configs[3];
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    // Built once per process and shared by every input. Each input gets a new connection, but the
    // database is the same one each time.
    static TFeed Feed;
    if (Size == 0)
        return 0;
    // Data[0] % 3 chooses the config and Data[0] / 3 the piece size. With 7, that is config 1 and
    // pieces of 2 bytes. With 2, it is config 2, and a quotient of 0 means the whole input as one
    // piece. The largest piece size is 85.
    const auto& Config = Feed.Configs[Data[0] % 3];
    const std::size_t Piece = Data[0] / 3 == 0 ? Size : Data[0] / 3;
    // The first byte only chooses these settings and is not part of the client's stream.
    std::string_view Input(reinterpret_cast<const char*>(Data) + 1, Size - 1);

    zz::TdsConnection Connection(1, Feed.Db.Handle(), Config, nullptr);
    // A fake clock that starts at the clock's zero and moves one second per piece, so timeouts
    // fall the same way on every run of the same input.
    auto Now = zz::TdsConnection::Clock::time_point{};
    try {
        while (!Input.empty() && !Connection.Closing()) {
            Connection.Receive(Input.substr(0, Piece));
            Input.remove_prefix(std::min(Piece, Input.size()));
            // Steps until the connection reports nothing more to do, taking its output each time.
            while (Connection.Step(Now))
                Connection.TakeOutput();
            Now += std::chrono::seconds(1);
            // The timer runs only once its deadline has passed on the fake clock.
            if (const auto Due = Connection.Deadline(); Due && *Due <= Now)
                Connection.OnTimer(Now);
            Connection.TakeOutput();
        }
        // Held-back answers are sent once due, as the server's timer would.
        while (const auto Due = Connection.Deadline()) {
            // Each pass runs the timer exactly at its deadline and sends what it released.
            Connection.OnTimer(*Due);
            Connection.TakeOutput();
        }
    } catch (const std::exception&) {
        // The server closes such a connection and goes on with the others.
    }
    return 0;
}
