/*
 * Passes the arguments after the program name to RunFeedCommand and exits with its result.
 */
#include "feed/FeedCommands.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    return zz::RunFeedCommand(std::vector<std::string>(argv + 1, argv + argc));
}
