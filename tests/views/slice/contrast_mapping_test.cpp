// The contrast and brightness window the slice-project dialog previews,
// against the same arithmetic in numpy (single precision).
#include "preprocessing/functional_images.h"
#include "tests/support/python_reference.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

// Maps 500 samples through applyContrastBrightness for six settings and compares the outputs with
// the window formula evaluated by numpy in float32. One table row feeds both sides: as
// command-line arguments to the script and as direct arguments to the C++ call. The settings the
// call reports back are checked too, against the limits 0 and 100.
TEST(ContrastMapping, MatchesNumpyAcrossSettings)
{
    SKIP_WITHOUT_PYTHON("numpy");
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> dist(-200, 3000);
    std::vector<std::int16_t> samples(500);
    for (auto& s : samples)
        s = std::int16_t(dist(rng));
    samples[0] = -200;
    samples[1] = 3000;

    struct Case {
        int lo, hi;
        float mean;
        // The first pair is what is requested, the second what the call must report after
        // limiting: 140 and -5 come back as 100 and 0.
        int contrast, brightness, usedContrast, usedBrightness;
    } cases[] = {
        {-200, 3000, 900.0f, 50, 50, 50, 50},   {-200, 3000, 900.0f, 80, 30, 80, 30},
        {-200, 3000, 900.0f, 100, 50, 100, 50}, {-200, 3000, 900.0f, 1, 100, 1, 100},
        {-200, 3000, 900.0f, 140, -5, 100, 0},  {10, 11, 10.5f, 50, 50, 50, 50},   // range below 2
    };
    // The window is w wide and starts at off. With range 3200, mean 900 and settings 50/50, w is
    // 1600 and off is 900 - 0 - 800 = 100, so sample 900 maps to 800 / 1600 * 3200 = 1600. At
    // contrast 100 the product is 0, and the floor of 1 keeps the division defined.
    const QString script = QStringLiteral(
        "import sys, numpy as np\n"
        "f = np.float32\n"
        "lo, hi, mean, c, b = int(sys.argv[1]), int(sys.argv[2]), f(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])\n"
        "s = np.array([int(v) for v in sys.argv[6].split(',')], dtype=np.float32)\n"
        "c = 0 if c < 1 else min(c, 100); b = 0 if b < 1 else min(b, 100)\n"
        "r = f(hi - lo); scale = f(1) if r < 2 else r\n"
        "w = max(f(1), f(r * (f(1) - f(c) / f(100))))\n"
        "off = f(f(mean - f(f(f(b) / f(50) - f(1)) * w)) - f(w / f(2)))\n"
        "o = np.clip(((s - off) / w * scale).astype(np.float32), 0, scale)\n"
        "print(' '.join(str(int(v)) for v in np.trunc(o)))\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.contrast << "/" << c.brightness << " range " << c.lo << ".." << c.hi);
        std::vector<std::int16_t> in = samples;
        // The narrow range gets its own samples, 10 and 11 in turn. Here w and scale are both 1
        // and off is 10.5 - 0.5 = 10, so they map to 0 and 1.
        if (c.hi - c.lo < 2)
            for (size_t i = 0; i < in.size(); ++i)
                in[i] = std::int16_t(c.lo + int(i % 2));
        QStringList args{QString::number(c.lo), QString::number(c.hi), QString::number(double(c.mean)),
                         QString::number(c.contrast), QString::number(c.brightness)};
        QStringList inText;
        for (std::int16_t s : in)
            inText << QString::number(s);
        args << inText.join(QLatin1Char(','));
        const std::vector<double> expected = referenceNumbers(script, args);
        ASSERT_EQ(expected.size(), in.size());
        std::vector<std::int16_t> out(in.size(), -1);
        const ContrastBrightness used = applyContrastBrightness(in.data(), qint64(in.size()), c.lo, c.hi, c.mean,
                                                                {c.contrast, c.brightness}, out.data());
        EXPECT_EQ(used.contrast, c.usedContrast);
        EXPECT_EQ(used.brightness, c.usedBrightness);
        // The script truncates, so a tiny float difference near a whole number can shift a result
        // by one.
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR(out[i], expected[i], 1.0) << "sample " << in[i];
        if (c.hi - c.lo < 2)
            for (std::int16_t v : out)
                EXPECT_TRUE(v == 0 || v == 1);
    }
}
