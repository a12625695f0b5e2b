// A running zozuzizu-feed over the standard test rows, and the notifier's real query texts.
#pragma once

#include "FeedFixture.h"
#include "Processes.h"

#include "common/AppConst.h"

#include <memory>
#include <string>
#include <vector>

namespace zz::test {

// The notifier's built-in password, which the feed takes by default: a build with another one
// must fail the tests that look for it on the wire when it is there.
inline const std::string FeedPassword{DBPassword};

// The notifier's texts for Windows 95 and XP with update 2 and virus 1 already known today,
// which leaves updates 1 and 4294967297 and virus 7 to find.
std::string NotifierUpdatesQuery();
std::string NotifierVirusQuery();

class ServerFixture {
public:
    explicit ServerFixture(const std::vector<std::string>& Options = {})
        : Server(std::make_unique<FeedServerProcess>(Feed.Path(), Options)) {}

    int Port() const { return Server->Port(); }
    FeedFixture& Data() { return Feed; }
    FeedServerProcess& Process() { return *Server; }

private:
    FeedFixture Feed;
    std::unique_ptr<FeedServerProcess> Server;
};

} // namespace zz::test
