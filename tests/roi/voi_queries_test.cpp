// VOI time courses of a VTC written by numpy: in memory, linked on disk and
// as the "other" VTC read by its header, against numpy means with
// multiplicity (samples with the high bit set read negative, the one-voxel
// margin, resolution 3 from box start 57, a box that is no multiple of the
// resolution); Talairach lists and subject-specific lookups; centres of
// gravity against numpy mean and std (ddof 0); map peaks, cross-correlation
// included.
#include "roi/voi_queries.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "glm/mdm_file.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// VTC version 2: box x 57..100 (44 = 14 cells + 2), y 52..85, z 59..80,
// resolution 3, 23 volumes, random 16-bit samples. Then the mean of the VOI
// voxels given as "x,y,z,..." (rules: margin, half-up cells, off-grid skipped).
const char* kVtc = R"PY(
import struct, sys
import numpy as np
path, voxels = sys.argv[1], sys.argv[2]
V, r, box = 23, 3, (57, 101, 52, 85, 59, 80)
nx, ny, nz = (box[1] - box[0]) // r, (box[3] - box[2]) // r, (box[5] - box[4]) // r
rng = np.random.default_rng(9)
data = rng.integers(0, 65536, size=(nz, ny, nx, V)).astype('<u2')
with open(path, 'wb') as f:
    f.write(struct.pack('<h', 2) + b'run.fmr\0' + b'<none>\0')
    f.write(struct.pack('<8H', V, r, *box))
    f.write(struct.pack('<hfffhh', 1, 2000.0, 2.5, 1.25, 10, 0))
    f.write(data.tobytes())
signed = data.view('<i2').astype(np.float64)
vox = np.array([int(v) for v in voxels.split(',')]).reshape(-1, 3)
rows = []
for x, y, z in vox:
    if not (box[0] + 1 < x < box[1] - 1 and box[2] + 1 < y < box[3] - 1 and box[4] + 1 < z < box[5] - 1):
        continue
    i, j, k = (int(np.floor(np.float32(c - s) / np.float32(r) + 0.5)) for c, s in ((x, box[0]), (y, box[2]), (z, box[4])))
    if i < nx and j < ny and k < nz:
        rows.append(signed[k, j, i])
print(len(rows))
print(' '.join(repr(v) for v in np.mean(rows, axis=0)))
)PY";

class VoiQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON("numpy");
        ASSERT_TRUE(dir.isValid());
        vtc = dir.filePath("S3_run1.vtc");
        // Voxels across the box: margins, the rounding edge (x 59 and 60 -> cell 1),
        // repeats, and some outside.
        std::mt19937 rng(4);
        std::vector<std::int32_t> t = {58, 60, 65, 59, 60, 65, 60, 60, 65, 60, 60, 65, 99, 60, 65, 100, 60, 65,
                                       98, 83, 78, 40, 60, 60};
        for (int k = 0; k < 200; ++k)
            t.insert(t.end(), {int(55 + rng() % 50), int(50 + rng() % 38), int(57 + rng() % 26)});
        voxels = t;
        QStringList s;
        for (int v : t)
            s << QString::number(v);
        const auto ref = referenceLines(kVtc, {vtc, s.join(',')});
        ASSERT_EQ(ref.size(), 2u);
        used = int(ref[0][0]);
        mean = ref[1];
        list.voiNames = {"S3_FFA"};
        list.nrOfVOIs = 1;
        list.voiNrOfVoxels = {std::int32_t(t.size() / 3)};
        list.voiFirstVoxel = {0};
        list.voiVoxels = t;
        list.voiNamingVOISubj = false;
        doc.VTCNrOfVolumes = 23;
        doc.VTCResolution = 3;
        doc.VTCXStart = 57, doc.VTCXEnd = 101, doc.VTCYStart = 52, doc.VTCYEnd = 85, doc.VTCZStart = 59,
        doc.VTCZEnd = 80;
        doc.VTCHeaderSize = 2 + 8 + 7 + 16 + 18;
        doc.LinkedVTCFile = vtc;
    }
    void expectMean(const std::vector<float>& tc) const
    {
        ASSERT_EQ(tc.size(), mean.size());
        for (size_t t = 0; t < tc.size(); ++t)
            EXPECT_NEAR(tc[t], mean[t], 1e-2) << t;
    }

    QTemporaryDir dir;
    QString vtc;
    std::vector<std::int32_t> voxels;
    int used = 0;
    std::vector<double> mean;
    VoiList list;
    CerebrixZnDoc doc;
    RecordingFeedback feedback;
};

