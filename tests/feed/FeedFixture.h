// A feed database in a temporary directory with alerts of today, yesterday and tomorrow.
#pragma once

#include "feed/FeedDatabase.h"

#include "TempDir.h"

#include <memory>
#include <string>

namespace zz::test {

// "YYYY-MM-DD" of the local day Offset days from today.
std::string LocalDay(int Offset);

// The rows every feed test starts from. Today: updates 1 (XP, level 4), 2 (Windows 95,
// level 2), 4294967297 (XP Professional, level 260, 600-character title); viruses 1 and 7.
// Other days: update 3 (yesterday), update 5 (tomorrow), virus 2 (yesterday).
class FeedFixture {
public:
    FeedFixture();

    std::string Path() const { return DbPath; }
    FeedDatabase& Writer() { return *Db; }

    static inline const std::string LongTitle = std::string(600, 'T');

private:
    TempDir Dir;
    std::string DbPath;
    std::unique_ptr<FeedDatabase> Db;
};

} // namespace zz::test
