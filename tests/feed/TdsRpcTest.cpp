/*
 * Tests ParseRpc, which decodes an RPC request payload into a list of calls. Each call has a
 * RpcProc kind, a name, and parameters whose Data is monostate for a null, int64 for integers or a
 * string for text. Requests come from the TdsRequests builders, so both the byte layout and the
 * decoding are checked.
 */
#include "feed/TdsRpc.h"
#include "feed/ByteReader.h"

#include "TdsRequests.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

using test::IntArg;
using test::NTextArg;
using test::NVarCharArg;

const std::string Statement = "SELECT ID, Title, Alert FROM Alerts";

// Procedure id 13 is PrepExec. Its parameters here are a null INT handle with status 1, a null
// NTEXT and the statement as NTEXT.
TEST(RpcTest, PrepExecAsFreeTdsSendsIt) {
    const auto Calls = ParseRpc(
        test::RpcById(13, {IntArg(std::nullopt, 1), NTextArg(std::nullopt), NTextArg(Statement)}));
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Proc, RpcProc::PrepExec);
    EXPECT_EQ(Calls[0].Name, "sp_prepexec");
    ASSERT_EQ(Calls[0].Params.size(), 3u);
    EXPECT_EQ(Calls[0].Params[0].Status, 1);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Calls[0].Params[0].Data));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Calls[0].Params[1].Data));
    EXPECT_EQ(std::get<std::string>(Calls[0].Params[2].Data), Statement);
}

// Known ids get their standard names. By-name lookup ignores case but keeps the name as sent.
// Unknown names stay as they are, and unknown ids become "procedure N", both of kind Other.
TEST(RpcTest, ProceduresByIdAndByName) {
    const struct {
        std::string Payload;
        RpcProc Proc;
        std::string Name;
    } Cases[] = {
        {test::RpcByName("sp_execute", {IntArg(5)}), RpcProc::Execute, "sp_execute"},
        {test::RpcById(12, {IntArg(5)}), RpcProc::Execute, "sp_execute"},
        {test::RpcByName("SP_EXECUTE", {IntArg(5)}), RpcProc::Execute, "SP_EXECUTE"},
        {test::RpcById(15, {IntArg(5)}), RpcProc::Unprepare, "sp_unprepare"},
        {test::RpcById(
             11, {IntArg(std::nullopt, 1), NTextArg(std::nullopt), NTextArg(Statement), IntArg(1)}),
         RpcProc::Prepare, "sp_prepare"},
        {test::RpcByName("sp_who", {}), RpcProc::Other, "sp_who"},
        {test::RpcById(1, {}), RpcProc::Other, "procedure 1"},
    };
    for (const auto& [Payload, Proc, Name] : Cases) {
        const auto Calls = ParseRpc(Payload);
        ASSERT_EQ(Calls.size(), 1u) << Name;
        EXPECT_EQ(Calls[0].Proc, Proc) << Name;
        EXPECT_EQ(Calls[0].Name, Name);
    }
    // A negative INT must come back sign-extended in the int64.
    EXPECT_EQ(std::get<std::int64_t>(ParseRpc(test::RpcById(12, {IntArg(-3)}))[0].Params[0].Data),
              -3);
}

// Id 10 is ExecuteSql. The long text goes as 10000 UCS-2 bytes in ten 1000-byte chunks, and the
// 7-byte chunks split characters, so chunks must be joined before decoding.
TEST(RpcTest, ExecuteSqlWithNVarCharAndChunkedMaxText) {
    const std::string Long(5000, 'x');
    const struct {
        test::RpcArg Arg;
        std::string Text;
    } Cases[] = {
        {NVarCharArg(Statement, "@statement"), Statement},
        {test::PlpArg(Long, 1000, "@statement"), Long},
        {test::PlpArg(Statement, 7, "@statement"), Statement},
    };
    for (const auto& [Arg, Text] : Cases) {
        const auto Calls = ParseRpc(test::RpcById(10, {Arg}));
        EXPECT_EQ(Calls[0].Proc, RpcProc::ExecuteSql);
        EXPECT_EQ(Calls[0].Params[0].Name, "@statement");
        EXPECT_EQ(std::get<std::string>(Calls[0].Params[0].Data), Text);
    }
}

TEST(RpcTest, SeveralCallsInOneMessage) {
    // Dropping the first 22 bytes removes ALL_HEADERS, which only the first call carries. The
    // calls are joined by a 0xFF byte.
    const std::string Second = test::RpcById(15, {IntArg(2)}).substr(22);
    const auto Calls = ParseRpc(test::RpcById(15, {IntArg(1)}) + '\xff' + Second);
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(std::get<std::int64_t>(Calls[1].Params[0].Data), 2);
}

TEST(RpcTest, RejectsTruncatedOrUnreadableParameters) {
    const std::string Good = test::RpcById(13, {IntArg(std::nullopt, 1), NTextArg(Statement)});
    const std::string Xml = test::RpcById(10, {{"", 0, std::string("\xf1\x00", 2)}});
    // 23 cuts inside the procedure-id fields after the 22-byte ALL_HEADERS. 30 ends right after
    // the first parameter's name and status. The last cut loses the final byte of the statement.
    for (std::size_t Cut : {std::size_t{23}, std::size_t{30}, Good.size() - 1})
        EXPECT_THROW(ParseRpc(Good.substr(0, Cut)), MalformedMessage) << Cut;
    // A parameter of type 0xF1 has no reader and must throw, as must an INTN whose actual length
    // is 3.
    EXPECT_THROW(ParseRpc(Xml), MalformedMessage);
    EXPECT_THROW(ParseRpc(test::RpcById(10, {{"", 0, std::string("\x26\x04\x03\x01\x02\x03", 6)}})),
                 MalformedMessage)
        << "an integer of three bytes";
}

} // namespace
} // namespace zz
