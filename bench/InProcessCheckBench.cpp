// One check of 1,000 rows in process: the retrieval worker from CheckForAlerts to its
// completion message, and the same database work through the ODBC layer alone.
#include "CheckBench.h"
#include "OdbcCheck.h"

#include "alerts/AlertsQueue.h"
#include "alerts/CheckForAlerts.h"
#include "alerts/WindowMessages.h"
#include "shell/EventLog.h"
#include "ui/QtMessageLoop.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <exception>
#include <string>
#include <vector>

using namespace zz;

namespace {

// Stands where the "Today's Alerts" window stands: clears the running worker as its handler
// does and ends the wait for the check.
class TCompletionReceiver : public TQtMessageWindow<QObject> {
public:
    explicit TCompletionReceiver(QEventLoop& Loop) : Loop(Loop) {}

    void WindowProc(const TWindowMessage& Message) override {
        if (Message.Msg != WM_ALERTSCHECKED)
            return;
        AnalyzeThread = nullptr;
        Loop.quit();
    }

private:
    QEventLoop& Loop;
};

void WorkerRoundTrip(benchmark::State& State) {
    AlertOptions = CheckOptions;
    QEventLoop Loop;
    TCompletionReceiver Window(Loop);
    SetAlertsWindow(&Window);
    std::vector<std::string> Events;
    const TEventSink Previous =
        SetEventSink([&Events](std::string_view, std::uint8_t, std::string_view Message) {
            Events.emplace_back(Message);
        });
    // Only keeps a lost completion message from hanging the run.
    QTimer Guard;
    Guard.setSingleShot(true);
    Guard.setInterval(std::chrono::minutes(2));
    QObject::connect(&Guard, &QTimer::timeout, &Loop, [&Loop] { Loop.exit(1); });

    for (auto _ : State) {
        // Each check asks for the whole day again.
        AlertsQueue.SetLength(0);
        CheckForAlerts(true);
        if (AnalyzeThread == nullptr) {
            State.SkipWithError("no check started");
            break;
        }
        Guard.start();
        const int Outcome = Loop.exec();
        Guard.stop();
        if (Outcome != 0 || !Events.empty() || AlertsQueue.Length() != DayUpdates + DayViruses) {
            const std::string Error =
                Outcome != 0      ? "no completion message"
                : !Events.empty() ? "logged: " + Events.front()
                                  : "merged " + std::to_string(AlertsQueue.Length()) + " records";
            State.SkipWithError(Error.c_str());
            break;
        }
    }
    SetEventSink(Previous);
    SetAlertsWindow(nullptr);
    AlertsQueue.SetLength(0);
    ResultQueue.SetLength(0);
}

void OdbcLayerRoundTrip(benchmark::State& State) {
    const TCheckBench& Bench = CheckBench();
    for (auto _ : State) {
        try {
            const std::size_t Rows = RunOdbcCheck(Bench.UpdatesSQL, Bench.VirusSQL);
            if (Rows != DayUpdates + DayViruses) {
                State.SkipWithError(("received " + std::to_string(Rows) + " rows").c_str());
                break;
            }
        } catch (const std::exception& Error) {
            State.SkipWithError(Error.what());
            break;
        }
    }
}

} // namespace

BENCHMARK(WorkerRoundTrip)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(OdbcLayerRoundTrip)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
