#include "inspect/CheckCommand.h"

#include "alerts/AlertsQueue.h"
#include "alerts/AnalyzeAlertsThread.h"
#include "alerts/CheckForAlerts.h"
#include "alerts/QueueFile.h"
#include "alerts/WindowMessages.h"
#include "inspect/Console.h"
#include "inspect/JsonOutput.h"
#include "inspect/JsonWriter.h"
#include "inspect/QueueRecords.h"
#include "platform/PlainMessageLoop.h"
#include "settings/Paths.h"
#include "settings/SettingsReaders.h"
#include "settings/SettingsRecords.h"
#include "shell/EventLog.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zz {

namespace {

constexpr std::string_view ConnectError = "Cannot connect to Velantis server";

// Stands where the "Today's Alerts" window stands: receives the completion message and ends
// the message loop.
class TCheckReceiver : public IMessageWindow {
public:
    explicit TCheckReceiver(TPlainMessageLoop& Loop) : Loop(Loop) {}

    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;

    void WindowProc(const TWindowMessage& Message) override {
        if (Message.Msg != WM_ALERTSCHECKED)
            return;
        WParam = Message.WParam;
        LParam = Message.LParam;
        Loop.Quit();
    }

private:
    TPlainMessageLoop& Loop;
};

struct TEvent {
    std::uint8_t Type;
    std::string Message;
};

} // namespace

int InspectCheck(const TCommandLine& Args) {
    InitPathsAt(Args.Required("dir"));
    LoadSettings();
    AlertsQueue = ReadQueueRecords(GetQueueFileName(), TMissingQueue::Empty);
    TPlainMessageLoop Loop;
    TCheckReceiver Receiver(Loop);
    std::unique_ptr<TAnalyzeAlertsThread> Worker = PrepareAlertsCheck(Receiver, true);
    if (!Worker) {
        PrintError("Nothing to check: " + IniFileName +
                   " chooses no Windows version and no worm and virus fixes\n");
        return 2;
    }
    const std::string UpdatesSQL = Worker->UpdatesSQL;
    const std::string VirusSQL = Worker->VirusSQL;

    SetMessageLoop(&Loop);
    SetAlertsWindow(&Receiver);
    std::vector<TEvent> Events;
    const TEventSink Previous =
        SetEventSink([&Events](std::string_view, std::uint8_t Type, std::string_view Text) {
            Events.push_back({Type, std::string(Text)});
        });
    // The check runs on this thread, which stands for the main thread: a one-off check gains
    // nothing from a thread of its own, and its rows are printed, not merged into today's queue.
    Worker->Check();
    // The worker's end posts its completion message, which the loop hands to the receiver.
    Worker.reset();
    Loop.Run();
    SetEventSink(Previous);
    SetAlertsWindow(nullptr);
    SetMessageLoop(nullptr);

    TJsonWriter Writer(stdout);
    Writer.BeginObject();
    Writer.Key("UpdatesSQL");
    Writer.String(UpdatesSQL);
    Writer.Key("VirusSQL");
    Writer.String(VirusSQL);
    Writer.Key("records");
    Writer.BeginArray();
    for (const TAlertItem& Item : ResultQueue)
        WriteAlert(Writer, Item);
    Writer.EndArray();
    Writer.Key("events");
    Writer.BeginArray();
    bool Reached = true;
    for (const TEvent& Entry : Events) {
        Writer.BeginObject();
        Writer.Key("type");
        Writer.Number(Entry.Type);
        Writer.Key("message");
        Writer.String(Entry.Message);
        Writer.EndObject();
        Reached = Reached && Entry.Message != ConnectError;
    }
    Writer.EndArray();
    Writer.Key("WParam");
    Writer.Number(Receiver.WParam);
    Writer.Key("LParam");
    Writer.Number(Receiver.LParam);
    Writer.EndObject();
    Writer.Finish();
    return Reached ? 0 : 1;
}

} // namespace zz
