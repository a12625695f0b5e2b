/*
 * Turns a failed ODBC return code into a TOdbcError that carries the handle's diagnostic records.
 */
#include "platform/OdbcError.h"

#include <sql.h>
#include <sqlext.h>

#include <utility>

namespace zz {

TOdbcError::TOdbcError(std::string SqlState, std::int32_t NativeError, const std::string& Text)
    : std::runtime_error(Text), State(std::move(SqlState)), Native(NativeError) {}

void CheckOdbc(std::int16_t Result, std::int16_t HandleType, void* Handle) {
    if (SQL_SUCCEEDED(Result))
        return;
    // Used when the handle gives no record: the general SQLSTATE HY000 and native code 0.
    std::string FirstState = "HY000";
    SQLINTEGER FirstNative = 0;
    std::string Text;
    // Reads records 1, 2 and so on until SQLGetDiagRec fails. Two records give text like "S1 M1;
    // S2 M2", while only the first record's state and native code go into the error.
    for (SQLSMALLINT Record = 1;; ++Record) {
        SQLCHAR State[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER Native = 0;
        SQLCHAR Message[SQL_MAX_MESSAGE_LENGTH] = {};
        SQLSMALLINT Length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(HandleType, Handle, Record, State, &Native, Message,
                                         sizeof Message, &Length)))
            break;
        if (Record == 1) {
            FirstState = reinterpret_cast<const char*>(State);
            FirstNative = Native;
        } else {
            Text += "; ";
        }
        Text += reinterpret_cast<const char*>(State);
        Text += ' ';
        Text += reinterpret_cast<const char*>(Message);
    }
    if (Text.empty())
        Text = Result == SQL_INVALID_HANDLE ? "invalid ODBC handle" : "ODBC call failed";
    throw TOdbcError(FirstState, FirstNative, Text);
}

} // namespace zz
