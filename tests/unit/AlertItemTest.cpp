/*
 * Tests the record helpers of TAlertItem and the TAlertsQueue container. For the queue it checks
 * that SetLength and Append keep existing records and give zeroed new ones, that High is the last
 * index and -1 when empty, and that copies are independent. For titles it checks that SetTitle
 * stores at most 499 bytes of a UTF-8 string, cut on a character boundary, in the 500-byte Title
 * field, and zero-fills the rest. AlertLevelOf and DetailURLOf are checked over their edge values.
 */
#include "alerts/AlertItem.h"
#include "alerts/AlertsQueue.h"
#include "common/AppConst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

using namespace zz;

namespace {

// Compares raw bytes, so padding and reserved bytes count too.
bool AllZero(const void* Data, std::size_t Size) {
    const auto* Bytes = static_cast<const unsigned char*>(Data);
    return std::all_of(Bytes, Bytes + Size, [](unsigned char B) { return B == 0; });
}

} // namespace

TEST(AlertsQueue, GrowsWithZeroedRecordsAndEmptiesToLastIndexMinusOne) {
    TAlertsQueue Queue;
    // High is Length() − 1, so an empty queue gives -1 and a length of 3 gives 2.
    EXPECT_EQ(Queue.High(), -1);
    Queue.SetLength(3);
    ASSERT_EQ(Queue.Length(), 3u);
    EXPECT_EQ(Queue.High(), 2);
    for (std::size_t i = 0; i < Queue.Length(); ++i)
        EXPECT_TRUE(AllZero(&Queue[i], sizeof(TAlertItem)));

    // Index 2 is set before the Append so the test can show that growth keeps the old records and
    // puts the new one at index 3.
    Queue[2].ID = 7;
    TAlertItem Appended{};
    Appended.ID = 9;
    Queue.Append(Appended);
    ASSERT_EQ(Queue.Length(), 4u);
    EXPECT_EQ(Queue[2].ID, 7u);
    EXPECT_EQ(Queue[3].ID, 9u);

    Queue.SetLength(0);
    EXPECT_TRUE(Queue.Empty());
    EXPECT_EQ(Queue.High(), -1);
}

// A large queue grows and shrinks in place: records kept stay as they were, and records that come
// back after a cut are zero again, not what the storage held before.
TEST(AlertsQueue, KeepsRecordsAcrossGrowthAndZeroesWhatARegrowthBringsBack) {
    TAlertsQueue Queue;
    // ID i sits at index i, so after several rounds of growth any lost or reordered record shows
    // up in the check at 477.
    for (std::uint32_t i = 0; i < 3000; ++i) {
        TAlertItem Item{};
        Item.ID = i;
        Queue.Append(Item);
    }
    Queue.SetLength(5000);
    for (std::uint32_t i = 0; i < 3000; ++i)
        ASSERT_EQ(Queue[i].ID, i);
    // The 2000 records added by SetLength(5000) must be all zero bytes.
    EXPECT_TRUE(AllZero(&Queue[3000], 2000 * sizeof(TAlertItem)));

    Queue.SetLength(10);
    Queue.SetLength(20);
    // Index 10 held ID 10 before the cut to 10, so an all-zero record there after the regrowth
    // shows it was cleared.
    EXPECT_EQ(Queue[9].ID, 9u);
    EXPECT_TRUE(AllZero(&Queue[10], 10 * sizeof(TAlertItem)));

    // The copy must be deep: writing Queue[0] afterwards leaves Copy[0] at 0.
    const TAlertsQueue Copy = Queue;
    Queue[0].ID = 77;
    EXPECT_EQ(Copy[0].ID, 0u);
    EXPECT_EQ(Copy.Length(), 20u);
    TAlertsQueue Moved = std::move(Queue);
    EXPECT_EQ(Moved[0].ID, 77u);
    // Copy-assigning over the moved-to queue brings back Copy's contents, including ID 0.
    Moved = Copy;
    EXPECT_EQ(Moved[0].ID, 0u);
}

