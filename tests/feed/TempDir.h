// A temporary directory removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace zz::test {

class TempDir {
public:
    TempDir() {
        // mkdtemp fills in the trailing XXXXXX in place, so the pattern must be a writable string;
        // Path is set only on success.
        std::string Pattern = (std::filesystem::temp_directory_path() / "zz-feed-XXXXXX").string();
        if (!mkdtemp(Pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        Path = Pattern;
    }
    // Errors during removal are ignored, so the destructor never throws.
    ~TempDir() {
        std::error_code Ignored;
        std::filesystem::remove_all(Path, Ignored);
    }
    // Copying is deleted so that only one object removes the directory.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Only builds a path inside the directory; nothing is created.
    std::string File(const std::string& Name) const { return (Path / Name).string(); }

private:
    std::filesystem::path Path;
};

} // namespace zz::test
