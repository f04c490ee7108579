// Region means from slice data (STC formats 1 and 2), VTC files (versions 1
// and 2) and DAT files, against numpy reading the same files, which numpy
// writes with random 16-bit values (many above 32767, read as signed like
// every other reader of the samples).

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "protocols/region_time_courses.h"
#include "protocols/time_course_region.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Builds small FMR, STC, VTC and DAT files in a scratch folder and checks the region time courses
// that CerebrixZnDoc extracts from them. Embedded Python scripts write the binary data and print
// the expected means, which referenceLines returns as rows of numbers. The sizes here are repeated
// inside the slice data script as R, C, S and V, and both places must change together. Results
// arrive in doc.RegionTimeCourse, which a failed call has to leave alone. The RegionPixels tests
// need no files: they check the functions that turn a plotted region into flat lists of column,
// row and slice, the form that doc.roiPixels takes.
constexpr int kRows = 7, kColumns = 9, kSlices = 4, kVolumes = 13;

// Writes the slice data in both formats and prints the means of the pixels
// (column, row, slice) [(0,0,2), (8,6,2), (3,4,1), (5,2,2)] for each format.
const char* kStcScript = R"(
import numpy as np, os, sys
d = sys.argv[1]
R, C, S, V = 7, 9, 4, 13
rng = np.random.default_rng(7)
data = rng.integers(0, 65536, size=(S, V, R, C), dtype=np.uint16)
for s in range(S):
    with open(os.path.join(d, 'f1_%d.stc' % (s + 1)), 'wb') as f:
        np.array([R, C], '<i2').tofile(f)
        data[s].astype('<u2').tofile(f)
data.astype('<u2').tofile(os.path.join(d, 'f2.stc'))
pix = [(0, 0, 2), (8, 6, 2), (3, 4, 1), (5, 2, 2)]
m1 = np.zeros(V); m2 = np.zeros(V)
for x, y, s in pix:
    m1 += np.memmap(os.path.join(d, 'f1_%d.stc' % (s + 1)), '<i2', 'r', offset=4).reshape(V, R, C)[:, y, x]
    m2 += np.memmap(os.path.join(d, 'f2.stc'), '<i2', 'r').reshape(S, V, R, C)[s, :, y, x]
print(' '.join(repr(v) for v in m1 / len(pix)))
print(' '.join(repr(v) for v in m2 / len(pix)))
)";

// Gives the text of an FMR header for the test run. Only the prefix, storage format and slice
// count vary, which is enough to point at other data or to contradict the document.
QString fmrText(const QString& prefix, int format, int slices)
{
    // The values are filled in by chained arg calls, each replacing the lowest number left, so the
    // calls must stay in the order %1 to %6. ResolutionX takes the columns and ResolutionY the
    // rows; as 9 and 7 differ, a swap would show. The raw string starts with a line break, so the
    // header begins with a blank line.
    return QStringLiteral(R"(
FileVersion:                   5
NrOfVolumes:                   %1
NrOfSlices:                    %2
NrOfSkippedVolumes:            0
Prefix:                        "%3"
DataStorageFormat:             %4
TR:                            2000
InterSliceTime:                100
TimeResolutionVerified:        1
TE:                            30
SliceAcquisitionOrder:         0
SliceAcquisitionOrderVerified: 0
ResolutionX:                   %5
ResolutionY:                   %6
LoadAMRFile:                   "<none>"
ShowAMRFile:                   1
ImageIndex:                    0
LayoutNColumns:                2
LayoutNRows:                   2
LayoutZoomLevel:               1
SegmentSize:                   10
SegmentOffset:                 0
nrOfLinkedProtocols:           1
ProtocolFile:                  "<none>"
InplaneResolutionX:            3.5
InplaneResolutionY:            3.5
SliceThickness:                4
SliceGap:                      1
VoxelResolutionVerified:       1
)")
        .arg(kVolumes)
        .arg(slices)
        .arg(prefix)
        .arg(format)
        .arg(kColumns)
        .arg(kRows);
}

// Writes one byte per character, so it also serves for binary content held in a Latin-1 string. A
// failed open ends only this helper; the calling test is marked as failed but goes on. The file is
// closed when f goes out of scope.
void writeText(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toLatin1());
}

