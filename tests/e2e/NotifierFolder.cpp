#include "NotifierFolder.h"

#include "alerts/AlertsQueue.h"
#include "alerts/QueueFile.h"
#include "platform/LocalDate.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace zz::e2e {

namespace fs = std::filesystem;

TNotifierFolder::TNotifierFolder(const std::string& Settings) {
    std::string Template = (fs::temp_directory_path() / "zz-notifier-XXXXXX").string();
    // mkdtemp rewrites the six X's in place, so Template's own buffer becomes the folder's name.
    if (!::mkdtemp(Template.data()))
        throw std::runtime_error("mkdtemp failed");
    Folder = Template;
    fs::copy_file(ZZ_NOTIFIER_EXE, Executable());
    fs::create_directory(Folder / "Temp");
    fs::create_directory(ConfigHome());
    fs::create_directory(Folder / "run");
    fs::create_directory(Folder / "bin");
    std::ofstream(Folder / "bin" / "xdg-open")
        << "#!/bin/sh\n{ env\n"
        // Read by the shell itself: a child reading it could catch the shell while it forks,
        // with every signal blocked for the moment.
        << "while read -r Line; do case $Line in SigBlk:*) echo \"$Line\";; esac; done "
           "< /proc/$$/status\n} > "
        << (Folder / "opener-env.txt").string() << "\nprintf '%s\\n' \"$@\" >> "
        << (Folder / "opened.txt").string() << "\n";
    // owner_all replaces the mode with read, write and execute for the owner alone, which makes
    // the script runnable.
    fs::permissions(Folder / "bin" / "xdg-open", fs::perms::owner_all);
    // No user service manager answers unless a test says so.
    WriteScript("systemctl", "exit 1\n");
    fs::permissions(Folder / "run", fs::perms::owner_all);
    std::ofstream(Folder / "settings.ini") << Settings;
    // ALSA's file plugin pipes each sound into a command of its own, which notes the play
    // when the sound's stream is closed. The device is named, as the system's conf.d may hand
    // "default" to PipeWire or PulseAudio.
    std::ofstream(Folder / "asound.conf")
        << "pcm.zz_capture { type file slave.pcm \"null\" format \"wav\" file \"|cat > /dev/null; "
        << "echo play >> " << (Folder / "plays.txt").string() << "\" }\n";
}

// The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
// left behind.
TNotifierFolder::~TNotifierFolder() {
    std::error_code Ignored;
    fs::remove_all(Folder, Ignored);
}

// Starts from the test program's own environment and strips the display, notify, bus and journal
// settings, so a run inherits none of the runner's.
TEnvironment TNotifierFolder::Environment() const {
    TEnvironment Env = CurrentEnvironment();
    for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "NOTIFY_SOCKET",
                             "DBUS_SESSION_BUS_ADDRESS", "ZOZUZIZU_JOURNAL_SOCKET"})
        Env.erase(Name);
    Env["XDG_CONFIG_HOME"] = ConfigHome().string();
    Env["XDG_DATA_HOME"] = DataHome().string();
    Env["XDG_RUNTIME_DIR"] = (Folder / "run").string();
    Env["ZOZUZIZU_SYSLOG_SOCKET"] = Log.Path();
    Env["PATH"] = (Folder / "bin").string() + ":" + Env["PATH"];
    Env["CANBERRA_DRIVER"] = "alsa";
    Env["CANBERRA_DEVICE"] = "zz_capture";
    Env["ALSA_CONFIG_PATH"] = "/usr/share/alsa/alsa.conf:" + (Folder / "asound.conf").string();
    return Env;
}

std::string TNotifierFolder::Tone(int Milliseconds, std::uint32_t Rate) const {
    // The sample count is Rate times milliseconds over 1000, truncated: the defaults give 8000 *
    // 50 / 1000 = 400 samples.
    std::vector<std::int16_t> Samples(Rate * static_cast<std::uint32_t>(Milliseconds) / 1000);
    for (std::size_t i = 0; i < Samples.size(); ++i)
        Samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / Rate));
    const std::uint32_t DataSize = static_cast<std::uint32_t>(Samples.size() * 2);
    const fs::path Path = Folder / "tone.wav";
    std::ofstream File(Path, std::ios::binary);
    auto Put = [&File](auto Value) {
        File.write(reinterpret_cast<const char*>(&Value), sizeof Value);
    };
    File.write("RIFF", 4);
    // The RIFF size counts everything after this field: "WAVE", the 24-byte fmt chunk and the
    // 8-byte data header (36 bytes together), plus the data. With the defaults that is 36 + 800 =
    // 836.
    Put(std::uint32_t{36 + DataSize});
    File.write("WAVEfmt ", 8);
    // A fmt chunk of 16 bytes, format 1 (PCM), and one channel.
    Put(std::uint32_t{16});
    Put(std::uint16_t{1});
    Put(std::uint16_t{1});
    Put(Rate);
    // The byte rate is Rate times the 2-byte block, so 16000 at 8000 Hz. Block align 2 and 16 bits
    // per sample follow.
    Put(std::uint32_t{Rate * 2});
    Put(std::uint16_t{2});
    Put(std::uint16_t{16});
    File.write("data", 4);
    Put(DataSize);
    File.write(reinterpret_cast<const char*>(Samples.data()), DataSize);
    return Path.string();
}

