#include "feed/TdsLogin.h"

#include "feed/ByteReader.h"
#include "feed/Ucs2.h"

namespace zz {

namespace {

constexpr std::uint8_t PreloginEncryption = 0x01;
constexpr std::uint8_t PreloginTerminator = 0xFF;
// Fixed part of LOGIN7 up to and including cbSSPILong (TDS 7.2+).
constexpr std::size_t Login7FixedSize = 94;

// One of the (offset, length in characters) text references of the LOGIN7 fixed part.
std::string TextAt(std::string_view Payload, ByteReader& Fixed, bool Scrambled = false) {
    const std::size_t Offset = Fixed.U16();
    // The length counts UTF-16 code units, so 5 characters span 10 bytes.
    const std::size_t Bytes = std::size_t{Fixed.U16()} * 2;
    // The subtraction keeps Offset + Bytes from overflowing. For example, offset 90 with 10 bytes
    // in a 96-byte payload is rejected, since 10 > 6.
    if (Offset > Payload.size() || Bytes > Payload.size() - Offset)
        throw MalformedMessage("LOGIN7 text outside the message");
    const std::string_view Raw = Payload.substr(Offset, Bytes);
    return Utf16ToUtf8(Scrambled ? DeobfuscatePassword(Raw) : Raw);
}

} // namespace

PreloginRequest ParsePrelogin(std::string_view Payload) {
    PreloginRequest Request;
    ByteReader Options(Payload);
    // Each option is a token byte followed by a big-endian offset and length, repeated until the
    // terminator token.
    for (std::uint8_t Token = Options.U8(); Token != PreloginTerminator; Token = Options.U8()) {
        const std::size_t Offset = Options.U16BE();
        const std::size_t Length = Options.U16BE();
        // Every option is range-checked, even ones that are ignored. Only the first byte of an
        // encryption option is used, and a later duplicate overwrites an earlier one.
        if (Offset > Payload.size() || Length > Payload.size() - Offset)
            throw MalformedMessage("PRELOGIN option outside the message");
        if (Token == PreloginEncryption && Length >= 1)
            Request.Encryption = static_cast<std::uint8_t>(Payload[Offset]);
    }
    return Request;
}

EncryptionChoice ChooseEncryption(TlsMode Mode, std::uint8_t Requested) {
    using namespace TdsEncrypt;
    // Any byte but NotSupported counts as able to encrypt, including values above Required.
    const bool CanEncrypt = Requested != NotSupported;
    switch (Mode) {
    case TlsMode::None:
        return {NotSupported, TlsUse::None};
    case TlsMode::Login:
        if (!CanEncrypt)
            return {NotSupported, TlsUse::None};
        // In Login mode, a client sending Off gets TLS for LOGIN7 only. Any other encrypting byte
        // gets TLS for the whole session.
        return Requested == Off ? EncryptionChoice{Off, TlsUse::LoginOnly}
                                : EncryptionChoice{On, TlsUse::Session};
    case TlsMode::Full:
        // Full mode always answers Required. A client that cannot encrypt is marked Refused, and
        // its login is refused later.
        return {Required, CanEncrypt ? TlsUse::Session : TlsUse::Refused};
    }
    // Reached only by a TlsMode value outside the three listed; it yields NotSupported with
    // TlsUse::None.
    return {};
}

std::string PreloginResponse(std::uint8_t Encryption) {
    const char Bytes[] = {
        0x00,
        0x00,
        0x1a,
        0x00,
        0x06, // VERSION
        0x01,
        0x00,
        0x20,
        0x00,
        0x01, // ENCRYPTION
        0x02,
        0x00,
        0x21,
        0x00,
        0x01, // INSTOPT
        0x03,
        0x00,
        0x22,
        0x00,
        0x00, // THREADID (empty)
        0x04,
        0x00,
        0x22,
        0x00,
        0x01,   // MARS
        '\xff', //
        0x0f,
        0x00,
        0x07,
        '\xd0',
        0x00,
        0x00,                          // 15.0.2000.0
        static_cast<char>(Encryption), //
        0x00,                          // instance accepted
        0x00,                          // MARS off
    };
    return std::string(Bytes, sizeof Bytes);
}

Login7 ParseLogin7(std::string_view Payload) {
    ByteReader Fixed(Payload);
    const std::uint32_t Length = Fixed.U32();
    // The declared length must cover the fixed part and fit inside the payload.
    if (Length > Payload.size() || Length < Login7FixedSize)
        throw MalformedMessage("bad LOGIN7 length");
    // Bytes beyond the declared length are cut off, so TextAt rejects references past it.
    Payload = Payload.substr(0, Length);
    Login7 Login;
    Login.TdsVersion = Fixed.U32();
    Login.PacketSize = Fixed.U32();
    Fixed.Skip(4 + 4 + 4 + 4 + 4 + 4); // program version, PID, connection ID, flags, zone, LCID
    Login.HostName = TextAt(Payload, Fixed);
    Login.UserName = TextAt(Payload, Fixed);
    // Only the password is unscrambled before the UTF-16 conversion.
    Login.Password = TextAt(Payload, Fixed, true);
    Login.AppName = TextAt(Payload, Fixed);
    Login.ServerName = TextAt(Payload, Fixed);
    // The extension offset is skipped, not followed.
    Fixed.Skip(4); // extension offset
    Login.ClientInterface = TextAt(Payload, Fixed);
    Login.Language = TextAt(Payload, Fixed);
    Login.Database = TextAt(Payload, Fixed);
    return Login;
}

std::string DeobfuscatePassword(std::string_view Scrambled) {
    std::string Plain(Scrambled);
    for (char& C : Plain) {
        const auto B = static_cast<std::uint8_t>(static_cast<std::uint8_t>(C) ^ 0xA5);
        // For example, byte 0xB6 XOR 0xA5 is 0x13, and swapping the nibbles gives 0x31.
        C = static_cast<char>(static_cast<std::uint8_t>((B << 4) | (B >> 4)));
    }
    return Plain;
}

} // namespace zz
