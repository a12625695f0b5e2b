/*
 * Reassembles client messages from TDS packets and cuts server messages into packets.
 * PacketReader::Next validates each buffered header and appends payloads to a partial message
 * until a packet carries the end-of-message flag. It then erases the bytes it used.
 * SplitIntoPackets writes tabular-result packets with numbered headers, and SkipAllHeaders steps
 * over the header block at the start of a request.
 */
#include "feed/TdsPackets.h"

#include "feed/ByteReader.h"

#include <algorithm>

namespace zz {

namespace {

// Status bits a client may set: end of message, ignore, and the two connection resets.
constexpr std::uint8_t ClientStatusBits = 0x1F;

// Anything else is not a message this server serves, so the header alone decides.
bool IsServedType(std::uint8_t Type) {
    return Type == TdsPacket::SqlBatch || Type == TdsPacket::Rpc || Type == TdsPacket::Attention ||
           Type == TdsPacket::Login7 || Type == TdsPacket::Prelogin;
}

} // namespace

std::optional<TdsMessage> PacketReader::Next() {
    std::size_t Used = 0;
    std::optional<TdsMessage> Done;
    // A finished message ends the loop, so later packets stay buffered for the next call.
    while (!Done && Buffer.size() - Used >= TdsPacket::HeaderSize) {
        ByteReader Header(std::string_view(Buffer).substr(Used, TdsPacket::HeaderSize));
        const std::uint8_t Type = Header.U8();
        const std::uint8_t Status = Header.U8();
        const std::size_t Length = Header.U16BE();
        // Headers are checked before the packet body arrives, so a bad header fails as soon as its
        // 8 bytes are in.
        if (Length < TdsPacket::HeaderSize || Length > TdsPacket::MaxSize)
            throw MalformedMessage("bad packet length");
        if (!IsServedType(Type) || (Status & ~ClientStatusBits) != 0)
            throw MalformedMessage("not a TDS request packet");
        if (InMessage && Type != Partial.Type)
            throw MalformedMessage("packet type changed inside a message");
        // An incomplete packet stays in Buffer. Partial and InMessage carry the message and its
        // type check across calls.
        if (Buffer.size() - Used < Length)
            break;
        // The limit counts payload only, accumulated over every packet of the message.
        if (Partial.Payload.size() + Length - TdsPacket::HeaderSize > TdsPacket::MaxMessage)
            throw MalformedMessage("message too large");
        Partial.Type = Type;
        Partial.Payload.append(Buffer, Used + TdsPacket::HeaderSize,
                               Length - TdsPacket::HeaderSize);
        InMessage = true;
        Used += Length;
        if (Status & TdsPacket::EndOfMessage) {
            Done = std::move(Partial);
            Partial = {};
            InMessage = false;
        }
    }
    // Used bytes are removed in one erase after the loop rather than per packet.
    Buffer.erase(0, Used);
    return Done;
}

std::string SplitIntoPackets(std::string_view Message, std::size_t PacketSize, std::uint16_t Spid,
                             bool Complete) {
    // Payload bytes per packet; a size of 4096 carries 4088.
    const std::size_t Chunk = PacketSize - TdsPacket::HeaderSize;
    std::string Out;
    Out.reserve(Message.size() + (Message.size() / Chunk + 1) * TdsPacket::HeaderSize);
    std::uint8_t PacketId = 1;
    std::size_t Pos = 0;
    // The do/while emits one header-only packet for an empty message, so the client still gets an
    // end-of-message.
    do {
        const std::size_t Size = std::min(Chunk, Message.size() - Pos);
        const bool Last = Pos + Size == Message.size();
        const std::size_t Length = Size + TdsPacket::HeaderSize;
        Out += static_cast<char>(TdsPacket::TabularResult);
        Out += static_cast<char>(Last && Complete ? TdsPacket::EndOfMessage : 0);
        // Length and Spid are written big-endian.
        Out += static_cast<char>(Length >> 8);
        Out += static_cast<char>(Length & 0xFF);
        Out += static_cast<char>(Spid >> 8);
        Out += static_cast<char>(Spid & 0xFF);
        // The packet id starts at 1 and, as a uint8_t, wraps to 0 after 255.
        Out += static_cast<char>(PacketId++);
        Out += '\0';
        Out.append(Message.substr(Pos, Size));
        Pos += Size;
    } while (Pos < Message.size());
    return Out;
}

std::string_view SkipAllHeaders(std::string_view Payload) {
    ByteReader Reader(Payload);
    const std::uint32_t Total = Reader.U32();
    // Total counts its own 4 bytes, so smaller values are rejected. A Total equal to the payload
    // size leaves an empty request.
    if (Total < 4 || Total > Payload.size())
        throw MalformedMessage("bad ALL_HEADERS length");
    return Payload.substr(Total);
}

} // namespace zz
