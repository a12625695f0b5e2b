/*
 * Turns the words after the program name into one of five commands over the alert database: init,
 * add-update, add-virus, demo or serve. RunFeedCommand checks the command name, ParseOptions
 * builds a name-to-value map limited to that command's options, and Run dispatches. The add
 * commands build a NewAlert through ReadAlert and ReadOSList before any file is opened. Serve
 * assembles a SessionConfig, optional TLS credentials and a statement log for FeedServer. Problems
 * with the command line are thrown as UsageError and end with status 2, any other exception with
 * 1.
 */
#include "feed/FeedCommands.h"

#include "common/AppConst.h"
#include "feed/DemoData.h"
#include "feed/FeedDatabase.h"
#include "feed/FeedServer.h"
#include "feed/TlsCredentials.h"
#include "feed/Ucs2.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace zz {

namespace {

// Help text printed for --help (to stdout) and for an empty argument list (to stderr); nothing
// checks its option lists against CommandOptions, so the two must be changed together.
constexpr const char* Usage =
    R"(zozuzizu-feed: the sample alert database, speaking TDS on the loopback address

Commands:
  init --db FILE
      Creates tbl_Updates, tbl_UpdatesOS, tbl_OS (with operating systems 1 to 11) and
      tbl_Viruses in the SQLite file FILE. Harmless on a file already initialised.
  add-update --db FILE --title T --alert N --os ID,ID,... [--date "YYYY-MM-DD HH:MM:SS"] [--id N]
      Adds a security update for the listed operating systems and prints its ID.
  add-virus --db FILE --title T --alert N [--date "YYYY-MM-DD HH:MM:SS"] [--id N]
      Adds a virus alert and prints its ID.
      --date defaults to now (local time); --id (1 to 9223372036854775807) to the next free
      one; --alert is any 32-bit integer; titles are UTF-8 of any length.
  demo --db FILE
      Initialises FILE if needed and adds a day of updates and virus alerts dated today.
  serve --db FILE [--listen 127.0.0.1:PORT] [--log FILE] [--user U --password P]
        [--tls-cert FILE --tls-key FILE [--tls login|full]] [faults]
      Serves TDS 7.2 to 7.4 on a loopback address (default 127.0.0.1:1433; port 0 picks a
      free port) and prints "listening on 127.0.0.1:PORT" once ready. The login defaults to
      the notifier's built-in user and password; the database is zarevazura (or none).
      Text columns are NVARCHAR(4000), or NVARCHAR(MAX) when a value of the result is
      longer; SET TEXTSIZE n cuts NVARCHAR(MAX) values to n bytes for the session.
      --log appends one JSON line per statement received (a batch, or an RPC call of
      sp_executesql, sp_prepexec, sp_prepare, sp_execute or another procedure): time, conn,
      kind, text, handle, columns, rows (ID, Title, Alert in that order when present) or
      error, and cancelled when an attention came before the answer.
      --tls-cert and --tls-key (PEM files) let clients encrypt, as SQL Server does: with
      --tls login (the default) a client that can encrypt sends its login inside TLS and the
      rest in the clear, unless it asks for more; with --tls full every session runs inside
      TLS, and a client that cannot encrypt is refused at login.
      SIGTERM or SIGINT ends the server.

Faults (options of serve):
  --delay-ms N               hold each matching query's answer N ms (at most a day);
                             an attention meanwhile cancels it
  --drop-after-rows N        close the connection after N rows of a matching query
  --null-column NAME         send NULL in column NAME (declared nullable)
  --wrong-type-column NAME   send column NAME as the text "not-a-number", or a text column
                             as the integer 7
  --fault-on updates|virus|all
                             the queries the faults above apply to: over tbl_Updates, over
                             tbl_Viruses, or every query (default)
  --refuse-login             answer every login with error 18456
  --silent-login             accept TCP and PRELOGIN but never answer LOGIN7

  A client can choose its own faults with the application name of its login, e.g.
  "fault:delay-ms=60000,fault-on=virus" (ODBC: APP=...). The connection then has exactly
  the faults listed, in place of those given to serve.

Exit status: 0 success, 1 failure, 2 wrong usage.
)";

// Marks mistakes in the command line itself, so RunFeedCommand can add the help hint and return 2
// instead of 1; being a runtime_error, it must be caught before std::exception.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Options = std::map<std::string, std::string, std::less<>>;

// The options each command accepts, without their dashes; its keys are also the only command names
// RunFeedCommand lets through, which keeps the at() lookup in ParseOptions from throwing.
const std::map<std::string, std::set<std::string, std::less<>>, std::less<>> CommandOptions{
    {"init", {"db"}},
    {"add-update", {"db", "title", "alert", "os", "date", "id"}},
    {"add-virus", {"db", "title", "alert", "date", "id"}},
    {"demo", {"db"}},
    {"serve",
     {"db", "listen", "log", "user", "password", "delay-ms", "drop-after-rows", "null-column",
      "wrong-type-column", "fault-on", "refuse-login", "silent-login", "tls-cert", "tls-key",
      "tls"}},
};

