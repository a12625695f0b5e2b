// The notifier installed in a folder of the test's own, as a user's copy lives: the executable
// with settings.ini and Temp/ beside it, private XDG configuration, data and runtime folders, its
// log socket and its sound device redirected into the folder.
#pragma once

#include "ChildProcess.h"
#include "DatagramSocket.h"

#include "alerts/AlertItem.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zz::e2e {

class TNotifierFolder {
public:
    // Settings: the whole text of settings.ini.
    explicit TNotifierFolder(const std::string& Settings);
    ~TNotifierFolder();

    const std::filesystem::path& Path() const { return Folder; }
    std::string Executable() const { return (Folder / "zozuzizu").string(); }
    std::filesystem::path ConfigHome() const { return Folder / "config"; }
    std::filesystem::path DataHome() const { return Folder / "data"; }
    // A 440 Hz tone as a 16-bit mono WAV file in the folder, for the alert sound; its path.
    std::string Tone(int Milliseconds = 50, std::uint32_t Rate = 8000) const;
    // How many sounds the notifier has played to their end so far.
    int Plays() const;
    // The addresses the notifier asked the desktop to open, in order. A recording xdg-open
    // stands first on the notifier's PATH, so no browser ever starts.
    std::vector<std::string> OpenedLinks() const;
    // The environment the recording xdg-open was started with, one NAME=value a line, and its
    // blocked signals ("SigBlk:" as /proc shows them).
    std::string OpenerEnvironment() const;
    // Makes a user service manager answer: a systemctl that succeeds, and a systemd-run that
    // records its arguments and runs the command after "--".
    void AnswerAsUserManager() const;
    // The arguments the recording systemd-run was given, one a line; none when it never ran.
    std::vector<std::string> ScopeArguments() const;

    // The environment of a run: no display and no notify socket unless added.
    TEnvironment Environment() const;

    // Today's queue file and its records.
    std::filesystem::path QueueFile() const;
    void WriteQueue(const std::vector<TAlertItem>& Records) const;
    std::vector<TAlertItem> ReadQueue() const;

    // The system log the notifier writes to.
    TDatagramSocket Log;

private:
    void WriteScript(const std::string& Name, const std::string& Body) const;

    std::filesystem::path Folder;
};

TAlertItem MakeRecord(const std::string& Title, std::uint8_t Alert, std::uint32_t ID,
                      std::uint8_t IsVirus, std::uint8_t Shown);

// A settings.ini asking for Windows XP updates and virus alerts, in popup mode (AlertUser 1)
// or list mode, with the given popup time and sound.
std::string SettingsText(bool AlertUser, int PopupTimeout, bool PlaySound,
                         const std::string& SoundFile = {});

} // namespace zz::e2e
