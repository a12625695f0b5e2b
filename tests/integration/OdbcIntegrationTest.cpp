// The ODBC layer against zozuzizu-feed through unixODBC and the FreeTDS driver.
#include "alerts/QueryBuilder.h"
#include "common/AppConst.h"
#include "platform/OdbcConnection.h"
#include "platform/OdbcEnvironment.h"
#include "platform/OdbcFreeTds.h"
#include "platform/OdbcStatement.h"

#include "FeedProcess.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace zz;

namespace {

using std::chrono::seconds;

// The virus query text, copied once so every test sends the same string.
const std::string Virus(VirusQuery);

// The feed on loopback with the program's own catalog, user and password; tests change single
// fields of this base login.
TOdbcLogin DefaultLogin() {
    return {"127.0.0.1", std::string(DBCatalog), std::string(DBUser), std::string(DBPassword)};
}

// FreeTdsDriver picks the driver for this environment. The death test below shows it naming the
// library path when FreeTDS is not registered, so the same text connects either way.
std::string ConnectionText(const TOdbcEnvironment& Environment, const TOdbcLogin& Login) {
    return FreeTdsConnectionString(FreeTdsDriver(Environment), Login);
}

// The Title column is looked up by name, so this works for both queries, whose column order
// differs (Title is second in the updates answer and first in the virus answer).
std::vector<std::string> Titles(const TOdbcResult& Result) {
    std::vector<std::string> List;
    const std::size_t Title = Result.ColumnOf("Title");
    for (std::size_t Row = 0; Row < Result.Rows.size(); ++Row)
        List.push_back(Result.Text(Row, Title));
    return List;
}

} // namespace

TEST(OdbcIntegration, QuotedCredentialsReachTheServer) {
    TFeedProcess Feed;
    Feed.AddVirus("Worm", 4, 21);
    TOdbcLogin Login = DefaultLogin();
    // The user and password carry ';', '{' and a trailing space, characters with meaning in an
    // ODBC connection string. The feed accepts only these credentials, so a row coming back proves
    // the quoting passed them through unchanged.
    Login.User = "alert;reader";
    Login.Password = "{pass;word ";
    Feed.Serve({"--user", QString::fromStdString(Login.User), "--password",
                QString::fromStdString(Login.Password)});

    const TOdbcEnvironment Environment;
    TOdbcConnection Connection(Environment);
    Connection.Open(ConnectionText(Environment, Login), seconds(15));
    TOdbcStatement Query(Connection);
    EXPECT_EQ(Titles(Query.Open(Virus)), std::vector<std::string>{"Worm"});
    Connection.Close();
}

TEST(OdbcIntegration, OneStatementServesQueryAfterQueryOnAnOpenConnection) {
    TFeedProcess Feed;
    Feed.AddUpdate("XP fix", 2, "9", {}, 11);
    Feed.AddVirus("Worm", 4, 21);
    Feed.Serve();
    // Appends the OS filter in the form the check builds it, so the updates query matches the "XP
    // fix" row registered for system 9.
    const std::string Updates = std::string(UpdatesQuery) + " AND (UOS.OSID IN (9)) ";

    const TOdbcEnvironment Environment;
    TOdbcConnection Connection(Environment);
    Connection.Open(ConnectionText(Environment, DefaultLogin()), seconds(15));
    TOdbcStatement Query(Connection);
    Query.SetQueryTimeout(seconds(30));
    // Both rounds alternate the two queries on one statement, so reusing it after a finished
    // result is checked in both directions.
    for (int Round = 0; Round < 2; ++Round) {
        SCOPED_TRACE(Round);
        const TOdbcResult First = Query.Open(Updates);
        EXPECT_FALSE(First.Failure);
        EXPECT_EQ(First.Columns, (std::vector<std::string>{"ID", "Title", "Alert"}));
        EXPECT_EQ(Titles(First), std::vector<std::string>{"XP fix"});
        const TOdbcResult Second = Query.Open(Virus);
        EXPECT_FALSE(Second.Failure);
        EXPECT_EQ(Second.Columns, (std::vector<std::string>{"Title", "Alert", "ID"}));
        EXPECT_EQ(Second.Int64(0, Second.ColumnOf("ID")), 21);
        // Integer columns arrive as numbers, the title as text.
        ASSERT_EQ(Second.Rows.size(), 1u);
        EXPECT_EQ(Second.Rows[0][0], TOdbcValue("Worm"));
        EXPECT_EQ(Second.Rows[0][1], TOdbcValue(std::int64_t{4}));
        EXPECT_EQ(Second.Rows[0][2], TOdbcValue(std::int64_t{21}));
    }
    Connection.Close();
    const auto Statements = Feed.Statements();
    // Two queries in each of two rounds make 4 statements. Any statement the driver sent on its
    // own would raise the count, and each must be sent prepared and executed at once.
    EXPECT_EQ(Statements.size(), 4u) << "no statement of the driver's own";
    for (const auto& Statement : Statements)
        EXPECT_EQ(Statement.at("kind"), "sp_prepexec") << Statement.dump();
}