TEST_F(VoiQueries, TimeCoursesFromMemoryDiskAndOtherVtcMatchNumpy)
{
    ASSERT_GT(used, 10);
    bool anyNegative = false;
    for (double v : mean)
        anyNegative |= v < 0;
    EXPECT_TRUE(anyNegative);   // the high-bit samples count as negative

    // Linked, on disk.
    doc.VTCLinked = true;
    std::vector<float> tc(23, 0.0f);
    EXPECT_EQ(getVOITC(list, 0, vtc, doc, tc.data(), false), used);
    expectMean(tc);

    // Linked, in memory.
    QFile f(vtc);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll().mid(doc.VTCHeaderSize);
    doc.VTCData.resize(size_t(bytes.size() / 2));
    std::memcpy(doc.VTCData.data(), bytes.constData(), size_t(bytes.size()));
    doc.VTCLinked = false;
    std::fill(tc.begin(), tc.end(), 0.0f);
    EXPECT_EQ(getVOITC(list, 0, QString(), doc, tc.data(), false), used);
    expectMean(tc);

    // The other VTC, by its header; as a Talairach list of the same voxels,
    // and subject-specific (pure name 0 and the file's subject S3).
    ASSERT_TRUE(doc.getInfosFromVTC(vtc));
    VoiList tal = list;
    tal.voiCoordsTAL = true;
    for (size_t k = 0; k < tal.voiVoxels.size(); k += 3) {
        const VoiVoxel t = internalToTalairach({list.voiVoxels[k], list.voiVoxels[k + 1], list.voiVoxels[k + 2]},
                                               doc.acPoint, doc.RadiologicalConvention);
        tal.voiVoxels[k] = t.x, tal.voiVoxels[k + 1] = t.y, tal.voiVoxels[k + 2] = t.z;
    }
    tal.voiNames = {"S3_FFA"};
    tal.voiPureNames = {"FFA"};
    tal.subjectSpecificVOIs = true;
    std::fill(tc.begin(), tc.end(), 0.0f);
    EXPECT_EQ(getVOITC(tal, 0, vtc, doc, tc.data(), true), used);
    expectMean(tc);
    EXPECT_EQ(getVOITC(tal, 0, dir.filePath("S4_run1.vtc"), doc, tc.data(), true), -1);

    // One voxel: its cell's course; all outside: 0 used and tc as it was.
    list.voiNrOfVoxels = {0};
    list.voiVoxels.clear();
    std::vector<float> zeros(23, 0.0f);
    EXPECT_EQ(getVOITC(list, 0, vtc, doc, zeros.data(), true), 0);
    EXPECT_EQ(zeros, std::vector<float>(23, 0.0f));
    // A missing file is reported.
    EXPECT_EQ(getVOITC(tal, 0, dir.filePath("S3_gone.vtc"), doc, tc.data(), true), -1);
    EXPECT_TRUE(feedback.hasMessageContaining("ERROR: Unable to open file"));

    // Voxel time course of x 59 (cell 1) equals that of x 60.
    std::vector<std::int16_t> a(23), b(23);
    ASSERT_TRUE(getVoxelTC(59, 60, 65, vtc, doc, a.data(), true));
    ASSERT_TRUE(getVoxelTC(60, 60, 65, vtc, doc, b.data(), true));
    EXPECT_EQ(a, b);
}

