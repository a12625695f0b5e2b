// The two login messages: PRELOGIN (answered with no encryption) and LOGIN7.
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

struct PreloginRequest {
    std::uint8_t Encryption = 0;
};

// Throws MalformedMessage when the option table points outside the message.
PreloginRequest ParsePrelogin(std::string_view Payload);

// Version 15.0.2000.0, ENCRYPT_NOT_SUP, no instance, no MARS: this server never starts TLS.
std::string PreloginResponse();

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
