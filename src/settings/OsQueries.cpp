/*
 * Classifies the running Windows from one TOsFacts snapshot. QueryOsFamily picks the 95-line or
 * NT-line classifier by platform id and then reads the minor version, the service-pack letter and,
 * for the 95 line, the kernel32 version. QueryOsProductType gets the family first, lets the
 * extended version record decide for NT 4.0, 2000 and XP, and falls back to the registry
 * product-type text otherwise. On NT 4.0 QueryServicePackMajor is called on the way, so its
 * EConvertError reaches the caller of QueryOsProductType. Each function reads only the Facts it is
 * given.
 */
#include "settings/OsQueries.h"

#include "platform/SameText.h"
#include "settings/TryStrToInt.h"

#include <cstdio>
#include <string_view>

namespace zz {

namespace {

constexpr std::uint32_t PlatformWindows = 1; // the Windows 95 line
constexpr std::uint32_t PlatformNT = 2;

constexpr std::uint16_t NTWorkstation = 1;
constexpr std::uint16_t NTServer = 3;

constexpr std::uint16_t SuiteEnterprise = 0x2;
constexpr std::uint16_t SuiteDatacenter = 0x80;
constexpr std::uint16_t SuitePersonal = 0x200;

// Major version in the high 16 bits and minor in the low 16 bits, here 4.90.
constexpr std::uint32_t Kernel32WinME = 4 << 16 | 90;

// Blanks and control characters around the service-pack text are not part of it.
std::string_view TrimmedCSD(std::string_view Text) {
    while (!Text.empty() && static_cast<unsigned char>(Text.front()) <= ' ')
        Text.remove_prefix(1);
    while (!Text.empty() && static_cast<unsigned char>(Text.back()) <= ' ')
        Text.remove_suffix(1);
    return Text;
}

TOsFamily Windows95Family(const TOsFacts& Facts) {
    const auto Minor = Facts.MinorVersion;
    const auto CSD = TrimmedCSD(Facts.CSDVersion);
    // Minor 0 to 9 with service-pack text "B" or "C" after trimming (" C " counts) is OSR2.
    if (Minor <= 9)
        return CSD == "B" || CSD == "C" ? ofWin95OSR2 : ofWin95;
    if (Minor <= 89) {
        // A matching kernel32 version outranks the service-pack letter for minors 10 to 89.
        if (Facts.Kernel32Version == Kernel32WinME)
            return ofWinME;
        return CSD == "A" ? ofWin98SE : ofWin98;
    }
    // Minor 90 is ME even without the kernel32 match; any minor above 90 is unknown.
    return Minor == 90 ? ofWinME : ofUnknown;
}

TOsFamily NTFamily(const TOsFacts& Facts) {
    const auto Minor = Facts.MinorVersion;
    switch (Facts.MajorVersion) {
    case 3:
        return Minor == 1    ? ofWinNT31
               : Minor == 5  ? ofWinNT35
               : Minor == 51 ? ofWinNT351
                             : ofUnknown;
    case 4:
        return ofWinNT4;
    case 5:
        return Minor == 0 ? ofWin2000 : Minor == 1 ? ofWinXP : Minor == 2 ? ofWin2003 : ofUnknown;
    default:
        return ofUnknown;
    }
}

// Used only when the extended record leaves the product type open; any other text is opUnknown.
TOsProductType RegistryProductType(const TOsFacts& Facts) {
    const std::string_view Text = Facts.RegistryProductType;
    if (SameText(Text, "WINNT"))
        return opWorkstation;
    if (SameText(Text, "SERVERNT"))
        return opAdvancedServer;
    if (SameText(Text, "LANMANNT"))
        return opServer;
    return opUnknown;
}

// What the extended version record decides for the running family; opUnknown leaves it open.
// The service pack is asked first, so an unreadable one fails even without the record.
TOsProductType ExtendedProductType(const TOsFacts& Facts, TOsFamily Family) {
    const auto Type = Facts.ProductType;
    const auto Suite = Facts.SuiteMask;
    switch (Family) {
    case ofWinNT4:
        // Below service pack 6 the record's type is ignored, so the registry text decides.
        if (QueryServicePackMajor(Facts) < 6 || !Facts.ExtendedOk)
            return opUnknown;
        return Type == NTWorkstation ? opWorkstation : opServer;
    case ofWin2000:
        if (!Facts.ExtendedOk)
            return opUnknown;
        // Datacenter is tested before Enterprise, so a mask with both bits gives
        // opDatacenterServer.
        if (Type == NTServer)
            return Suite & SuiteDatacenter   ? opDatacenterServer
                   : Suite & SuiteEnterprise ? opAdvancedServer
                                             : opServer;
        // Any other type code on 2000 leaves the decision to the registry text.
        return Type == NTWorkstation ? opProfessional : opUnknown;
    case ofWinXP:
        // On XP only a workstation type is decided here.
        if (!Facts.ExtendedOk || Type != NTWorkstation)
            return opUnknown;
        return Suite & SuitePersonal ? opPersonal : opProfessional;
    default:
        return opUnknown;
    }
}

} // namespace

TOsFamily QueryOsFamily(const TOsFacts& Facts) {
    switch (Facts.PlatformId) {
    case PlatformWindows:
        return Windows95Family(Facts);
    case PlatformNT:
        return NTFamily(Facts);
    default:
        return ofUnknown;
    }
}

TOsProductType QueryOsProductType(const TOsFacts& Facts) {
    // An opUnknown from the extended record is never final while the registry text is readable.
    const auto Decided = ExtendedProductType(Facts, QueryOsFamily(Facts));
    return Decided != opUnknown ? Decided : RegistryProductType(Facts);
}

int QueryServicePackMajor(const TOsFacts& Facts) {
    // The hexadecimal code is read back as a decimal number: 0x0600 is service pack 6.
    char Digits[16];
    // Four zero-padded upper-case hex digits fit easily in the buffer: 0x0A00 becomes "0A00",
    // which is not a number and throws.
    std::snprintf(Digits, sizeof Digits, "%04X", static_cast<unsigned>(Facts.RegistryCSDVersion));
    const auto Number = TryStrToInt(Digits);
    if (!Number)
        throw EConvertError("'" + std::string(Digits) + "' is not a valid integer value");
    // Integer division drops the last two digits: 0x0601 gives "0601", then 601, then 6.
    return *Number / 100;
}

} // namespace zz