TEST(AlertItem, TitleFieldIsZeroTerminatedAndZeroFilled) {
    TAlertItem Item{};
    std::memset(&Item, 0xAB, sizeof Item);
    // The 0xAB fill makes any title byte SetTitle leaves untouched visible. After "Short", the
    // bytes from 5 to the end of the field must be zero.
    SetTitle(Item, "Short");
    EXPECT_EQ(TitleOf(Item), "Short");
    EXPECT_TRUE(AllZero(Item.Title + 5, sizeof Item.Title - 5));
    EXPECT_EQ(Item.Alert, 0xAB) << "only the title is touched";
}

struct TitleCase {
    const char* Name;
    std::string Input;
    std::size_t StoredBytes;
};

class TitleCut : public testing::TestWithParam<TitleCase> {};

// A StoredBytes of at most 499 keeps Title[StoredBytes] inside the field, where the terminating
// zero must be.
TEST_P(TitleCut, CutsTo499BytesOnACharacterBoundary) {
    const TitleCase& Case = GetParam();
    TAlertItem Item{};
    SetTitle(Item, Case.Input);
    const std::string_view Stored = TitleOf(Item);
    EXPECT_EQ(Stored.size(), Case.StoredBytes);
    EXPECT_EQ(Stored, std::string_view(Case.Input).substr(0, Case.StoredBytes));
    EXPECT_EQ(Item.Title[Case.StoredBytes], '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Titles, TitleCut,
    testing::Values(TitleCase{"Empty", "", 0}, TitleCase{"Exactly499", std::string(499, 'a'), 499},
                    TitleCase{"Ascii600", std::string(600, 'x'), 499},
                    // 498 ASCII bytes then a two-byte character: it would end at byte 500.
                    TitleCase{"TwoByteAcross", std::string(498, 'a') + "\xC3\xA9" + "tail", 498},
                    // A three-byte character that ends exactly at byte 499 is kept.
                    TitleCase{"ThreeByteFits", std::string(496, 'a') + "\xE2\x80\x93" + "z", 499},
                    // A four-byte character starting at byte 497 is dropped whole.
                    TitleCase{"FourByteAcross", std::string(497, 'a') + "\xF0\x9F\x94\x92", 497},
                    TitleCase{"EmbeddedZeroEndsTitle", std::string("ab\0cd", 5), 2}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(AlertItem, TitleWithoutZeroByteReadsAs500Characters) {
    TAlertItem Item{};
    // With no zero byte in the field, TitleOf stops at the end of the field, 500 bytes.
    std::memset(Item.Title, 'q', sizeof Item.Title);
    Item.Alert = 3;
    EXPECT_EQ(TitleOf(Item).size(), 500u);
}

TEST(AlertItem, AlertLevelOfKeepsOneToFourAndClampsTheRest) {
    const std::pair<std::uint8_t, std::uint8_t> Cases[] = {{1, 1}, {2, 2}, {3, 3},  {4, 4},
                                                           {0, 1}, {5, 4}, {255, 4}};
    for (const auto& [Alert, Level] : Cases)
        EXPECT_EQ(AlertLevelOf(Alert), Level) << int(Alert);
}

TEST(AlertItem, DetailAddressUsesVirusFlagAndUnsignedID) {
    struct {
        std::uint32_t ID;
        std::uint8_t IsVirus;
        std::string Expected;
    } const Cases[] = {
        {0, 0, std::string(UpdateDetailsURL) + "0"},
        {4294967295u, 0, std::string(UpdateDetailsURL) + "4294967295"},
        {17, 1, std::string(VirusDetailsURL) + "17"},
        {17, 2, std::string(VirusDetailsURL) + "17"},
    };
    for (const auto& Case : Cases) {
        TAlertItem Item{};
        Item.ID = Case.ID;
        Item.IsVirus = Case.IsVirus;
        EXPECT_EQ(DetailURLOf(Item), Case.Expected);
        // The longest case, a ten-digit ID, must still stay within 499 bytes.
        EXPECT_LE(Case.Expected.size(), 499u);
    }
    EXPECT_TRUE(UpdateDetailsURL.ends_with("/update_details.asp?id="));
    EXPECT_TRUE(VirusDetailsURL.ends_with("/virus_details.asp?id="));
}
