// Philips PAR header against nibabel's parse_PAR_header on nibabel's PAR test
// files (data/par_fixtures.py), REC images by their index column against
// numpy, and hand-written PAR texts for the cases those files lack.

#include "document/cerebrix_zn_doc.h"
#include "import/creation/slice_positions.h"
#include "import/headers/philips_par.h"
#include "import/loaders/scanner_image.h"
#include "tests/import/import_test_support.h"

#include <QJsonArray>

#include <cmath>

namespace {

// As a template argument, this empty type gives PythonFixtureTest an instantiation of its own, so
// static members of that template are not shared with suites that use another tag.
struct ParTag {};

// The tests share one run of the fixture script, so a test that changed a generated file would
// change the input of those after it.
class PhilipsParTest : public PythonFixtureTest<ParTag> {
protected:
    // GoogleTest calls this once, before the first test of the suite. It finds the function by
    // name, so it has to stay static, without parameters and spelled exactly like this.
    static void SetUpTestSuite() { runFixtureScript("par_fixtures.py"); }
};

QString text(const std::array<char, 51>& field)
{
    // Without a length, fromLatin1 stops at the first NUL, so the field must hold one: at most 50
    // characters of text in its 51 bytes.
    return QString::fromLatin1(field.data());
}

// Each record is compared field by field with the JSON entry filed under the PAR file's name. The
// general fields, the geometry of the first and last slice and the whole gradient table are
// covered.
TEST_F(PhilipsParTest, HeadersEqualNibabel)
{
    for (const char* name : {"DTIv40.PAR", "phantom_fake_v4_1.PAR", "phantom_EPI_asc_CLEAR_2_1.PAR", "DTI.PAR"}) {
        SCOPED_TRACE(name);
        const QJsonObject r = reference[name].toObject();
        philipshdr h;
        // A fatal assertion, because the comparisons below mean nothing for a record that was not
        // filled.
        ASSERT_TRUE(readPhilipsHeader(r["path"].toString(), &h));
        EXPECT_EQ(h.Version, r["version"].toInt());
        EXPECT_EQ(h.TR, r["TR"].toInt());
        EXPECT_EQ(h.NrOfSlices, r["slices"].toInt());
        EXPECT_EQ(h.NrOfDynamics, r["dynamics"].toInt());
        EXPECT_EQ(h.NrOfGradientOrients, r["orients"].toInt());
        EXPECT_EQ(h.ReconResolutionX, r["recon"].toArray()[0].toInt());
        EXPECT_EQ(h.ReconResolutionY, r["recon"].toArray()[1].toInt());
        // The reference holds doubles. They are narrowed to float first, so that both sides carry
        // the same rounding.
        EXPECT_FLOAT_EQ(h.PixelSpacingX, float(r["spacing"].toArray()[0].toDouble()));
        EXPECT_FLOAT_EQ(h.PixelSpacingY, float(r["spacing"].toArray()[1].toDouble()));
        // The field of view has no reference entry. It has to equal matrix times pixel spacing,
        // for example 64 * 1.875 = 120.
        EXPECT_FLOAT_EQ(h.FoVX, float(h.ReconResolutionX) * h.PixelSpacingX);
        EXPECT_FLOAT_EQ(h.SliceThickness, float(r["thickness"].toDouble()));
        EXPECT_FLOAT_EQ(h.SliceGap, float(r["gap"].toDouble()));
        EXPECT_EQ(h.SliceOrientation, r["orientation"].toInt());
        EXPECT_EQ(h.ImagePixelSize, r["pixelSize"].toInt());
        EXPECT_EQ(h.ImageOrder, r["order"].toInt());
        // The off-centre arrays run AP, FH, RL, the column order of the PAR file, and not the RL,
        // AP, FH order used for the slice normal further down.
        const QJsonArray first = r["firstOffcentre"].toArray(), last = r["lastOffcentre"].toArray();
        EXPECT_FLOAT_EQ(h.FirstSliceOffcentreAP, float(first[0].toDouble()));
        EXPECT_FLOAT_EQ(h.FirstSliceOffcentreFH, float(first[1].toDouble()));
        EXPECT_FLOAT_EQ(h.FirstSliceOffcentreRL, float(first[2].toDouble()));
        EXPECT_FLOAT_EQ(h.LastSliceOffcentreAP, float(last[0].toDouble()));
        EXPECT_FLOAT_EQ(h.LastSliceOffcentreFH, float(last[1].toDouble()));
        EXPECT_FLOAT_EQ(h.LastSliceOffcentreRL, float(last[2].toDouble()));
        const QJsonArray grad = r["gradients"].toArray();
        // The table is flat, four floats to a gradient row. The size must be right before the loop
        // indexes it: row 2, k 3 is element 4 * 2 + 3 = 11.
        ASSERT_EQ(h.GradientTable.size(), size_t(4 * grad.size()));
        for (qsizetype row = 0; row < grad.size(); ++row)
            for (int k = 0; k < 4; ++k)
                EXPECT_FLOAT_EQ(h.GradientTable[size_t(4 * row + k)], float(grad[row].toArray()[k].toDouble()))
                    << row << "," << k;
    }
    // DTI.PAR: seven gradient rows; its general texts.
    philipshdr dti;
    ASSERT_TRUE(readPhilipsHeader(reference["DTI.PAR"].toObject()["path"].toString(), &dti));
    // Seven rows of four floats.
    EXPECT_EQ(dti.GradientTable.size(), 28u);
    EXPECT_EQ(dti.Diffusion, 1);
    EXPECT_FALSE(text(dti.ExaminationName).isEmpty());
}

// The image indices come from the reference and one document loads them in turn, so each load has
// to replace the previous image entirely. Comparing whole vectors also catches a buffer of the
// wrong length.
TEST_F(PhilipsParTest, RecImagesAreReadByTheirIndexColumn)
{
    const QJsonObject r = reference["rec"].toObject();
    const int x = r["columns"].toInt(), y = r["rows"].toInt();
    CerebrixZnDoc doc;
    doc.createSourceFormat = QStringLiteral("PHILIPS_REC");
    for (const QJsonValue v : r["images"].toArray()) {
        const int index = v.toInt();
        // Rows are passed before columns, hence y before x. The index counts from 0.
        ASSERT_TRUE(doc.loadForeignFormat(fixture("phantom.REC"), y, x, 0, 0, 2, false, index, 0));
        std::vector<std::uint16_t> expected = rawU16(fixture(QStringLiteral("rec_%1.u16").arg(index)));
        EXPECT_EQ(doc.ImportBuffer, expected) << index;
    }
}

// The file ends after 27 images, three of the four promised dynamics of nine. Index 26 is
// therefore the last that loads and 27 the first that is refused.
TEST_F(PhilipsParTest, TruncatedPairIsRefusedWhereTheRecEnds)
{
    // The companion is found whatever the letter case of its extension.
    EXPECT_EQ(philipsCompanionFile(fixture("phantom_truncated.REC")), fixture("phantom_truncated.PAR"));
    // The lookup works in both directions, from the REC to its PAR and back. A file without a
    // partner gives an empty name.
    EXPECT_EQ(philipsCompanionFile(fixture("phantom_truncated.par")), fixture("phantom_truncated.REC"));
    EXPECT_TRUE(philipsCompanionFile(fixture("phantom.REC")).isEmpty());
    philipshdr h;
    ASSERT_TRUE(readPhilipsHeader(fixture("phantom_truncated.PAR"), &h));
    EXPECT_EQ(h.NrOfDynamics, 4);   // the header promises four dynamics of nine slices
    CerebrixZnDoc doc;
    ASSERT_TRUE(doc.loadForeignFormat(fixture("phantom_truncated.REC"), 64, 64, 0, 0, 2, false, 26, 0));
    // Two fives cannot be mistaken for a 64 x 64 image, so the last check shows that a refused
    // load neither resizes nor overwrites the buffer.
    doc.ImportBuffer.assign(2, 5);
    EXPECT_FALSE(doc.loadForeignFormat(fixture("phantom_truncated.REC"), 64, 64, 0, 0, 2, false, 27, 0));
    // The message counts images from 1, so index 27 appears as image 28.
    EXPECT_TRUE(rec.lastMessageText().contains(QLatin1String("ends before image 28")));
    EXPECT_EQ(doc.ImportBuffer, std::vector<std::uint16_t>(2, 5));
}

TEST_F(PhilipsParTest, DirectionsFollowNibabelsAffineAndTheSliceOffcentres)
{
    // Files of three, one and no angulations; the rows and columns of the
    // scanner affine nibabel builds from the same header.
    const QJsonObject all = reference["geometry"].toObject();
    // Without this check an empty or shortened reference would let the loop below pass while
    // testing little or nothing.
    ASSERT_EQ(all.size(), 6);
    for (auto it = all.begin(); it != all.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QJsonObject r = it.value().toObject();
        philipshdr h;
        ASSERT_TRUE(readPhilipsHeader(r["path"].toString(), &h));
        // Default scan parameters are passed, so the directions compared here have to come from
        // the header.
        const PhilipsGeometry g = philipsGeometry(h, ScanParams{});
        using namespace scanpos;
        const double row[3] = {g.params[RowDirX], g.params[RowDirY], g.params[RowDirZ]};
        const double col[3] = {g.params[ColDirX], g.params[ColDirY], g.params[ColDirZ]};
        for (int k = 0; k < 3; ++k) {
            // Angles of three decimals in single precision: 1e-5 apart at most.
            EXPECT_NEAR(row[k], r["row"].toArray()[k].toDouble(), 1e-5) << k;
            EXPECT_NEAR(col[k], r["column"].toArray()[k].toDouble(), 1e-5) << k;
        }
        // The slice normal runs along the file's own first and last off-centres (RL, AP, FH).
        const double n[3] = {row[1] * col[2] - row[2] * col[1], row[2] * col[0] - row[0] * col[2],
                             row[0] * col[1] - row[1] * col[0]};
        // The components are put in the order RL, AP, FH to match the x, y, z of the direction
        // vectors. Widening the first operand makes the subtraction run in double precision.
        const double d[3] = {double(h.LastSliceOffcentreRL) - h.FirstSliceOffcentreRL,
                             double(h.LastSliceOffcentreAP) - h.FirstSliceOffcentreAP,
                             double(h.LastSliceOffcentreFH) - h.FirstSliceOffcentreFH};
        const double dn = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // The distance is a divisor below, and two off-centres that nearly coincide would give no
        // usable direction.
        ASSERT_GT(dn, 1.0);
        // The absolute value accepts slices numbered along the normal or against it. The normal is
        // not divided by its length, since the cross product of two perpendicular unit vectors
        // already has length 1.
        const double cosine = std::fabs(n[0] * d[0] + n[1] * d[1] + n[2] * d[2]) / dn;
        // Off-centres of two decimals over slabs of 30 mm and more: within a degree.
        EXPECT_GT(cosine, std::cos(1.0 * M_PI / 180.0)) << std::acos(std::min(1.0, cosine)) * 180.0 / M_PI;
    }
}

TEST_F(PhilipsParTest, TheMillisecondKeyAndSurveysOfSeveralOrientations)
{
    // The V4.2 variant spells its repetition time "[msec]".
    const QJsonObject variant = reference["variant"].toObject();
    philipshdr v;
    ASSERT_TRUE(readPhilipsHeader(variant["path"].toString(), &v));
    EXPECT_EQ(v.TR, variant["TR"].toInt());
    // A survey of transversal, sagittal and coronal slices is no stack: refused, naming them.
    const QJsonObject survey = reference["survey"].toObject();
    // Makes sure the fixture really mixes three orientations, otherwise the refusal below would
    // prove nothing.
    ASSERT_EQ(survey["orientations"].toArray().size(), 3);
    philipshdr na;
    ASSERT_TRUE(readPhilipsHeader(survey["path"].toString(), &na));
    PhilipsRecLayout layout;
    QString why;
    // The header itself reads without error. It is the layout step that refuses the mixture.
    EXPECT_FALSE(philipsRecLayout(na, layout, why));
    EXPECT_TRUE(why.contains(QLatin1String("change orientation (transversal, sagittal, coronal)"))) << why.toStdString();
    // A series of one orientation still gives its layout.
    philipshdr one;
    ASSERT_TRUE(readPhilipsHeader(reference["DTI.PAR"].toObject()["path"].toString(), &one));
    // The same layout and message objects are passed again, so an earlier refusal must not stand
    // in the way of a later success.
    EXPECT_TRUE(philipsRecLayout(one, layout, why)) << why.toStdString();
}

TEST(PhilipsParText, VersionThreeAndEdgeColumns)
{
    // Version 3: no version line; the recon resolution comes from the general key.
    const QByteArray v3 = "# === DATA DESCRIPTION FILE ===\n"
                          ".    Patient name                       :   Doe <b>\n"
                          ".    Max. number of slices/locations    :   2\n"
                          ".    Recon resolution (x, y)            :   128  96\n"
                          ".    Repetition time [ms]               :   2000.5\n"
                          "#sl ec dyn\n";
    philipshdr h;
    readPhilipsHeaderText(v3, h);
    EXPECT_EQ(h.Version, 3);
    EXPECT_EQ(h.ReconResolutionX, 128);
    EXPECT_EQ(h.ReconResolutionY, 96);
    // 2000.5 is rounded up to the next whole millisecond, not cut to 2000.
    EXPECT_EQ(h.TR, 2001);
    // The name keeps its inner space and the angle brackets just as the file has them.
    EXPECT_EQ(QString::fromLatin1(h.PatientName.data()), QStringLiteral("Doe <b>"));

    // V4.2: the general recon key is ignored; (2*integer) counts two
    // columns; a 14-word line is skipped and not counted; image order 2;
    // a diffusion table capped at the declared orientations; no TR gives -1.
    QByteArray v42 = "# CLINICAL TRYOUT             Research image export tool     V4.2\n"
                     ".    Max. number of slices/locations    :   2\n"
                     ".    Max. number of dynamics            :   5\n"
                     ".    Recon resolution (x, y)            :   128  96\n"
                     ".    Diffusion         <0=no 1=yes> ?   :   1\n"
                     ".    Max. number of gradient orients    :   2\n"
                     "# === IMAGE INFORMATION DEFINITION ===\n"
                     "#  slice number                             (integer)\n"
                     "#  dynamic scan number                      (integer)\n"
                     "#  recon resolution (x y)                   (2*integer)\n"
                     "#  image offcentre (ap,fh,rl in mm )        (3*float)\n"
                     "#  pixel spacing (x,y) (in mm)              (2*float)\n"
                     "#  diffusion_b_factor                       (float)\n"
                     "#  diffusion (ap, fh, rl)                   (3*float)\n"
                     "#  filler                                   (integer)\n"
                     "# === IMAGE INFORMATION ===\n"
                     "#sl dyn\n";
    v42 += "1 1 64 48 1.0 2.0 3.0 1.875 1.875 0 0 0 0 9\n";          // 14 words: skipped
    // This line has 15 words, one more than the skipped line above, and is the first to count.
    v42 += "1 1 64 48 1.0 2.0 3.0 1.875 1.875 0 0 0 0 9 9\n";        // line 0
    v42 += "1 2 64 48 1.5 2.5 3.5 1.875 1.875 1000 1 0 0 9 9\n";     // line 1: image order 2
    v42 += "2 1 64 48 4.0 5.0 6.0 1.875 1.875 1000 0 1 0 9 9\n";
    v42 += "1 3 64 48 4.0 5.0 6.0 1.875 1.875 1000 0 0 1 9 9\n";     // third row: dropped
    v42 += "1 4 64\n";                                               // short line
    // The record still holds the version 3 values. The -1 expected for TR shows that the 2001 read
    // before does not survive a second parse.
    readPhilipsHeaderText(v42, h);
    EXPECT_EQ(h.Version, 42);
    EXPECT_EQ(h.TR, -1);
    EXPECT_EQ(h.ReconResolutionX, 64);
    EXPECT_EQ(h.ReconResolutionY, 48);
    EXPECT_EQ(h.ImageOrder, 2);
    // The declared 5 does not stand: four full lines over two slices come to 2 dynamics.
    EXPECT_EQ(h.NrOfDynamics, 2);
    EXPECT_FLOAT_EQ(h.FoVX, 120.0f);
    // The definition lists ap, fh, rl, so RL is the third of 1.0 2.0 3.0.
    EXPECT_FLOAT_EQ(h.FirstSliceOffcentreRL, 3.0f);
    // 4.0 is the AP value of slice 2. The 1.5 of the second line belongs to another dynamic of
    // slice 1.
    EXPECT_FLOAT_EQ(h.LastSliceOffcentreAP, 4.0f);
    // The file gives the b factor before the direction, the table puts it last: 1000 1 0 0 becomes
    // 1, 0, 0, 1000. Two declared orientations leave 2 * 4 = 8 floats.
    EXPECT_EQ(h.GradientTable, (std::vector<float>{0, 0, 0, 0, 1, 0, 0, 1000}));
}

TEST(PhilipsParText, MissingFileIsReportedAndTheRecordUntouched)
{
    // This test does not use the fixture class, so it sets up its own recorder, before the call
    // whose message it has to catch.
    RecordingFeedback rec;
    philipshdr h;
    // An arbitrary mark that shows whether a failed open resets or fills the record.
    h.NrOfSlices = 77;
    EXPECT_FALSE(readPhilipsHeader(QStringLiteral("/nonexistent/x.PAR"), &h));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR: Can not open PHILIPS file \"/nonexistent/x.PAR\" !"));
    EXPECT_EQ(h.NrOfSlices, 77);
}

}  // namespace
