// Slice data files in the four storage formats: golden files from the numpy
// writer read by our readers, our files checked by the numpy reader, format
// conversion, and refusal of short or mismatched files.

#include "tests/preprocessing/stc_test_support.h"

#include "preprocessing/worker_pool.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Checks the slice data readers, writers and the format converter against a separate numpy
// program, so an error shared by our own reader and writer still shows. Files go from the script
// to our readers and from our writers back to the script, and both ends compare with stcPattern.
// The fixture's SetUp writes new golden files into a new folder for each test, which is why tests
// may cut, rename or overwrite them. Several refusal tests fill the output first and expect it
// unchanged, and the conversion tests also look at what is left in the folder.
class StcFormatTest : public GoldenStcTest, public ::testing::WithParamInterface<int> {};

TEST_P(StcFormatTest, ReadersReturnTheGoldenValues)
{
    const int format = GetParam();
    const StcGeometry& g = kStcGeometry;
    QString why;

    FunctionalDataSet all;
    ASSERT_TRUE(readStcDataSet(golden(format), g, all, why)) << why.toStdString();
    EXPECT_EQ(all.layout, format == 4 ? kLayoutVoxelMajor : kLayoutVolumeMajor);

    // The single-file formats also volume by volume from one opened file, last volume first.
    StcVolumeFile opened;
    const bool byVolume = format == 2 || format == 3;
    ASSERT_TRUE(!byVolume || opened.open(golden(format), g, why)) << why.toStdString();
    std::vector<std::int16_t> volume(size_t(g.volumeSamples())), fromOpened(volume.size());
    // Going from volume 4 down to 0 makes each read find its own place; a reader that relied on
    // the file position left by the read before would return wrong samples.
    for (int v = g.volumes - 1; v >= 0; --v) {
        ASSERT_TRUE(readStcVolume(golden(format), g, v, volume.data(), why)) << why.toStdString();
        if (byVolume)
            opened.readVolume(v, fromOpened.data());
        for (int s = 0; s < g.slices; ++s)
            for (int r = 0; r < g.rows; ++r)
                for (int c = 0; c < g.columns; ++c) {
                    // Columns run fastest, then rows, then slices: slice 1, row 2, column 3 gives
                    // (1 * 3 + 2) * 4 + 3 = 23, the last of a volume's 24 samples. The cast makes
                    // the product 64 bits wide.
                    const qint64 i = (qint64(s) * g.rows + r) * g.columns + c;
                    ASSERT_EQ(all.sample(v, i), stcPattern(v, s, r, c)) << v << " " << i;
                    ASSERT_EQ(volume[size_t(i)], stcPattern(v, s, r, c)) << v << " " << i;
                    if (byVolume) {
                        ASSERT_EQ(fromOpened[size_t(i)], stcPattern(v, s, r, c)) << v << " " << i;
                    }
                }
    }
    for (int s = 0; s < g.slices; ++s) {
        std::vector<std::int16_t> images;
        ASSERT_TRUE(readStcSliceTimeCourse(golden(format), g, s, images, why)) << why.toStdString();
        // One 12-sample image per volume, so 60 samples for five volumes. The size is asserted
        // first because the loop below indexes up to (4 * 3 + 2) * 4 + 3 = 59 without a check.
        ASSERT_EQ(qint64(images.size()), g.volumes * g.imageSamples());
        for (int v = 0; v < g.volumes; ++v)
            for (int r = 0; r < g.rows; ++r)
                for (int c = 0; c < g.columns; ++c)
                    ASSERT_EQ(images[size_t((v * g.rows + r) * g.columns + c)], stcPattern(v, s, r, c));
    }
}

TEST_P(StcFormatTest, WrittenFilesHoldTheValuesNumpyExpects)
{
    const int format = GetParam();
    for (int layout : {kLayoutVolumeMajor, kLayoutVoxelMajor}) {
        const QString prefix = format == 1 ? QStringLiteral("w%1_").arg(layout) : QStringLiteral("w%1").arg(layout);
        const StcLocation at{dir->path(), prefix, QStringLiteral("stc"), format};
        QString why;
        ASSERT_TRUE(writeStcDataSet(at, kStcGeometry, patternDataSet(layout), why)) << why.toStdString();
        QString out;
        EXPECT_TRUE(numpyHoldsPattern(format, path(prefix), QStringLiteral("stc"), out)) << out.toStdString();
    }
}

