// first-run on described Windows systems: the codes and keys, and nothing written.
#include "InspectFiles.h"
#include "InspectProcess.h"

#include <gtest/gtest.h>

#include <QDir>

using Json = nlohmann::ordered_json;

namespace {

// The entries of Path, to see that nothing was written beside the facts.
QStringList EntriesOf(const std::string& Path) {
    // Hidden and system entries are listed too, so any file the run might create shows up; . and
    // .. are left out.
    return QDir(QString::fromStdString(Path))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Each case gets its own folder with a facts.json and runs first-run there with the relative path
// facts.json. It checks the printed family, product type and keys, and that the folder's entries
// did not change. aoWormsFixes is among the keys in every case, even for the empty facts.
TEST(InspectFirstRun, CodesAndKeysOfDescribedSystems) {
    const struct {
        const char* Name;
        const char* Facts;
        const char* Expected;
    } Cases[] = {
        {"Windows XP Home",
         R"({"PlatformId": 2, "MajorVersion": 5, "MinorVersion": 1, "CSDVersion": " Service Pack 2 ",
             "ExtendedOk": true, "ProductType": 1, "SuiteMask": 512})",
         R"({"family": 11, "productType": 4, "keys": ["aoWinXP", "aoWormsFixes"]})"},
        {"Windows 2000 Professional",
         R"({"PlatformId": 2, "MajorVersion": 5, "MinorVersion": 0, "ExtendedOk": true,
             "ProductType": 1, "RegistryProductType": "WinNT"})",
         R"({"family": 10, "productType": 5, "keys": ["aoWormsFixes"]})"},
        {"Windows 2000 domain controller",
         R"({"PlatformId": 2, "MajorVersion": 5, "ExtendedOk": true, "ProductType": 2,
             "RegistryProductType": "lanmannt"})",
         R"({"family": 10, "productType": 2, "keys": ["aoWin2000Srv", "aoWormsFixes"]})"},
        {"Windows NT 4.0 Server, service pack 6",
         R"({"PlatformId": 2, "MajorVersion": 4, "RegistryCSDVersion": 1536, "ExtendedOk": true,
             "ProductType": 3})",
         R"({"family": 9, "productType": 2, "keys": ["aoWinNTSrv", "aoWormsFixes"]})"},
        {"Windows ME by its kernel",
         R"({"PlatformId": 1, "MajorVersion": 4, "MinorVersion": 10, "Kernel32Version": 262234})",
         R"({"family": 5, "productType": 0, "keys": ["aoWinME", "aoWormsFixes"]})"},
        {"Linux: every fact at its default", "{}",
         R"({"family": 0, "productType": 0, "keys": ["aoWormsFixes"]})"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TNotifierDir Dir;
        WriteBytes(Dir.File("facts.json"), Case.Facts);
        // Taken after facts.json is written, so the only change the comparison can catch is one
        // made by the run.
        const QStringList Before = EntriesOf(Dir.Path());

        const TInspectRun Run =
            RunInspect({"first-run", "--facts", "facts.json"}, QString::fromStdString(Dir.Path()));

        ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
        EXPECT_EQ(Run.Json(), Json::parse(Case.Expected));
        EXPECT_EQ(EntriesOf(Dir.Path()), Before) << "nothing is written";
    }
}

TEST(InspectFirstRun, ServicePackCodeWithALetterFails) {
    const TNotifierDir Dir;
    // 0x0A00: the digits "0A00" cannot be read as a decimal number.
    WriteBytes(Dir.File("facts.json"),
               R"({"PlatformId": 2, "MajorVersion": 4, "RegistryCSDVersion": 2560})");

    // No working folder is given, so the facts file is passed by its absolute path.
    const TInspectRun Run =
        RunInspect({"first-run", "--facts", QString::fromStdString(Dir.File("facts.json"))});

    // The run gives exit code 1, the exact message and nothing on stdout. By contrast 1536, whose
    // digits are 0600, passes in the table above.
    EXPECT_EQ(Run.ExitCode, 1);
    EXPECT_EQ(Run.Out, "");
    EXPECT_EQ(Run.Err, "'0A00' is not a valid integer value\n");
}

// Each case has one flaw: no file, text that is not JSON, a non-object, a misspelt key
// (PlatformID), a negative number, 65536 for SuiteMask, or a value of the wrong JSON type. Each
// must fail with exit code 1, nothing on stdout and the file's name in the error.
TEST(InspectFirstRun, FactsThatCannotBeTakenFail) {
    const struct {
        const char* Name;
        const char* Facts; // nullptr: no file
    } Cases[] = {
        {"no file", nullptr},
        {"not JSON", "PlatformId=2"},
        {"not an object", "[2, 5, 1]"},
        {"unknown fact", R"({"PlatformID": 2})"},
        {"negative number", R"({"MajorVersion": -1})"},
        {"number out of range", R"({"SuiteMask": 65536})"},
        {"text for a number", R"({"PlatformId": "2"})"},
        {"number for a flag", R"({"ExtendedOk": 1})"},
        {"number for a text", R"({"CSDVersion": 2})"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TNotifierDir Dir;
        // With Facts null no file is written, so --facts names a path that does not exist.
        if (Case.Facts)
            WriteBytes(Dir.File("facts.json"), Case.Facts);
        const TInspectRun Run =
            RunInspect({"first-run", "--facts", QString::fromStdString(Dir.File("facts.json"))});
        EXPECT_EQ(Run.ExitCode, 1);
        EXPECT_EQ(Run.Out, "");
        EXPECT_NE(Run.Err.find("facts.json"), std::string::npos) << Run.Err;
    }
}
