// The feed against unixODBC with the FreeTDS driver, the path the notifier takes.
#include "ServerFixture.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <set>

namespace zz {
namespace {

// The SQLSTATE and native error number of one ODBC diagnostic record.
struct Diagnostic {
    std::string State;
    SQLINTEGER Native = 0;
};

// Reads only record 1. The return code is not checked, so when there is no record the zeroed
// buffers give an empty State and a Native of 0. State holds the five-character SQLSTATE plus its
// terminator; the message text is read but dropped.
Diagnostic FirstDiagnostic(SQLSMALLINT Type, SQLHANDLE Handle) {
    SQLCHAR State[6] = {};
    SQLCHAR Message[512] = {};
    SQLINTEGER Native = 0;
    SQLSMALLINT Length = 0;
    SQLGetDiagRec(Type, Handle, 1, State, &Native, Message, sizeof Message, &Length);
    return {reinterpret_cast<char*>(State), Native};
}

class Odbc {
public:
    Odbc(int Port, const std::string& App = "", long LoginTimeout = 15) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &Env);
        // ODBC 3 behaviour must be set on the environment before a connection handle can be
        // allocated from it.
        SQLSetEnvAttr(Env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, Env, &Dbc);
        SQLSetConnectAttr(Dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(LoginTimeout),
                          0);
        // ZZ_TDSODBC_LIBRARY is pasted into the string literal, so the driver is given directly in
        // the connection string rather than through a data source name.
        std::string Text =
            "DRIVER=" ZZ_TDSODBC_LIBRARY ";SERVER=127.0.0.1;PORT=" + std::to_string(Port) +
            ";UID=zarevazura;PWD=" + test::FeedPassword +
            ";DATABASE=zarevazura;TDS_Version=7.4;ClientCharset=UTF-8";
        // App is sent as the login's application name. The fault tests pass their fault settings
        // this way, and the server applies them to that connection.
        if (!App.empty())
            Text += ";APP=" + App;
        Connected =
            SQL_SUCCEEDED(SQLDriverConnect(Dbc, nullptr, reinterpret_cast<SQLCHAR*>(Text.data()),
                                           SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    }
    // Disconnects only a live connection, then frees the connection before the environment it was
    // allocated from.
    ~Odbc() {
        if (Connected)
            SQLDisconnect(Dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, Dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, Env);
    }

    SQLHDBC Dbc = SQL_NULL_HDBC;
    bool Connected = false;

private:
    SQLHENV Env = SQL_NULL_HENV;
};

// Owns one statement handle, and the conversion lets it be passed straight to ODBC calls. It must
// be destroyed before the Odbc whose Dbc it came from, which declaring it later in the same scope
// ensures.
class Statement {
public:
    explicit Statement(SQLHDBC Dbc) { SQLAllocHandle(SQL_HANDLE_STMT, Dbc, &Handle); }
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, Handle); }
    operator SQLHSTMT() const { return Handle; }

private:
    SQLHSTMT Handle = SQL_NULL_HSTMT;
};

using Rows = std::set<std::tuple<std::int64_t, std::string, std::int32_t>>;

// Fetches every row, reading the columns by the names the notifier uses.
SQLRETURN FetchAll(SQLHSTMT S, SQLSMALLINT IDCol, SQLSMALLINT TitleCol, SQLSMALLINT AlertCol,
                   Rows& Out) {
    SQLRETURN Status;
    // Loops until SQLFetch stops succeeding and returns that status: SQL_NO_DATA after the last
    // row, or SQL_ERROR when the result breaks off.
    while (SQL_SUCCEEDED(Status = SQLFetch(S))) {
        SQLBIGINT ID = 0;
        SQLINTEGER Alert = 0;
        // Titles are read into 4096 bytes, enough for the fixture's 600-character long title.
        // Indicator is overwritten by each call and not inspected.
        char Title[4096] = {};
        SQLLEN Indicator = 0;
        SQLGetData(S, static_cast<SQLUSMALLINT>(IDCol), SQL_C_SBIGINT, &ID, 0, &Indicator);
        SQLGetData(S, static_cast<SQLUSMALLINT>(TitleCol), SQL_C_CHAR, Title, sizeof Title,
                   &Indicator);
        SQLGetData(S, static_cast<SQLUSMALLINT>(AlertCol), SQL_C_SLONG, &Alert, 0, &Indicator);
        // Rows is a set, so the comparison ignores row order.
        Out.insert({ID, Title, Alert});
    }
    return Status;
}