TEST_P(StcFormatTest, ShortFileIsRefusedAndTheBufferKept)
{
    const int format = GetParam();
    const StcLocation at = golden(format);
    // In format 1 only the second slice file (index 1, g1_2.stc) is cut and the first stays whole,
    // so checking the size of the first file alone would not be enough.
    const QString victim = format == 1 ? stcSliceFileName(at, 1) : stcDataFileName(at);
    QFile f(victim);
    ASSERT_TRUE(f.resize(f.size() - 2));

    QString why;
    FunctionalDataSet all = patternDataSet(kLayoutVolumeMajor);
    const FunctionalDataSet before = all;
    EXPECT_FALSE(readStcDataSet(at, kStcGeometry, all, why));
    EXPECT_TRUE(why.contains(QStringLiteral("promises"))) << why.toStdString();
    EXPECT_EQ(all.samples, before.samples);

    // In the volume-major file the cut sample belongs to the last volume, so volume 0 is still
    // complete there. Refusing it takes a check of the whole file's size before any sample reaches
    // the buffer, which the 77s would reveal.
    std::vector<std::int16_t> volume(size_t(kStcGeometry.volumeSamples()), 77);
    EXPECT_FALSE(readStcVolume(at, kStcGeometry, 0, volume.data(), why));
    EXPECT_EQ(volume, std::vector<std::int16_t>(volume.size(), 77));

    std::vector<std::int16_t> images{1, 2, 3};
    // Slice 1 is asked for because its file is the shortened one in format 1; the file of slice 0
    // is still complete.
    EXPECT_FALSE(readStcSliceTimeCourse(at, kStcGeometry, 1, images, why));
    EXPECT_EQ(images, (std::vector<std::int16_t>{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(AllFormats, StcFormatTest, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Format" + std::to_string(info.param); });

using StcFilesTest = GoldenStcTest;

// A run of several blocks of voxels (the last one short), from the numpy
// writer: the slice files and the voxel-major file turned into volumes on one
// thread and on three, and the slice- and volume-major files read volume by volume.
TEST_F(StcFilesTest, LargerRunIsReadInBlocksOnWorkerThreads)
{
    const StcGeometry g{20, 26, 5, 7}; // 2600 voxels
    QString out;
    QStringList args{QStringLiteral("write"), dir->path() + QStringLiteral("/large")};
    args += geometryArgs(g);
    // The script uses the names g1_, g2, g3 and g4 again, so the larger run needs a folder of its
    // own beside the small golden files, made before the script starts.
    ASSERT_TRUE(QDir(dir->path()).mkdir(QStringLiteral("large")));
    ASSERT_TRUE(runPython(stcGoldenScript(), out, args)) << out.toStdString();
    const QString folder = dir->path() + QStringLiteral("/large");
    // ASSERT_EQ returns from this lambda only: the first wrong sample ends the check of its
    // volume, and the test goes on with the next one.
    const auto expectPattern = [&](const std::int16_t* volume, int v) {
        for (int s = 0; s < g.slices; ++s)
            for (int r = 0; r < g.rows; ++r)
                for (int c = 0; c < g.columns; ++c)
                    ASSERT_EQ(volume[(qint64(s) * g.rows + r) * g.columns + c], stcPattern(v, s, r, c))
                        << v << " " << s << " " << r << " " << c;
    };
    QString why;
    for (const int format : {1, 4})
        for (const int threads : {1, 3}) {
            // The one-thread round passes a null pool to the reader, so it covers the path without
            // workers; the pool made here is used in the three-thread round only.
            WorkerPool pool(threads);
            std::unique_ptr<std::int16_t[]> all;
            const QString prefix = format == 1 ? QStringLiteral("g1_") : QStringLiteral("g4");
            ASSERT_TRUE(readStcVolumesInto({folder, prefix, QStringLiteral("stc"), format}, g, all,
                                           threads > 1 ? &pool : nullptr, why))
                << why.toStdString();
            for (int v = 0; v < g.volumes; ++v)
                expectPattern(all.get() + v * g.volumeSamples(), v);
        }
    for (const int format : {2, 3}) {
        StcVolumeFile file;
        ASSERT_TRUE(file.open({folder, QStringLiteral("g%1").arg(format), QStringLiteral("stc"), format}, g, why))
            << why.toStdString();
        std::vector<std::int16_t> volume(size_t(g.volumeSamples()));
        for (int v = 0; v < g.volumes; ++v) {
            file.readVolume(v, volume.data());
            expectPattern(volume.data(), v);
        }
    }
    std::unique_ptr<std::int16_t[]> none;
    EXPECT_FALSE(readStcVolumesInto({folder, QStringLiteral("g3"), QStringLiteral("stc"), 3}, g, none, nullptr, why));
    EXPECT_FALSE(none);
}

TEST_F(StcFilesTest, Format1HeaderWithRowsAndColumnsSwappedIsRefused)
{
    QFile f(stcSliceFileName(golden(1), 0));
    // ReadWrite keeps the rest of the file. With WriteOnly alone QFile would empty it, and the
    // test would meet a short file instead.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Two 16-bit numbers, low byte first: 4 and 3 where the file has 3 rows and 4 columns. The
    // product is 12 either way, so the file size still fits and only a comparison of each number
    // with the geometry finds the swap.
    const char swapped[4] = {4, 0, 3, 0};   // C first, then R
    f.write(swapped, 4);
    f.close();
    std::vector<std::int16_t> images;
    QString why;
    EXPECT_FALSE(readStcSliceTimeCourse(golden(1), kStcGeometry, 0, images, why));
    EXPECT_TRUE(why.contains(QStringLiteral("Unexpected .STC file dimensions"))) << why.toStdString();
}

TEST_F(StcFilesTest, Format1SliceFilesAreFoundUnderTheOtherExtension)
{
    for (int s = 0; s < kStcGeometry.slices; ++s)
        ASSERT_TRUE(QFile::rename(path(QStringLiteral("g1_%1.stc").arg(s + 1)), path(QStringLiteral("g1_%1.dwi").arg(s + 1))));
    FunctionalDataSet all;
    QString why;
    ASSERT_TRUE(readStcDataSet(golden(1), kStcGeometry, all, why)) << why.toStdString();
    // Voxel 23 of volume 4 comes from the second slice file: 28 + 131 + 34 + 9 - 1000 = -798.
    EXPECT_EQ(all.sample(4, 23), stcPattern(4, 1, 2, 3));
}

TEST_F(StcFilesTest, MissingFileNamesItself)
{
    StcLocation at = golden(3);
    at.prefix = QStringLiteral("absent");
    FunctionalDataSet all;
    QString why;
    EXPECT_FALSE(readStcDataSet(at, kStcGeometry, all, why));
    EXPECT_EQ(why, QStringLiteral("ERROR: Can not open .STC file: %1 !").arg(path(QStringLiteral("absent.stc"))));
}

TEST_F(StcFilesTest, ImpossibleGeometryIsRefusedBeforeAnyRead)
{
    // A zero or negative extent in three cases, then extents that are each positive but multiply
    // to about 1.15e18 samples. That product still fits in 64 bits but not in 32, so it must be
    // formed in the wide type and compared with a limit.
    const StcGeometry cases[] = {{0, 4, 2, 5}, {3, 4, -1, 5}, {3, 4, 2, 0}, {32767, 32767, 32767, 32767}};
    for (const StcGeometry& g : cases) {
        FunctionalDataSet all;
        QString why;
        EXPECT_FALSE(readStcDataSet(golden(3), g, all, why)) << g.rows << " " << g.slices << " " << g.volumes;
        EXPECT_TRUE(all.isEmpty());
    }
}

TEST_F(StcFilesTest, SlicesAppendedOneByOneMakeAFormat2File)
{
    FunctionalDataSet data = patternDataSet(kLayoutVolumeMajor);
    const StcGeometry& g = kStcGeometry;
    const QString file = path(QStringLiteral("a.stc"));
    QFile::copy(stcDataFileName(golden(3)), file);   // an old file is started anew at slice 0
    std::vector<std::int16_t> images(size_t(g.volumes * g.imageSamples()));
    QString why;
    for (int s = 0; s < g.slices; ++s) {
        // Gathers slice s from each volume into one time course. For s = 1 and v = 2, samples 12
        // to 23 of volume 2 go to positions 24 to 35 of images.
        for (int v = 0; v < g.volumes; ++v)
            std::copy_n(data.volume(v) + s * g.imageSamples(), g.imageSamples(), images.begin() + v * g.imageSamples());
        ASSERT_TRUE(appendStcFormat2Slice(file, g, s, images.data(), why)) << why.toStdString();
    }
    QString out;
    EXPECT_TRUE(numpyHoldsPattern(2, path(QStringLiteral("a")), QStringLiteral("stc"), out)) << out.toStdString();
}

struct ConversionCase {
    int from;
    int to;
    // Prefix of the converted file. Formats 2 to 4 keep theirs, while format 1 loses the
    // underscore before the slice number: g1_ becomes g1.
    const char* expectedPrefix;
};

class StcConversionTest : public GoldenStcTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(StcConversionTest, ConvertedFileHoldsTheSameValues)
{
    const ConversionCase c = GetParam();
    StcLocation committed;
    StcLocation converted;
    FunctionalDataSet data;
    QString why;
    // Stands in for writing the project header: it receives the location of the converted data,
    // and returning true lets the conversion finish.
    const auto commit = [&](const StcLocation& target, QString&) {
        committed = target;
        return true;
    };
    ASSERT_TRUE(convertStcStorageFormat(golden(c.from), kStcGeometry, c.to, commit, converted, &data, why))
        << why.toStdString();
    EXPECT_EQ(converted.prefix, QLatin1String(c.expectedPrefix));
    EXPECT_EQ(converted.format, c.to);
    EXPECT_EQ(committed.prefix, converted.prefix);
    EXPECT_EQ(committed.format, c.to);
    EXPECT_EQ(data.layout, c.to);
    EXPECT_EQ(data.sample(3, 17), stcPattern(3, 1, 1, 1));
    QString out;
    EXPECT_TRUE(numpyHoldsPattern(c.to, path(converted.prefix), QStringLiteral("stc"), out)) << out.toStdString();
    if (c.from == 1) {   // format-1 files stay
        EXPECT_TRUE(QFile::exists(stcSliceFileName(golden(1), 1)));
    }
    // Formats 2, 3 and 4 keep their file name when converted, so the new data replace the old
    // under the same path. Neither of the two working names used for that exchange may remain in
    // the folder.
    EXPECT_EQ(QDir(dir->path()).entryList({QStringLiteral("*.converting"), QStringLiteral("*.previous")}),
              QStringList());
}

INSTANTIATE_TEST_SUITE_P(Table, StcConversionTest,
                         ::testing::Values(ConversionCase{1, 3, "g1"}, ConversionCase{1, 4, "g1"},
                                           ConversionCase{2, 3, "g2"}, ConversionCase{2, 4, "g2"},
                                           ConversionCase{3, 4, "g3"}, ConversionCase{4, 3, "g4"}),
                         [](const auto& info) {
                             return "From" + std::to_string(info.param.from) + "To" + std::to_string(info.param.to);
                         });

TEST_F(StcFilesTest, FailedHeaderWriteLeavesTheOldDataFile)
{
    const QString file = stcDataFileName(golden(2));
    const QByteArray before = fileBytes(file);
    StcLocation converted = golden(2);
    QString why;
    const auto failingCommit = [](const StcLocation&, QString& w) {
        w = QStringLiteral("header write failed");
        return false;
    };
    EXPECT_FALSE(convertStcStorageFormat(golden(2), kStcGeometry, 3, failingCommit, converted, nullptr, why));
    EXPECT_EQ(why, QStringLiteral("header write failed"));
    EXPECT_EQ(fileBytes(file), before);
    // The caller's location still names format 2, matching the bytes on disk; reporting format 3
    // here would make the next read arrange the samples wrongly.
    EXPECT_EQ(converted.format, 2);
    EXPECT_EQ(QDir(dir->path()).entryList({QStringLiteral("*.converting"), QStringLiteral("*.previous")}),
              QStringList());
}

TEST_F(StcFilesTest, UnsafeOrUnsupportedConversionsAreRefused)
{
    StcLocation dotdot = golden(3);
    dotdot.prefix = QStringLiteral("../g3");
    StcLocation slash = golden(3);
    slash.prefix = QStringLiteral("sub/g3");
    // A format-1 project whose target name is another project's file.
    QFile::copy(stcDataFileName(golden(3)), path(QStringLiteral("g1.stc")));
    const QByteArray other = fileBytes(path(QStringLiteral("g1.stc")));
    struct Case {
        StcLocation from;
        int to;
        const char* message;
    } cases[] = {
        {golden(3), 2, "format 3 or 4 only"},
        {golden(3), 1, "format 3 or 4 only"},
        {dotdot, 4, "inside the project folder"},
        {slash, 4, "inside the project folder"},
        {golden(1), 3, "exists already"},
    };
    for (const Case& c : cases) {
        StcLocation converted;
        QString why;
        EXPECT_FALSE(convertStcStorageFormat(c.from, kStcGeometry, c.to, {}, converted, nullptr, why));
        EXPECT_TRUE(why.contains(QLatin1String(c.message))) << why.toStdString();
    }
    EXPECT_EQ(fileBytes(path(QStringLiteral("g1.stc"))), other);
}

TEST_F(StcFilesTest, WritersRefusePrefixesOutsideTheFolder)
{
    for (const char* prefix : {"../out", "a/b", "a\\b", ""}) {
        const StcLocation at{dir->path(), QLatin1String(prefix), QStringLiteral("stc"), 3};
        QString why;
        EXPECT_FALSE(writeStcDataSet(at, kStcGeometry, patternDataSet(3), why)) << prefix;
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(dir->path()).filePath(QStringLiteral("../out.stc"))));
}

}   // namespace

TEST(StcFileNames, PlaceholdersInFolderAndPrefixStayAsTheyAre)
{
    // QString::arg replaces the lowest-numbered placeholder wherever it stands, so a name built by
    // chained arg() calls would put later values into the %1 of the folder or the %2 of the
    // prefix. Slice index 2 must appear as 3 at the end only.
    const StcLocation at{QStringLiteral("/data/run%1"), QStringLiteral("sub%2_"), QStringLiteral("stc"), 1};
    EXPECT_EQ(stcSliceFileName(at, 2), QStringLiteral("/data/run%1/sub%2_3.stc"));
    EXPECT_EQ(stcDataFileName(at), QStringLiteral("/data/run%1/sub%2_.stc"));
}