TEST_F(VoiQueries, MdmCheckNeedsEverySubjectsVoi)
{
    MdmRecord mdm;
    mdm.nrOfStudies = 2;
    mdm.functionalFiles = {dir.filePath("S3_run1.vtc"), dir.filePath("S4_run1.vtc")};
    mdm.designFiles = {dir.filePath("a.sdm"), dir.filePath("b.sdm")};
    QFile f(dir.filePath("two.mdm"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(mdmText(mdm, 2));
    f.close();
    list.voiNames = {"S3_FFA", "S4_FFA"};
    list.nrOfVOIs = 2;
    list.voiNrOfVoxels = {0, 0};
    list.voiFirstVoxel = {0, 0};
    list.voiVoxels.clear();
    ASSERT_TRUE(createVOIsSubjectsRepresentation(list));
    EXPECT_TRUE(checkSubjectsInMDMFileForVOIAnalysis(list, dir.filePath("two.mdm"), doc, false));
    EXPECT_TRUE(doc.StudyNames.isEmpty());
    list.voiNames = {"S3_FFA", "S5_FFA"};
    ASSERT_TRUE(createVOIsSubjectsRepresentation(list));
    feedback.messages.clear();
    EXPECT_FALSE(checkSubjectsInMDMFileForVOIAnalysis(list, dir.filePath("two.mdm"), doc, true));
    EXPECT_TRUE(feedback.messages.empty());
    EXPECT_FALSE(checkSubjectsInMDMFileForVOIAnalysis(list, dir.filePath("two.mdm"), doc, false));
    EXPECT_EQ(feedback.messages.back().text,
              "WARNING - VTC file \"S4_run1.vtc\" specified in MDM file refers to a subject ID which is not known in "
              "VOI file.\n\nSubject-specific VOI analysis option will be turned off.\n");
    EXPECT_TRUE(doc.StudyNames.isEmpty());
}

const char* kCog = R"PY(
import sys
import numpy as np
v = np.array([int(x) for x in sys.argv[1].split(',')]).reshape(-1, 3).astype(float)
print(' '.join(repr(x) for x in list(v.mean(axis=0)) + list(v.std(axis=0, ddof=0))))
)PY";

TEST(VoiCentre, CentreOfGravityMatchesNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    CerebrixZnDoc doc;
    doc.acPoint = {120, 110, 130};
    doc.RadiologicalConvention = false;
    VoiList list;
    list.voiNames = {"a", "one"};
    list.nrOfVOIs = 2;
    list.voiNrOfVoxels = {5, 1};
    list.voiFirstVoxel = {0, 5};
    list.voiVoxels = {100, 90, 80, 101, 95, 85, 130, 99, 70, 100, 90, 80, 140, 120, 160, 7, 8, 9};
    QStringList tal;
    for (const VoiVoxel& t : voiTalairachVoxels(list, 0, doc.acPoint, false))
        tal << QString::number(t.x) << QString::number(t.y) << QString::number(t.z);
    const std::vector<double> want = referenceNumbers(kCog, {tal.join(',')});
    ASSERT_EQ(want.size(), 6u);
    VoiCentre c;
    ASSERT_TRUE(getCenterOfGravityOfVOI(list, 0, doc, c));
    const double got[6] = {c.meanX, c.meanY, c.meanZ, c.sdX, c.sdY, c.sdZ};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], want[size_t(i)], 1e-9) << i;
    ASSERT_TRUE(getCenterOfGravityOfVOI(list, 1, doc, c));
    const VoiVoxel one = internalToTalairach({7, 8, 9}, doc.acPoint, false);
    EXPECT_EQ(c.meanX, one.x);
    EXPECT_EQ(c.sdZ, 0.0);
}

TEST(VoiPeak, LargestAbsoluteValueAndCrossCorrelation)
{
    CerebrixZnDoc doc;
    doc.vmpNrOfMaps = 2;
    doc.vmpXStart = 10, doc.vmpXEnd = 12, doc.vmpYStart = 10, doc.vmpYEnd = 12, doc.vmpZStart = 10, doc.vmpZEnd = 12;
    doc.VMPs.resize(2);
    doc.VMPs[0].vmpData.assign(27, 0.0f);
    doc.VMPs[0].vmpMapType = 1;
    doc.VMPs[0].vmpDF1 = 20;
    doc.VMPs[0].vmpData[13] = -6.0f;   // (11, 11, 11)
    doc.VMPs[0].vmpData[0] = 5.0f;     // (10, 10, 10)
    doc.VMPs[1].vmpData.assign(27, 0.0f);
    doc.VMPs[1].vmpMapType = 3;
    doc.VMPs[1].vmpData[0] = 4.3f;     // lag 4, r 0.3
    doc.VMPs[1].vmpData[13] = 1.6f;    // lag 1, r 0.6: the peak
    VoiList list;
    list.voiNames = {"a", "outside"};
    list.nrOfVOIs = 2;
    list.voiNrOfVoxels = {3, 1};
    list.voiFirstVoxel = {0, 3};
    list.voiVoxels = {10, 10, 10, 11, 11, 11, 50, 50, 50, 0, 0, 0};
    VoiMapPeak p;
    ASSERT_TRUE(getMapPeakInVOI(list, 0, &doc, 0, p));
    EXPECT_EQ(p.voxels, 2);
    EXPECT_FLOAT_EQ(p.value, -6.0f);
    const VoiVoxel t = internalToTalairach({11, 11, 11}, doc.acPoint, doc.RadiologicalConvention);
    EXPECT_EQ(std::make_tuple(p.x, p.y, p.z), std::make_tuple(t.x, t.y, t.z));
    EXPECT_GT(p.p, 0.0f);
    EXPECT_LT(p.p, 0.001f);
    ASSERT_TRUE(getMapPeakInVOI(list, 0, &doc, 1, p));
    EXPECT_FLOAT_EQ(p.value, 1.6f);
    // No voxel in the box: no peak, said by the count.
    ASSERT_TRUE(getMapPeakInVOI(list, 1, &doc, 0, p));
    EXPECT_EQ(p.voxels, 0);
    EXPECT_EQ(p.x, -1);
    EXPECT_FALSE(getMapPeakInVOI(list, 0, &doc, 2, p));
    EXPECT_FALSE(getMapPeakInVOI(list, 0, nullptr, 0, p));
}

}  // namespace
