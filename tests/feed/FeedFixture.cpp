/*
 * Builds the fixture: a database file created in a temporary directory, its schema, then five
 * updates and three viruses dated relative to the local day on which the fixture is constructed.
 */
#include "FeedFixture.h"

#include <ctime>

namespace zz::test {

std::string LocalDay(int Offset) {
    const std::time_t When = std::time(nullptr) + std::time_t{Offset} * 24 * 60 * 60;
    std::tm Local{};
    localtime_r(&When, &Local);
    char Text[16];
    std::strftime(Text, sizeof Text, "%Y-%m-%d", &Local);
    return Text;
}

// DbPath is initialised from Dir, which the header declares first, so Dir exists when its File is
// called. Db is declared after DbPath for the same reason.
FeedFixture::FeedFixture()
    : DbPath(Dir.File("feed.db")),
      Db(std::make_unique<FeedDatabase>(DbPath, FeedDatabase::Access::Create)) {
    Db->CreateSchema();
    const std::string Today = LocalDay(0);
    Db->AddUpdate({"XP flaw", 4, Today + " 08:00:00", 1}, {9, 10});
    Db->AddUpdate({"95 flaw", 2, Today + " 09:00:00", 2}, {1});
    // Updates 3, 4294967297 and 5 sit on the edges of today: the last second of yesterday, the
    // last second of today and the first second of tomorrow. Only a filter that compares whole
    // local days keeps 4294967297 and drops the other two.
    Db->AddUpdate({"Old XP flaw", 3, LocalDay(-1) + " 23:59:59", 3}, {9});
    Db->AddUpdate({"Future XP flaw", 1, LocalDay(1) + " 00:00:00", 5}, {9});
    Db->AddUpdate({LongTitle, 260, Today + " 23:59:59", 4294967297}, {10});
    Db->AddVirus({"Worm A", 3, Today + " 00:00:00", 1});
    Db->AddVirus({"Worm B", 1, LocalDay(-1) + " 12:00:00", 2});
    Db->AddVirus({"Worm C", 4, Today + " 10:00:00", 7});
}

} // namespace zz::test
