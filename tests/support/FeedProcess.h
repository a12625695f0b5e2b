// A zozuzizu-feed sample database in a temporary directory, and its server on a free loopback
// port that FreeTDS is pointed at through TDSPORT.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

class TFeedProcess {
public:
    // Creates an empty database.
    TFeedProcess();
    // Stops the server, if started; the directory goes with the object.
    ~TFeedProcess();
    TFeedProcess(const TFeedProcess&) = delete;
    TFeedProcess& operator=(const TFeedProcess&) = delete;

    // Rows dated now unless Date ("YYYY-MM-DD HH:MM:SS") is given. Return the row's ID.
    std::int64_t AddUpdate(const std::string& Title, std::int64_t Alert, const std::string& OS,
                           const std::string& Date = {}, std::int64_t ID = 0);
    std::int64_t AddVirus(const std::string& Title, std::int64_t Alert, std::int64_t ID = 0);

    // Starts serving with extra options (faults, login) and points FreeTDS at it, in this
    // process and the ones it starts.
    void Serve(const QStringList& Options = {});
    std::uint16_t Port() const { return ServedPort; }
    // Ends the server and waits for it.
    void Stop();

    // The statements with a text the server received, one JSON object each, in order, but for
    // the notifier's text size set at login; besides them only the driver's releases of
    // prepared handles are allowed.
    std::vector<nlohmann::json> Statements() const;

private:
    QString Run(QStringList Arguments) const;

    QTemporaryDir Dir;
    QString Database;
    QString Log;
    QProcess Server;
    std::uint16_t ServedPort = 0;
};

// A loopback port nothing listens on.
std::uint16_t ClosedPort();