// Gives each test a scratch folder and a document set up as an FMR project with the dimensions of
// the generated data. A VTC test that needs an anatomical document changes the type itself.
class RegionTimeCourses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON("numpy");
        ASSERT_TRUE(dir.isValid());
        doc.TypeExtension = QStringLiteral(".fmr");
        doc.ProjectFolder = dir.path() + QLatin1Char('/');
        // The document's own dimensions are the measure for other runs: a header with another
        // slice count is refused in the failure test.
        doc.ResolutionX = kColumns;
        doc.ResolutionY = kRows;
        doc.NrOfSlices = kSlices;
    }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // Declared ahead of the document, so it exists before doc is built and is destroyed after it.
    RecordingFeedback feedback;
    QTemporaryDir dir;
    CerebrixZnDoc doc;
};

TEST_F(RegionTimeCourses, FmrMeansOfBothStorageFormatsEqualNumpy)
{
    // The first row holds the means from the format 1 files, the second those from the format 2
    // file, both over the same samples.
    const auto ref = referenceLines(QString::fromLatin1(kStcScript), {dir.path()});
    ASSERT_EQ(ref.size(), 2u);
    // With format 1 the prefix is completed by a slice number, f1_1.stc to f1_4.stc; with format 2
    // the prefix f2 names the single file f2.stc.
    writeText(path("f1.fmr"), fmrText(QStringLiteral("f1_"), 1, kSlices));
    writeText(path("f2.fmr"), fmrText(QStringLiteral("f2"), 2, kSlices));
    // Four pixels as column, row, slice, counted from 0 and equal to the list in the script. They
    // include the first and the last pixel of a slice. The slices run 2, 2, 1, 2, so the reader
    // has to go back to one it has left. The cache counts slices from 1, so it ends at 3.
    doc.roiPixels = {0, 0, 2, 8, 6, 2, 3, 4, 1, 5, 2, 2};
    for (int format = 1; format <= 2; ++format) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(doc.getROITimeCourseOfFMR(path(format == 1 ? "f1.fmr" : "f2.fmr"))) << feedback.lastMessageText().toStdString();
        const auto& want = ref[size_t(format - 1)];
        // Fatal, because the loop below indexes both lists with the same t.
        ASSERT_EQ(doc.RegionTimeCourse.size(), want.size());
        for (size_t t = 0; t < want.size(); ++t)
            EXPECT_NEAR(doc.RegionTimeCourse[t], want[t], 1e-3) << t;   // float sums of < 2^18 are exact
        // The cache holds the last pixel's slice of this run.
        EXPECT_EQ(doc.secondaryFMR.loadedSlice, 3);
        EXPECT_EQ(doc.secondaryFMR.loadedFile, path(format == 1 ? "f1.fmr" : "f2.fmr"));
    }
    EXPECT_TRUE(feedback.messages.empty());

    // An empty pixel list gives zeros.
    doc.roiPixels.clear();
    // This counts as success: no division by the pixel count of 0, and the length still follows
    // the 13 volumes of the run.
    ASSERT_TRUE(doc.getROITimeCourseOfFMR(path("f2.fmr")));
    EXPECT_EQ(doc.RegionTimeCourse, std::vector<float>(kVolumes, 0.0f));
}

