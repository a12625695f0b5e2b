/*
 * Checks the text of the autostart entry, the launcher entry and the D-Bus service file built for
 * an application, and how paths are quoted for their Exec lines. The first tests compare exact
 * strings for one plain folder and for single arguments. The validation test writes both entries
 * for folders full of awkward characters and runs desktop-file-validate on each. The StartCommands
 * fixture runs the generated start commands for real, through gio launch and a private
 * dbus-run-session. Scripts first on PATH log their arguments, and the tests poll those logs to
 * see which path ran; each test skips when a needed tool is absent.
 */
#include "platform/DesktopEntryFile.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

using namespace zz;
using namespace zz::test;
namespace fs = std::filesystem;

namespace {

// Folders the program may be extracted to: every character that the files' quoting handles.
const std::string AwkwardFolders[] = {
    "plain", "Velantis Zozuzizu", "it's \"quoted\"",  "back\\slash\\",
    "100%",  "$HOME and $(id)",   "a;b&c|d`e`*?#~<>", "tab\there",
};

// Only the folder varies between tests; the executable is always named zozuzizu inside it, and the
// expected texts find zozuzizu-svcman beside it.
TDesktopApplication ApplicationIn(const fs::path& Folder) {
    return {"com.velantis.Zozuzizu", "Velantis Zozuzizu", "TavrinService.service",
            Folder / "zozuzizu"};
}

// Polls Condition for a while, a guard against a hang only.
bool Eventually(const std::function<bool()>& Condition) {
    // Polls every 20 ms for up to 20 s. A deadline that has passed is only noticed after a failed
    // check, so a condition that is already true always succeeds.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Condition()) {
        if (std::chrono::steady_clock::now() > Deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Shell-quotes a path for the std::system command lines, so folder names with spaces, quotes or $
// stay one literal word.
std::string Quoted(const fs::path& Path) {
    return ShellWord(Path.native());
}

} // namespace

// Dots become slashes under a leading slash, and the hyphen becomes an underscore, since object
// path elements admit only letters, digits and underscores.
TEST(DesktopEntryFile, ObjectPathOfABusName) {
    EXPECT_EQ(ObjectPathOf("com.velantis.Zozuzizu"), "/com/velantis/Zozuzizu");
    EXPECT_EQ(ObjectPathOf("org.example.Two-Words"), "/org/example/Two_Words");
}

// Start is the script's first half: if import-environment succeeds, the shell is replaced by
// systemctl start. Otherwise it falls through to exec the svcman script ($1) with -- and the
// executable ($2). The word after the script becomes $0.
TEST(DesktopEntryFile, TheFilesOfAPlainFolder) {
    const TDesktopApplication Application = ApplicationIn("/opt/velantis");
    const std::string Start =
        "if systemctl --user import-environment DISPLAY WAYLAND_DISPLAY XAUTHORITY 2>/dev/null; "
        "then exec systemctl --user start TavrinService.service; fi; exec ";
    // The whole script is one double-quoted desktop Exec argument, so it is unescaped twice. The
    // file text \\"\\$1\\" loses one backslash level to the string escapes, giving \"\$1\". Exec
    // quoting then gives "$1" to /bin/sh. Plain paths stay unquoted here.
    EXPECT_EQ(AutostartEntryText(Application),
              "[Desktop Entry]\nType=Application\nName=Velantis Zozuzizu\n"
              "Icon=com.velantis.Zozuzizu\nExec=/bin/sh -c \"" +
                  Start +
                  "\\\\\"\\\\$1\\\\\" -- \\\\\"\\\\$2\\\\\"\" zozuzizu "
                  "/opt/velantis/zozuzizu-svcman /opt/velantis/zozuzizu\nNoDisplay=true\n"
                  "X-GNOME-HiddenUnderSystemd=true\nX-systemd-skip=true\n");
    // The launcher's Exec does not mention the folder at all. It asks the running bus name to
    // Activate with empty platform data, and DBusActivatable=true lets the desktop do the same by
    // name.
    EXPECT_EQ(LauncherEntryText(Application),
              "[Desktop Entry]\nType=Application\nName=Velantis Zozuzizu\n"
              "Icon=com.velantis.Zozuzizu\nExec=gdbus call --session --dest "
              "com.velantis.Zozuzizu --object-path /com/velantis/Zozuzizu --method "
              "org.freedesktop.Application.Activate \"@a{sv} {}\"\nDBusActivatable=true\n"
              "Categories=System;Monitor;\n");
    // Service files get no desktop unescaping, so the script is single-quoted and ShellWord quotes
    // every path, even plain ones. SystemdService names the unit the bus may hand the start to.
    EXPECT_EQ(DBusServiceText(Application),
              "[D-BUS Service]\nName=com.velantis.Zozuzizu\nExec=/bin/sh -c '" + Start +
                  "\"$1\" -- \"$2\"' zozuzizu '/opt/velantis/zozuzizu-svcman' "
                  "'/opt/velantis/zozuzizu'\nSystemdService=TavrinService.service\n");
}

TEST(DesktopEntryFile, ExecArgumentsQuotedAsTheEntriesAsk) {
    const struct {
        std::string Argument;
        std::string Expected;
    } Cases[] = {
        {"/usr/bin/zozuzizu", "/usr/bin/zozuzizu"},
        {"", "\"\""},
        {"/opt/Velantis Zozuzizu", "\"/opt/Velantis Zozuzizu\""},
        {"/opt/100%", "/opt/100%%"},
        {"/opt/100% done", "\"/opt/100%% done\""},
        {"/opt/$HOME", "\"/opt/\\\\$HOME\""},
        {"/opt/a\"b", "\"/opt/a\\\\\"b\""},
        {"/opt/a\\b", "\"/opt/a\\\\\\\\b\""},
        {"/opt/it's", "\"/opt/it's\""},
        {"/opt/`id`", "\"/opt/\\\\`id\\\\`\""},
        {"/opt/tab\there", "\"/opt/tab\\there\""},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(DesktopExecArgument(Case.Argument), Case.Expected) << Case.Argument;
    // ShellWord wraps the word in single quotes and writes an embedded ' as '\'' (close, escaped
    // quote, reopen); $HOME stays literal.
    EXPECT_EQ(ShellWord("/opt/it's $HOME"), "'/opt/it'\\''s $HOME'");
}

// desktop-file-validate, the freedesktop.org checker, accepts both entries wherever the
// program lies; the launcher under the name its D-Bus activation requires.
TEST(DesktopEntryFile, TheEntriesPassDesktopFileValidate) {
    // command -v fails with a nonzero status when the tool is not on PATH, and the test is skipped
    // rather than failed.
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
    TTempDir Dir;
    // All folders share one temporary directory; each pass overwrites the previous folder's entry
    // files.
    for (const std::string& Name : AwkwardFolders) {
        const TDesktopApplication Application = ApplicationIn(Dir.Path() / Name);
        for (const auto& [Kind, Text] :
             {std::pair{"autostart", AutostartEntryText(Application)},
              std::pair{"applications", LauncherEntryText(Application)}}) {
            // The file name is the bus name plus .desktop, which the launcher needs for
            // DBusActivatable.
            const fs::path Entry = Dir.Path() / Kind / "com.velantis.Zozuzizu.desktop";
            fs::create_directories(Entry.parent_path());
            std::ofstream(Entry) << Text;
            // desktop-file-validate can print warnings and hints yet still exit 0, so its output
            // is captured and must also be empty.
            const fs::path Output = Dir.Path() / "validate.txt";
            const std::string Validate =
                "desktop-file-validate " + Quoted(Entry) + " >" + Quoted(Output) + " 2>&1";
            EXPECT_EQ(std::system(Validate.c_str()), 0) << Name << "\n" << ReadFile(Output);
            EXPECT_EQ(ReadFile(Output), "") << Name << " " << Kind;
        }
    }
}

// The start commands run as the desktop runs them: the autostart entry through GLib's own
// launcher (gio launch), the D-Bus service file by a session bus (dbus-daemon). Where systemctl
// reaches a user manager they hand over the display and start the unit; where it does not,
// zozuzizu-svcman beside the executable runs the executable.
class StartCommands : public ::testing::Test {
protected:
    // The temporary bin goes first on PATH so the logging systemctl is found instead of the real
    // one. With no session bus address and no display inherited, only the private bus can be
    // reached. The XDG variables keep runtime, data and config lookups inside the temporary
    // directory.
    void SetUp() override {
        fs::create_directories(Dir.Path() / "bin");
        Env.Set("PATH", (Dir.Path() / "bin").string() + ":/usr/bin:/bin");
        Env.Set("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        Env.Set("DISPLAY", std::nullopt);
        Env.Set("XDG_RUNTIME_DIR", Dir.Path().string());
        Env.Set("XDG_DATA_HOME", (Dir.Path() / "data").string());
        Env.Set("XDG_CONFIG_HOME", (Dir.Path() / "config").string());
    }

    // A systemctl that notes its arguments, and answers as a user manager would or not. The
    // stand-ins end with a failure, so that the bus gives the start up at once rather than wait
    // for the name to be owned.
    void Systemctl(bool ManagerAnswers) {
        // The script appends each call's arguments as one line. With a manager, only
        // import-environment succeeds: for "--user import-environment DISPLAY ..." $2 is
        // import-environment. Every other call exits 1, including start.
        WriteScript(Dir.Path() / "bin" / "systemctl",
                    "#!/bin/sh\necho \"$@\" >> " + Quoted(SystemctlLog()) + "\n" +
                        (ManagerAnswers ? "[ \"$2\" = import-environment ] && exit 0\n" : "") +
                        "exit 1\n");
    }
    // The program's folder, with a zozuzizu-svcman that notes its arguments one a line.
    TDesktopApplication Installed(const std::string& Name) {
        // Each folder gets its own directory under opt, so its name reaches the commands
        // unchanged.
        const fs::path Folder = Dir.Path() / "opt" / Name;
        fs::create_directories(Folder);
        // The script writes to a .tmp file and renames it, so once the log exists it is complete;
        // the existence poll and the later read cannot see half a file.
        WriteScript(Folder / "zozuzizu-svcman",
                    "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + Quoted(SvcmanLog()) + ".tmp\nmv " +
                        Quoted(SvcmanLog()) + ".tmp " + Quoted(SvcmanLog()) + "\nexit 1\n");
        return ApplicationIn(Folder);
    }
    // Clears both logs before each run so the checks see only that run; removing a file that does
    // not exist is not an error.
    void Forget() {
        fs::remove(SystemctlLog());
        fs::remove(SvcmanLog());
    }

    // Runs the autostart entry's Exec; gio launch does not wait for it to end.
    void RunAutostart(const TDesktopApplication& Application) {
        const fs::path Entry = Dir.Path() / "com.velantis.Zozuzizu.desktop";
        std::ofstream(Entry) << AutostartEntryText(Application);
        const std::string Launch = "gio launch " + Quoted(Entry);
        // gio launch returns without waiting for the command, so callers must poll. A failed
        // ASSERT here leaves only this helper.
        ASSERT_EQ(std::system(Launch.c_str()), 0);
    }
    // Asks a session bus of its own, which reads only this service file, to start the name;
    // the bus ends with the request.
    void RunDBusExec(const TDesktopApplication& Application) {
        const fs::path Services = Dir.Path() / "services";
        fs::create_directories(Services);
        std::ofstream(Services / "com.velantis.Zozuzizu.service") << DBusServiceText(Application);
        // The private bus listens inside the temporary directory, reads services only from
        // Services, and its policy allows every send and every name.
        const fs::path Config = Dir.Path() / "bus.conf";
        std::ofstream(Config) << "<busconfig><type>session</type><listen>unix:dir="
                              << Dir.Path().string() << "</listen><auth>EXTERNAL</auth>"
                              << "<servicedir>" << Services.string() << "</servicedir>"
                              << "<policy context=\"default\"><allow send_destination=\"*\" "
                                 "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        const std::string Start =
            "dbus-run-session --config-file=" + Quoted(Config) +
            " -- dbus-send --session --print-reply --dest=org.freedesktop.DBus / "
            "org.freedesktop.DBus.StartServiceByName string:com.velantis.Zozuzizu uint32:0 "
            ">/dev/null 2>&1";
        // The result is not checked: the scripts exit with 1, so the start request fails. The logs
        // are what the tests inspect.
        std::system(Start.c_str());
    }

    fs::path SystemctlLog() const { return Dir.Path() / "systemctl.log"; }
    fs::path SvcmanLog() const { return Dir.Path() / "svcman.log"; }

    TTempDir Dir;
    TEnvironment Env;
};

TEST_F(StartCommands, WithoutAUserManagerSvcmanRunsTheNotifier) {
    if (std::system("command -v gio >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gio is not installed (libglib2.0-bin)";
    Systemctl(false);
    for (const std::string& Name : AwkwardFolders) {
        const TDesktopApplication Application = Installed(Name);
        // The svcman script prints each argument on its own line, so it receives exactly "--" and
        // the executable path.
        const std::string Expected = "--\n" + Application.Executable.string() + "\n";
        for (const bool Autostart : {true, false}) {
            SCOPED_TRACE(Name + (Autostart ? " (autostart)" : " (D-Bus)"));
            Forget();
            if (Autostart)
                RunAutostart(Application);
            else
                RunDBusExec(Application);
            EXPECT_TRUE(Eventually([&] { return fs::exists(SvcmanLog()); }));
            EXPECT_EQ(ReadFile(SvcmanLog()), Expected);
            // systemctl was asked only to import the environment; when that failed, start was
            // never tried.
            EXPECT_EQ(ReadFile(SystemctlLog()),
                      "--user import-environment DISPLAY WAYLAND_DISPLAY XAUTHORITY\n");
        }
    }
}

// Run with a single folder, since the quoted paths are not used when the manager answers.
TEST_F(StartCommands, WithAUserManagerTheUnitStartsAndSvcmanStaysOut) {
    if (std::system("command -v gio >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gio is not installed (libglib2.0-bin)";
    Systemctl(true);
    const std::string Expected = "--user import-environment DISPLAY WAYLAND_DISPLAY XAUTHORITY\n"
                                 "--user start TavrinService.service\n";
    const TDesktopApplication Application = Installed("Velantis Zozuzizu");
    for (const bool Autostart : {true, false}) {
        SCOPED_TRACE(Autostart ? "autostart" : "D-Bus");
        Forget();
        if (Autostart)
            RunAutostart(Application);
        else
            RunDBusExec(Application);
        // The start line is appended after the import line, so polling waits for both lines
        // together.
        EXPECT_TRUE(Eventually([&] { return ReadFile(SystemctlLog()) == Expected; }))
            << ReadFile(SystemctlLog());
        // exec replaced the shell with systemctl start, so svcman cannot run even though start
        // exits 1.
        EXPECT_FALSE(fs::exists(SvcmanLog()));
    }
}
