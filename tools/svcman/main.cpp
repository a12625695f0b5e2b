/*
 * Runs the supervisor on the command line and maps failures to exit codes: 2 with the usage line
 * for misuse, 1 for any other error, and otherwise the service's own status.
 */
#include "svcman/Supervise.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    try {
        return zz::Supervise(
            zz::ParseSvcmanOptions(std::vector<std::string>(argv + 1, argv + argc)));
    } catch (const zz::ESvcmanUsage& Error) {
        std::fprintf(stderr, "zozuzizu-svcman: %s\n%s\n", Error.what(), zz::SvcmanUsage);
        return 2;
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "zozuzizu-svcman: %s\n", Error.what());
        return 1;
    }
}