TEST_F(RegionTimeCourses, FmrFailuresReportAndReturnFalse)
{
    // The script is run for the files it writes; its numbers only prove that it ran.
    ASSERT_FALSE(referenceLines(QString::fromLatin1(kStcScript), {dir.path()}).empty());
    writeText(path("missing.fmr"), fmrText(QStringLiteral("gone_"), 1, kSlices));
    writeText(path("f3.fmr"), fmrText(QStringLiteral("f2"), 3, kSlices));
    // The header names 5 slices while the document has 4.
    writeText(path("slices.fmr"), fmrText(QStringLiteral("f2"), 2, kSlices + 1));
    writeText(path("short.fmr"), fmrText(QStringLiteral("short"), 2, kSlices));
    QFile::copy(path("f2.stc"), path("short.stc"));
    // The whole data would take 4 * 13 * 7 * 9 samples of 2 bytes, which is 6552 bytes, so 1000
    // are far too few.
    QFile::resize(path("short.stc"), 1000);
    // The last file is never written, so even its header can not be opened.
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"missing.fmr", "ERROR: Can not open .stc file: "},
        {"f3.fmr", "ERROR - This STC loading function only supports data storage format 1 and 2."},
        {"slices.fmr", "ERROR: Different number of slices of functional data files!"},
        {"short.fmr", "bytes, but the project header promises"},
        {"nothing.fmr", "ERROR - Can not open FMR file"},
    };
    doc.roiPixels = {0, 0, 2};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        feedback.clear();
        // Three ones can not be a result of these runs, which have 13 volumes, so any write to the
        // list is noticed.
        doc.RegionTimeCourse.assign(3, 1.0f);
        EXPECT_FALSE(doc.getROITimeCourseOfFMR(path(c.file)));
        EXPECT_TRUE(feedback.hasMessageContaining(QLatin1String(c.message))) << feedback.lastMessageText().toStdString();
        EXPECT_EQ(doc.RegionTimeCourse, std::vector<float>(3, 1.0f));   // as it was
    }
    // The program goes on: a good run after the failures reads.
    writeText(path("f2.fmr"), fmrText(QStringLiteral("f2"), 2, kSlices));
    EXPECT_TRUE(doc.getROITimeCourseOfFMR(path("f2.fmr")));
}

