/*
 * Owns an ODBC environment handle set to ODBC 3 behaviour, and searches the drivers registered
 * with the driver manager.
 */
#include "platform/OdbcEnvironment.h"

#include "platform/OdbcError.h"

#include <sql.h>
#include <sqlext.h>

#include <string>

namespace zz {

TOdbcEnvironment::TOdbcEnvironment() {
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &Env), SQL_HANDLE_ENV, Env);
    // If setting the version fails, the handle is freed here, since a constructor that throws
    // leaves no destructor to run.
    try {
        CheckOdbc(SQLSetEnvAttr(Env, SQL_ATTR_ODBC_VERSION,
                                reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                  SQL_HANDLE_ENV, Env);
    } catch (...) {
        SQLFreeHandle(SQL_HANDLE_ENV, Env);
        throw;
    }
}

TOdbcEnvironment::~TOdbcEnvironment() {
    SQLFreeHandle(SQL_HANDLE_ENV, Env);
}

bool TOdbcEnvironment::HasDriver(std::string_view Name) const {
    SQLCHAR Description[256];
    SQLSMALLINT Length = 0;
    SQLUSMALLINT Direction = SQL_FETCH_FIRST;
    // Walks the driver list from its first entry; the loop ends on SQL_NO_DATA or any failure, and
    // then the answer is false.
    while (SQL_SUCCEEDED(SQLDrivers(Env, Direction, Description, sizeof Description, &Length,
                                    nullptr, 0, nullptr))) {
        if (std::string_view(reinterpret_cast<const char*>(Description)) == Name)
            return true;
        Direction = SQL_FETCH_NEXT;
    }
    return false;
}

} // namespace zz