TEST(OdbcIntegration, ABrokenFetchKeepsTheRowsReceived) {
    TFeedProcess Feed;
    for (int ID = 21; ID <= 25; ++ID)
        Feed.AddVirus("Worm " + std::to_string(ID), 4, ID);
    // The feed drops the connection after 3 of the 5 rows. The result then carries both the
    // failure and the rows read before it, IDs 21 to 23, so the third title is "Worm 23".
    Feed.Serve({"--drop-after-rows", "3"});

    const TOdbcEnvironment Environment;
    TOdbcConnection Connection(Environment);
    Connection.Open(ConnectionText(Environment, DefaultLogin()), seconds(15));
    TOdbcStatement Query(Connection);
    const TOdbcResult Result = Query.Open(Virus);
    ASSERT_TRUE(Result.Failure);
    EXPECT_NE(std::string(Result.Failure->what()).find("Unexpected EOF"), std::string::npos)
        << Result.Failure->what();
    EXPECT_EQ(Result.Rows.size(), 3u);
    EXPECT_EQ(Result.Text(2, Result.ColumnOf("Title")), "Worm 23");
}

// A statement limited to a number of bytes keeps that many of each text and leaves the rest
// unread, the next columns and rows read as ever; without a limit a text comes whole.
TEST(OdbcIntegration, ALimitedStatementKeepsTheStartOfEachText) {
    TFeedProcess Feed;
    Feed.AddVirus(std::string(3000, 'W'), 4, 21);
    Feed.AddVirus("Short", 3, 22);
    Feed.Serve();

    const TOdbcEnvironment Environment;
    TOdbcConnection Connection(Environment);
    Connection.Open(ConnectionText(Environment, DefaultLogin()), seconds(15));
    TOdbcStatement Query(Connection);
    // Without a limit, the 3000-byte title comes back whole.
    EXPECT_EQ(Titles(Query.Open(Virus)),
              (std::vector<std::string>{std::string(3000, 'W'), "Short"}));
    // From here each text keeps its first 500 bytes. The Alert of row 0 and the ID of row 1 show
    // that the columns after the cut title, and the next row, are still read correctly.
    Query.LimitText(500);
    const TOdbcResult Limited = Query.Open(Virus);
    EXPECT_EQ(Titles(Limited), (std::vector<std::string>{std::string(500, 'W'), "Short"}));
    EXPECT_EQ(Limited.Int64(0, Limited.ColumnOf("Alert")), 4);
    EXPECT_EQ(Limited.Int64(1, Limited.ColumnOf("ID")), 22);
    Connection.Close();
}

TEST(OdbcIntegration, FailuresCarryTheirSqlState) {
    TFeedProcess Feed;
    // Answers are delayed by 20 s, beyond the 1 s query time-out set below, so the virus query
    // must fail with SQLSTATE HYT00.
    Feed.Serve({"--delay-ms", "20000"});
    const TOdbcEnvironment Environment;
    {
        TOdbcLogin Login = DefaultLogin();
        // A wrong password must make Open throw a TOdbcError whose text holds the server's "Login
        // failed".
        Login.Password = "wrong";
        TOdbcConnection Connection(Environment);
        try {
            Connection.Open(ConnectionText(Environment, Login), seconds(15));
            ADD_FAILURE() << "logged in";
        } catch (const TOdbcError& Error) {
            EXPECT_NE(std::string(Error.what()).find("Login failed"), std::string::npos)
                << Error.what();
        }
    }
    TOdbcConnection Connection(Environment);
    Connection.Open(ConnectionText(Environment, DefaultLogin()), seconds(15));
    TOdbcStatement Query(Connection);
    Query.SetQueryTimeout(seconds(1));
    try {
        Query.Open(Virus);
        ADD_FAILURE() << "no time-out";
    } catch (const TOdbcError& Error) {
        EXPECT_EQ(Error.SqlState(), "HYT00") << Error.what();
    }
    // The same statement is used again after the time-out; an unknown table must give SQLSTATE
    // 42S02 and native error 208.
    try {
        Query.Open("SELECT Title FROM tbl_Nothing");
        ADD_FAILURE() << "no error";
    } catch (const TOdbcError& Error) {
        EXPECT_EQ(Error.SqlState(), "42S02") << Error.what();
        EXPECT_EQ(Error.NativeError(), 208);
    }
}

// unixODBC reads its configuration once per process, so this runs in a fresh one.
TEST(OdbcIntegrationDeathTest, ReachesTheServerThroughTheDriverLibraryWhenUnregistered) {
    // The threadsafe style runs the child in a freshly started test binary, so its unixODBC reads
    // ODBCSYSINI, which points at an empty directory.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With no FreeTDS entry, HasDriver must be false and the rows must still arrive. The child
    // exits with 0 only then, and its printed driver must be an absolute path ending in
    // libtdsodbc.so.
    EXPECT_EXIT(
        {
            bool Read = false;
            {
                const QTemporaryDir Empty;
                setenv("ODBCSYSINI", Empty.path().toUtf8().constData(), 1);
                TFeedProcess Feed;
                Feed.AddVirus("Worm", 4, 21);
                Feed.Serve();
                const TOdbcEnvironment Environment;
                TOdbcConnection Connection(Environment);
                Connection.Open(ConnectionText(Environment, DefaultLogin()), seconds(15));
                TOdbcStatement Query(Connection);
                Read = !Environment.HasDriver("FreeTDS") &&
                       Titles(Query.Open(Virus)) == std::vector<std::string>{"Worm"};
                std::fprintf(stderr, "driver: %s\n", FreeTdsDriver(Environment).c_str());
            }
            std::exit(Read ? 0 : 1);
        },
        testing::ExitedWithCode(0), "driver: /.*/libtdsodbc.so");
}
