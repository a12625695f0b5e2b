// A temporary folder the settings store points at (AppPath, IniFileName), removed afterwards.
#pragma once

#include "settings/Paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace zz::test {

inline void WriteFile(const std::string& Name, std::string_view Text) {
    std::ofstream(Name, std::ios::binary | std::ios::trunc).write(Text.data(), Text.size());
}

inline std::string ReadFile(const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

inline mode_t ModeOf(const std::string& Name) {
    struct stat Info {};
    stat(Name.c_str(), &Info);
    return Info.st_mode & 07777;
}

class SettingsDirTest : public testing::Test {
protected:
    void SetUp() override {
        std::string Template = (std::filesystem::temp_directory_path() / "zz-settings-XXXXXX");
        ASSERT_NE(mkdtemp(Template.data()), nullptr);
        Dir = Template;
        InitPathsAt(Dir);
    }

    void TearDown() override {
        // Tests make the folder read-only; give it back its rights before removing it.
        chmod(Dir.c_str(), 0700);
        std::filesystem::remove_all(Dir);
    }

    void WriteIni(std::string_view Text) const { WriteFile(IniFileName, Text); }
    std::string IniText() const { return ReadFile(IniFileName); }

    std::string Dir;
};

} // namespace zz::test
