// The popup's own costs, in this process on an X server of its own (Xvfb, xcb platform, no
// window manager, trayer at the bottom): popups created and shown as the dispatcher does, one
// after the other, each closing on its TimeoutSeconds of 1 s:
// - the slide, first step to last, each step being a move the window system reports back;
// - the process's CPU time from a popup's creation to its destruction;
// - VmRSS after start-up, after a few popups to warm up and after all of them.
// Exit status 1 when a popup did not slide in, close and go as described, 2 for wrong usage.
#include "ProcessFigures.h"

#include "e2e/XSession.h"

#include "alerts/AlertsWindow.h"
#include "alerts/WindowMessages.h"
#include "ui/Dispatcher.h"
#include "ui/Fonts.h"
#include "ui/PopupForm.h"
#include "ui/QtMessageLoop.h"
#include "ui/Skins.h"

#include <QApplication>
#include <QEventLoop>
#include <QMoveEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace zz;
using namespace zz::e2e;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr const char* Usage = "usage: zz_bench_popup [--popups N]\n"
                              "  N popups measured after the warm-up (1 to 1000, default 100).\n";

constexpr int WarmUpPopups = 5;
constexpr int TimeoutSeconds = 1;
constexpr int SlideSteps = 227;
constexpr int PopupWidth = 226;
constexpr double SlideGoalMs = 800;
constexpr long GrowthGoalKiB = 1024;

std::optional<int> ParseOptions(int argc, char** argv) {
    if (argc == 1)
        return 100;
    if (argc != 3 || std::string_view(argv[1]) != "--popups")
        return std::nullopt;
    const std::string_view Text = argv[2];
    int Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Error != std::errc() || End != Text.data() + Text.size() || Value < 1 || Value > 1000)
        return std::nullopt;
    return Value;
}

long ResidentKiB() {
    return ProcessMemory(::getpid()).RssKiB;
}

// Stands in for "Today's Alerts": counts the closes the popups post.
class TAlertsStandIn : public TQtMessageWindow<QObject> {
public:
    int Closed = 0;
    std::function<void()> OnClosed;

    void WindowProc(const TWindowMessage& Message) override {
        if (Message.Msg != WM_POPUPCLOSED)
            return;
        ++Closed;
        if (OnClosed)
            OnClosed();
    }
};

// The moves of a visible popup as the window system reports them, one per slide step.
class TSlideWatch : public QObject {
public:
    std::vector<Clock::time_point> Times;
    int FirstLeft = 0;
    int LastLeft = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Move && static_cast<QWidget*>(Watched)->isVisible()) {
            if (Times.empty())
                FirstLeft = static_cast<QMoveEvent*>(Event)->pos().x();
            Times.push_back(Clock::now());
            LastLeft = static_cast<QMoveEvent*>(Event)->pos().x();
        }
        return false;
    }
};

struct TPopupRun {
    double SlideMs = 0;
    int Steps = 0;
    double CpuMs = 0;
};

// One popup from its creation to its destruction, in a local event loop; nothing when it did
// not slide from the work area's right edge to its resting place, close once and go within
// 30 s.
std::optional<TPopupRun> RunPopup(TAlertsStandIn& Alerts, int Number) {
    TSlideWatch Watch;
    QEventLoop Loop;
    const int ClosedBefore = Alerts.Closed;
    bool Destroyed = false;
    auto QuitWhenGone = [&] {
        if (Destroyed && Alerts.Closed > ClosedBefore)
            Loop.quit();
    };
    Alerts.OnClosed = QuitWhenGone;

    const double CpuBefore = ProcessCpuClockSeconds(::getpid());
    QPointer<TPPfrm> Popup = new TPPfrm;
    const int Level = Number % 4 + 1;
    Popup->AlertTitle = "Security update " + std::to_string(Number) + " for level " +
                        std::to_string(Level) + " systems, a title of two lines";
    Popup->DetailURL = "https://example.invalid/alerts/" + std::to_string(Number);
    Popup->BackColor = LevelColors[static_cast<std::size_t>(Level - 1)];
    Popup->TimeoutSeconds = TimeoutSeconds;
    Popup->Level = static_cast<std::uint8_t>(Level);
    Popup->installEventFilter(&Watch);
    QObject::connect(Popup, &QObject::destroyed, &Loop, [&] {
        Destroyed = true;
        QuitWhenGone();
    });
    QTimer::singleShot(30s, &Loop, &QEventLoop::quit);
    Popup->ShowPopup();
    Loop.exec();
    const double CpuAfter = ProcessCpuClockSeconds(::getpid());
    Alerts.OnClosed = nullptr;

    const int Right = QGuiApplication::primaryScreen()->availableGeometry().width();
    if (!Destroyed || Alerts.Closed != ClosedBefore + 1 || Watch.Times.empty() ||
        Watch.FirstLeft != Right || Watch.LastLeft != Right - PopupWidth) {
        std::printf("popup %d: %s, %d closes posted, %zu moves seen from x=%d to x=%d "
                    "(the slide goes from %d to %d)\n",
                    Number, Destroyed ? "destroyed" : "not destroyed", Alerts.Closed - ClosedBefore,
                    Watch.Times.size(), Watch.FirstLeft, Watch.LastLeft, Right, Right - PopupWidth);
        delete Popup;
        return std::nullopt;
    }
    return TPopupRun{
        std::chrono::duration<double, std::milli>(Watch.Times.back() - Watch.Times.front()).count(),
        static_cast<int>(Watch.Times.size()), (CpuAfter - CpuBefore) * 1000};
}

