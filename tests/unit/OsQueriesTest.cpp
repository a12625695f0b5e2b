/*
 * Table-driven tests for sorting Windows version facts into an OS family and a product type, and
 * for picking the first-run alert option keys. The helpers build a TOsFacts the way a 9x or NT
 * system reports it, optionally adding the extended version record and registry values. Each table
 * runs as a parameterised suite whose tests are named after the cases. The service-pack tests show
 * that the hex code's digits are read as a decimal number, that a letter in them throws
 * EConvertError, and that only NT 4 reaches that reading.
 */
#include "settings/OsQueries.h"
#include "settings/FirstRun.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace zz;

namespace {

// PlatformId 1 with major 4. The CSD letter and the kernel32 file version refine the subversion.
TOsFacts Win9x(std::uint32_t Minor, std::string CSD = "", std::uint32_t Kernel32 = 0) {
    TOsFacts Facts;
    Facts.PlatformId = 1;
    Facts.MajorVersion = 4;
    Facts.MinorVersion = Minor;
    Facts.CSDVersion = std::move(CSD);
    Facts.Kernel32Version = Kernel32;
    return Facts;
}

// PlatformId 2; there is no extended record or registry data unless Extended or Registry add them.
TOsFacts NT(std::uint32_t Major, std::uint32_t Minor) {
    TOsFacts Facts;
    Facts.PlatformId = 2;
    Facts.MajorVersion = Major;
    Facts.MinorVersion = Minor;
    return Facts;
}

// Marks the extended version record as read, with its product type and suite mask.
TOsFacts Extended(TOsFacts Facts, std::uint16_t ProductType, std::uint16_t Suite = 0) {
    Facts.ExtendedOk = true;
    Facts.ProductType = ProductType;
    Facts.SuiteMask = Suite;
    return Facts;
}

// Adds the registry's ProductType string and its service-pack code.
TOsFacts Registry(TOsFacts Facts, std::string ProductType, std::uint32_t CSDVersion = 0) {
    Facts.RegistryProductType = std::move(ProductType);
    Facts.RegistryCSDVersion = CSDVersion;
    return Facts;
}

// Kernel32 file versions packed with the major in the upper 16 bits and the minor in the lower 16:
// 4.90 and 4.10.
constexpr std::uint32_t Kernel32_4_90 = 4 << 16 | 90;
constexpr std::uint32_t Kernel32_4_10 = 4 << 16 | 10;

struct FamilyCase {
    const char* Name;
    TOsFacts Facts;
    TOsFamily Expected;
};

// Lets gtest print a case by its name instead of the raw bytes of the struct.
void PrintTo(const FamilyCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// The 9x cases at minors 0, 3 and 9 give Win95, with a lone upper-case "B" or "C" (after trimming
// blanks) giving OSR2. Minors 10 and 89 give Win98, with a lone "A" giving SE unless kernel32 is
// 4.90, which gives ME. Minor 90 is ME and 91 is unknown. On NT, 3.1, 3.5 and 3.51 are known, 4
// with any minor is NT4, and 5.0 to 5.2 are known. Any other NT version, and any platform other
// than 1 or 2, is unknown.
const FamilyCase FamilyCases[] = {
    {"Win95", Win9x(0), ofWin95},
    {"Win95OSR2B", Win9x(0, "B"), ofWin95OSR2},
    {"Win95OSR2CTrimmed", Win9x(9, " C\r\n\t"), ofWin95OSR2},
    {"Win95LowerCaseB", Win9x(0, "b"), ofWin95},
    {"Win95TwoLetters", Win9x(3, "BC"), ofWin95},
    {"Win98", Win9x(10), ofWin98},
    {"Win98SE", Win9x(10, " A "), ofWin98SE},
    {"Win98LowerCaseA", Win9x(10, "a"), ofWin98},
    {"Win98SEKernel410", Win9x(89, "A", Kernel32_4_10), ofWin98SE},
    {"MinorRangeWithKernel490", Win9x(10, "A", Kernel32_4_90), ofWinME},
    {"Upper98RangeKernel490", Win9x(89, "", Kernel32_4_90), ofWinME},
    {"WinME", Win9x(90), ofWinME},
    {"Win9xAbove90", Win9x(91), ofUnknown},
    {"NT31", NT(3, 1), ofWinNT31},
    {"NT35", NT(3, 5), ofWinNT35},
    {"NT351", NT(3, 51), ofWinNT351},
    {"NT3Other", NT(3, 0), ofUnknown},
    {"NT4", NT(4, 0), ofWinNT4},
    {"NT4AnyMinor", NT(4, 7), ofWinNT4},
    {"Win2000", NT(5, 0), ofWin2000},
    {"WinXP", NT(5, 1), ofWinXP},
    {"Win2003", NT(5, 2), ofWin2003},
    {"NT5Other", NT(5, 3), ofUnknown},
    {"Vista", NT(6, 0), ofUnknown},
    {"Win10", NT(10, 0), ofUnknown},
    {"NotWindows", TOsFacts{}, ofUnknown},
    {"OtherPlatform",
     [] {
         // These are XP's numbers, so only the PlatformId of 3 makes the case unknown.
         auto F = NT(5, 1);
         F.PlatformId = 3;
         return F;
     }(),
     ofUnknown},
};

class OsFamily : public testing::TestWithParam<FamilyCase> {};

struct ProductCase {
    const char* Name;
    TOsFacts Facts;
    TOsProductType Expected;
};

void PrintTo(const ProductCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// On NT 4 with code 0x0600, the extended record decides: product type 1 is workstation, and 2 or 3
// is server. With code 0x0500 the record is ignored and the registry decides: LANMANNT in any case
// gives server, SERVERNT gives advanced server, WINNT gives workstation, and an empty value gives
// unknown. On NT 5.0 with type 3, the suite mask picks datacenter (0x82) or advanced (0x2). Type 1
// gives professional on 5.0 but personal on 5.1 when the mask is 0x200. Type 2 on 5.0, type 3 on
// 5.1 and 5.2, and a missing record go to the registry.
const ProductCase ProductCases[] = {
    {"NT4SP6Workstation", Registry(Extended(NT(4, 0), 1), "", 0x0600), opWorkstation},
    {"NT4SP6Server", Registry(Extended(NT(4, 0), 3), "", 0x0600), opServer},
    {"NT4SP6DomainController", Registry(Extended(NT(4, 0), 2), "", 0x0601), opServer},
    {"NT4SP6NoRecordFallsToRegistry", Registry(NT(4, 0), "WinNT", 0x0600), opWorkstation},
    {"NT4SP5IgnoresRecord", Registry(Extended(NT(4, 0), 1), "LANMANNT", 0x0500), opServer},
    {"NT4SP5LanmanAnyCase", Registry(NT(4, 0), "lanmanNT", 0x0500), opServer},
    {"NT4SP5ServerNT", Registry(NT(4, 0), "SERVERNT", 0x0500), opAdvancedServer},
    {"NT4SP5NothingKnown", Registry(NT(4, 0), "", 0x0500), opUnknown},
    {"W2000Datacenter", Extended(NT(5, 0), 3, 0x82), opDatacenterServer},
    {"W2000Advanced", Extended(NT(5, 0), 3, 0x2), opAdvancedServer},
    {"W2000Server", Extended(NT(5, 0), 3), opServer},
    {"W2000Professional", Extended(NT(5, 0), 1, 0x200), opProfessional},
    {"W2000DomainControllerByRegistry", Registry(Extended(NT(5, 0), 2), "LanmanNT"), opServer},
    {"W2000DomainControllerNoRegistry", Extended(NT(5, 0), 2), opUnknown},
    {"W2000NoRecord", Registry(NT(5, 0), "WINNT"), opWorkstation},
    {"XPHome", Extended(NT(5, 1), 1, 0x200), opPersonal},
    {"XPProfessional", Extended(NT(5, 1), 1), opProfessional},
    {"XPNotWorkstationByRegistry", Registry(Extended(NT(5, 1), 3), "ServerNT"), opAdvancedServer},
    {"XPNoRecord", NT(5, 1), opUnknown},
    {"Win2003RegistryOnly", Registry(Extended(NT(5, 2), 3), "SERVERNT"), opAdvancedServer},
    {"NT351Registry", Registry(NT(3, 51), "WINNT"), opWorkstation},
    {"Win95IgnoresRecord", Extended(Win9x(0), 1), opUnknown},
    {"RegistryExactWordOnly", Registry(NT(6, 0), "WINNT "), opUnknown},
    {"NotWindows", TOsFacts{}, opUnknown},
};

class OsProductType : public testing::TestWithParam<ProductCase> {};

struct SelectionCase {
    const char* Name;
    TOsFacts Facts;
    std::vector<std::string_view> Keys;
};

void PrintTo(const SelectionCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// Every case ends with aoWormsFixes, and at most one version key precedes it. NT 3.51 and NT 4
// workstations get aoWinNTWrk. NT 4 server or domain controller gets aoWinNTSrv, but NT 4 SP5
// SERVERNT and NT 3.5 get none. On 2000, only a workstation without the record and a server or
// domain controller get a key. Every XP case gets aoWinXP and the 2003 server gets aoWin2003Srv.
// ThisSystem expects the machine running the tests to match no version key.
const SelectionCase SelectionCases[] = {
    {"Win95", Win9x(0), {"aoWin95", "aoWormsFixes"}},
    {"Win95OSR2", Win9x(0, "B"), {"aoWin95", "aoWormsFixes"}},
    {"Win98", Win9x(10), {"aoWin98", "aoWormsFixes"}},
    {"Win98SE", Win9x(10, "A"), {"aoWin98", "aoWormsFixes"}},
    {"WinME", Win9x(90), {"aoWinME", "aoWormsFixes"}},
    {"NT351Workstation", Registry(NT(3, 51), "WinNT"), {"aoWinNTWrk", "aoWormsFixes"}},
    {"NT4WorkstationSP3", Registry(NT(4, 0), "WINNT", 0x0300), {"aoWinNTWrk", "aoWormsFixes"}},
    {"NT4WorkstationSP6",
     Registry(Extended(NT(4, 0), 1), "WINNT", 0x0600),
     {"aoWinNTWrk", "aoWormsFixes"}},
    {"NT4ServerSP6",
     Registry(Extended(NT(4, 0), 3), "SERVERNT", 0x0600),
     {"aoWinNTSrv", "aoWormsFixes"}},
    {"NT4DomainControllerSP5",
     Registry(NT(4, 0), "lanmannt", 0x0500),
     {"aoWinNTSrv", "aoWormsFixes"}},
    {"NT4ServerSP5", Registry(Extended(NT(4, 0), 3), "SERVERNT", 0x0500), {"aoWormsFixes"}},
    {"NT35Server", Registry(NT(3, 5), "ServerNT"), {"aoWormsFixes"}},
    {"W2000Professional", Registry(Extended(NT(5, 0), 1), "WINNT"), {"aoWormsFixes"}},
    {"W2000NoRecordWorkstation", Registry(NT(5, 0), "WINNT"), {"aoWin2000Wrk", "aoWormsFixes"}},
    {"W2000Server", Registry(Extended(NT(5, 0), 3), "SERVERNT"), {"aoWin2000Srv", "aoWormsFixes"}},
    {"W2000DomainController",
     Registry(Extended(NT(5, 0), 2, 0x2), "LANMANNT"),
     {"aoWin2000Srv", "aoWormsFixes"}},
    {"W2000AdvancedServer", Registry(Extended(NT(5, 0), 3, 0x2), "SERVERNT"), {"aoWormsFixes"}},
    {"W2000Datacenter", Registry(Extended(NT(5, 0), 3, 0x80), "SERVERNT"), {"aoWormsFixes"}},
    {"XPHome", Extended(NT(5, 1), 1, 0x200), {"aoWinXP", "aoWormsFixes"}},
    {"XPProfessional", Extended(NT(5, 1), 1), {"aoWinXP", "aoWormsFixes"}},
    {"XPNoRecord", NT(5, 1), {"aoWinXP", "aoWormsFixes"}},
    {"Win2003", Registry(Extended(NT(5, 2), 3), "SERVERNT"), {"aoWin2003Srv", "aoWormsFixes"}},
    {"Vista", Registry(Extended(NT(6, 0), 1), "WINNT"), {"aoWormsFixes"}},
    {"ThisSystem", ReadOsFacts(), {"aoWormsFixes"}},
};

class FirstRunSelection : public testing::TestWithParam<SelectionCase> {};

// Names each instantiated test after its case, so the names within a suite must be unique valid
// identifiers.
template <typename Case> std::string CaseName(const testing::TestParamInfo<Case>& Info) {
    return Info.param.Name;
}

} // namespace

TEST_P(OsFamily, Classifies) {
    EXPECT_EQ(QueryOsFamily(GetParam().Facts), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, OsFamily, testing::ValuesIn(FamilyCases), CaseName<FamilyCase>);

TEST_P(OsProductType, Classifies) {
    EXPECT_EQ(QueryOsProductType(GetParam().Facts), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, OsProductType, testing::ValuesIn(ProductCases),
                         CaseName<ProductCase>);

TEST_P(FirstRunSelection, SelectsTheRunningVersionAndWormFixes) {
    EXPECT_EQ(DefaultAlertOptionKeys(GetParam().Facts), GetParam().Keys);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstRunSelection, testing::ValuesIn(SelectionCases),
                         CaseName<SelectionCase>);

TEST(ServicePackMajor, HexCodeReadAsDecimalHundreds) {
    // The code's hex digits are read as a decimal number and divided by 100. For example, 0x0600
    // gives 600, hence 6; 0x0099 gives 99, hence 0; 0x12345 gives 12345, hence 123.
    for (const auto& [Code, Expected] : std::vector<std::pair<std::uint32_t, int>>{
             {0x0600, 6}, {0x0300, 3}, {0, 0}, {0x0099, 0}, {0x1000, 10}, {0x12345, 123}}) {
        EXPECT_EQ(QueryServicePackMajor(Registry(NT(4, 0), "", Code)), Expected) << Code;
    }
}

TEST(ServicePackMajor, LetterInHexDigitsIsAConversionError) {
    // 0x0A00 prints as "0A00", upper case and padded to four digits, and the error quotes those
    // digits.
    for (const auto& [Code, Message] : std::vector<std::pair<std::uint32_t, std::string>>{
             {0x0A00, "'0A00' is not a valid integer value"},
             {0xFFFFFFFF, "'FFFFFFFF' is not a valid integer value"}}) {
        const auto Facts = Registry(NT(4, 0), "WINNT", Code);
        try {
            QueryServicePackMajor(Facts);
            ADD_FAILURE() << "no error for " << Message;
        } catch (const EConvertError& Error) {
            EXPECT_EQ(Error.what(), Message);
        }
        // On NT 4 the product query reads the service pack before the extended record, so the same
        // error escapes it.
        EXPECT_THROW(QueryOsProductType(Facts), EConvertError) << "asked before the record";
    }
}

TEST(ServicePackMajor, AskedOnlyOnNT4) {
    // On NT 5.0 the invalid code is never parsed, and the registry's WINNT alone gives
    // workstation.
    EXPECT_EQ(QueryOsProductType(Registry(NT(5, 0), "WINNT", 0x0A00)), opWorkstation);
}
