// The application's object on a session bus of the test's own: what a launcher sees of it and
// what its calls do.
#include "shell/ApplicationActivation.h"

#include "RunUntil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace zz;

namespace {

const QString Name = QStringLiteral("com.velantis.Zozuzizu");
const QString Path = QStringLiteral("/com/velantis/Zozuzizu");

// dbus-daemon with a configuration that reads no service files, ended with the object; the
// notifier's side and the launcher's side each connect on their own.
class ApplicationActivationTest : public testing::Test {
protected:
    // The config listens on a socket in the temporary directory with EXTERNAL authentication. Its
    // default policy lets any connection own any name and send to any destination.
    void SetUp() override {
        const QString Config = Dir.filePath(QStringLiteral("bus.conf"));
        QFile File(Config);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("<busconfig><type>session</type><listen>unix:dir=" + Dir.path().toUtf8() +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
        File.close();
        Bus.start(QStringLiteral("/usr/bin/dbus-daemon"),
                  {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                   QStringLiteral("--config-file=") + Config});
        ASSERT_TRUE(Bus.waitForStarted());
        // With --print-address, the daemon's first output line is the address to connect to.
        ASSERT_TRUE(RunUntil([this] { return Bus.canReadLine(); }));
        const QString Address = QString::fromUtf8(Bus.readLine()).trimmed();
        // Two separately named connections give the service and the launcher distinct unique
        // names, which the ownership test compares.
        Service = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(Address, QStringLiteral("notifier")));
        Launcher = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(Address, QStringLiteral("launcher")));
        ASSERT_TRUE(Service->isConnected());
        ASSERT_TRUE(Launcher->isConnected());
    }

    void TearDown() override {
        // Both connection objects are dropped before their names are disconnected. The daemon is
        // then killed and reaped.
        Service.reset();
        Launcher.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("notifier"));
        QDBusConnection::disconnectFromBus(QStringLiteral("launcher"));
        Bus.kill();
        Bus.waitForFinished();
    }

    // Calls a method of org.freedesktop.Application as a launcher does; the reply.
    QDBusMessage Call(const QString& Method, const QVariantList& Arguments) {
        QDBusMessage Message = QDBusMessage::createMethodCall(
            Name, Path, QStringLiteral("org.freedesktop.Application"), Method);
        Message.setArguments(Arguments);
        return Await(Message);
    }

    QDBusMessage Await(const QDBusMessage& Message) {
        // The call is asynchronous, and the event loop runs until the reply arrives. That lets the
        // service connection in this same process receive and answer it. If RunUntil gives up, the
        // expectation fails and whatever reply the watcher holds is returned.
        QDBusPendingCallWatcher Watcher(Launcher->asyncCall(Message));
        EXPECT_TRUE(RunUntil([&] { return Watcher.isFinished(); }));
        return Watcher.reply();
    }

    QTemporaryDir Dir;
    QProcess Bus;
    std::unique_ptr<QDBusConnection> Service;
    std::unique_ptr<QDBusConnection> Launcher;
    std::vector<std::string> Logged;
    int Shown = 0;
};

} // namespace

TEST_F(ApplicationActivationTest, LaunchersFindTheInterfaceAndEachActivationShowsTodaysAlerts) {
    TApplicationActivation Activation(
        [this] { ++Shown; }, [this](std::string_view Message) { Logged.emplace_back(Message); });
    Activation.Register(*Service, Name);
    EXPECT_TRUE(Logged.empty());

    // The first reply argument is the introspection XML. simplified() collapses its whitespace to
    // single spaces so the expected fragments can match.
    const QString Interface =
        Await(QDBusMessage::createMethodCall(Name, Path,
                                             QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                             QStringLiteral("Introspect")))
            .arguments()
            .value(0)
            .toString()
            .simplified();
    for (
        const char* Method :
        {R"(<method name="Activate"> <arg name="PlatformData" type="a{sv}" direction="in"/>)",
         R"(<method name="Open"> <arg name="Uris" type="as" direction="in"/> <arg name="PlatformData" type="a{sv}" direction="in"/>)",
         R"(<method name="ActivateAction"> <arg name="Name" type="s" direction="in"/> <arg name="Parameter" type="av" direction="in"/> <arg name="PlatformData" type="a{sv}" direction="in"/>)"})
        EXPECT_TRUE(Interface.contains(QLatin1String(Method))) << Method << "\n"
                                                               << Interface.toStdString();

    ::unsetenv("XDG_ACTIVATION_TOKEN");
    EXPECT_EQ(Call(QStringLiteral("Activate"), {QVariantMap()}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Shown, 1);
    EXPECT_EQ(std::getenv("XDG_ACTIVATION_TOKEN"), nullptr);

    const QVariantMap Token{{QStringLiteral("activation-token"), QStringLiteral("zz-token-7")}};
    // An activation-token entry in the platform data is exported as XDG_ACTIVATION_TOKEN.
    EXPECT_EQ(Call(QStringLiteral("Activate"), {Token}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Shown, 2);
    EXPECT_STREQ(std::getenv("XDG_ACTIVATION_TOKEN"), "zz-token-7");

    // Open also shows the window. ActivateAction replies without showing it, so Shown stays at 3.
    EXPECT_EQ(
        Call(QStringLiteral("Open"), {QStringList{QStringLiteral("file:///tmp/x")}, Token}).type(),
        QDBusMessage::ReplyMessage);
    EXPECT_EQ(Shown, 3);
    EXPECT_EQ(Call(QStringLiteral("ActivateAction"),
                   {QStringLiteral("anything"), QVariantList(), QVariantMap()})
                  .type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(Shown, 3);
    ::unsetenv("XDG_ACTIVATION_TOKEN");
}

TEST_F(ApplicationActivationTest, ANameAlreadyOwnedIsLoggedAndLeftToItsOwner) {
    // The launcher connection claims the name first.
    ASSERT_TRUE(Launcher->registerService(Name));
    TApplicationActivation Activation(
        [this] { ++Shown; }, [this](std::string_view Message) { Logged.emplace_back(Message); });
    Activation.Register(*Service, Name);
    ASSERT_EQ(Logged.size(), 1u);
    EXPECT_NE(Logged[0].find("Another instance owns com.velantis.Zozuzizu"), std::string::npos)
        << Logged[0];
    // Register logs once and leaves the name with the launcher's unique name.
    EXPECT_EQ(Service->interface()->serviceOwner(Name).value(), Launcher->baseService());
}
