// The keys of the alert options in section "Alerts".
#pragma once

#include "settings/SettingsRecords.h"

#include <array>
#include <string_view>

namespace zz {

struct TAlertOptionKey {
    TAlertOption Option;
    std::string_view Key;
};

// In the order the options are read and saved.
inline constexpr std::array<TAlertOptionKey, 10> AlertOptionKeys{{
    {aoWin95, "aoWin95"},
    {aoWin98, "aoWin98"},
    {aoWinNTWrk, "aoWinNTWrk"},
    {aoWinNTSrv, "aoWinNTSrv"},
    {aoWinME, "aoWinME"},
    {aoWin2000Wrk, "aoWin2000Wrk"},
    {aoWin2000Srv, "aoWin2000Srv"},
    {aoWinXP, "aoWinXP"},
    {aoWin2003Srv, "aoWin2003Srv"},
    {aoWormsFixes, "aoWormsFixes"},
}};

constexpr std::string_view AlertOptionKey(TAlertOption Option) {
    for (const auto& Entry : AlertOptionKeys)
        if (Entry.Option == Option)
            return Entry.Key;
    return {};
}

} // namespace zz
