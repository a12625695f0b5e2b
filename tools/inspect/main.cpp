#include "inspect/InspectCommands.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const int Status = zz::RunInspectCommand(std::vector<std::string>(argv + 1, argv + argc));
    // Once the answer is out nothing of ours is left to save, while the ODBC driver's and the
    // TLS libraries' teardown at exit would take longer than a check's own work.
    std::fflush(nullptr);
    std::_Exit(Status);
}
