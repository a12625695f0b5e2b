// Single keys of the settings file IniFileName; every access opens, touches and closes it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zz {

inline constexpr std::string_view SectionAlerts = "Alerts";
inline constexpr std::string_view SectionSounds = "Sounds";
inline constexpr std::string_view SectionInterval = "Interval";
inline constexpr std::string_view SectionAlertMethod = "AlertMethod";
inline constexpr std::string_view SectionManagement = "Management";

// A settings write failed; what() is "Unable to write to " followed by the file name.
class ESettingsWriteError : public std::runtime_error {
public:
    explicit ESettingsWriteError(const std::string& FileName);
};

// The key's value; empty text when the file, section or key is missing.
std::string ReadSetting(std::string_view Section, std::string_view Key);

// Throws ESettingsWriteError when the value cannot be stored.
void WriteSetting(std::string_view Section, std::string_view Key, std::string_view Value);

} // namespace zz
