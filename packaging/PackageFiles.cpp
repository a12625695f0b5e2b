// zz_package_files: writes the files the Debian package gives every user of the machine, from
// the same routines that write a user's own at /INSTALL, so that the two cannot drift apart:
// the user unit, the autostart entry, the launcher with its icons and the session bus's
// service file. The package's unit and entries start the user-folder script of the program
// folder, which makes the user's folder of the program and runs the notifier from there.
//   zz_package_files ROOT PROGRAM_FOLDER

#include "platform/DesktopEntryFile.h"
#include "platform/SystemdUnitFile.h"
#include "shell/Artwork.h"
#include "shell/ServiceProperties.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace zz;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3 || fs::path(argv[2]).is_relative()) {
        std::fprintf(stderr, "usage: zz_package_files ROOT PROGRAM_FOLDER (absolute)\n");
        return 2;
    }
    const fs::path Root = argv[1];
    const fs::path Start = fs::path(argv[2]) / "zozuzizu-user-folder";
    const std::string Unit = std::string(ServiceName) + ".service";
    const TDesktopApplication Application{std::string(ApplicationId),
                                          std::string(ServiceDisplayName), Unit, Start};
    const std::string Entry = Application.Id + ".desktop";
    std::vector<std::pair<fs::path, std::string>> Files = {
        {"usr/lib/systemd/user/" + Unit, UnitFileText(ServiceDisplayName, Start.native())},
        // An entry in /etc stays after the package's removal until it is purged: without the
        // script it names, desktops ignore it.
        {"etc/xdg/autostart/" + Entry,
         AutostartEntryText(Application) + "TryExec=" + Start.native() + "\n"},
        {"usr/share/applications/" + Entry, LauncherEntryText(Application)},
        {"usr/share/dbus-1/services/" + Application.Id + ".service", DBusServiceText(Application)},
    };
    for (const auto& [Size, Png] : ApplicationIconFiles()) {
        const std::string Square = std::to_string(Size) + "x" + std::to_string(Size);
        Files.emplace_back("usr/share/icons/hicolor/" + Square + "/apps/" + Application.Id + ".png",
                           Png);
    }
    for (const auto& [Path, Text] : Files) {
        std::error_code Error;
        fs::create_directories((Root / Path).parent_path(), Error);
        std::ofstream Out(Root / Path, std::ios::binary | std::ios::trunc);
        if (Error || !Out.write(Text.data(), static_cast<std::streamsize>(Text.size())).flush()) {
            std::fprintf(stderr, "zz_package_files: cannot write %s\n", (Root / Path).c_str());
            return 1;
        }
    }
    return 0;
}
