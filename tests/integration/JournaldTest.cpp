// Entries of the three event sources written through the real code to a real systemd-journald,
// running in a journal namespace of its own, and read back with journalctl.
#include "shell/EventLog.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace zz;

namespace {

namespace fs = std::filesystem;

const QString JournaldProgram = QStringLiteral("/lib/systemd/systemd-journald");

// A namespace name no other run uses.
std::string UniqueNamespace() {
    std::random_device Random;
    return "zztest-" + std::to_string(getpid()) + "-" + std::to_string(Random() % 1000000);
}

// A systemd-journald serving a namespace of its own; it is ended and its files are removed
// with the object.
class TJournald {
public:
    explicit TJournald(QString Journalctl)
        : Name(UniqueNamespace()), Journalctl(std::move(Journalctl)) {
        Daemon.setProcessChannelMode(QProcess::ForwardedChannels);
        // The daemon goes with the test process, also when that one crashes.
        Daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        Daemon.start(JournaldProgram, {QString::fromStdString(Name)});
        if (!Daemon.waitForStarted())
            throw std::runtime_error("systemd-journald did not start");
        // The socket is bound before the daemon reads it, so entries sent once it exists are
        // queued for it.
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::is_socket(SocketPath())) {
            if (Daemon.waitForFinished(0) || Daemon.state() == QProcess::NotRunning)
                throw std::runtime_error("systemd-journald ended at start, exit code " +
                                         std::to_string(Daemon.exitCode()));
            if (std::chrono::steady_clock::now() > Deadline)
                throw std::runtime_error("systemd-journald made no socket " + SocketPath());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    ~TJournald() {
        if (Daemon.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(Daemon.processId()), SIGTERM);
            if (!Daemon.waitForFinished(30000)) {
                ::kill(static_cast<pid_t>(Daemon.processId()), SIGKILL);
                Daemon.waitForFinished();
            }
        }
        // The runtime directory, and the journal files under /var/log/journal (persistent) or
        // /run/log/journal (volatile), in a directory "<machine-id>.<namespace>".
        std::error_code Ignored;
        fs::remove_all("/run/systemd/journal." + Name, Ignored);
        for (const char* Root : {"/var/log/journal", "/run/log/journal"})
            for (const fs::directory_entry& Entry : fs::directory_iterator(Root, Ignored))
                if (Entry.path().filename().string().ends_with("." + Name))
                    fs::remove_all(Entry.path(), Ignored);
    }

    TJournald(const TJournald&) = delete;
    TJournald& operator=(const TJournald&) = delete;

    std::string SocketPath() const { return "/run/systemd/journal." + Name + "/socket"; }

    // Waits until the daemon has written all entries sent to it so far.
    void Sync() const { Run({"--sync"}); }

    // The entries of one identifier, oldest first, long fields included.
    std::vector<nlohmann::json> Entries(const std::string& Identifier) const {
        const QByteArray Output =
            Run({"-t", QString::fromStdString(Identifier), "-o", "json", "--all", "--no-pager"});
        std::vector<nlohmann::json> Entries;
        for (const QByteArray& Line : Output.split('\n'))
            if (!Line.trimmed().isEmpty())
                Entries.push_back(nlohmann::json::parse(Line.toStdString()));
        return Entries;
    }

private:
    QByteArray Run(const QStringList& Arguments) const {
        QProcess Process;
        Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Process.start(Journalctl,
                      QStringList{QString::fromStdString("--namespace=" + Name)} + Arguments);
        if (!Process.waitForFinished(-1) || Process.exitStatus() != QProcess::NormalExit)
            throw std::runtime_error("journalctl did not run");
        const QByteArray Output = Process.readAllStandardOutput();
        // journalctl exits with 1 when no entry matches.
        if (Process.exitCode() != 0 && !(Process.exitCode() == 1 && Output.isEmpty()))
            throw std::runtime_error("journalctl " + Arguments.join(' ').toStdString() +
                                     " failed with " + std::to_string(Process.exitCode()));
        return Output;
    }

