// TDS packet framing: reassembling client messages from packets and splitting server
// messages into packets of the negotiated size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zz {

namespace TdsPacket {
inline constexpr std::uint8_t SqlBatch = 0x01;
inline constexpr std::uint8_t Rpc = 0x03;
inline constexpr std::uint8_t TabularResult = 0x04;
inline constexpr std::uint8_t Attention = 0x06;
inline constexpr std::uint8_t Login7 = 0x10;
inline constexpr std::uint8_t Prelogin = 0x12;

inline constexpr std::uint8_t EndOfMessage = 0x01;
inline constexpr std::size_t HeaderSize = 8;
inline constexpr std::size_t MinSize = 512;
inline constexpr std::size_t DefaultSize = 4096;
inline constexpr std::size_t MaxSize = 32767;
// A client message larger than this ends the connection: no request of ours needs more.
inline constexpr std::size_t MaxMessage = 4 * 1024 * 1024;
} // namespace TdsPacket

struct TdsMessage {
    std::uint8_t Type = 0;
    std::string Payload;
};

class PacketReader {
public:
    void Feed(std::string_view Bytes) { Buffer.append(Bytes); }
    // The next complete message, if its last packet has arrived. Throws MalformedMessage
    // on a bad header (also a type this server does not serve, such as the TDS 5.0 login),
    // a change of type inside a message or an oversized message.
    std::optional<TdsMessage> Next();
    // The bytes received after the last complete packet.
    std::string TakeBuffered() { return std::exchange(Buffer, {}); }

private:
    std::string Buffer;
    TdsMessage Partial;
    bool InMessage = false;
};

// The message as packets of at most PacketSize bytes. The last packet carries the
// end-of-message flag unless Complete is false (a response cut off mid-stream).
std::string SplitIntoPackets(std::string_view Message, std::size_t PacketSize, std::uint16_t Spid,
                             bool Complete = true);

// The request text or call after the ALL_HEADERS block that every TDS 7.2+ request starts with.
std::string_view SkipAllHeaders(std::string_view Payload);

} // namespace zz
