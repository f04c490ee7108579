// Functional volumes as slice images: display range, table index mapping,
// resizing paths, contrast and brightness, and images back to samples. The
// colour table is set to red = index so a pixel's red value is its index.

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "preprocessing/functional_images.h"
#include "tests/preprocessing/stc_test_support.h"
#include "views/slice/intensity_tables.h"

#include <QImage>

namespace {

// Checks measured ranges, table indexes, images and samples against worked numbers, a numpy
// reference or a generated data set. The fixture swaps the global colour tables for a ramp before
// a test and puts them back afterwards, so the state it shares with the rest of the program does
// not leak into other tests. The early tests feed small arrays straight to the free functions. The
// last one drives a document from files on disk through slice images and two memory layouts, and
// compares its pixels with the same index mapping.
class FunctionalImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy has to be taken before the loop overwrites the tables, as TearDown has nothing
        // else to restore them from.
        saved = {g_intensity_lut_r, g_intensity_lut_g, g_intensity_lut_b};
        for (int k = 0; k < 256; ++k) {
            g_intensity_lut_r[size_t(k)] = std::uint8_t(k);
            g_intensity_lut_g[size_t(k)] = 0;
            g_intensity_lut_b[size_t(k)] = 0;
        }
        // Fetched after the ramp is in place, because index() can only read an index from a table
        // whose red equals it.
        lut = intensityLut();
    }
    // GoogleTest runs this even when an ASSERT ends the test body early, so the globals are
    // restored on failure too.
    void TearDown() override
    {
        g_intensity_lut_r = saved[0];
        g_intensity_lut_g = saved[1];
        g_intensity_lut_b = saved[2];
        resetSettingsGlobals();
    }
    static int index(const QImage& img, int x, int y) { return qRed(img.pixel(x, y)); }

    std::array<std::array<std::uint8_t, 256>, 3> saved{};
    IntensityLut lut{};
    RecordingFeedback rec;
};

TEST_F(FunctionalImagesTest, DisplayRangeMatchesSequentialSinglePrecisionStatistics)
{
    // 3 x 17 x 19 samples, some below the black threshold, some read as unsigned.
    std::vector<std::int16_t> vol(3 * 17 * 19);
    // The values run from -40 to 1359. The first sample is -40, which read as unsigned is 65496,
    // so it passes the threshold of 100 and weighs heavily in the mean and deviation.
    for (size_t i = 0; i < vol.size(); ++i)
        vol[i] = std::int16_t((i * 7919) % 1400 - 40);
    const SliceDisplayStats st = measureDisplayRange(vol.data(), qint64(vol.size()), 100, 2.0f);
    QStringList values;
    for (std::int16_t v : vol)
        values << QString::number(v);
    // cumsum adds one sample after another in single precision, while numpy's sum may add in pairs
    // and round differently. The divisor is the count plus one, and mean and scaled deviation are
    // cut to whole numbers separately before they give the limits.
    const std::vector<double> ref = referenceNumbers(QStringLiteral(
        "import sys, numpy as np\n"
        "v = np.array([int(x) for x in sys.argv[1].split(',')], dtype=np.int16).astype(np.uint16).astype(np.float32)\n"
        "k = v[v >= 100]\n"
        "s = np.cumsum(k, dtype=np.float32)[-1]; q = np.cumsum(k * k, dtype=np.float32)[-1]\n"
        "n = np.float32(len(k) + 1)\n"
        "m = s / n; d = np.sqrt(q / n - m * m)\n"
        "print(int(v.max()), m, d, int(m) - int(d * np.float32(2)), int(m) + int(d * np.float32(2)))\n"),
        {values.join(QLatin1Char(','))});
    ASSERT_EQ(ref.size(), 5u);
    EXPECT_EQ(st.volumeIntensityMin, -1);
    EXPECT_EQ(st.volumeIntensityMax, int(ref[0]));   // a negative sample counts as a large unsigned one
    EXPECT_NEAR(st.volumeIntensityMean, ref[1], 1e-3 * ref[1]);
    EXPECT_NEAR(st.volumeIntensityStdDev, ref[2], 1e-3 * ref[2]);
    // The limits come from truncated terms, so a tiny difference in the mean or deviation can move
    // one by a whole step.
    EXPECT_NEAR(st.low, ref[3], 1.0);
    EXPECT_NEAR(st.high, ref[4], 1.0);
}

TEST_F(FunctionalImagesTest, VolumeBelowTheThresholdHasAZeroRange)
{
    // No sample reaches 100, so the sums are 0 and the divisor of count plus one gives 0 / 1
    // instead of 0 / 0. The maximum is still 99, because the threshold does not apply to it.
    const std::vector<std::int16_t> vol{0, 5, 99, 0};
    const SliceDisplayStats st = measureDisplayRange(vol.data(), 4, 100, 2.0f);
    EXPECT_EQ(st.low, 0);
    EXPECT_EQ(st.high, 0);
    EXPECT_EQ(st.volumeIntensityMax, 99);
    EXPECT_EQ(intensityLutIndex(1.0f, 0, 0), 215);   // anything above low shows at the top
    EXPECT_EQ(intensityLutIndex(0.0f, 0, 0), 0);
    const QImage img = sliceToImage(vol.data(), 2, 2, st.low, st.high, lut);
    EXPECT_EQ(index(img, 0, 0), 0);
    EXPECT_EQ(index(img, 1, 0), 215);
}

