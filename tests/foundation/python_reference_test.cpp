#include "tests/support/python_reference.h"

#include <gtest/gtest-spi.h>

#include <cmath>

// The reference helper itself: a reference that printed no number must fail
// the test that uses it, never turn into a value.
TEST(PythonReference, ParsesFiniteNumbersAndFailsOnAnythingElse)
{
    const std::vector<double> v = parseNumbers(QStringLiteral(" 1 -2.5e-3\n\t4e300 0 "));
    EXPECT_EQ(v, (std::vector<double>{1.0, -2.5e-3, 4e300, 0.0}));

    for (const char* token : {"None", "nan", "inf", "-inf", "True", "1e400", "3,5"}) {
        std::vector<double> got;
        EXPECT_NONFATAL_FAILURE(got = parseNumbers(QStringLiteral("1 %1 2").arg(QLatin1String(token))), token);
        ASSERT_EQ(got.size(), 3u) << token;
        EXPECT_EQ(got[0], 1.0);
        EXPECT_TRUE(std::isnan(got[1])) << token;
        EXPECT_EQ(got[2], 2.0);
    }
}