bool TakesValue(std::string_view Name) {
    return Name != "refuse-login" && Name != "silent-login";
}

// Args[0] is the command, so options start at index 1. Each is --name=value, --name value or a
// bare flag, and a repeated option keeps its last value. A value is taken even when it starts with
// dashes: "--title --alert 3" sets title to "--alert", then rejects the stray 3.
Options ParseOptions(const std::string& Command, const std::vector<std::string>& Args) {
    const auto& Allowed = CommandOptions.at(Command);
    Options Result;
    for (std::size_t I = 1; I < Args.size(); ++I) {
        std::string_view Arg = Args[I];
        if (!Arg.starts_with("--"))
            throw UsageError("unexpected argument \"" + Args[I] + "\"");
        Arg.remove_prefix(2);
        const std::size_t Equals = Arg.find('=');
        const std::string Name(Arg.substr(0, Equals));
        if (!Allowed.contains(Name))
            throw UsageError(Command + " has no option --" + Name);
        if (Equals != std::string_view::npos) {
            Result[Name] = std::string(Arg.substr(Equals + 1));
        } else if (!TakesValue(Name)) {
            Result[Name] = "";
        } else {
            if (++I == Args.size())
                throw UsageError("--" + Name + " needs a value");
            Result[Name] = Args[I];
        }
    }
    return Result;
}

const std::string& Required(const Options& Given, const std::string& Name) {
    const auto Found = Given.find(Name);
    if (Found == Given.end())
        throw UsageError("--" + Name + " is required");
    return Found->second;
}

// from_chars takes only an optional minus sign and decimal digits, with no spaces or plus sign;
// out-of-range values report an error, and the End check rejects trailing text, so "12x" fails, as
// does "99999999999" for an int32.
template <typename Number> Number ParseNumber(const std::string& Name, const std::string& Text) {
    Number Value{};
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Text.empty() || Error != std::errc{} || End != Text.data() + Text.size())
        throw UsageError("--" + Name + " \"" + Text + "\" is not a valid number");
    return Value;
}

// The date is checked after defaulting, so a given --date and the current local time pass the same
// test; without --id the ID stays empty and the database chooses one.
NewAlert ReadAlert(const Options& Given) {
    NewAlert Alert;
    Alert.Title = Required(Given, "title");
    if (!IsValidUtf8(Alert.Title))
        throw UsageError("--title is not valid UTF-8");
    Alert.Alert = ParseNumber<std::int32_t>("alert", Required(Given, "alert"));
    Alert.DateAdded = Given.contains("date") ? Given.at("date") : LocalDateTimeNow();
    if (!IsValidDateTime(Alert.DateAdded))
        throw UsageError("--date \"" + Alert.DateAdded + "\" is not YYYY-MM-DD HH:MM:SS");
    if (Given.contains("id")) {
        Alert.ID = ParseNumber<std::int64_t>("id", Given.at("id"));
        if (*Alert.ID < 1)
            throw UsageError("--id must be 1 or more");
    }
    return Alert;
}

// Splits on commas: for "1,2" the first pass parses "1", the second finds no comma, clamps Comma
// to 3, parses "2" and sets Start to 4, ending the loop. Since the loop runs while Start is at
// most the size, an empty text, a trailing comma or ",," yields an empty piece that ParseNumber
// rejects. Repeated IDs are passed on.
std::vector<std::int64_t> ReadOSList(const std::string& Text) {
    std::vector<std::int64_t> IDs;
    std::size_t Start = 0;
    while (Start <= Text.size()) {
        const std::size_t Comma = std::min(Text.find(',', Start), Text.size());
        IDs.push_back(ParseNumber<std::int64_t>("os", Text.substr(Start, Comma - Start)));
        Start = Comma + 1;
    }
    return IDs;
}