// The rows the notifier's queries are expected to return from the fixture today: updates 1 and
// 4294967297, and virus 7.
const Rows ExpectedUpdates{{1, "XP flaw", 4}, {4294967297, test::FeedFixture::LongTitle, 260}};
const Rows ExpectedViruses{{7, "Worm C", 4}};

// Prepares once, reads the result description before any execution, then executes the same
// prepared statement twice. SQLCloseCursor between runs is needed because executing again with the
// cursor still open fails with an invalid cursor state.
TEST(OdbcTest, DescribePrepareAndExecuteTwice) {
    test::ServerFixture Server;
    Odbc Db(Server.Port());
    ASSERT_TRUE(Db.Connected);
    Statement S(Db.Dbc);
    std::string Sql = test::NotifierUpdatesQuery();
    ASSERT_TRUE(SQL_SUCCEEDED(SQLPrepare(S, reinterpret_cast<SQLCHAR*>(Sql.data()), SQL_NTS)));

    SQLSMALLINT Count = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLNumResultCols(S, &Count)));
    ASSERT_EQ(Count, 3) << "metadata before execute comes from sp_prepare";
    const std::pair<const char*, SQLSMALLINT> Expected[] = {
        {"ID", SQL_BIGINT}, {"Title", SQL_WVARCHAR}, {"Alert", SQL_INTEGER}};
    // ID must come back as SQL_BIGINT, Title as SQL_WVARCHAR, the ODBC type for NVARCHAR, and
    // Alert as SQL_INTEGER.
    for (SQLUSMALLINT I = 1; I <= 3; ++I) {
        SQLCHAR Name[64] = {};
        SQLSMALLINT NameLength = 0, Type = 0, Digits = 0, Nullable = 0;
        SQLULEN Size = 0;
        SQLDescribeCol(S, I, Name, sizeof Name, &NameLength, &Type, &Size, &Digits, &Nullable);
        EXPECT_STREQ(reinterpret_cast<char*>(Name), Expected[I - 1].first);
        EXPECT_EQ(Type, Expected[I - 1].second) << Name;
    }
    for (int Run = 0; Run < 2; ++Run) {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(S))) << "run " << Run;
        Rows Got;
        // SQL_NO_DATA shows that the fetch loop ended at the end of the result, not on an error.
        EXPECT_EQ(FetchAll(S, 1, 2, 3, Got), SQL_NO_DATA);
        EXPECT_EQ(Got, ExpectedUpdates) << "run " << Run;
        SQLCloseCursor(S);
    }
}

TEST(OdbcTest, PrepareExecuteWithoutDescribeAndErrors) {
    test::ServerFixture Server;
    Odbc Db(Server.Port());
    ASSERT_TRUE(Db.Connected);
    {
        Statement S(Db.Dbc);
        std::string Sql = test::NotifierVirusQuery();
        // Nothing asks for the description before SQLExecute this time. The prepare result is not
        // checked, and the execute checks stand for it.
        SQLPrepare(S, reinterpret_cast<SQLCHAR*>(Sql.data()), SQL_NTS);
        for (int Run = 0; Run < 2; ++Run) {
            ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(S))) << "run " << Run;
            Rows Got;
            // The column numbers 3, 1, 2 read ID, Title and Alert from the virus query's column
            // order.
            FetchAll(S, 3, 1, 2, Got);
            EXPECT_EQ(Got, ExpectedViruses) << "run " << Run;
            SQLCloseCursor(S);
        }
    }
    Statement Bad(Db.Dbc);
    std::string Missing = "SELECT ID FROM dbo.tbl_Nothing";
    EXPECT_EQ(SQLExecDirect(Bad, reinterpret_cast<SQLCHAR*>(Missing.data()), SQL_NTS), SQL_ERROR);
    const Diagnostic D = FirstDiagnostic(SQL_HANDLE_STMT, Bad);
    // 42S02 is ODBC's table-not-found state and 208 is SQL Server's invalid-object-name number;
    // both must come through from the server's error.
    EXPECT_EQ(D.State, "42S02");
    EXPECT_EQ(D.Native, 208);
}

