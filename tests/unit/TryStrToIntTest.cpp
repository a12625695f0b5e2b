/*
 * Runs TryStrToInt over a table of texts, each paired with the expected int32, or with nullopt
 * when the text must be rejected. The table covers leading spaces (accepted) against tabs and
 * trailing spaces (rejected), a single sign, the decimal limits, and hex written with $, x or 0x.
 * It also covers texts that are empty, fractional or hold a NUL.
 */
#include "settings/TryStrToInt.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

using namespace zz;

namespace {

struct ConversionCase {
    std::string Text;
    std::optional<std::int32_t> Expected;
};

// Lets gtest name each parameterised case by its quoted text.
void PrintTo(const ConversionCase& Case, std::ostream* Out) {
    *Out << '"' << Case.Text << '"';
}

class StrictConversion : public testing::TestWithParam<ConversionCase> {};

// Hex is read as a 32-bit pattern before the sign applies: $FFFFFFFF gives -1, so -$FFFFFFFF gives
// 1.
const ConversionCase ConversionCases[] = {
    {"12", 12},
    {"  12", 12},
    {"12 ", std::nullopt},
    {"\t12", std::nullopt},
    {"+5", 5},
    {"-3", -3},
    {"- 3", std::nullopt},
    {"+-3", std::nullopt},
    {"007", 7},
    {"2147483647", 2147483647},
    {"-2147483648", INT32_MIN},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"$1E", 30},
    {"x1e", 30},
    {"X1E", 30},
    {"0x1E", 30},
    {"0X1e", 30},
    {"-0x10", -16},
    {"  +$10", 16},
    {"$FFFFFFFF", -1},
    {"$80000000", INT32_MIN},
    {"-$FFFFFFFF", 1},
    {"$000000001", 1},
    {"0x100000000", std::nullopt},
    {"$", std::nullopt},
    {"0x", std::nullopt},
    {"$G", std::nullopt},
    {"$$1", std::nullopt},
    {"0x1E ", std::nullopt},
    {"1.5", std::nullopt},
    {"1e3", std::nullopt},
    {"", std::nullopt},
    {" ", std::nullopt},
    {"-", std::nullopt},
    {"abc", std::nullopt},
    {std::string("1\0", 2), std::nullopt},
};

} // namespace

TEST_P(StrictConversion, AcceptsOnlyWholeNumbers) {
    const auto& Case = GetParam();
    EXPECT_EQ(TryStrToInt(Case.Text), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StrictConversion, testing::ValuesIn(ConversionCases));