// Two runs sharing one prefix in other folders do not share the cache.
TEST_F(RegionTimeCourses, RunsInOtherFoldersDoNotShareTheSliceCache)
{
    ASSERT_FALSE(referenceLines(QString::fromLatin1(kStcScript), {dir.path()}).empty());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("b")));
    writeText(path("f2.fmr"), fmrText(QStringLiteral("f2"), 2, kSlices));
    // Both headers are the same text. Only the folder of the header tells which f2.stc is meant.
    writeText(path("b/f2.fmr"), fmrText(QStringLiteral("f2"), 2, kSlices));
    QFile in(path("f2.stc"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    for (char& b : bytes)
        b = char(~b);
    QFile out(path("b/f2.stc"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // Closed before the run is read, so that no bytes are left in the buffer.
    out.close();
    // With one pixel the mean is the sample itself, a whole number that a float holds exactly, so
    // the sum below can be compared without a tolerance.
    doc.roiPixels = {1, 1, 0};
    ASSERT_TRUE(doc.getROITimeCourseOfFMR(path("f2.fmr")));
    const std::vector<float> a = doc.RegionTimeCourse;
    // If the slice of the first run were used again, both values would be equal and their sum
    // would be twice a sample, an even number that can not be -1.
    ASSERT_TRUE(doc.getROITimeCourseOfFMR(path("b/f2.fmr")));
    for (size_t t = 0; t < a.size(); ++t)
        EXPECT_EQ(a[t] + doc.RegionTimeCourse[t], -1.0f);   // v + ~v as signed samples
}

TEST(RegionPixels, FreeFormPixelsTakeTheFirstRegionsSlice)
{
    TimeCourseRegionRecord plot;
    // The region counts slices from 1 and the pixel list from 0, so slice 3 is expected as 2 in
    // both triples.
    plot.regions.push_back({3});
    plot.pixelColumns = {4, 5};
    plot.pixelRows = {1, 2};
    EXPECT_EQ(roiPixelsFromFreeForm(plot), (std::vector<std::int32_t>{4, 1, 2, 5, 2, 2}));
}

TEST(RegionPixels, RectangleSelection)
{
    // 4 x 3 slice 2 (index 1) with a t map; slice 1 without a map.
    std::vector<std::vector<float>> maps(2);
    // Stored row by row with 4 columns: the first row is 0, 3, -3, 1 and the second starts with
    // 2.5, -2.5.
    maps[1] = {0, 3, -3, 1, 2.5f, -2.5f, 0, 0, 3, 3, 3, 3};
    std::vector<std::vector<std::int32_t>> sizes(2);
    sizes[1] = {0, 5, 5, 1, 4, 4, 0, 0, 9, 9, 9, 9};
    // Threshold 2.5, both signs shown, smallest cluster 1, 4 columns and 3 rows. The selection
    // holds pointers to the two lists, so they must outlive it, and the later change to sizes is
    // seen through it.
    SliceMapSelection m{&maps, &sizes, 1, 2.5f, true, true, 1, 4, 3};
    TimeCourseRegionRecord plot;
    plot.regions.push_back({2, 1, 3, 1, 2});   // columns 0..2, rows 0..1
    // Of the values 0, 3, -3 in the first row and 2.5, -2.5, 0 in the second, the four that reach
    // 2.5 in size are taken, a value equal to the threshold included. The result goes row by row.
    EXPECT_EQ(roiPixelsFromMap(plot, m), (std::vector<std::int32_t>{1, 0, 1, 2, 0, 1, 0, 1, 1, 1, 1, 1}));
    plot.regions[0] = {2, 3, 1, 2, 1};   // swapped: the same pixels
    EXPECT_EQ(roiPixelsFromMap(plot, m), (std::vector<std::int32_t>{1, 0, 1, 2, 0, 1, 0, 1, 1, 1, 1, 1}));
    m.showNegative = false;
    // Without negative values only the 3 at column 1, row 0 and the 2.5 at column 0, row 1 remain.
    EXPECT_EQ(roiPixelsFromMap(plot, m), (std::vector<std::int32_t>{1, 0, 1, 0, 1, 1}));
    m.minClusterSize = 5;   // cluster sizes decide alone
    // Column 2, row 0 returns with its value of -3 although negatives are off, because its cluster
    // size is 5. Column 0, row 1 falls out with size 4.
    EXPECT_EQ(roiPixelsFromMap(plot, m), (std::vector<std::int32_t>{1, 0, 1, 2, 0, 1}));
    sizes[1].clear();       // no sizes: nothing, no read past them
    EXPECT_TRUE(roiPixelsFromMap(plot, m).empty());
    // A slice without a map: every pixel, the rectangle clamped to the slice.
    plot.regions[0] = {1, 3, 9, 3, -4};
    EXPECT_EQ(roiPixelsFromMap(plot, m),
              (std::vector<std::int32_t>{2, 0, 0, 3, 0, 0, 2, 1, 0, 3, 1, 0, 2, 2, 0, 3, 2, 0}));
}

TEST(RegionPixels, MapThresholdTable)
{
    // In the rows of types 2 and 3 the correlation is 1 minus the fraction of the stored value:
    // 2.35 gives 0.65, which passes 0.5 but not 0.7. A 0 there would read as a perfect correlation
    // of 1, so it has to be treated as no value. In the rows of types 1 and 4 the value itself is
    // compared.
    const struct {
        float value;
        int type;
        float threshold;
        // The sign flags are applied on top of the threshold: -2.5 passes a threshold of 2.5 in
        // size but is taken only where negative values are on.
        bool positive, negative, taken;
    } cases[] = {
        {2.35f, 3, 0.5f, true, false, true},    // lag 2, r 0.65
        {2.35f, 3, 0.7f, true, false, false},
        {0.0f, 2, 0.0f, true, true, false},     // no value
        {0.0f, 1, 0.0f, true, true, true},      // a t of 0 passes a threshold of 0
        {0.4f, 2, 0.5f, true, true, true},      // r 0.6
        {-0.35f, 2, 0.5f, true, true, true},    // r -0.65
        {-0.35f, 2, 0.5f, true, false, false},
        {2.5f, 1, 2.5f, true, false, true},
        {-2.5f, 4, 2.5f, true, false, false},
        {-2.5f, 4, 2.5f, false, true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mapValueSelected(c.value, c.type, c.threshold, c.positive, c.negative), c.taken)
            << c.value << " type " << c.type << " threshold " << c.threshold;
}

// Writes VTC versions 1 and 2 (box 10..25 x 20..32 x 30..39, resolution 3,
// 11 volumes), prints two clusters of voxels (some on or past the box edge),
// the mean of the first and one mean over both.
const char* kVtcScript = R"(
import numpy as np, os, struct, sys
d = sys.argv[1]
V, res, box = 11, 3, (10, 25, 20, 32, 30, 39)
dx, dy, dz = (box[1] - box[0]) // res, (box[3] - box[2]) // res, (box[5] - box[4]) // res
rng = np.random.default_rng(3)
data = rng.integers(0, 65536, size=(dx * dy * dz, V), dtype=np.uint16)
def write(name, version):
    with open(os.path.join(d, name), 'wb') as f:
        f.write(struct.pack('<H', version) + b'source run.fmr\0')
        if version == 2:
            f.write(b'faces.prt\0')
        f.write(struct.pack('<8H', V, res, *box))
        if version == 2:
            f.write(struct.pack('<hfffhh', 1, 2000.0, 2.5, 1.25, 10, 0))
        data.astype('<u2').tofile(f)
write('v2.vtc', 2); write('v1.vtc', 1)
mm = np.memmap(os.path.join(d, 'v2.vtc'), '<i2', 'r', offset=2 + 15 + 10 + 16 + 18).reshape(-1, V)
def number(p):
    x, y, z = p
    if not (box[0] + 1 < x < box[1] - 1 and box[2] + 1 < y < box[3] - 1 and box[4] + 1 < z < box[5] - 1):
        return None
    i, j, k = (int(np.floor(np.float32(c - s) / np.float32(res) + 0.5)) for c, s in ((x, box[0]), (y, box[2]), (z, box[4])))
    if i >= dx or j >= dy or k >= dz:
        return None
    return i + j * dx + k * dx * dy
a = [(12, 22, 32), (23, 30, 37), (11, 25, 35), (24, 25, 35), (16, 26, 33), (13, 23, 38), (17, 29, 34)]
b = [(14, 24, 36), (20, 21, 32), (5, 25, 35), (22, 28, 36)]
na = [n for n in map(number, a) if n is not None]
nb = [n for n in map(number, b) if n is not None]
assert len(na) == 4 and len(nb) == 2, (na, nb)
print(' '.join('%d %d %d' % p for p in a))
print(' '.join('%d %d %d' % p for p in b))
print(' '.join(repr(v) for v in mm[na].astype(np.float64).mean(axis=0)))
print(' '.join(repr(v) for v in mm[na + nb].astype(np.float64).mean(axis=0)))
)";

// Turns a printed row of numbers into voxels, three numbers each, with the last field left at 0.
std::vector<ClusterVoxel> voxelsOf(const std::vector<double>& line)
{
    std::vector<ClusterVoxel> v;
    // Adding 2 to i rather than subtracting it from the size keeps the unsigned arithmetic from
    // wrapping on an empty row. An incomplete triple at the end is ignored.
    for (size_t i = 0; i + 2 < line.size(); i += 3)
        v.push_back({int(line[i]), int(line[i + 1]), int(line[i + 2]), 0});
    return v;
}

TEST_F(RegionTimeCourses, VtcClusterMeansEqualNumpy)
{
    // The first two rows are the voxel lists, the last two the expected means, so that both sides
    // work on the same coordinates.
    const auto ref = referenceLines(QString::fromLatin1(kVtcScript), {dir.path()});
    ASSERT_EQ(ref.size(), 4u);
    doc.TypeExtension = QStringLiteral(".vmr");
    // Four voxels of the first list and two of the last count. A voxel must lie more than 1 inside
    // the box on every side: with the box starting at x = 10, (11, 25, 35) is dropped and (12, 22,
    // 32) is kept. The empty cluster in between is not named by any region.
    doc.clusterVoxels = {voxelsOf(ref[0]), {}, voxelsOf(ref[1])};
    TimeCourseRegionRecord plot;
    plot.regions = {{0}, {-1}, {7}, {2}};   // a region without cluster and one past the list are skipped
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all);
        plot.averageRegions = all;
        ASSERT_TRUE(doc.getROITimeCourseOfVTC(path("v2.vtc"), plot)) << feedback.lastMessageText().toStdString();
        // Without averaging only the first region counts. With it all usable voxels are pooled, so
        // the six voxels weigh the same; it is not the mean of the two cluster means.
        const auto& want = ref[all ? 3 : 2];
        ASSERT_EQ(doc.RegionTimeCourse.size(), want.size());
        for (size_t t = 0; t < want.size(); ++t)
            EXPECT_NEAR(doc.RegionTimeCourse[t], want[t], 1e-2) << t;
    }
    // A cluster with no usable voxel gives zeros.
    doc.clusterVoxels[0] = {{10, 20, 30, 0}, {24, 31, 38, 0}};
    plot.averageRegions = false;
    ASSERT_TRUE(doc.getROITimeCourseOfVTC(path("v1.vtc"), plot));
    // Both voxels fail the box test, 10 at the lower and 24 at the upper x limit, so there is
    // nothing to divide by. The length still follows the 11 volumes, and the call succeeds.
    EXPECT_EQ(doc.RegionTimeCourse, std::vector<float>(11, 0.0f));
    EXPECT_TRUE(feedback.messages.empty());
}

TEST_F(RegionTimeCourses, VtcHeaderProbe)
{
    ASSERT_EQ(referenceLines(QString::fromLatin1(kVtcScript), {dir.path()}).size(), 4u);
    ASSERT_TRUE(doc.getInfosFromVTC(path("v2.vtc")));
    EXPECT_EQ(doc.vtcInfo.Version, 2);
    EXPECT_EQ(doc.vtcInfo.ProtocolFile, QStringLiteral("faces.prt"));
    EXPECT_EQ(doc.vtcInfo.NrOfVolumes, 11);
    EXPECT_EQ(doc.vtcInfo.TR, 2000.0f);
    // Version number 2 bytes, source name with its NUL 15, protocol name with its NUL 10, eight
    // 16-bit numbers 16, and the closing block of three 16-bit numbers and three floats 18: 61 in
    // all.
    EXPECT_EQ(doc.VTCInfoHeaderSize, 2 + 15 + 10 + 16 + 18);
    ASSERT_TRUE(doc.getInfosFromVTC(path("v1.vtc")));
    EXPECT_EQ(doc.vtcInfo.Version, 1);
    EXPECT_EQ(doc.vtcInfo.ProtocolFile, QStringLiteral("<none>"));
    EXPECT_EQ(doc.vtcInfo.TR, 0.0f);   // unknown, not the last file's
    // Version 1 has neither the protocol name nor the closing block, which leaves 33 bytes.
    EXPECT_EQ(doc.VTCInfoHeaderSize, 2 + 15 + 16);

    // Version 0 reads as version 1; version 3 and a short file are refused and keep the block.
    QFile v1(path("v1.vtc"));
    ASSERT_TRUE(v1.open(QIODevice::ReadOnly));
    QByteArray bytes = v1.readAll();
    // The version is a little-endian 16-bit number, so changing its low byte is enough to change
    // it.
    bytes[0] = 0;
    writeText(path("v0.vtc"), QString::fromLatin1(bytes));
    ASSERT_TRUE(doc.getInfosFromVTC(path("v0.vtc")));
    EXPECT_EQ(doc.vtcInfo.Version, 0);
    bytes[0] = 3;
    writeText(path("v3.vtc"), QString::fromLatin1(bytes));
    // The version is set back to 1, so it is the length that makes this file fail. The header of
    // 33 bytes is whole, but 5 * 4 * 3 voxels with 11 samples of 2 bytes need 1320 more and only
    // 167 are there.
    writeText(path("short.vtc"), QString::fromLatin1(bytes.left(200).replace(0, 1, "\x01")));
    EXPECT_FALSE(doc.getInfosFromVTC(path("v3.vtc")));
    EXPECT_EQ(feedback.lastMessageText(), QStringLiteral("ERROR: Found more recent file version than the known ones. "
                                                         "Please upgrade to latest version of Cerebrix."));
    EXPECT_FALSE(doc.getInfosFromVTC(path("short.vtc")));
    EXPECT_FALSE(doc.getInfosFromVTC(path("none.vtc")));
    EXPECT_EQ(feedback.lastMessageText(), QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(path("none.vtc")));
    // Still the version of the last good read, after three failed ones.
    EXPECT_EQ(doc.vtcInfo.Version, 0);
    // A region extraction stops when the header can not be read.
    TimeCourseRegionRecord plot;
    doc.RegionTimeCourse.assign(2, 5.0f);
    EXPECT_FALSE(doc.getROITimeCourseOfVTC(path("v3.vtc"), plot));
    EXPECT_EQ(doc.RegionTimeCourse, std::vector<float>(2, 5.0f));
}

TEST_F(RegionTimeCourses, VoiTimeCoursesGoThroughTheHook)
{
    ASSERT_EQ(referenceLines(QString::fromLatin1(kVtcScript), {dir.path()}).size(), 4u);
    // No hook is set yet, so the call has to fail with a message.
    EXPECT_FALSE(doc.getVOITimeCourseOfVTC(path("v2.vtc"), 0));
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("no VOIs are available")));
    int seenIndex = -1;
    // The hook is a free setting outside the document. It gets the index, the file, the document
    // and the list to fill.
    setVoiTimeCourseHook([&seenIndex](int voi, const QString&, CerebrixZnDoc& d, std::vector<float>& values) {
        seenIndex = voi;
        // The header has been read and the list sized to the volumes by the time the hook is
        // called, so a hook may write by index at once.
        EXPECT_EQ(int(values.size()), d.vtcInfo.NrOfVolumes);
        values[0] = 7.0f;
        return true;
    });
    EXPECT_TRUE(doc.getVOITimeCourseOfVTC(path("v2.vtc"), 4));
    // Taken out again before the test ends, as the hook refers to the local seenIndex, which would
    // be gone at a later call.
    setVoiTimeCourseHook({});
    EXPECT_EQ(seenIndex, 4);
    ASSERT_EQ(doc.RegionTimeCourse.size(), 11u);
    EXPECT_EQ(doc.RegionTimeCourse[0], 7.0f);
}