// Runs popups Begin to End - 1 one after the other; false when one went wrong.
bool RunPopups(TAlertsStandIn& Alerts, int Begin, int End, std::vector<TPopupRun>* Runs) {
    for (int Number = Begin; Number < End; ++Number) {
        const std::optional<TPopupRun> Run = RunPopup(Alerts, Number);
        if (!Run)
            return false;
        if (Runs != nullptr)
            Runs->push_back(*Run);
    }
    return true;
}

struct TRange {
    double Median, Min, Max;
};

template <typename TField> TRange RangeOf(const std::vector<TPopupRun>& Runs, TField Field) {
    std::vector<double> Values;
    for (const TPopupRun& Run : Runs)
        Values.push_back(static_cast<double>(Field(Run)));
    std::sort(Values.begin(), Values.end());
    return {Values[Values.size() / 2], Values.front(), Values.back()};
}

void PrintRow(const char* Name, TRange Range, const char* Goal) {
    std::printf("  %-38s %9.1f %9.1f %9.1f   %s\n", Name, Range.Median, Range.Min, Range.Max, Goal);
}

// The stand-in registered as the receiver of the closes for as long as it lives.
class TRegistration {
public:
    explicit TRegistration(IMessageWindow& Window) { SetAlertsWindow(&Window); }
    ~TRegistration() { SetAlertsWindow(nullptr); }
    TRegistration(const TRegistration&) = delete;
    TRegistration& operator=(const TRegistration&) = delete;
};

// A private runtime folder, so that nothing of the user's is touched.
class TRuntimeFolder {
public:
    TRuntimeFolder() {
        std::string Pattern = (fs::temp_directory_path() / "zz-popup-XXXXXX").string();
        if (::mkdtemp(Pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        Dir = Pattern;
    }
    ~TRuntimeFolder() {
        std::error_code Ignored;
        fs::remove_all(Dir, Ignored);
    }
    TRuntimeFolder(const TRuntimeFolder&) = delete;
    TRuntimeFolder& operator=(const TRuntimeFolder&) = delete;

    const fs::path& Path() const { return Dir; }

private:
    fs::path Dir;
};

int Run(int argc, char** argv, int Popups) {
    const TXSession Session;
    const TRuntimeFolder Runtime;
    ::setenv("DISPLAY", Session.Display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("XDG_RUNTIME_DIR", Runtime.Path().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    QApplication App(argc, argv);
    TQtMessageLoop Loop;
    SetMessageLoop(&Loop);
    LoadFonts();
    TAlertsStandIn Alerts;
    const TRegistration Registered(Alerts);
    QCoreApplication::processEvents();
    const long StartKiB = ResidentKiB();

    std::printf("zz_bench_popup on %s: %d popups after %d to warm up, one after the other, "
                "TimeoutSeconds %d, skins %s (load average %s)\n",
                Session.Display().c_str(), Popups, WarmUpPopups, TimeoutSeconds,
                PopupTopImage(1).isNull() ? "missing" : "built in", LoadAverage().c_str());
    std::fflush(stdout);
    if (!RunPopups(Alerts, 0, WarmUpPopups, nullptr))
        return 1;
    const long WarmKiB = ResidentKiB();
    std::vector<TPopupRun> Runs;
    if (!RunPopups(Alerts, WarmUpPopups, WarmUpPopups + Popups, &Runs))
        return 1;
    const long EndKiB = ResidentKiB();

    const TRange Slide = RangeOf(Runs, [](const TPopupRun& R) { return R.SlideMs; });
    const TRange Steps = RangeOf(Runs, [](const TPopupRun& R) { return R.Steps; });
    const TRange Cpu = RangeOf(Runs, [](const TPopupRun& R) { return R.CpuMs; });
    const long Growth = EndKiB - WarmKiB;
    std::printf("  %-38s %9s %9s %9s   %s\n", "figure", "median", "min", "max", "goal");
    PrintRow("slide, first step to last (ms)", Slide, "at most 800");
    PrintRow("steps seen", Steps, "227");
    PrintRow("CPU time per popup, made to gone (ms)", Cpu, "-");
    std::printf("  VmRSS: %ld KiB after start-up, %ld KiB after the warm-up, %ld KiB after %d "
                "more popups: growth %ld KiB (goal at most %ld KiB)\n",
                StartKiB, WarmKiB, EndKiB, Popups, Growth, GrowthGoalKiB);
    std::printf("  goals: slide %s, steps %s, memory %s; load average after: %s\n",
                Slide.Max <= SlideGoalMs ? "met" : "missed",
                Steps.Min == SlideSteps && Steps.Max == SlideSteps ? "met" : "missed",
                Growth <= GrowthGoalKiB ? "met" : "missed", LoadAverage().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<int> Popups = ParseOptions(argc, argv);
    if (!Popups) {
        std::fputs(Usage, stderr);
        return 2;
    }
    try {
        return Run(argc, argv, *Popups);
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "zz_bench_popup: %s\n", Error.what());
        return 1;
    }
}
