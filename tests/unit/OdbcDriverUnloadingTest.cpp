// The copy of odbcinst.ini in which the notifier's driver entry unloads, and where it is used.
#include "platform/OdbcDriverUnloading.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace zz;

namespace {

std::string Read(const std::filesystem::path& Path) {
    std::ifstream File(Path);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

} // namespace

TEST(WithDriverUnloading, AddsTheKeyToItsSectionOnlyWhereNothingIsSaid) {
    const struct {
        const char* Ini;
        const char* Expected;
    } Cases[] = {
        {"[FreeTDS]\nDriver=libtdsodbc.so\n[Other]\nDriver=x.so\n",
         "[FreeTDS]\nDontDLClose=0\nDriver=libtdsodbc.so\n[Other]\nDriver=x.so\n"},
        // Names of sections and keys in any case, blanks around them.
        {"[ODBC]\nTrace=No\n\n [freetds] \r\nDriver = libtdsodbc.so\n",
         "[ODBC]\nTrace=No\n\n [freetds] \r\nDontDLClose=0\nDriver = libtdsodbc.so\n"},
        // An administrator's own choice stands.
        {"[FreeTDS]\nDriver=libtdsodbc.so\n dontdlclose = 1\n",
         "[FreeTDS]\nDriver=libtdsodbc.so\n dontdlclose = 1\n"},
        // Said in another section only.
        {"[Other]\nDontDLClose=1\n[FreeTDS]\nDriver=libtdsodbc.so",
         "[Other]\nDontDLClose=1\n[FreeTDS]\nDontDLClose=0\nDriver=libtdsodbc.so"},
        {"[Other]\n[FreeTDS]", "[Other]\n[FreeTDS]\nDontDLClose=0\n"},
        // No such section: one of its own, after the rest.
        {"", "[FreeTDS]\nDontDLClose=0\n"},
        {"[ODBC]\nTrace=No", "[ODBC]\nTrace=No\n[FreeTDS]\nDontDLClose=0\n"},
        // A key named like the section is no section.
        {"FreeTDS=1\n", "FreeTDS=1\n[FreeTDS]\nDontDLClose=0\n"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(WithDriverUnloading(Case.Ini, "FreeTDS"), Case.Expected) << Case.Ini;
}

TEST(LetFreeTdsUnload, CopiesTheSystemsEntryOrNamesTheLibraryAndLeavesAUsersOwnConfiguration) {
    const std::filesystem::path Root =
        std::filesystem::temp_directory_path() / ("zz-odbc-unload-" + std::to_string(::getpid()));
    const std::filesystem::path System = Root / "etc";
    const std::filesystem::path Runtime = Root / "run" / "velantis-zozuzizu";
    std::filesystem::create_directories(System);
    ::unsetenv("ODBCSYSINI");

    std::ofstream(System / "odbcinst.ini") << "[FreeTDS]\nDriver=libtdsodbc.so\n";
    ASSERT_TRUE(LetFreeTdsUnload(System, Runtime));
    EXPECT_EQ(std::getenv("ODBCSYSINI"), Runtime.string());
    EXPECT_EQ(Read(Runtime / "odbcinst.ini"), "[FreeTDS]\nDontDLClose=0\nDriver=libtdsodbc.so\n");
    EXPECT_EQ(std::filesystem::status(Runtime).permissions(), std::filesystem::perms::owner_all);

    // Set already, as by the user: left alone.
    std::ofstream(System / "odbcinst.ini") << "[Other]\n";
    EXPECT_FALSE(LetFreeTdsUnload(System, Runtime));
    EXPECT_EQ(Read(Runtime / "odbcinst.ini"), "[FreeTDS]\nDontDLClose=0\nDriver=libtdsodbc.so\n");

    // Without a FreeTDS entry, the driver is loaded by its library's path, which is then the
    // entry's name; without a system file, the copy has that entry only.
    ::unsetenv("ODBCSYSINI");
    ASSERT_TRUE(LetFreeTdsUnload(System, Runtime));
    EXPECT_EQ(Read(Runtime / "odbcinst.ini"), "[Other]\n[" ZZ_TDSODBC_LIBRARY "]\nDontDLClose=0\n");
    ::unsetenv("ODBCSYSINI");
    std::filesystem::remove(System / "odbcinst.ini");
    ASSERT_TRUE(LetFreeTdsUnload(System, Runtime));
    EXPECT_EQ(Read(Runtime / "odbcinst.ini"), "[" ZZ_TDSODBC_LIBRARY "]\nDontDLClose=0\n");

    ::unsetenv("ODBCSYSINI");
    std::filesystem::remove_all(Root);
}
