/*
 * Wraps one ODBC connection handle. The constructor allocates it under the environment, Open sets
 * the login timeout and isolation and then connects, and Close or the destructor disconnects.
 * Connected records whether a disconnect is owed, so the destructor and a repeated Close skip it
 * when nothing is open.
 */
#include "platform/OdbcConnection.h"

#include "platform/OdbcError.h"

#include <sql.h>
#include <sqlext.h>

namespace zz {

namespace {

// Value travels as the pointer argument, the form integer connection attributes take; the length 0
// is ignored for them.
void SetAttribute(SQLHDBC Dbc, SQLINTEGER Attribute, SQLULEN Value) {
    CheckOdbc(SQLSetConnectAttr(Dbc, Attribute, reinterpret_cast<SQLPOINTER>(Value), 0),
              SQL_HANDLE_DBC, Dbc);
}

} // namespace

TOdbcConnection::TOdbcConnection(const TOdbcEnvironment& Environment) {
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_DBC, Environment.Handle(), &Dbc), SQL_HANDLE_ENV,
              Environment.Handle());
}

// The destructor disconnects without CheckOdbc, so a failed disconnect there is not raised.
TOdbcConnection::~TOdbcConnection() {
    if (Connected)
        SQLDisconnect(Dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, Dbc);
}

void TOdbcConnection::Open(const std::string& ConnectionString, std::chrono::seconds LoginTimeout) {
    SetAttribute(Dbc, SQL_ATTR_LOGIN_TIMEOUT, static_cast<SQLULEN>(LoginTimeout.count()));
    // Set before connecting: read committed is the server's default, so no statement is sent.
    SetAttribute(Dbc, SQL_ATTR_TXN_ISOLATION, SQL_TXN_READ_COMMITTED);
    auto* Text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(ConnectionString.c_str()));
    CheckOdbc(
        SQLDriverConnect(Dbc, nullptr, Text, SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
        SQL_HANDLE_DBC, Dbc);
    Connected = true;
}

void TOdbcConnection::Close() {
    if (!Connected)
        return;
    CheckOdbc(SQLDisconnect(Dbc), SQL_HANDLE_DBC, Dbc);
    Connected = false;
}

} // namespace zz