TEST_F(FunctionalImagesTest, IndexMappingClampsAndTruncates)
{
    // Between the limits the index is (value - low) * 215 / (high - low), truncated: 500 gives 200
    // * 215 / 400 = 107.5, hence 107, and 301.9 gives 1.02, hence 1.
    struct Case {
        float value;
        int low, high, index;
    } cases[] = {{300, 300, 700, 0}, {700, 300, 700, 215}, {500, 300, 700, 107}, {299, 300, 700, 0},
                 {5000, 300, 700, 215}, {301.9f, 300, 700, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(intensityLutIndex(c.value, c.low, c.high), c.index) << c.value;
}

TEST_F(FunctionalImagesTest, BilinearUsesCentresAndNearestRepeatsPixels)
{
    // One row pair, columns 0, 10, 20, 30 (range 0..215 maps values to themselves).
    const std::vector<std::int16_t> img{0, 10, 20, 30, 0, 10, 20, 30};
    // Two rows and eight columns out, bilinear, no inversions. The background limit of -1000 lies
    // below all the samples, so none is treated as background.
    SliceImageResize z{2, 8, true, false, false, -1000.0f};
    // Pixel centres are matched, so column x reads from (x + 0.5) * 4 / 8 - 0.5: x = 3 gives 1.25,
    // between the samples 10 and 20.
    const QImage bi = sliceToResizedImage(img.data(), 2, 4, 0, 215, z, lut);
    ASSERT_EQ(bi.size(), QSize(8, 2));
    EXPECT_EQ(index(bi, 3, 0), 12);   // fx 1.25: 12.5
    EXPECT_EQ(index(bi, 4, 0), 17);   // fx 1.75: 17.5
    EXPECT_EQ(index(bi, 7, 0), 30);   // last column: nearest sample
    EXPECT_EQ(index(bi, 0, 0), 0);    // fx -0.25 extrapolates to -2.5
    z.bilinear = false;
    const QImage ne = sliceToResizedImage(img.data(), 2, 4, 0, 215, z, lut);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(index(ne, x, 1), (x / 2) * 10) << x;
}

TEST_F(FunctionalImagesTest, InversionAndBackgroundFollowEachPath)
{
    const std::vector<std::int16_t> top{215};
    const std::vector<std::int16_t> dark{5};
    // With the background limit at 40, the sample 215 is image and 5 is background. The two paths
    // are expected to differ: an inverted 215 gives 10 when bilinear but 0 when nearest, so they
    // cannot share one set of expected values.
    struct Case {
        const char* label;
        bool bilinear, invertIntensities, invertBackground;
        const std::vector<std::int16_t>* sample;
        int index;
    } cases[] = {
        {"bilinear, inverted top", true, true, false, &top, 10},
        {"nearest, inverted top", false, true, false, &top, 0},
        {"bilinear, both inversions, background", true, true, true, &dark, 0},
        {"nearest, both inversions, background", false, true, true, &dark, 0},
        {"bilinear, background", true, false, false, &dark, 10},
        {"nearest, inverted background", false, false, true, &dark, 215},
    };
    for (const Case& c : cases) {
        // One sample onto one pixel leaves no neighbours to blend, so the result depends on the
        // flags alone.
        const SliceImageResize z{1, 1, c.bilinear, c.invertIntensities, c.invertBackground, 40.0f};
        EXPECT_EQ(index(sliceToResizedImage(c.sample->data(), 1, 1, 0, 215, z, lut), 0, 0), c.index) << c.label;
    }
}

TEST_F(FunctionalImagesTest, ContrastAndBrightnessMoveAndNarrowTheWindow)
{
    // The expected values fit (v - window start) / width * 201, truncated and clamped to 0 .. 201.
    // At contrast 100 the window starts at 99.5 with width 1, so 99 gives 0, 100 gives 100.5,
    // hence 100, and 101 is clamped to 201.
    const std::vector<std::int16_t> samples{0, 50, 99, 100, 101, 150, 200};
    std::vector<std::int16_t> out(samples.size());
    // lo -1, hi 200: range 201; mean 100.
    struct Case {
        int contrast, brightness;
        std::vector<std::int16_t> expected;
        ContrastBrightness used;
    } cases[] = {
        {0, 50, {0, 50, 99, 100, 101, 150, 200}, {0, 50}},          // window as wide as the range
        {100, 50, {0, 0, 0, 100, 201, 201, 201}, {100, 50}},        // width 1 around the mean
        {0, 100, {201, 201, 201, 201, 201, 201, 201}, {0, 100}},    // window one width down: all bright
        {0, 0, {0, 0, 0, 0, 0, 0, 0}, {0, 0}},                      // one width up: all dark
        {-5, 140, {201, 201, 201, 201, 201, 201, 201}, {0, 100}},   // clamped to 0 and 100
    };
    for (const Case& c : cases) {
        // The returned settings are the ones applied after clamping, which is why the last case
        // asks for -5 and 140 but expects 0 and 100.
        const ContrastBrightness used =
            applyContrastBrightness(samples.data(), qint64(samples.size()), -1, 200, 100.0f,
                                    {c.contrast, c.brightness}, out.data());
        EXPECT_EQ(out, c.expected) << c.contrast << " " << c.brightness;
        EXPECT_EQ(used.contrast, c.used.contrast);
        EXPECT_EQ(used.brightness, c.used.brightness);
    }
}

TEST_F(FunctionalImagesTest, ImagesGoBackToSamplesFromTheirRed)
{
    QImage img(2, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(11, 0, 0));
    img.setPixel(1, 0, qRgb(255, 0, 0));
    std::vector<std::int16_t> out(4);
    // The single image row is repeated for both output rows. The expected samples fit (red - 11) *
    // 32: 11 gives 0 and 255 gives 244 * 32 = 7808.
    imageToSlice(img, 2, 2, out.data());   // 2 x 1 image onto 2 x 2
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 7808, 0, 7808}));
}

