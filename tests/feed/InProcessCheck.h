// The notifier's check run in this process, as its worker runs it, against a server on a
// loopback port: the records it found and the event-log entries it wrote.
#pragma once

#include "alerts/AlertItem.h"
#include "platform/OdbcFreeTds.h"

#include <string>
#include <vector>

namespace zz::test {

struct CheckOutcome {
    std::vector<TAlertItem> Records;
    std::vector<std::string> Logged;
};

// Runs VirusSQL alone, as the worker runs the virus query, with the built-in login and its
// connection protected as Encryption and CaFile say. The port goes to FreeTDS through TDSPORT.
CheckOutcome CheckViruses(int Port, const std::string& VirusSQL,
                          TTdsEncryption Encryption = TTdsEncryption::Request,
                          const std::string& CaFile = {});

} // namespace zz::test
