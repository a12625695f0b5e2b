/*
 * Drives the zozuzizu-feed program for tests. The constructor initialises a database in a
 * temporary directory, and AddUpdate and AddVirus run one-shot commands whose standard output is
 * the new row's ID. Serve starts a long-running server on a port the system picks and exports that
 * port as TDSPORT. Statements parses the server's JSON statement log, and Stop or the destructor
 * ends the server. Dir is declared before Database and Log, which lets the constructor's
 * initializer list build both paths from it.
 */
#include "FeedProcess.h"

#include <QFile>

#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// ZZ_FEED_EXE is a macro defined outside this file that gives the program's path.
const QString FeedProgram = QStringLiteral(ZZ_FEED_EXE);
// FreeTDS's statement for the notifier's TextSize.
const std::string NotifierTextSize = "set textsize 1000 ";

} // namespace

TFeedProcess::TFeedProcess()
    : Database(Dir.filePath("alerts.db")), Log(Dir.filePath("statements.log")) {
    // An unusable directory throws before anything is run.
    if (!Dir.isValid())
        throw std::runtime_error("no temporary directory");
    Run({"init", "--db", Database});
}

TFeedProcess::~TFeedProcess() {
    Stop();
}

// A server that was never started or has already exited is left alone, so Stop before the
// destructor costs nothing. terminate sends SIGTERM; after 10 s, kill sends SIGKILL and the wait
// has no limit.
void TFeedProcess::Stop() {
    if (Server.state() == QProcess::NotRunning)
        return;
    Server.terminate();
    if (!Server.waitForFinished(10000)) {
        Server.kill();
        Server.waitForFinished();
    }
}

QString TFeedProcess::Run(QStringList Arguments) const {
    QProcess Process;
    // Standard error goes to the test's own stderr, while standard output is kept as the result.
    Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Process.start(FeedProgram, Arguments);
    // A failure to start, a crash or a non-zero exit code all throw, with the command line in the
    // message. The wait has no timeout.
    if (!Process.waitForFinished(-1) || Process.exitStatus() != QProcess::NormalExit ||
        Process.exitCode() != 0)
        throw std::runtime_error("zozuzizu-feed " + Arguments.join(' ').toStdString() + " failed");
    // trimmed drops the trailing newline, so output "17\n" gives 17. toLongLong gives 0 for text
    // that is not a number.
    return QString::fromUtf8(Process.readAllStandardOutput()).trimmed();
}

std::int64_t TFeedProcess::AddUpdate(const std::string& Title, std::int64_t Alert,
                                     const std::string& OS, const std::string& Date,
                                     std::int64_t ID) {
    QStringList Arguments{"add-update",
                          "--db",
                          Database,
                          "--title",
                          QString::fromStdString(Title),
                          "--alert",
                          QString::number(Alert),
                          "--os",
                          QString::fromStdString(OS)};
    // An empty Date or an ID of 0 adds no option, and the choice is left to the program.
    if (!Date.empty())
        Arguments << "--date" << QString::fromStdString(Date);
    if (ID != 0)
        Arguments << "--id" << QString::number(ID);
    return Run(Arguments).toLongLong();
}

std::int64_t TFeedProcess::AddVirus(const std::string& Title, std::int64_t Alert, std::int64_t ID) {
    QStringList Arguments{"add-virus",
                          "--db",
                          Database,
                          "--title",
                          QString::fromStdString(Title),
                          "--alert",
                          QString::number(Alert)};
    if (ID != 0)
        Arguments << "--id" << QString::number(ID);
    return Run(Arguments).toLongLong();
}

void TFeedProcess::Serve(const QStringList& Options) {
    Server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The server goes with the test process, also when that one crashes.
    Server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    Server.start(FeedProgram,
                 QStringList{"serve", "--db", Database, "--listen", "127.0.0.1:0", "--log", Log} +
                     Options);
    const QString Prefix = "listening on 127.0.0.1:";
    // The loop waits until a whole line is buffered. waitForReadyRead(-1) returns false only when
    // the process ends or fails.
    while (!Server.canReadLine())
        if (!Server.waitForReadyRead(-1))
            throw std::runtime_error("zozuzizu-feed serve did not start");
    const QString Line = QString::fromUtf8(Server.readLine()).trimmed();
    if (!Line.startsWith(Prefix))
        throw std::runtime_error("unexpected first line: " + Line.toStdString());
    ServedPort = Line.mid(Prefix.size()).toUShort();
    // Setting TDSPORT in this process lets every child started afterwards inherit it.
    setenv("TDSPORT", std::to_string(ServedPort).c_str(), 1);
}

std::vector<nlohmann::json> TFeedProcess::Statements() const {
    std::vector<nlohmann::json> Lines;
    QFile File(Log);
    // A log that does not exist yet, for example before Serve, gives an empty list.
    if (!File.open(QIODevice::ReadOnly))
        return Lines;
    while (!File.atEnd()) {
        const QByteArray Line = File.readLine().trimmed();
        if (Line.isEmpty())
            continue;
        // A malformed line makes parse throw.
        nlohmann::json Statement = nlohmann::json::parse(Line.toStdString());
        // Preparing a new text on a statement handle releases the previous one first; the
        // text size the notifier asks for comes from the driver right after the login.
        if (Statement.value("text", "") == NotifierTextSize)
            continue;
        // A record without a text must be an sp_unprepare. at() throws when "kind" is missing.
        if (Statement.contains("text"))
            Lines.push_back(std::move(Statement));
        else if (Statement.at("kind") != "sp_unprepare")
            throw std::runtime_error("unexpected statement " + Statement.dump());
    }
    return Lines;
}

// Binds to port 0 on loopback, reads back the port it was given, then closes the socket. Since
// listen is never called, nothing accepts on that port.
std::uint16_t ClosedPort() {
    const int Socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Length = sizeof Address;
    bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address);
    getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length);
    close(Socket);
    return ntohs(Address.sin_port);
}