TEST_F(RegionTimeCourses, DatFiles)
{
    // The count comes first and the values follow, split at blanks and line ends alike. The x is
    // not a number and is read as 0 without failing, so the later values keep their places.
    writeText(path("a.dat"), QStringLiteral("Values 4\n1.5 -2 x\n1e3\n"));
    ASSERT_TRUE(doc.getTimeCourseOfDAT(path("a.dat")));
    EXPECT_EQ(doc.RegionTimeCourse, (std::vector<float>{1.5f, -2.0f, 0.0f, 1000.0f}));
    const std::vector<float> kept = doc.RegionTimeCourse;
    // Five values are promised and three are there, which must fail rather than give a shorter
    // course.
    writeText(path("short.dat"), QStringLiteral("Values 5 1 2 3"));
    writeText(path("count.dat"), QStringLiteral("Values many 1 2 3"));
    for (const char* name : {"short.dat", "count.dat", "none.dat"}) {
        feedback.clear();
        EXPECT_FALSE(doc.getTimeCourseOfDAT(path(name))) << name;
        // One failure gives one message, not a second one from a caller further up.
        EXPECT_EQ(feedback.messages.size(), 1u);
        EXPECT_EQ(doc.RegionTimeCourse, kept);
    }
    // The list is cleared for each file, so this is the message for the last one, which does not
    // exist.
    EXPECT_EQ(feedback.lastMessageText(), QStringLiteral("ERROR: Unable to open referenced DAT file > %1 <").arg(path("none.dat")));
}

