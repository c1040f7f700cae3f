// The text the server writes for a real, which the driver reads a real's
// binary form as and holds a double to before writing it into a real column.
#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <string>

#include "dbaccess/postgresql/PgRealText.h"

namespace {

std::string RealText(float value) {
    char text[32];
    return std::string(text, dbaccess::postgresql::WriteRealText(value, text));
}

}  // namespace

TEST(PgRealText, WritesTheFewestDigitsStrictlyBetweenTheNeighboursMidpoints) {
    struct TCase {
        const char* name;
        float value;
        const char* text;
    };
    const TCase cases[] = {
        {"One", 1.0f, "1e+00"},
        {"Zero", 0.0f, "0e+00"},
        {"MinusZero", -0.0f, "-0e+00"},
        {"ATenthIsOneDigit", 0.1f, "1e-01"},
        {"Pi", 3.14159265f, "3.1415927e+00"},
        {"ShortDigitsAtAMidpointAreLeftOut", -53109448.0f, "-5.3109448e+07"},
        {"LargestReal", std::numeric_limits<float>::max(), "3.4028235e+38"},
        {"SmallestSubnormal", std::numeric_limits<float>::denorm_min(), "1e-45"},
        {"SmallestNormal", std::numeric_limits<float>::min(), "1.1754944e-38"},
        {"PowerOfTen", 1e10f, "1e+10"},
    };
    for (const TCase& c : cases) EXPECT_EQ(RealText(c.value), c.text) << c.name;
}

TEST(PgRealText, ShortestRoundTripDigitsMayLieOnAMidpointWhichTheServerDoesNotWrite) {
    char shortest[32];
    auto [end, ec] = std::to_chars(shortest, shortest + sizeof shortest, 53109448.0f, std::chars_format::scientific);
    EXPECT_EQ(std::string(shortest, end), "5.310945e+07");
    EXPECT_EQ(RealText(53109448.0f), "5.3109448e+07");
}
