// The two login messages, PRELOGIN with its choice of encryption, and LOGIN7.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zz {

namespace TdsVersion {
inline constexpr std::uint32_t V7_2 = 0x72090002;
inline constexpr std::uint32_t V7_3A = 0x730A0003;
inline constexpr std::uint32_t V7_3B = 0x730B0003;
inline constexpr std::uint32_t V7_4 = 0x74000004;
} // namespace TdsVersion

namespace TdsEncrypt {
inline constexpr std::uint8_t Off = 0x00; // client: can, need not; server: login only
inline constexpr std::uint8_t On = 0x01;
inline constexpr std::uint8_t NotSupported = 0x02;
inline constexpr std::uint8_t Required = 0x03;
} // namespace TdsEncrypt

struct PreloginRequest {
    std::uint8_t Encryption = 0;
};

// What the server offers: no TLS, TLS for the login unless the client asks for more, or TLS
// for every connection's whole session.
enum class TlsMode : std::uint8_t { None, Login, Full };

// What one connection does after PRELOGIN.
enum class TlsUse : std::uint8_t {
    None,      // everything in the clear
    LoginOnly, // LOGIN7 inside TLS, the rest in the clear
    Session,   // everything inside TLS
    Refused,   // the client cannot encrypt and the server requires it: its login is refused
};

struct EncryptionChoice {
    std::uint8_t Answer = TdsEncrypt::NotSupported;
    TlsUse Use = TlsUse::None;
};

// The server's answer to a client's encryption byte, as SQL Server decides it.
EncryptionChoice ChooseEncryption(TlsMode Mode, std::uint8_t Requested);

// Throws MalformedMessage when the option table points outside the message.
PreloginRequest ParsePrelogin(std::string_view Payload);

// Version 15.0.2000.0, the given encryption byte, no instance, no MARS.
std::string PreloginResponse(std::uint8_t Encryption);

struct Login7 {
    std::uint32_t TdsVersion = 0;
    std::uint32_t PacketSize = 0;
    std::string HostName;
    std::string UserName;
    std::string Password;
    std::string AppName;
    std::string ServerName;
    std::string ClientInterface;
    std::string Language;
    std::string Database;
};

// Texts are returned as UTF-8, the password de-obfuscated. Throws MalformedMessage.
Login7 ParseLogin7(std::string_view Payload);

// Undoes the LOGIN7 password scrambling: XOR with 0xA5, then swap the nibbles.
std::string DeobfuscatePassword(std::string_view Scrambled);

} // namespace zz
