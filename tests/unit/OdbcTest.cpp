/*
 * Tests the FreeTDS connection-string builder, the lookup of the FreeTDS driver, and the error
 * path of an ODBC connection. The string cases show which values are wrapped in braces and which
 * are refused. They also show how options are appended and how a CA file swaps SERVER for
 * SERVERNAME of an entry written to the file that FREETDSCONF names. The driver tests rely on the
 * system's unixODBC configuration. The fallback case runs in a death-test child with ODBCSYSINI
 * pointed at an empty directory.
 */
#include "platform/OdbcConnection.h"
#include "platform/OdbcEnvironment.h"
#include "platform/OdbcError.h"
#include "platform/OdbcFreeTds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

using namespace zz;

namespace {

// Every expected string ends with this fixed tail; options are appended after it, each behind its
// own ';'.
const std::string Tail = "TDS_Version=7.4;ClientCharset=UTF-8";

// Points unixODBC at an empty configuration directory for the test's lifetime.
class TEmptyOdbcConfig {
public:
    TEmptyOdbcConfig() {
        // mkdtemp rewrites the template array in place, and the resulting name is copied into Dir.
        char Template[] = "/tmp/zz-odbc-XXXXXX";
        Dir = mkdtemp(Template);
        setenv("ODBCSYSINI", Dir.c_str(), 1);
    }
    ~TEmptyOdbcConfig() {
        // ODBCSYSINI is left unset afterwards, whatever it held before the object was made.
        unsetenv("ODBCSYSINI");
        std::filesystem::remove_all(Dir);
    }

private:
    std::string Dir;
};

} // namespace

// The cases show that DRIVER is always braced. A value is braced only when it holds ';', starts
// with '{' or has a blank at either end. '}' and '=' alone leave a value as it is, and empty
// values stay empty.
TEST(FreeTdsConnectionString, QuotesOnlyValuesThatNeedIt) {
    const struct {
        const char* Name;
        std::string Driver;
        TOdbcLogin Login;
        std::string Expected;
    } Cases[] = {
        {"plain",
         "FreeTDS",
         {"127.0.0.1", "zarevazura", "zarevazura", "Qx7-vTr2#kLm9"},
         "DRIVER={FreeTDS};SERVER=127.0.0.1;DATABASE=zarevazura;UID=zarevazura;"
         "PWD=Qx7-vTr2#kLm9;" +
             Tail},
        {"driver path",
         "/usr/lib/odbc/libtdsodbc.so",
         {"10.0.0.1", "d", "u", "p"},
         "DRIVER={/usr/lib/odbc/libtdsodbc.so};SERVER=10.0.0.1;DATABASE=d;UID=u;PWD=p;" + Tail},
        {"semicolon",
         "FreeTDS",
         {"s", "d", "u", "a;b"},
         "DRIVER={FreeTDS};SERVER=s;DATABASE=d;UID=u;PWD={a;b};" + Tail},
        {"leading brace",
         "FreeTDS",
         {"s", "d", "u", "{ab"},
         "DRIVER={FreeTDS};SERVER=s;DATABASE=d;UID=u;PWD={{ab};" + Tail},
        {"surrounding blanks",
         "FreeTDS",
         {"s", "d", " u", "p "},
         "DRIVER={FreeTDS};SERVER=s;DATABASE=d;UID={ u};PWD={p };" + Tail},
        {"closing brace and equals need nothing",
         "FreeTDS",
         {"s", "d=1", "u", "a}b"},
         "DRIVER={FreeTDS};SERVER=s;DATABASE=d=1;UID=u;PWD=a}b;" + Tail},
        {"empty values",
         "FreeTDS",
         {"s", "", "u", ""},
         "DRIVER={FreeTDS};SERVER=s;DATABASE=;UID=u;PWD=;" + Tail},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(FreeTdsConnectionString(Case.Driver, Case.Login), Case.Expected);
    }
}

// A value that needs braces cannot also hold '}': "a;b}" needs them for its ';' and "{a}" for its
// leading brace. The driver name is always braced, so any '}' in it is refused.
TEST(FreeTdsConnectionString, RefusesValuesFreeTdsWouldMisread) {
    EXPECT_THROW(FreeTdsConnectionString("FreeTDS", {"s", "d", "u", "a;b}"}),
                 std::invalid_argument);
    EXPECT_THROW(FreeTdsConnectionString("FreeTDS", {"s", "d", "u", "{a}"}), std::invalid_argument);
    EXPECT_THROW(FreeTdsConnectionString("Free}TDS", {"s", "d", "u", "p"}), std::invalid_argument);
}

TEST(FreeTdsConnectionString, AddsTheOptionsGiven) {
    const TOdbcLogin Login{"s", "d", "u", "p"};
    const std::string Start = "DRIVER={FreeTDS};SERVER=s;DATABASE=d;UID=u;PWD=p;" + Tail;
    TFreeTdsOptions Options;
    // Default options add nothing. Encryption is appended before TextSize, each after its own ';'.
    EXPECT_EQ(FreeTdsConnectionString("FreeTDS", Login, Options), Start);
    Options.Encryption = TTdsEncryption::Require;
    EXPECT_EQ(FreeTdsConnectionString("FreeTDS", Login, Options), Start + ";Encryption=require");
    Options.TextSize = 1000;
    EXPECT_EQ(FreeTdsConnectionString("FreeTDS", Login, Options),
              Start + ";Encryption=require;TextSize=1000");
}