// The login asks the server to delay the virus query by 60 seconds, while the statement allows
// only 1, so the driver cancels it and reports HYT00. The updates query on a new statement over
// the same connection must then succeed with the full result.
TEST(OdbcTest, AQueryTimeoutCancelsAndTheConnectionGoesOn) {
    test::ServerFixture Server;
    Odbc Db(Server.Port(), "fault:delay-ms=60000,fault-on=virus");
    ASSERT_TRUE(Db.Connected);
    {
        Statement S(Db.Dbc);
        SQLSetStmtAttr(S, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(1), 0);
        std::string Sql = test::NotifierVirusQuery();
        EXPECT_EQ(SQLExecDirect(S, reinterpret_cast<SQLCHAR*>(Sql.data()), SQL_NTS), SQL_ERROR);
        EXPECT_EQ(FirstDiagnostic(SQL_HANDLE_STMT, S).State, "HYT00");
    }
    Statement Next(Db.Dbc);
    std::string Sql = test::NotifierUpdatesQuery();
    ASSERT_TRUE(
        SQL_SUCCEEDED(SQLExecDirect(Next, reinterpret_cast<SQLCHAR*>(Sql.data()), SQL_NTS)));
    Rows Got;
    FetchAll(Next, 1, 2, 3, Got);
    EXPECT_EQ(Got, ExpectedUpdates);
}

TEST(OdbcTest, InjectedRowFaultsReachTheClient) {
    test::ServerFixture Server;
    // The first row's Alert, read as the notifier reads integer columns, under a fault chosen by
    // the login.
    struct TAlertCase {
        const char* Fault;
        SQLRETURN Read;
        SQLLEN Indicator;
        const char* State;
    } const AlertCases[] = {
        {"fault:null-column=Alert", SQL_SUCCESS, SQL_NULL_DATA, ""},
        {"fault:wrong-type-column=Alert", SQL_ERROR, 0, "22018"},
    };
    // Each case opens its own connection because the fault is chosen at login. Column 2 is Alert
    // in the virus query. A NULL reads successfully with the SQL_NULL_DATA indicator, and a value
    // of the wrong type fails the conversion with 22018.
    for (const TAlertCase& Case : AlertCases) {
        SCOPED_TRACE(Case.Fault);
        Odbc Db(Server.Port(), Case.Fault);
        Statement S(Db.Dbc);
        std::string Sql = test::NotifierVirusQuery();
        ASSERT_TRUE(
            SQL_SUCCEEDED(SQLExecDirect(S, reinterpret_cast<SQLCHAR*>(Sql.data()), SQL_NTS)));
        ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(S)));
        SQLBIGINT Alert = 0;
        SQLLEN Indicator = 0;
        EXPECT_EQ(SQLGetData(S, 2, SQL_C_SBIGINT, &Alert, 0, &Indicator), Case.Read);
        if (Case.Read == SQL_SUCCESS)
            EXPECT_EQ(Indicator, Case.Indicator);
        else
            EXPECT_EQ(FirstDiagnostic(SQL_HANDLE_STMT, S).State, Case.State);
    }
    {
        // The server cuts the connection after one row of the updates query. The failure may
        // surface at execute or during fetching, so Fetched holds whichever call failed, and at
        // most the one row sent can have been read.
        Odbc Db(Server.Port(), "fault:drop-after-rows=1,fault-on=updates");
        Statement S(Db.Dbc);
        std::string Sql = test::NotifierUpdatesQuery();
        const SQLRETURN Executed =
            SQLExecDirect(S, reinterpret_cast<SQLCHAR*>(Sql.data()), SQL_NTS);
        Rows Got;
        const SQLRETURN Fetched = SQL_SUCCEEDED(Executed) ? FetchAll(S, 1, 2, 3, Got) : Executed;
        EXPECT_EQ(Fetched, SQL_ERROR);
        // FreeTDS reports the cut as 01000, native 20017 "Unexpected EOF from the server".
        EXPECT_EQ(FirstDiagnostic(SQL_HANDLE_STMT, S).Native, 20017);
        EXPECT_LE(Got.size(), 1u);
    }
}

// A refused login fails with native 18456, SQL Server's login-failed number. Against a silent
// server the 2-second login timeout ends the attempt with HYT00. In both cases Db.Dbc is still
// allocated, so its diagnostics can be read.
TEST(OdbcTest, RefusedAndSilentLogins) {
    {
        test::ServerFixture Server({"--refuse-login"});
        Odbc Db(Server.Port());
        EXPECT_FALSE(Db.Connected);
        EXPECT_EQ(FirstDiagnostic(SQL_HANDLE_DBC, Db.Dbc).Native, 18456);
    }
    {
        test::ServerFixture Server;
        Odbc Db(Server.Port(), "fault:silent-login", 2);
        EXPECT_FALSE(Db.Connected) << "the login time-out ends it";
        EXPECT_EQ(FirstDiagnostic(SQL_HANDLE_DBC, Db.Dbc).State, "HYT00");
    }
}

} // namespace
} // namespace zz
