/*
 * Chooses and writes the first-run defaults. VersionOption maps the queried OS family and product
 * type to at most one version alert key, and DefaultAlertOptionKeys appends the worms-fixes key
 * after it. RunFirstRun writes those keys plus the sound settings when the FirstRun flag allows.
 * The flag is written first, so a later failure leaves it at "1" and the block does not run again.
 */
#include "settings/FirstRun.h"

#include "settings/AlertOptionKeys.h"
#include "settings/OsQueries.h"
#include "settings/Paths.h"
#include "settings/SettingsStore.h"

#include <optional>

namespace zz {

namespace {

// Only workstation and plain server editions select an NT or Windows 2000 key.
std::optional<TAlertOption> VersionOption(TOsFamily Family, TOsProductType Product) {
    switch (Family) {
    case ofWin95:
    case ofWin95OSR2:
        return aoWin95;
    case ofWin98:
    case ofWin98SE:
        return aoWin98;
    case ofWinME:
        return aoWinME;
    case ofWinNT31:
    case ofWinNT35:
    case ofWinNT351:
    case ofWinNT4:
        // Any product type other than server or workstation gets no version key.
        if (Product == opServer)
            return aoWinNTSrv;
        if (Product == opWorkstation)
            return aoWinNTWrk;
        return std::nullopt;
    case ofWin2000:
        if (Product == opServer)
            return aoWin2000Srv;
        if (Product == opWorkstation)
            return aoWin2000Wrk;
        return std::nullopt;
    case ofWinXP:
        return aoWinXP;
    case ofWin2003:
        return aoWin2003Srv;
    default:
        return std::nullopt;
    }
}

} // namespace

std::vector<std::string_view> DefaultAlertOptionKeys(const TOsFacts& Facts) {
    const auto Family = QueryOsFamily(Facts);
    const auto Product = QueryOsProductType(Facts);
    std::vector<std::string_view> Keys;
    // When no version key applies, for example for an unknown family, only aoWormsFixes is
    // returned.
    if (const auto Option = VersionOption(Family, Product))
        Keys.push_back(AlertOptionKey(*Option));
    Keys.push_back(AlertOptionKey(aoWormsFixes));
    return Keys;
}

void SetDefaultAlertOptions(const TOsFacts& Facts) {
    for (const auto Key : DefaultAlertOptionKeys(Facts))
        WriteSetting(SectionAlerts, Key, "1");
}

void RunFirstRun(const TOsFacts& Facts) {
    // Any other text, empty included, skips the whole block.
    if (ReadSetting(SectionManagement, "FirstRun") != "0")
        return;
    WriteSetting(SectionManagement, "FirstRun", "1");
    SetDefaultAlertOptions(Facts);
    WriteSetting(SectionSounds, "PlaySound", "1");
    WriteSetting(SectionSounds, "SoundFile", AppPath + "Sounds/alertreceived.wav");
}

} // namespace zz
