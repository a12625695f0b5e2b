#include "inspect/InspectCommands.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    return zz::RunInspectCommand(std::vector<std::string>(argv + 1, argv + argc));
}
