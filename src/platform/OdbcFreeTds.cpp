/*
 * Builds FreeTDS connection strings. Each attribute is written as Key=Value; with the value braced
 * where needed, followed by fixed TDS version and charset settings and the optional encryption and
 * text-size settings. FreeTdsDriver picks the registered driver name or the library path that goes
 * first.
 */
#include "platform/OdbcFreeTds.h"

#include "platform/FreeTdsConfig.h"

#include <stdexcept>
#include <string>

namespace zz {

namespace {

bool NeedsBraces(std::string_view Value) {
    // A ';' would end the value early, and a leading '{' or a blank edge would be misread, so such
    // values are braced: "a;b" becomes "{a;b}".
    return Value.find(';') != std::string_view::npos || Value.starts_with('{') ||
           Value.starts_with(' ') || Value.ends_with(' ');
}

void AppendAttribute(std::string& Text, std::string_view Key, std::string_view Value, bool Braced) {
    // Inside braces a '}' would end the value, and FreeTDS cannot take it escaped, so such a value
    // is refused.
    if (Braced && Value.find('}') != std::string_view::npos)
        throw std::invalid_argument("connection value of " + std::string(Key) +
                                    " cannot be quoted for FreeTDS");
    Text.append(Key).append("=");
    if (Braced)
        Text.append("{").append(Value).append("}");
    else
        Text.append(Value);
    Text.append(";");
}

void AppendAttribute(std::string& Text, std::string_view Key, std::string_view Value) {
    AppendAttribute(Text, Key, Value, NeedsBraces(Value));
}

} // namespace

std::string FreeTdsDriver(const TOdbcEnvironment& Environment) {
    return Environment.HasDriver(FreeTdsDriverName) ? std::string(FreeTdsDriverName)
                                                    : ZZ_TDSODBC_LIBRARY;
}

std::string FreeTdsConnectionString(std::string_view Driver, const TOdbcLogin& Login,
                                    const TFreeTdsOptions& Options) {
    std::string Text;
    // The driver is braced whatever it holds.
    AppendAttribute(Text, "DRIVER", Driver, true);
    if (Options.CaFile.empty())
        AppendAttribute(Text, "SERVER", Login.Server);
    else
        AppendAttribute(Text, "SERVERNAME", FreeTdsServerEntry(Login.Server, Options.CaFile));
    AppendAttribute(Text, "DATABASE", Login.Database);
    AppendAttribute(Text, "UID", Login.User);
    AppendAttribute(Text, "PWD", Login.Password);
    // Without an explicit version FreeTDS falls back to a TDS 5.0 login after a time-out,
    // which sends the password in clear text and can hang.
    Text.append("TDS_Version=7.4;ClientCharset=UTF-8");
    if (Options.Encryption == TTdsEncryption::Require)
        Text.append(";Encryption=require");
    // FreeTDS sets it with a statement of its own once logged in.
    if (Options.TextSize != 0)
        Text.append(";TextSize=").append(std::to_string(Options.TextSize));
    return Text;
}

} // namespace zz
