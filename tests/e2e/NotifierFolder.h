// The notifier installed in a folder of the test's own, as a user's copy lives: the executable
// with settings.ini and Temp/ beside it, a private XDG configuration and runtime folder, its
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
    // A short tone as a WAV file in the folder, for the alert sound; its path.
    std::string Tone() const;
    // How many sounds the notifier has played to their end so far.
    int Plays() const;
    // The addresses the notifier asked the desktop to open, in order. A recording xdg-open
    // stands first on the notifier's PATH, so no browser ever starts.
    std::vector<std::string> OpenedLinks() const;
    // The environment the recording xdg-open was started with, one NAME=value a line.
    std::string OpenerEnvironment() const;

    // The environment of a run: no display and no notify socket unless added.
    TEnvironment Environment() const;

    // Today's queue file and its records.
    std::filesystem::path QueueFile() const;
    void WriteQueue(const std::vector<TAlertItem>& Records) const;
    std::vector<TAlertItem> ReadQueue() const;

    // The system log the notifier writes to.
    TDatagramSocket Log;

private:
    std::filesystem::path Folder;
};

TAlertItem MakeRecord(const std::string& Title, std::uint8_t Alert, std::uint32_t ID,
                      std::uint8_t IsVirus, std::uint8_t Shown);

// A settings.ini asking for Windows XP updates and virus alerts, in popup mode (AlertUser 1)
// or list mode, with the given popup time and sound.
std::string SettingsText(bool AlertUser, int PopupTimeout, bool PlaySound,
                         const std::string& SoundFile = {});

} // namespace zz::e2e
