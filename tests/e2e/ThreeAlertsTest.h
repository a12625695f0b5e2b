// End-to-end tests that start with three new alerts at the feed: "Update one" (level 1) and
// "Update two" (level 3) for Windows XP, and "Virus three" (level 4).
#pragma once

#include "E2EFixture.h"

#include "FeedProcess.h"

namespace zz::e2e {

class TThreeAlertsTest : public TNotifierTest {
protected:
    void SetUp() override {
        Feed.AddUpdate("Update one", 1, "9");
        Feed.AddUpdate("Update two", 3, "9");
        Feed.AddVirus("Virus three", 4);
        Feed.Serve();
    }

    TFeedProcess Feed;
};

} // namespace zz::e2e