// FreeTDS reads a CA file only from an entry of its configuration file, where the server's
// address is the host to check the certificate against.
TEST(FreeTdsConnectionString, ACaFileNamesTheServerByAnEntryOfTheProcessConfiguration) {
    const std::string Entries = "[zozuzizu1]\n\thost = 10.1.2.3\n\tca file = /etc/zz/ca.pem\n"
                                "\tcheck certificate hostname = yes\n"
                                "[zozuzizu2]\n\thost = 10.1.2.4\n\tca file = /etc/zz/ca.pem\n"
                                "\tcheck certificate hostname = yes\n";
    TFreeTdsOptions Options;
    Options.Encryption = TTdsEncryption::Require;
    Options.CaFile = "/etc/zz/ca.pem";
    const TOdbcLogin Login{"10.1.2.3", "d", "u", "p"};
    const std::string Expected = "DRIVER={FreeTDS};SERVERNAME=zozuzizu1;DATABASE=d;UID=u;PWD=p;" +
                                 Tail + ";Encryption=require";
    EXPECT_EQ(FreeTdsConnectionString("FreeTDS", Login, Options), Expected);
    EXPECT_EQ(FreeTdsConnectionString("FreeTDS", Login, Options), Expected)
        << "the same entry again";
    // Request adds no Encryption option to the string, yet the CA file still sends the login
    // through a second entry for the new address.
    Options.Encryption = TTdsEncryption::Request;
    EXPECT_EQ(FreeTdsConnectionString("FreeTDS", {"10.1.2.4", "d", "u", "p"}, Options),
              "DRIVER={FreeTDS};SERVERNAME=zozuzizu2;DATABASE=d;UID=u;PWD=p;" + Tail);
    // The builder itself must have set FREETDSCONF in this process for the entries to be read
    // back.
    const char* Config = std::getenv("FREETDSCONF");
    ASSERT_NE(Config, nullptr);
    std::ifstream File(Config);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(File), {}), Entries);
}

TEST(FreeTdsConnectionString, RefusesACaFileFreeTdsWouldMisread) {
    // Refused are a path with a blank, a path with ';', a path with '#', a path with a newline,
    // and a path of 201 characters.
    const std::string CaFiles[] = {"/etc/zz/my ca.pem", "/etc/zz/ca.pem;x", "/etc/zz/#ca.pem",
                                   "/etc/zz/ca\n.pem", "/" + std::string(200, 'c')};
    for (const std::string& CaFile : CaFiles) {
        SCOPED_TRACE(CaFile);
        TFreeTdsOptions Options;
        Options.CaFile = CaFile;
        EXPECT_THROW(FreeTdsConnectionString("FreeTDS", {"10.1.2.3", "d", "u", "p"}, Options),
                     std::invalid_argument);
    }
}

TEST(FreeTdsDriver, UsesTheRegisteredDriver) {
    const TOdbcEnvironment Environment;
    // The machine running the tests needs a registered FreeTDS entry. "Free" must not match, so
    // names are compared whole.
    ASSERT_TRUE(Environment.HasDriver("FreeTDS")) << "tdsodbc registers FreeTDS on install";
    EXPECT_FALSE(Environment.HasDriver("Free"));
    EXPECT_EQ(FreeTdsDriver(Environment), "FreeTDS");
}

// unixODBC reads its configuration once per process, so the check runs in a fresh one.
TEST(FreeTdsDriverDeathTest, FallsBackToTheLibraryWithoutRegistration) {
    // The threadsafe style re-executes the test binary for the child, so unixODBC reads its
    // configuration afresh under the child's ODBCSYSINI.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The inner block ends before std::exit, because exit does not destroy automatic objects.
    // Ending it lets the guard remove its directory. The child exits 0 only when FreeTDS is
    // unregistered and the fallback path names an existing libtdsodbc.so, and stderr must show an
    // absolute path.
    EXPECT_EXIT(
        {
            bool Fallback = false;
            {
                const TEmptyOdbcConfig Config;
                const TOdbcEnvironment Environment;
                const std::filesystem::path Library = FreeTdsDriver(Environment);
                Fallback = !Environment.HasDriver("FreeTDS") &&
                           Library.filename() == "libtdsodbc.so" &&
                           std::filesystem::exists(Library);
                std::fprintf(stderr, "driver: %s\n", Library.c_str());
            }
            std::exit(Fallback ? 0 : 1);
        },
        testing::ExitedWithCode(0), "driver: /.*/libtdsodbc.so");
}

TEST(OdbcConnection, DriverManagerFailureCarriesItsDiagnostics) {
    const TOdbcEnvironment Environment;
    TOdbcConnection Connection(Environment);
    try {
        // The driver manager fails on the unknown driver name. The TOdbcError must carry a
        // five-character SQLSTATE and name the driver in its message.
        Connection.Open("DRIVER={NoSuchDriver};SERVER=127.0.0.1", std::chrono::seconds(1));
        FAIL() << "connected";
    } catch (const TOdbcError& Error) {
        EXPECT_EQ(Error.SqlState().size(), 5u);
        EXPECT_NE(std::string(Error.what()).find("NoSuchDriver"), std::string::npos)
            << Error.what();
    }
    // Close after a failed Open must not throw.
    EXPECT_NO_THROW(Connection.Close());
}