TEST_F(RegionTimeCourses, SliceForTheMultiStudyGlm)
{
    ASSERT_FALSE(referenceLines(QString::fromLatin1(kStcScript), {dir.path()}).empty());
    // One entry per volume, with room for more than this run.
    std::vector<std::vector<std::int16_t>> table(20);
    // Slice 2 goes into the table from entry 5 on, one image per volume. With 13 volumes the
    // entries 5 to 17 are used, which fits into 20.
    ASSERT_TRUE(doc.loadTimeCourseSTCforGLM(path("f1_"), 1, 2, 5, kVolumes, table));
    std::vector<std::vector<std::int16_t>> table2(20);
    ASSERT_TRUE(doc.loadTimeCourseSTCforGLM(path("f2"), 2, 2, 5, kVolumes, table2));
    EXPECT_TRUE(table[4].empty());
    // An entry holds one image of 7 * 9 = 63 samples, while the entry in front of the first one
    // stays empty.
    EXPECT_EQ(table[5].size(), size_t(kRows * kColumns));
    // Both formats were written from the same samples, so the whole tables must agree, the unused
    // entries included.
    EXPECT_EQ(table, table2);
    EXPECT_FALSE(doc.loadTimeCourseSTCforGLM(path("f2"), 3, 2, 5, kVolumes, table2));
    EXPECT_EQ(feedback.lastMessageText(),
              QStringLiteral("ERROR - This STC loading function only supports data storage format 1 and 2."));
    // 13 volumes from entry 10 on would need 23 entries where the table has 20.
    EXPECT_FALSE(doc.loadTimeCourseSTCforGLM(path("f2"), 2, 2, 10, kVolumes, table2));   // past the table
}

}  // namespace
