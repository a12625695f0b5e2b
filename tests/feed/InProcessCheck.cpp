/*
 * Runs the notifier's alert check inside the test process. The server port is passed through
 * TDSPORT, and a message loop and an event sink are installed so that logged messages land in the
 * outcome. A worker configured with the built-in login and an empty updates query then runs Check
 * once. The records it queued are copied out of the shared ResultQueue, which is emptied for the
 * next run, and the sink, loop and environment are put back.
 */
#include "InProcessCheck.h"

#include "alerts/AlertsQueue.h"
#include "alerts/AnalyzeAlertsThread.h"
#include "alerts/QueryBuilder.h"
#include "common/AppConst.h"
#include "platform/PlainMessageLoop.h"
#include "shell/EventLog.h"

#include <stdlib.h>

namespace zz::test {

CheckOutcome CheckViruses(int Port, const std::string& VirusSQL, TTdsEncryption Encryption,
                          const std::string& CaFile) {
    setenv("TDSPORT", std::to_string(Port).c_str(), 1);
    TPlainMessageLoop Loop;
    SetMessageLoop(&Loop);
    CheckOutcome Outcome;
    const TEventSink Previous =
        SetEventSink([&Outcome](std::string_view, std::uint8_t, std::string_view Message) {
            Outcome.Logged.emplace_back(Message);
        });
    {
        TAnalyzeAlertsThread Worker;
        Worker.Catalog = DBCatalog;
        Worker.UserID = DBUser;
        Worker.Password = DBPassword;
        Worker.Server = "127.0.0.1";
        Worker.Encryption = Encryption;
        Worker.CaFile = CaFile;
        Worker.UpdatesSQL = NullSQL;
        Worker.VirusSQL = VirusSQL;
        Worker.Check();
    }
    Outcome.Records.assign(ResultQueue.begin(), ResultQueue.end());
    ResultQueue.SetLength(0);
    // The sink captures Outcome by reference, so it must be replaced before Outcome leaves this
    // function.
    SetEventSink(Previous);
    SetMessageLoop(nullptr);
    unsetenv("TDSPORT");
    return Outcome;
}

} // namespace zz::test
