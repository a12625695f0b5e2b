// Decoding of RPC requests: the procedure (by ID or name) and its parameters.
#pragma once

#include "feed/TdsTokens.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zz {

enum class RpcProc : std::uint8_t {
    ExecuteSql,
    Prepare,
    Execute,
    PrepExec,
    Unprepare,
    Other,
};

struct RpcParam {
    std::string Name;
    std::uint8_t Status = 0;
    // NULL, an integer, or text (UTF-8) for the character types.
    Value Data;
};

struct RpcCall {
    RpcProc Proc = RpcProc::Other;
    // "sp_prepexec" etc., or the name the client sent for any other procedure.
    std::string Name;
    std::vector<RpcParam> Params;
};

// All calls of one RPC message (after ALL_HEADERS). Throws MalformedMessage, also for a
// parameter type this server cannot read past.
std::vector<RpcCall> ParseRpc(std::string_view Payload);

} // namespace zz
