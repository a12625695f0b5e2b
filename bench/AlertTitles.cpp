/*
 * Builds made-up but realistic alert titles from a running number, so a benchmark can fill a day's
 * feed with varied text. Each title comes from fixed word tables indexed by the number, so the
 * same Index always gives the same title. UpdateTitle mixes a component, an impact, a KB number
 * and a bulletin into one of three wordings. VirusTitle joins a family, a lettered variant and a
 * suffix.
 */
#include "AlertTitles.h"

#include <array>
#include <string_view>

namespace zz {

namespace {

constexpr std::array<std::string_view, 16> Components{"Windows Shell",
                                                      "Server Message Block",
                                                      "Microsoft Color Management Module",
                                                      "HTML Help",
                                                      "the Windows Kernel",
                                                      "Plug and Play",
                                                      "Microsoft Message Queuing",
                                                      "Windows Media Player",
                                                      "the RPC Interface",
                                                      "Telephony Service",
                                                      "Print Spooler Service",
                                                      "Internet Information Services",
                                                      "DirectShow",
                                                      "the Graphics Rendering Engine",
                                                      "Outlook Express",
                                                      "the Microsoft Jet Database Engine"};

constexpr std::array<std::string_view, 5> Impacts{"Remote Code Execution", "Elevation of Privilege",
                                                  "Information Disclosure", "Denial of Service",
                                                  "Spoofing"};

constexpr std::array<std::string_view, 12> Families{
    "W32.Mytob", "W32.Zotob",      "W32.Sober", "W32.Bagle",   "W32.Netsky", "Trojan.Bankash",
    "W32.Rbot",  "Backdoor.Sdbot", "W32.Esbot", "W97M.Marker", "W32.Spybot", "Backdoor.Hacarmy"};

constexpr std::array<std::string_view, 4> Suffixes{"@mm", ".Worm", "", "!gen"};

// Variant names as the vendors count them: A to Z, then AA, AB and so on.
std::string Variant(std::size_t Number) {
    std::string Name;
    ++Number;
    while (Number > 0) {
        --Number;
        Name.insert(Name.begin(), static_cast<char>('A' + Number % 26));
        Number /= 26;
    }
    return Name;
}

} // namespace

std::string UpdateTitle(std::size_t Index) {
    // The component cycles with Index % 16, and the impact only changes every 16 indices, so the
    // pairs repeat every 80 indices.
    const std::string Component(Components[Index % Components.size()]);
    const std::string Impact(Impacts[Index / Components.size() % Impacts.size()]);
    // For example, Index 1 gives 890000 + 37 % 9000 = KB890037. The numbers stay in the range
    // 890000 to 898999.
    const std::string KB = "KB" + std::to_string(890'000 + Index * 37 % 9'000);
    // 10 + Index % 90 always has two digits, so Index 5 gives "MS05-015".
    const std::string Bulletin = "MS05-0" + std::to_string(10 + Index % 90);
    // The wording turns over every three indices. Index 0 gives the "Vulnerability in Windows
    // Shell Could Allow Remote Code Execution (KB890000)" form.
    switch (Index % 3) {
    case 0:
        return "Vulnerability in " + Component + " Could Allow " + Impact + " (" + KB + ")";
    case 1:
        return "Security Update for " + Component + " on Windows XP Service Pack 2 (" + Bulletin +
               ")";
    default:
        return "Cumulative Security Update for " + Component + ": " + Impact + " (" + KB + ", " +
               Bulletin + ")";
    }
}

std::string VirusTitle(std::size_t Index) {
    // Family, variant and suffix vary independently. For example, Index 13 gives family 1, variant
    // 13 / 12 = 1 ("B") and suffix 13 / 5 % 4 = 2 (empty), so the title is "W32.Zotob.B".
    return std::string(Families[Index % Families.size()]) + "." + Variant(Index / Families.size()) +
           std::string(Suffixes[Index / 5 % Suffixes.size()]);
}

} // namespace zz
