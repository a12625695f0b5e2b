/*
 * Dispatches zozuzizu-inspect's commands. The first argument picks an entry in Commands,
 * TCommandLine parses the rest against that entry's syntax, and the entry's function runs with the
 * result. Help and usage are handled before any parsing. Every exception becomes an exit status
 * plus a message on stderr: EUsageError gives 2, and any other std::exception gives 1.
 */
#include "inspect/InspectCommands.h"

#include "inspect/CheckCommand.h"
#include "inspect/CommandLine.h"
#include "inspect/Console.h"
#include "inspect/FirstRunCommand.h"
#include "inspect/QueriesCommand.h"
#include "inspect/QueueCommand.h"
#include "inspect/SettingsCommands.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace zz {

namespace {

// Printed whole: to stdout when help is asked for, and to stderr when no command is given.
constexpr const char* Usage =
    R"(zozuzizu-inspect: prints what the notifier would do, as JSON on stdout

Commands:
  settings --dir DIR
      The four settings records as they are loaded from DIR/settings.ini:
      {"AlertOptions": bit set (bit n = option ordinal n: aoWin95 1, aoWin98 2, aoWinME 3,
       aoWinNTWrk 4, aoWinNTSrv 5, aoWin2000Wrk 6, aoWin2000Srv 7, aoWinXP 8,
       aoWin2003Srv 9, aoWormsFixes 20),
       "AlertMethod": {"AlertUser", "PopupTimeout"}, "Sounds": {"PlaySound", "SoundFile"},
       "Schedule": {"Daily", "Weekly", "Automatic", "DailyHour", "DailyMinute",
       "WeeklyHour", "WeeklyMinute", "CheckInterval", "ScheduledDay"}}
      A missing file gives the defaults.
  read-setting --file F SECTION KEY
      Prints the value of KEY in SECTION of the settings file F as plain text and a newline;
      an empty line when the file, section or key is missing.
  write-setting --file F SECTION KEY VALUE
      Stores VALUE under KEY in SECTION of F, creating file, section and key as needed.
      Fails with "Unable to write to F" when F or its folder is read-only.
  queries --dir DIR [--queue FILE | --date YYYY-MM-DD]
      {"UpdatesSQL", "VirusSQL"}: the two query texts a check would send, built from the
      alert options in DIR/settings.ini and the records of the queue FILE (default: the queue
      file of --date, default today, in DIR/Temp; a missing day's file is an empty queue).
      "@NULL" stands for a query that would not run. Nothing is deleted.
  queue FILE
      The records of the queue file FILE, in file order, as a JSON array of
      {"Title", "Alert", "ID", "IsVirus", "Shown", "DetailURL"}. Whole 512-byte records
      only; a shorter piece at the end is ignored. Nothing is deleted.
  first-run --facts FILE
      {"family", "productType", "keys"}: the Windows version and edition codes of the
      described system, and the "Alerts" keys a first run would set to "1", in order.
      Nothing is written. FILE is a JSON object with any of these members; a missing one
      takes the default shown:
        "PlatformId": 0            1: Windows 95 line, 2: NT line, else not Windows
        "MajorVersion": 0, "MinorVersion": 0
        "CSDVersion": ""           service-pack text, as GetVersionEx reports it
        "Kernel32Version": 0       Windows 95 line: kernel32 product version, major part
                                   in the high 16 bits (4.90 is 262234)
        "ExtendedOk": false        whether the extended version record could be read;
        "ProductType": 0             its product type (1 workstation, 2 domain controller,
        "SuiteMask": 0               3 server) and suite mask (0x2 enterprise, 0x80
                                     datacenter, 0x200 personal) count only when true
        "RegistryProductType": ""  ProductOptions "ProductType" (WINNT, LANMANNT, SERVERNT)
        "RegistryCSDVersion": 0    Windows "CSDVersion" (0x600 = 1536 is service pack 6)
      Numbers are non-negative integers within their field's range. A CSDVersion code
      whose hexadecimal digits hold a letter fails on Windows NT 4.0 with
      "'%s' is not a valid integer value".
  check --dir DIR
      Runs one real check as the notifier does: options from DIR/settings.ini, exclusions
      from today's queue file in DIR/Temp (read, not deleted), the built-in database server
      (FreeTDS's port: 1433, or the TDSPORT environment variable). Prints
      {"UpdatesSQL", "VirusSQL", "records": [as for queue], "events": [{"type",
      "message"}], "WParam", "LParam"}, the event-log entries being captured, not logged.
      Exit status 0 when the server was reached, 1 when not, 2 when there is nothing to
      check (no Windows version and no worm and virus fixes chosen).

Options take their value as "--name VALUE" or "--name=VALUE"; "--" ends the options.
Errors go to stderr. Exit status: 0 success, 1 failure, 2 wrong usage.
)";

// Syntax is laid out as {Options, Required, Operands}. Run receives the parsed line and returns
// the exit status.
struct TCommand {
    std::string_view Name;
    TCommandSyntax Syntax;
    int (*Run)(const TCommandLine& Args);
};

// Every command requires each option it accepts, except queries, whose --queue and --date are
// optional. queue takes one operand and no options.
const TCommand Commands[] = {
    {"settings", {{"dir"}, {"dir"}, {}}, InspectSettings},
    {"read-setting", {{"file"}, {"file"}, {"SECTION", "KEY"}}, InspectReadSetting},
    {"write-setting", {{"file"}, {"file"}, {"SECTION", "KEY", "VALUE"}}, InspectWriteSetting},
    {"queries", {{"dir", "queue", "date"}, {"dir"}, {}}, InspectQueries},
    {"queue", {{}, {}, {"FILE"}}, InspectQueue},
    {"first-run", {{"facts"}, {"facts"}, {}}, InspectFirstRun},
    {"check", {{"dir"}, {"dir"}, {}}, InspectCheck},
};

bool AsksForHelp(const std::vector<std::string>& Args) {
    // Only arguments before a "--" are searched. "read-setting --file F -- -h KEY" therefore reads
    // a section named "-h" instead of printing help.
    const auto End = std::ranges::find(Args, "--");
    return std::find_if(Args.begin(), End, [](const std::string& Arg) {
               return Arg == "--help" || Arg == "-h";
           }) != End;
}

} // namespace

int RunInspectCommand(const std::vector<std::string>& Args) {
    if (Args.empty()) {
        std::fputs(Usage, stderr);
        return 2;
    }
    // Help comes before every other check, even of an unknown command or bad options: "nosuch
    // --help" prints the usage and exits 0.
    if (AsksForHelp(Args) || Args[0] == "help") {
        std::fputs(Usage, stdout);
        return 0;
    }
    // Commands are matched by exact name only.
    const auto Command = std::ranges::find(Commands, Args[0], &TCommand::Name);
    if (Command == std::end(Commands)) {
        PrintError("zozuzizu-inspect: unknown command \"" + Args[0] + "\" (see --help)\n");
        return 2;
    }
    try {
        // The command also runs inside the try. An EUsageError it throws, such as one from
        // Required, therefore also exits with 2.
        const TCommandLine Line(Command->Syntax, {Args.begin() + 1, Args.end()});
        return Command->Run(Line);
    } catch (const EUsageError& Error) {
        PrintError("zozuzizu-inspect " + Args[0] + ": " + Error.what() + " (see --help)\n");
        return 2;
    } catch (const std::exception& Error) {
        // Other errors carry their own wording and are printed without the command name or a hint.
        PrintError(std::string(Error.what()) + '\n');
        return 1;
    }
}

} // namespace zz
