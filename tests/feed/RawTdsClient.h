// A bare TCP client that speaks TDS byte by byte, for the robustness tests.
#pragma once

#include "TdsRequests.h"

#include <optional>
#include <string>
#include <string_view>

namespace zz::test {

class RawTdsClient {
public:
    explicit RawTdsClient(int Port);
    ~RawTdsClient();
    RawTdsClient(const RawTdsClient&) = delete;
    RawTdsClient& operator=(const RawTdsClient&) = delete;

    void Send(std::string_view Bytes);
    void SendMessage(std::uint8_t Type, std::string_view Payload) { Send(Packets(Type, Payload)); }
    // One whole server message (payload of its packets), or nothing when the server closes
    // the connection first.
    std::optional<std::string> ReadMessage();
    // Whether the server closes the connection (reading and dropping whatever comes first).
    bool ServerCloses();
    // PRELOGIN and LOGIN7; true when the login was accepted.
    bool Login(const LoginFields& Fields);
    // Closes the socket at once, dropping whatever is still unread.
    void Abort();

private:
    bool ReadExactly(char* Out, std::size_t Count);

    int Fd = -1;
};

} // namespace zz::test
