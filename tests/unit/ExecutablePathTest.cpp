// The program's folder from the path it was started by: a folder of links to a shared
// installation (the package's per-user folder) is the folder, anything else falls back to the
// running executable's own path.
#include "platform/ExecutablePath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace zz;
namespace fs = std::filesystem;

namespace {

class ExecutablePath : public testing::Test {
protected:
    void SetUp() override {
        std::string Template = (fs::temp_directory_path() / "zz-exe-path-XXXXXX");
        ASSERT_NE(mkdtemp(Template.data()), nullptr);
        Dir = Template;
        // The shared installation and a user's folder of links to it.
        fs::create_directories(Dir / "shared");
        fs::create_directories(Dir / "user" / "sub");
        Running = Dir / "shared" / "zozuzizu";
        std::ofstream(Running) << "program";
        std::ofstream(Dir / "shared" / "other") << "another program";
        fs::create_symlink(Running, Dir / "user" / "zozuzizu");
        fs::create_symlink("../zozuzizu", Dir / "user" / "sub" / "relative");
        fs::create_symlink(Dir / "user" / "zozuzizu", Dir / "user" / "chained");
        fs::create_symlink(Dir / "shared" / "other", Dir / "user" / "other");
    }

    void TearDown() override { fs::remove_all(Dir); }

    fs::path Dir;
    fs::path Running;
};

TEST_F(ExecutablePath, ALinkToTheRunningExecutableNamesTheFolderElseTheRunningPathDoes) {
    struct TCase {
        std::string Started;
        fs::path StartFolder;
        fs::path Expected; // relative to Dir
    };
    const TCase Cases[] = {
        {(Dir / "user" / "zozuzizu").string(), "/", "user/zozuzizu"},
        {"./zozuzizu", Dir / "user", "user/zozuzizu"},
        {"user/./sub/../zozuzizu", Dir, "user/zozuzizu"},
        {"sub/relative", Dir / "user", "user/sub/relative"},
        {(Dir / "user" / "chained").string(), "/", "user/chained"},
        // A bare name was found in PATH, not in the working folder.
        {"zozuzizu", Dir / "user", "shared/zozuzizu"},
        {"", Dir / "user", "shared/zozuzizu"},
        // The executable itself, not a link.
        {"./zozuzizu", Dir / "shared", "shared/zozuzizu"},
        // A link to another program, or nothing at all: the name was not how it was started.
        {(Dir / "user" / "other").string(), "/", "shared/zozuzizu"},
        {(Dir / "user" / "missing").string(), "/", "shared/zozuzizu"},
        {"./zozuzizu", Dir, "shared/zozuzizu"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(StartedExecutable(Case.Started, Case.StartFolder, Running), Dir / Case.Expected)
            << "started as \"" << Case.Started << "\" in " << Case.StartFolder;
}

// The real process: /proc/self/exe and the working folder.
TEST_F(ExecutablePath, ReadsTheRunningExecutableAndTheWorkingFolder) {
    const fs::path Self = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(zz::ExecutablePath(""), Self);
    EXPECT_EQ(zz::ExecutablePath(Self.filename().string()), Self);
    fs::create_symlink(Self, Dir / "user" / "test");
    EXPECT_EQ(zz::ExecutablePath((Dir / "user" / "test").string()), Dir / "user" / "test");
    const fs::path Before = fs::current_path();
    fs::current_path(Dir / "user");
    const fs::path Relative = zz::ExecutablePath("./test");
    fs::current_path(Before);
    EXPECT_EQ(Relative, Dir / "user" / "test");
}

} // namespace
