/*
 * Reads and writes single keys of the settings file IniFileName through the profile-string calls,
 * and turns a failed write into an exception.
 */
#include "settings/SettingsStore.h"

#include "settings/IniFile.h"
#include "settings/Paths.h"

namespace zz {

ESettingsWriteError::ESettingsWriteError(const std::string& FileName)
    : std::runtime_error("Unable to write to " + FileName) {}

std::string ReadSetting(std::string_view Section, std::string_view Key) {
    return ReadProfileString(IniFileName, Section, Key);
}

void WriteSetting(std::string_view Section, std::string_view Key, std::string_view Value) {
    // A failed write throws rather than returning, so callers cannot miss that the value was not
    // stored.
    if (!WriteProfileString(IniFileName, Section, Key, Value))
        throw ESettingsWriteError(IniFileName);
}

} // namespace zz
