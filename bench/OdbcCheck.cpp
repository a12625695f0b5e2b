/*
 * Does one check's database work: an ODBC environment and connection, a FreeTDS login with the
 * built-in credentials, and both query texts run on one statement under the query timeout. Rows
 * from both results are added up. A failed result is thrown, so Close is not reached.
 */
#include "OdbcCheck.h"

#include "common/AppConst.h"
#include "platform/OdbcConnection.h"
#include "platform/OdbcEnvironment.h"
#include "platform/OdbcFreeTds.h"
#include "platform/OdbcStatement.h"

namespace zz {

std::size_t RunOdbcCheck(const std::string& UpdatesSQL, const std::string& VirusSQL) {
    TOdbcEnvironment Environment;
    TOdbcConnection Connection(Environment);
    const TOdbcLogin Login{std::string(DBServer), std::string(DBCatalog), std::string(DBUser),
                           std::string(DBPassword)};
    Connection.Open(FreeTdsConnectionString(FreeTdsDriver(Environment), Login), CheckLoginTimeout);
    TOdbcStatement Query(Connection);
    Query.SetQueryTimeout(CheckQueryTimeout);
    std::size_t Rows = 0;
    // The updates text runs before the virus text. The first failure stops the loop, so the second
    // text is not run.
    for (const std::string* SQL : {&UpdatesSQL, &VirusSQL}) {
        const TOdbcResult Result = Query.Open(*SQL);
        if (Result.Failure)
            throw *Result.Failure;
        Rows += Result.Rows.size();
    }
    Connection.Close();
    return Rows;
}

} // namespace zz