    std::string Name;
    QString Journalctl;
    QProcess Daemon;
};

struct TWritten {
    std::string Message;
    std::string Priority;
    std::string Facility;
    // Too long for one datagram: a cut of it arrives.
    bool Cut = false;
};

// Points the default sink at the namespace's socket while it lives.
class TJournalRedirect {
public:
    explicit TJournalRedirect(const std::string& SocketPath) {
        setenv("ZOZUZIZU_JOURNAL_SOCKET", SocketPath.c_str(), 1);
        Previous = SetEventSink(DefaultEventSink());
    }
    ~TJournalRedirect() {
        SetEventSink(std::move(Previous));
        unsetenv("ZOZUZIZU_JOURNAL_SOCKET");
    }
    TJournalRedirect(const TJournalRedirect&) = delete;
    TJournalRedirect& operator=(const TJournalRedirect&) = delete;

private:
    TEventSink Previous;
};

} // namespace

TEST(Journald, EntriesOfEachSourceFoundUnderTheirIdentifier) {
    const QString Journalctl = QStandardPaths::findExecutable("journalctl");
    if (!fs::exists(JournaldProgram.toStdString()) || Journalctl.isEmpty())
        GTEST_SKIP() << "systemd-journald or journalctl is not installed (Debian package systemd)";

    TJournald Journald(Journalctl);
    const std::string Run = std::to_string(getpid());
    const std::string Overlong = Run + std::string(4 * 1024 * 1024, 'z');
    const std::string ExeName = fs::read_symlink("/proc/self/exe").filename().string();
    {
        TJournalRedirect Redirect(Journald.SocketPath());
        LogEvent("Cannot connect to Velantis server " + Run, 2);
        LogEvent("Thread creation error:\nResource temporarily unavailable " + Run, 3);
        LogEvent("audit refused " + Run, 5);
        LogHostError(ExeName, "dispatcher failed " + Run);
        LogHostError("TavrinService", "service thread failed " + Run);
        LogHostError("TavrinService", Overlong);
    }
    Journald.Sync();

    const std::string Pid = std::to_string(getpid());
    const std::vector<std::pair<std::string, std::vector<TWritten>>> Sources = {
        {"Velantis Zozuzizu",
         {{"Cannot connect to Velantis server " + Run, "3", "1"},
          {"Thread creation error:\nResource temporarily unavailable " + Run, "6", "1"},
          {"audit refused " + Run, "4", "10"}}},
        {ExeName, {{"dispatcher failed " + Run, "3", "1"}}},
        {"TavrinService", {{"service thread failed " + Run, "3", "1"}, {Overlong, "3", "1", true}}},
    };
    for (const auto& [Source, Written] : Sources) {
        SCOPED_TRACE(Source);
        const std::vector<nlohmann::json> Entries = Journald.Entries(Source);
        ASSERT_EQ(Entries.size(), Written.size());
        for (std::size_t Index = 0; Index < Written.size(); ++Index) {
            const nlohmann::json& Entry = Entries[Index];
            const std::string Message = Entry.value("MESSAGE", "");
            if (Written[Index].Cut) {
                EXPECT_GT(Message.size(), Run.size());
                EXPECT_LT(Message.size(), Written[Index].Message.size());
                EXPECT_TRUE(Written[Index].Message.starts_with(Message));
            } else {
                EXPECT_EQ(Message, Written[Index].Message);
            }
            EXPECT_EQ(Entry.value("PRIORITY", ""), Written[Index].Priority);
            EXPECT_EQ(Entry.value("SYSLOG_FACILITY", ""), Written[Index].Facility);
            EXPECT_EQ(Entry.value("SYSLOG_IDENTIFIER", ""), Source);
            EXPECT_EQ(Entry.value("SYSLOG_PID", ""), Pid);
            EXPECT_EQ(Entry.value("_PID", ""), Pid);
            EXPECT_EQ(Entry.value("_TRANSPORT", ""), "journal");
        }
    }
    // The identifier is the whole name, not its first word.
    EXPECT_TRUE(Journald.Entries("Velantis").empty());
}