// Counts one line per finished sound; a missing plays.txt counts as zero.
int TNotifierFolder::Plays() const {
    std::ifstream File(Folder / "plays.txt");
    int Count = 0;
    for (std::string Line; std::getline(File, Line);)
        ++Count;
    return Count;
}

std::vector<std::string> TNotifierFolder::OpenedLinks() const {
    std::ifstream File(Folder / "opened.txt");
    std::vector<std::string> Links;
    for (std::string Line; std::getline(File, Line);)
        Links.push_back(Line);
    return Links;
}

// Overwrites any earlier script of the same name, which is how AnswerAsUserManager replaces the
// failing systemctl.
void TNotifierFolder::WriteScript(const std::string& Name, const std::string& Body) const {
    std::ofstream(Folder / "bin" / Name) << "#!/bin/sh\n" << Body;
    fs::permissions(Folder / "bin" / Name, fs::perms::owner_all);
}

void TNotifierFolder::AnswerAsUserManager() const {
    WriteScript("systemctl", "exit 0\n");
    WriteScript("systemd-run",
                "printf '%s\\n' \"$@\" > " + (Folder / "scope.txt").string() +
                    "\nwhile [ \"$1\" != -- ]; do shift; done\nshift\nexec \"$@\"\n");
}

std::vector<std::string> TNotifierFolder::ScopeArguments() const {
    std::ifstream File(Folder / "scope.txt");
    std::vector<std::string> Arguments;
    for (std::string Line; std::getline(File, Line);)
        Arguments.push_back(Line);
    return Arguments;
}

std::string TNotifierFolder::OpenerEnvironment() const {
    std::ifstream File(Folder / "opener-env.txt");
    return std::string(std::istreambuf_iterator<char>(File), {});
}

// Year, month and day are written without zero padding, so single-digit months and days appear as
// one digit.
fs::path TNotifierFolder::QueueFile() const {
    const std::chrono::year_month_day Today = LocalToday();
    return Folder / "Temp" /
           (std::to_string(static_cast<int>(Today.year())) + "-" +
            std::to_string(static_cast<unsigned>(Today.month())) + "-" +
            std::to_string(static_cast<unsigned>(Today.day())) + ".tmp");
}

// Writes the records' raw bytes back to back with no header, replacing any file already there.
void TNotifierFolder::WriteQueue(const std::vector<TAlertItem>& Records) const {
    std::ofstream File(QueueFile(), std::ios::binary);
    File.write(reinterpret_cast<const char*>(Records.data()),
               static_cast<std::streamsize>(Records.size() * sizeof(TAlertItem)));
}

// Reads through the notifier's own queue reader, so tests see the records as the notifier loads
// them.
std::vector<TAlertItem> TNotifierFolder::ReadQueue() const {
    TAlertsQueue Queue;
    ReadQueueFile(QueueFile().string(), Queue);
    return std::vector<TAlertItem>(Queue.begin(), Queue.end());
}

TAlertItem MakeRecord(const std::string& Title, std::uint8_t Alert, std::uint32_t ID,
                      std::uint8_t IsVirus, std::uint8_t Shown) {
    // Value-initialised, so every field not set below starts at zero.
    TAlertItem Item{};
    SetTitle(Item, Title);
    Item.Alert = Alert;
    Item.ID = ID;
    Item.IsVirus = IsVirus;
    Item.Shown = Shown;
    return Item;
}

std::string SettingsText(bool AlertUser, int PopupTimeout, bool PlaySound,
                         const std::string& SoundFile) {
    return "[Alerts]\naoWinXP=1\naoWormsFixes=1\n\n[Sounds]\nPlaySound=" +
           std::string(PlaySound ? "1" : "0") + "\nSoundFile=" + SoundFile +
           "\n\n[Interval]\nIntervalType=0\n\n[AlertMethod]\nAlertUser=" +
           std::string(AlertUser ? "1" : "0") + "\nPopupTimeout=" + std::to_string(PopupTimeout) +
           "\n\n[Management]\nFirstRun=1\n";
}

} // namespace zz::e2e