int Serve(const Options& Given) {
    FeedDatabase Db(Required(Given, "db"), FeedDatabase::Access::ReadOnly);
    if (!Db.HasSchema())
        throw std::runtime_error(Given.at("db") + " is not a feed database; run init first");
    ListenAddress Address;
    if (Given.contains("listen")) {
        auto Parsed = ParseListenAddress(Given.at("listen"));
        if (auto* Error = std::get_if<std::string>(&Parsed))
            throw UsageError(*Error);
        Address = std::get<ListenAddress>(Parsed);
    }
    SessionConfig Config;
    Config.User = Given.contains("user") ? Given.at("user") : std::string(DBUser);
    Config.Password = Given.contains("password") ? Given.at("password") : std::string(DBPassword);
    // Fault options are picked out of the whole map, so their order on the command line does not
    // matter; flags are passed with no value, and a value SetFault rejects becomes a usage error.
    for (const auto& [Name, Value] : Given) {
        if (!IsFaultName(Name))
            continue;
        const auto Error =
            SetFault(Config.Defaults, Name,
                     FaultTakesValue(Name) ? std::optional<std::string_view>(Value) : std::nullopt);
        if (Error)
            throw UsageError(*Error);
    }
    std::optional<TlsCredentials> Certificate;
    // Any one of the three TLS options turns TLS on, and both --tls-cert and --tls-key are then
    // required, so --tls alone fails.
    if (Given.contains("tls-cert") || Given.contains("tls-key") || Given.contains("tls")) {
        const std::string& Mode = Given.contains("tls") ? Given.at("tls") : "login";
        if (Mode != "login" && Mode != "full")
            throw UsageError("--tls \"" + Mode + "\" is neither login nor full");
        const std::string& Cert = Required(Given, "tls-cert");
        Certificate.emplace(Cert, Required(Given, "tls-key"));
        Config.Tls = Mode == "full" ? TlsMode::Full : TlsMode::Login;
        // Config keeps a raw pointer into Certificate, which is declared before Server in this
        // scope and so is destroyed after it; Log is handled the same way.
        Config.Certificate = &*Certificate;
    }
    std::optional<StatementLog> Log;
    if (Given.contains("log"))
        Log.emplace(Given.at("log"));
    FeedServer Server(Db.Handle(), Config, Log ? &*Log : nullptr);
    const std::uint16_t Port = Server.Listen(Address);
    // Printed only after Listen has bound, so the port is the real one even when 0 asked for any
    // free port; flushed because stdout into a pipe is buffered and Run blocks until a signal.
    std::printf("listening on %s:%u\n", Address.Host.c_str(), static_cast<unsigned>(Port));
    std::fflush(stdout);
    Server.Run();
    return 0;
}

// Serve goes first because it opens the database read-only itself. The add commands parse every
// option before opening the file read-write, so a usage error never touches it, and read-write
// access does not create a missing file.
int Run(const std::string& Command, const Options& Given) {
    if (Command == "serve")
        return Serve(Given);
    const std::string& Path = Required(Given, "db");
    if (Command == "init" || Command == "demo") {
        FeedDatabase Db(Path, FeedDatabase::Access::Create);
        Db.CreateSchema();
        if (Command == "demo") {
            const std::string Day = LocalDateTimeNow().substr(0, 10);
            const DemoCounts Counts = AddDemoDay(Db, Day);
            std::printf("added %d updates and %d virus alerts dated %s\n", Counts.Updates,
                        Counts.Viruses, Day.c_str());
        }
        return 0;
    }
    const NewAlert Alert = ReadAlert(Given);
    const std::vector<std::int64_t> OSIDs =
        Command == "add-update" ? ReadOSList(Required(Given, "os")) : std::vector<std::int64_t>{};
    FeedDatabase Db(Path, FeedDatabase::Access::ReadWrite);
    if (!Db.HasSchema())
        throw std::runtime_error(Path + " is not a feed database; run init first");
    const std::int64_t ID =
        Command == "add-update" ? Db.AddUpdate(Alert, OSIDs) : Db.AddVirus(Alert);
    std::printf("%lld\n", static_cast<long long>(ID));
    return 0;
}

} // namespace

// Help and unknown-command checks run before any parsing; an empty argument list counts as wrong
// usage, while an explicit help request succeeds.
int RunFeedCommand(const std::vector<std::string>& Args) {
    if (Args.empty() || Args[0] == "--help" || Args[0] == "-h" || Args[0] == "help") {
        std::fputs(Usage, Args.empty() ? stderr : stdout);
        return Args.empty() ? 2 : 0;
    }
    if (!CommandOptions.contains(Args[0])) {
        std::cerr << "zozuzizu-feed: unknown command \"" << Args[0] << "\" (see --help)\n";
        return 2;
    }
    try {
        if (std::ranges::find(Args, "--help") != Args.end()) {
            std::fputs(Usage, stdout);
            return 0;
        }
        return Run(Args[0], ParseOptions(Args[0], Args));
    } catch (const UsageError& Error) {
        // Usage errors get the help hint and status 2.
        std::cerr << "zozuzizu-feed " << Args[0] << ": " << Error.what() << " (see --help)\n";
        return 2;
    } catch (const std::exception& Error) {
        // Anything else, such as a database or socket failure, gives status 1.
        std::cerr << "zozuzizu-feed " << Args[0] << ": " << Error.what() << "\n";
        return 1;
    }
}

} // namespace zz
