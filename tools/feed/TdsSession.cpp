/*
 * Runs one client connection through PRELOGIN, LOGIN7 and then SQL batches and RPC calls, turning
 * each complete message into response packets that collect in Output. OnMessage drives a phase
 * machine; in Ready it hands requests to Request, which builds an Answer through Batch or Rpc and
 * either releases it at once or holds it as Delayed until OnTimer finds it due. While an answer is
 * held, later requests wait in Queued and run in order after it, and an attention message drops
 * both. Prepared statement texts live in Handles for the life of the session, and every logged
 * entry goes to the StatementLog through Record.
 */
#include "feed/TdsSession.h"

#include "common/AppConst.h"
#include "feed/ByteReader.h"
#include "feed/RequestRunner.h"
#include "feed/SameName.h"
#include "feed/TdsLogin.h"
#include "feed/Ucs2.h"

#include <algorithm>
#include <array>

namespace zz {

namespace {

// Class passed with every 18456 login error; the database error uses 11 instead.
constexpr std::uint8_t LoginFailedClass = 14;
// Requests that arrive while an answer is held back wait in line, within bounds.
constexpr std::size_t MaxQueued = 64;
// Statements prepared and never unprepared stay with the connection, within bounds too.
constexpr std::size_t MaxPrepared = 1024;

// The highest version this server speaks that is not above the client's.
std::optional<std::uint32_t> NegotiatedVersion(std::uint32_t Client) {
    // Must stay in descending order, because the loop returns the first version the client
    // reaches: a client between V7_3A and V7_3B gets V7_3A, and one below V7_2 gets nullopt.
    constexpr std::array<std::uint32_t, 4> Versions{TdsVersion::V7_4, TdsVersion::V7_3B,
                                                    TdsVersion::V7_3A, TdsVersion::V7_2};
    for (std::uint32_t Version : Versions)
        if (Client >= Version)
            return Version;
    return std::nullopt;
}

// A requested size of 0 takes the default; any other request is forced into [MinSize, MaxSize], so
// a huge request gets MaxSize rather than a refusal.
std::size_t NegotiatedPacketSize(std::uint32_t Requested) {
    if (Requested == 0)
        return TdsPacket::DefaultSize;
    return std::clamp<std::size_t>(Requested, TdsPacket::MinSize, TdsPacket::MaxSize);
}

// Returns null when the parameter is absent or is not text, such as NULL or an integer, so callers
// answer both cases as a missing parameter.
const std::string* TextParam(const RpcCall& Call, std::size_t Index) {
    if (Index >= Call.Params.size())
        return nullptr;
    return std::get_if<std::string>(&Call.Params[Index].Data);
}

// The handle is read from the first parameter; a NULL or text value counts as absent.
std::optional<std::int32_t> HandleParam(const RpcCall& Call) {
    if (Call.Params.empty())
        return std::nullopt;
    const auto* Number = std::get_if<std::int64_t>(&Call.Params[0].Data);
    if (!Number)
        return std::nullopt;
    return static_cast<std::int32_t>(*Number);
}

SqlError Missing(const RpcCall& Call, std::string_view Param) {
    return {201, "Procedure or function '" + Call.Name + "' expects parameter '" +
                     std::string(Param) + "', which was not supplied."};
}

SqlError UnknownHandle(std::int32_t Handle) {
    return {8179, "Could not find prepared statement with handle " + std::to_string(Handle) + "."};
}

// Closes the failed call with a DONEPROC carrying the error flag and puts the error on the log
// entry, so the call is still logged.
void AnswerError(TokenWriter& W, const SqlError& Error, LogEntry& Entry) {
    W.Error(Error.Number, 16, Error.Message);
    W.Done(TdsDone::DoneProc, TdsDone::Error);
    Entry.Error = Error;
}

} // namespace

// Spid is 51 plus the id modulo 30000: id 7 gives 58, and id 30000 wraps back to 51.
TdsSession::TdsSession(std::uint64_t Id, sqlite3* Db, const SessionConfig& Config,
                       StatementLog* Log)
    : Id(Id), Spid(static_cast<std::uint16_t>(51 + Id % 30000)), Db(Db), Config(Config), Log(Log) {}

// Messages in Prelogin and Login must be of the expected type or the connection ends; in Silent
// and Closing every message is dropped unanswered.
void TdsSession::OnMessage(TdsMessage Message, Clock::time_point Now) {
    switch (State) {
    case Phase::Prelogin: {
        if (Message.Type != TdsPacket::Prelogin)
            throw MalformedMessage("expected PRELOGIN");
        const auto Choice = ChooseEncryption(Config.Tls, ParsePrelogin(Message.Payload).Encryption);
        Send(PreloginResponse(Choice.Answer));
        Encryption = Choice.Use;
        State = Phase::Login;
        return;
    }
    case Phase::Login:
        if (Message.Type != TdsPacket::Login7)
            throw MalformedMessage("expected LOGIN7");
        Login(Message.Payload);
        return;
    case Phase::Silent:
    case Phase::Closing:
        return;
    case Phase::Ready:
        break;
    }
    // Attention is handled even while an answer is held, since it is what cancels that answer.
    if (Message.Type == TdsPacket::Attention) {
        Attention();
    } else if (Delayed) {
        // Bytes are counted before the check, so the message that would pass either limit ends the
        // connection instead of being queued.
        QueuedBytes += Message.Payload.size();
        if (Queued.size() == MaxQueued || QueuedBytes > TdsPacket::MaxMessage)
            throw MalformedMessage("too many requests in line");
        Queued.push_back(std::move(Message));
    } else {
        Request(Message, Now);
    }
}

// Checks run in order: refused encryption, bad fault list, silent login, credentials, version,
// database. A wrong password is therefore reported as a plain login failure even when the version
// is also unsupported.
void TdsSession::Login(std::string_view Payload) {
    const Login7 Request = ParseLogin7(Payload);
    const std::string Failed = "Login failed for user '" + Request.UserName + "'.";
    TokenWriter W;
    if (Encryption == TlsUse::Refused) {
        W.Error(18456, LoginFailedClass, Failed + " This server requires an encrypted connection.");
        return Refuse(W);
    }
    Faults Chosen = Config.Defaults;
    // An application name with the fault prefix replaces the configured defaults entirely,
    // starting from an empty Faults before the list is parsed.
    if (Request.AppName.starts_with(FaultAppPrefix)) {
        Chosen = Faults{};
        if (auto Error = ParseFaultList(
                std::string_view(Request.AppName).substr(FaultAppPrefix.size()), Chosen)) {
            W.Error(18456, LoginFailedClass, "Bad fault list in the application name: " + *Error);
            return Refuse(W);
        }
    }
    // A silent login gets no answer at all, and every later message is ignored.
    if (Chosen.SilentLogin) {
        State = Phase::Silent;
        return;
    }
    const auto Version = NegotiatedVersion(Request.TdsVersion);
    if (Chosen.RefuseLogin || Request.UserName != Config.User ||
        Request.Password != Config.Password) {
        W.Error(18456, LoginFailedClass, Failed);
        return Refuse(W);
    }
    if (!Version) {
        W.Error(18456, LoginFailedClass, Failed + " This server speaks TDS 7.2 to 7.4 only.");
        return Refuse(W);
    }
    // An empty database name is accepted; otherwise it must match DBCatalog by SameName, or two
    // errors are sent before refusing.
    if (!Request.Database.empty() && !SameName(Request.Database, DBCatalog)) {
        W.Error(4060, 11,
                "Cannot open database \"" + Request.Database +
                    "\" requested by the login. The login failed.");
        W.Error(18456, LoginFailedClass, Failed);
        return Refuse(W);
    }
    PacketSize = NegotiatedPacketSize(Request.PacketSize);
    W.EnvChange(TdsEnv::Database, DBCatalog, "master");
    W.EnvChangeCollation();
    W.LoginAck(*Version);
    W.EnvChange(TdsEnv::PacketSize, std::to_string(PacketSize),
                std::to_string(TdsPacket::DefaultSize));
    W.Done(TdsDone::Done, 0);
    Send(W.Bytes());
    // Faults take effect only once the login has been answered successfully.
    Active = Chosen;
    State = Phase::Ready;
}

// Ends the refusal with an error DONE and marks the session Closing, so the connection ends after
// this output.
void TdsSession::Refuse(TokenWriter& W) {
    W.Done(TdsDone::Done, TdsDone::Error);
    Send(W.Bytes());
    State = Phase::Closing;
}

void TdsSession::Request(const TdsMessage& Message, Clock::time_point Now) {
    Answer Reply;
    if (Message.Type == TdsPacket::SqlBatch)
        Reply = Batch(Message.Payload);
    else if (Message.Type == TdsPacket::Rpc)
        Reply = Rpc(Message.Payload);
    else
        throw MalformedMessage("unexpected message type");
    // An answer is held back only when a fault matched and a positive delay is configured;
    // otherwise it goes out now.
    if (Reply.Delay && Active.DelayMs > 0)
        Delayed = Pending{std::move(Reply), Now + std::chrono::milliseconds(Active.DelayMs)};
    else
        Release(Reply);
}

TdsSession::Answer TdsSession::Batch(std::string_view Payload) {
    const std::string Text = Utf16ToUtf8(SkipAllHeaders(Payload));
    TokenWriter W;
    // A batch ends its statements with DONE tokens rather than DONEINPROC, since it is not inside
    // a procedure call.
    RunResult Result = RequestRunner(Db, Active, TextSize).Run(Text, W, TdsDone::Done);
    LogEntry Entry;
    Entry.Kind = "batch";
    Entry.Text = Text;
    Entry.Results = std::move(Result.Results);
    Entry.Error = Result.Error;
    return {W.Bytes(), Result.CutAt, {std::move(Entry)}, Result.FaultMatched};
}

// Every call of one RPC message writes into a single TokenWriter, so DONE_MORE links them into one
// response; the loop stops at the first call whose output was cut.
TdsSession::Answer TdsSession::Rpc(std::string_view Payload) {
    Answer Reply;
    TokenWriter W;
    for (const RpcCall& Each : ParseRpc(Payload))
        if (!Call(Each, W, Reply))
            break;
    Reply.Bytes = W.Bytes();
    return Reply;
}

// Builds one log entry per call, except Unprepare, and adds the call's tokens to W.
bool TdsSession::Call(const RpcCall& Each, TokenWriter& W, Answer& Reply) {
    LogEntry Entry;
    Entry.Kind = Each.Name;
    RequestRunner Runner(Db, Active, TextSize);
    std::optional<RunResult> Result;
    const std::string* Text = nullptr;
    switch (Each.Proc) {
    case RpcProc::ExecuteSql:
        if (!(Text = TextParam(Each, 0))) {
            AnswerError(W, Missing(Each, "@statement"), Entry);
            break;
        }
        Result = Runner.Run(*Text, W, TdsDone::DoneInProc);
        break;
    case RpcProc::PrepExec:
    case RpcProc::Prepare:
        // Both procedures take the statement text from the third parameter.
        if (!(Text = TextParam(Each, 2))) {
            AnswerError(W, Missing(Each, "@stmt"), Entry);
            break;
        }
        // Prepared handles are never reused, so a full table refuses new statements until some are
        // unprepared.
        if (Handles.size() >= MaxPrepared) {
            AnswerError(W,
                        {701, "There is insufficient system memory in resource pool 'default' to "
                              "run this query."},
                        Entry);
            break;
        }
        // The handle is stored before the statement runs, so it stays valid even when the run or
        // description fails.
        Entry.Handle = NextHandle++;
        Handles[*Entry.Handle] = *Text;
        Result = Each.Proc == RpcProc::Prepare ? Runner.Describe(*Text, W)
                                               : Runner.Run(*Text, W, TdsDone::DoneInProc);
        break;
    case RpcProc::Execute:
    case RpcProc::Unprepare: {
        Entry.Handle = HandleParam(Each);
        // The lookup is skipped when no handle was given, leaving Found at end.
        const auto Found = Entry.Handle ? Handles.find(*Entry.Handle) : Handles.end();
        if (!Entry.Handle) {
            AnswerError(W, Missing(Each, "@handle"), Entry);
        } else if (Found == Handles.end()) {
            AnswerError(W, UnknownHandle(*Entry.Handle), Entry);
        } else if (Each.Proc == RpcProc::Unprepare) {
            Handles.erase(Found);
            W.ReturnStatus(0);
            W.Done(TdsDone::DoneProc, 0);
            return true; // the driver's own housekeeping, not a statement: not logged
        } else {
            Text = &Found->second;
            Result = Runner.Run(*Text, W, TdsDone::DoneInProc);
        }
        break;
    }
    case RpcProc::Other:
        AnswerError(W, {2812, "Could not find stored procedure '" + Each.Name + "'."}, Entry);
        break;
    }
    // For Execute the logged text is the stored statement of the handle, not anything the client
    // sent.
    if (Text)
        Entry.Text = *Text;
    if (Result) {
        Entry.Results = std::move(Result->Results);
        Entry.Error = Result->Error;
        // Delay only ever turns on, so one matching call delays the whole RPC response.
        Reply.Delay = Reply.Delay || Result->FaultMatched;
        // A cut answer gets no return status or DONEPROC, and the entry is logged before the loop
        // stops.
        if (Result->CutAt) {
            Reply.CutAt = Result->CutAt;
            Reply.Entries.push_back(std::move(Entry));
            return false;
        }
        W.ReturnStatus(0);
        // The new handle goes back as a return value named after the first parameter.
        if (Each.Proc == RpcProc::PrepExec || Each.Proc == RpcProc::Prepare)
            W.ReturnValue(0, Each.Params[0].Name, *Entry.Handle);
        W.Done(TdsDone::DoneProc, Result->Failed ? TdsDone::Error : 0);
    }
    Reply.Entries.push_back(std::move(Entry));
    return true;
}

// A held answer is logged as cancelled and replaced by a bare DONE, so the client still gets one
// response for that request before the attention acknowledgement.
void TdsSession::Attention() {
    if (Delayed) {
        Record(Delayed->Reply.Entries, true);
        Delayed.reset();
        TokenWriter Finished;
        Finished.Done(TdsDone::Done, 0);
        Send(Finished.Bytes());
    }
    // Waiting requests are dropped without being run or logged.
    Queued.clear();
    QueuedBytes = 0;
    TokenWriter Ack;
    Ack.Done(TdsDone::Done, TdsDone::Attention);
    Send(Ack.Bytes());
}

// After the due answer goes out, waiting requests run one by one until one is held again, the
// queue empties, or a cut answer moves the session to Closing.
void TdsSession::OnTimer(Clock::time_point Now) {
    if (!Delayed || Now < Delayed->Due)
        return;
    Answer Reply = std::move(Delayed->Reply);
    Delayed.reset();
    Release(Reply);
    while (!Delayed && !Queued.empty() && State == Phase::Ready) {
        TdsMessage Next = std::move(Queued.front());
        Queued.pop_front();
        QueuedBytes -= Next.Payload.size();
        Request(Next, Now);
    }
}

std::optional<TdsSession::Clock::time_point> TdsSession::Deadline() const {
    if (!Delayed)
        return std::nullopt;
    return Delayed->Due;
}

// Entries are logged before the bytes go out; a cut answer sends only its first CutAt bytes, marks
// the last packet incomplete and ends the session, dropping waiting requests.
void TdsSession::Release(Answer& Reply) {
    Record(Reply.Entries, false);
    if (Reply.CutAt) {
        Send(std::string_view(Reply.Bytes).substr(0, *Reply.CutAt), false);
        State = Phase::Closing;
        Queued.clear();
        return;
    }
    Send(Reply.Bytes);
}

// Appends to Output, which TakeOutput empties; nothing is written to a socket here.
void TdsSession::Send(std::string_view Message, bool Complete) {
    Output += SplitIntoPackets(Message, PacketSize, Spid, Complete);
}

// Each entry is copied so the Cancelled flag can be set without changing the caller's vector.
void TdsSession::Record(const std::vector<LogEntry>& Entries, bool Cancelled) {
    if (!Log)
        return;
    for (LogEntry Entry : Entries) {
        Entry.Cancelled = Cancelled;
        Log->Write(Id, Entry);
    }
}

} // namespace zz