TEST_F(FunctionalImagesTest, ProjectVolumesBecomeSliceImages)
{
    QTemporaryDir dir;
    QString out;
    QStringList args{QStringLiteral("write"), dir.path()};
    args += geometryArgs(kStcGeometry);
    SKIP_WITHOUT_PYTHON("numpy");
    ASSERT_TRUE(runPython(stcGoldenScript(), out, args)) << out.toStdString();
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".fmr");
    doc.ProjectFolder = dir.path();
    doc.Prefix = QStringLiteral("g3");
    doc.DataFileExtension = QStringLiteral("stc");
    doc.DataStorageFormat = 3;
    doc.ResolutionY = 3, doc.ResolutionX = 4, doc.NrOfSlices = 2, doc.NrOfVolumes = 5;

    // Asks for volume 2 at 6 rows by 8 columns, twice the stored 3 by 4, without bilinear
    // blending.
    ASSERT_TRUE(doc.convertFuncToAMR(QString(), 6, 8, false, false, false, -1000.0f, 2));
    ASSERT_EQ(doc.SlicePixmaps.size(), 2u);
    EXPECT_EQ(doc.SlicePixmaps[1].size(), QSize(8, 6));
    // Sample 13 is slice 1, row 0, column 1, since a slice holds 4 * 3 = 12 samples.
    EXPECT_EQ(doc.stcVolume[13], stcPattern(2, 1, 0, 1));
    const int low = doc.volumeIntensityStats.low;
    const int high = doc.volumeIntensityStats.high;
    // Doubling by nearest sample takes pixel (3, 5) from column 3 / 2 = 1 and row 5 / 2 = 2.
    EXPECT_EQ(index(doc.SlicePixmaps[1], 3, 5), intensityLutIndex(float(stcPattern(2, 1, 2, 1)), low, high));

    // Emptied so that the size checks below can only pass on newly made images.
    doc.SlicePixmaps.clear();
    ASSERT_TRUE(doc.convertFuncImagesToAMR());
    EXPECT_TRUE(doc.ShowAMRFile);
    ASSERT_EQ(doc.SlicePixmaps.size(), 2u);
    EXPECT_EQ(doc.SlicePixmaps[0].size(), QSize(4, 3));

    // Volume 3 from the voxel-major layout equals volume 3 from the volume-major one.
    ASSERT_TRUE(doc.loadFullSTCDWIAsVolumeTC());
    // A fixed range of -1000 to 1000 keeps the mapping the same for both layouts, so a difference
    // in pixels can only come from picking the wrong samples.
    doc.convertPreparedSTCVolumeToAMR(-1000, 1000, true, 3);
    // Kept as a separate QImage, because the second conversion replaces the contents of
    // SlicePixmaps.
    const QImage fromVolumes = doc.SlicePixmaps[1];
    ASSERT_TRUE(doc.convertSTCDWIToStorageFormatInMemOnly(4));
    doc.convertPreparedSTCVolumeToAMR(-1000, 1000, true, 3);
    EXPECT_EQ(doc.SlicePixmaps[1], fromVolumes);
    // This converter reads samples as unsigned: a negative one shows at the top.
    EXPECT_EQ(index(fromVolumes, 2, 1), intensityLutIndex(float(std::uint16_t(stcPattern(3, 1, 1, 2))), -1000, 1000));
    EXPECT_EQ(index(fromVolumes, 2, 1), 215);
    EXPECT_TRUE(rec.messages.empty());
}

}   // namespace
