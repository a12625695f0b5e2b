#include "inspect/InspectCommands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const int Status = zz::RunInspectCommand(std::vector<std::string>(argv + 1, argv + argc));
    // Once the answer is out nothing of ours is left to save, while the ODBC driver's and the
    // TLS libraries' teardown at exit would take longer than a check's own work.
    // An answer cut short, as on a full disk, must not pass for a whole one.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "zozuzizu-inspect: cannot write the answer: %s\n",
                     std::strerror(errno));
        std::_Exit(1);
    }
    std::_Exit(Status);
}
