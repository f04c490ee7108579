// FMR and DMR project files: golden files of every version written by the
// independent writer data/project_golden.py, our written text checked line
// by line by the independent reader data/project_parse.py, and refusals.

#include "document/project_file.h"
#include "tests/document/document_test_support.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The script name must be a named array because a string literal cannot be a template argument. It
// selects the generator whose files golden() locates, and the readers turn those files into a
// ProjectFileRecord plus an error kind and a text. Expected values in the reading tests therefore
// have to agree with project_golden.py. The later tests go the other way: sampleRecord() is
// written by our writers, parsed by a second Python script, and then read back by our own readers.
inline constexpr char kProjectGoldenScript[] = "project_golden.py";
using GoldenProjectFiles = GoldenFilesTest<kProjectGoldenScript>;

// Holds just what differs between the versions; values common to all five files stand as literals
// in the test. The closing flags tell which optional blocks a file contains.
struct FmrCase {
    const char* file;
    int version;
    int skipped;
    QString prefix;
    int format;
    float tr, interSlice, te;
    int order;
    QString amr;
    QStringList protocols;
    bool embeddedProtocol;
    bool voxels, position, firstSource;
};

// Lets GoogleTest show the file name as the parameter of a failing case.
void PrintTo(const FmrCase& c, std::ostream* os) { *os << c.file; }

class FmrVersions : public GoldenProjectFiles, public ::testing::WithParamInterface<FmrCase> {};

TEST_P(FmrVersions, ReadsEveryField)
{
    const FmrCase& c = GetParam();
    ProjectFileRecord r;
    ProjectReadError error;
    QString why;
    ASSERT_TRUE(readFmrFile(golden(c.file), r, error, why)) << why.toStdString();
    EXPECT_EQ(r.version, c.version);
    EXPECT_EQ(r.NrOfVolumes, 7);
    EXPECT_EQ(r.NrOfSlices, 3);
    EXPECT_EQ(r.NrOfSkippedVolumes, c.skipped);
    EXPECT_EQ(r.Prefix, c.prefix);
    EXPECT_EQ(r.DataStorageFormat, c.format);
    EXPECT_FLOAT_EQ(r.TR, c.tr);
    EXPECT_FLOAT_EQ(r.InterSliceTime, c.interSlice);
    // Version 1 leaves this false; the files from version 2 on set it.
    EXPECT_EQ(r.TimeResolutionVerified, c.version >= 2);
    EXPECT_FLOAT_EQ(r.TE, c.te);
    EXPECT_EQ(r.SliceAcquisitionOrder, c.order);
    EXPECT_EQ(r.ResolutionX, 5);
    EXPECT_EQ(r.ResolutionY, 4);
    EXPECT_EQ(r.LoadAMRFile, c.amr);
    // The show flag is expected exactly when the file names an AMR, which among these cases is
    // version 1 alone.
    EXPECT_EQ(r.ShowAMRFile, !c.amr.isEmpty());
    EXPECT_EQ(r.LayoutNColumns, 3);
    EXPECT_EQ(r.LayoutNRows, 2);
    EXPECT_EQ(r.LayoutZoomLevel, 2);
    EXPECT_EQ(r.SegmentSize, 12);
    EXPECT_EQ(r.SegmentOffset, 4);
    EXPECT_EQ(r.ProtocolFiles, c.protocols);
    EXPECT_EQ(r.embeddedProtocolKeyword, c.embeddedProtocol);
    EXPECT_EQ(r.hasVoxelBlock, c.voxels);
    if (c.voxels) {
        EXPECT_FLOAT_EQ(r.InplaneResolutionX, 3.125f);
        EXPECT_FLOAT_EQ(r.InplaneResolutionY, 3.25f);
        EXPECT_FLOAT_EQ(r.SliceThickness, 4.0f);
        EXPECT_FLOAT_EQ(r.SliceGap, 0.5f);
        EXPECT_TRUE(r.VoxelResolutionVerified);
    } else {
        EXPECT_FLOAT_EQ(r.InplaneResolutionX, 3.0f);   // default kept
    }
    EXPECT_EQ(r.hasPositionBlock, c.position);
    // The transformations and the radiological setting are checked under the same flag as the
    // position block, since the files without that block carry neither and must keep the defaults
    // in the other branch.
    if (c.position) {
        EXPECT_EQ(r.position.PosInfosVerified, 1);
        EXPECT_EQ(r.position.CoordinateSystem, 2);
        EXPECT_FLOAT_EQ(r.position.Slice1CenterX, -10.5f);
        EXPECT_FLOAT_EQ(r.position.SliceNCenterY, 21.25f);
        EXPECT_FLOAT_EQ(r.position.ColDirZ, -1.0f);
        EXPECT_EQ(r.position.NRows, 64);
        EXPECT_EQ(r.position.NCols, 48);
        EXPECT_FLOAT_EQ(r.position.FoVCols, 144.0f);
        EXPECT_FLOAT_EQ(r.position.SliceThickness, 3.5f);
        EXPECT_FLOAT_EQ(r.position.GapThickness, 0.5f);
        EXPECT_EQ(r.transformationNames, (QStringList{"Motion Correction", "Empty"}));
        EXPECT_EQ(r.transformationTypes, (std::vector<int>{3, 1}));
        EXPECT_EQ(r.appliedToFileNames, (QStringList{"run1 first.fmr", "x.fmr"}));
        // The first transformation owns all three values and the second none. An entry with count
        // 0 still takes its place in the name, type and count lists but adds nothing to the flat
        // value list.
        EXPECT_EQ(r.transformationValueCounts, (std::vector<int>{3, 0}));
        EXPECT_EQ(r.transformationValues, (std::vector<float>{1.5f, -2.25f, 3e-05f}));
        EXPECT_FALSE(r.RadiologicalConvention);   // "no" compared in upper case
    } else {
        EXPECT_TRUE(r.transformationNames.isEmpty());
        EXPECT_TRUE(r.RadiologicalConvention);
    }
    EXPECT_EQ(r.hasFirstDataSource, c.firstSource);
    // Without the block the name has to stay empty, so the flag and the text are checked together.
    EXPECT_EQ(r.FirstDataSourceFile, c.firstSource ? QStringLiteral("scan 0001.dcm") : QString());
}

// Features build up through the cases: skipped volumes and the voxel block from version 2, the
// position block from 3, the first data source from 4, and an echo time other than 0 in 5. The
// embedded protocol keyword appears in version 2 alone, where the protocol list stays empty.
INSTANTIATE_TEST_SUITE_P(
    Golden, FmrVersions,
    ::testing::Values(
        // Version 1: rest-of-line names, the old TR and inter-slice keywords give 3000 and 100.
        FmrCase{"v1.fmr", 1, 0, "run one-", 1, 3000.0f, 100.0f, 0.0f, 0, "anat.amr", {"C:/old place/stim.prt"},
                false, false, false, false},
        FmrCase{"v2.fmr", 2, 2, "run2-", 1, 2000.5f, 62.5f, 0.0f, 0, "", {}, true, true, false, false},
        FmrCase{"v3.fmr", 3, 2, "run3-", 1, 2000.5f, 62.5f, 0.0f, 0, "", {}, false, true, true, false},
        FmrCase{"v4.fmr", 4, 2, "run4-", 1, 2000.5f, 62.5f, 0.0f, 2, "", {"<none>"}, false, true, true, true},
        FmrCase{"v5.fmr", 5, 2, "run five", 2, 2000.5f, 62.5f, 30.25f, 2, "", {"<none>", "second.prt"}, false,
                true, true, true}));

// These two values are kept out of FmrCase because no other version is checked for them.
TEST_F(GoldenProjectFiles, VersionOneKeepsItsTwoExtraValues)
{
    ProjectFileRecord r;
    ProjectReadError error;
    QString why;
    ASSERT_TRUE(readFmrFile(golden("v1.fmr"), r, error, why));
    EXPECT_EQ(r.Version1Value1, 11);
    EXPECT_EQ(r.Version1Value2, 12);
}

// The diffusion flag chooses the reader, so FMR and DMR refusals can share one test body.
struct RefusalCase {
    const char* file;
    bool diffusion;
    ProjectReadError error;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.file; }

class ProjectRefusals : public GoldenProjectFiles, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ProjectRefusals, NamesTheFault)
{
    const RefusalCase& c = GetParam();
    ProjectFileRecord r;
    // Starts as None so that the comparison below passes only if the reader itself set the kind of
    // error.
    ProjectReadError error = ProjectReadError::None;
    QString why;
    const bool read = c.diffusion ? readDmrFile(golden(c.file), r, error, why) : readFmrFile(golden(c.file), r, error, why);
    EXPECT_FALSE(read);
    EXPECT_EQ(error, c.error);
    // The wording is left open here; the document tests check the full messages shown to the user.
    EXPECT_FALSE(why.isEmpty());
}

// UnexpectedTokens stands for text that breaks the expected layout, InvalidValue for a number that
// was read but lies outside what is accepted. The version limits differ by kind: 6 is refused for
// FMR, and 3 already for DMR although FMR accepts it.
INSTANTIATE_TEST_SUITE_P(
    Golden, ProjectRefusals,
    ::testing::Values(RefusalCase{"missing.fmr", false, ProjectReadError::CannotOpen},
                      RefusalCase{"v6.fmr", false, ProjectReadError::UnsupportedVersion},
                      RefusalCase{"bad_first.fmr", false, ProjectReadError::UnexpectedTokens},
                      RefusalCase{"bad_slices.fmr", false, ProjectReadError::UnexpectedTokens},
                      RefusalCase{"truncated.fmr", false, ProjectReadError::UnexpectedTokens},
                      RefusalCase{"quote_in_name.fmr", false, ProjectReadError::UnexpectedTokens},
                      RefusalCase{"zero_slices.fmr", false, ProjectReadError::InvalidValue},
                      RefusalCase{"huge_transforms.fmr", false, ProjectReadError::InvalidValue},
                      RefusalCase{"v3.dmr", true, ProjectReadError::UnsupportedVersion},
                      RefusalCase{"short_gradients.dmr", true, ProjectReadError::UnexpectedTokens}));

TEST_F(GoldenProjectFiles, DmrVersionTwoReadsItsGradientTable)
{
    ProjectFileRecord r;
    ProjectReadError error;
    QString why;
    ASSERT_TRUE(readDmrFile(golden("v2.dmr"), r, error, why)) << why.toStdString();
    EXPECT_TRUE(r.diffusion);
    EXPECT_EQ(r.version, 2);
    EXPECT_EQ(r.NrOfVolumes, 3);
    EXPECT_EQ(r.NrOfSlices, 2);
    EXPECT_EQ(r.Prefix, "dti");
    EXPECT_EQ(r.DataStorageFormat, 3);
    EXPECT_FLOAT_EQ(r.InterSliceTime, 125.5f);
    EXPECT_FLOAT_EQ(r.TE, 85.0f);
    EXPECT_EQ(r.ResolutionX, 6);
    EXPECT_EQ(r.ResolutionY, 7);
    EXPECT_EQ(r.SegmentSize, 9);
    EXPECT_EQ(r.SegmentOffset, 1);
    EXPECT_EQ(r.DisplayVolume, 2);
    EXPECT_EQ(r.ProtocolFiles, QStringList{"<none>"});
    EXPECT_EQ(r.transformationNames.size(), 2);
    EXPECT_EQ(r.FirstDataSourceFile, "dwi 0001.dcm");
    EXPECT_TRUE(r.GradientDirectionsVerified);
    EXPECT_EQ(r.GradientXDirInterpretation, 2);
    EXPECT_EQ(r.GradientYDirInterpretation, 4);
    EXPECT_EQ(r.GradientZDirInterpretation, 6);
    ASSERT_TRUE(r.hasGradientTable);
    // One direction per volume, three in all; the assertion guards the indexed checks that follow.
    ASSERT_EQ(r.gradientDirections.size(), 3u);
    EXPECT_FLOAT_EQ(r.gradientDirections[1].x, 1.0f);
    // The file holds rounded decimals, so the components are compared as floats with a small
    // tolerance. The two entries of opposite sign also reveal a lost minus or swapped y and z.
    EXPECT_FLOAT_EQ(r.gradientDirections[2].y, 0.707107f);
    EXPECT_FLOAT_EQ(r.gradientDirections[2].z, -0.707107f);
    EXPECT_EQ(r.bValues, (std::vector<float>{0.0f, 1000.0f, 1000.5f}));
}

TEST_F(GoldenProjectFiles, DmrVersionOneHasNoDisplayVolume)
{
    ProjectFileRecord r;
    ProjectReadError error;
    QString why;
    ASSERT_TRUE(readDmrFile(golden("v1.dmr"), r, error, why)) << why.toStdString();
    EXPECT_EQ(r.version, 1);
    // Stays at 0 because a version 1 file has no such line. The gradient table is optional as
    // well: its flag is false and its list empty, while the interpretation values are still read.
    EXPECT_EQ(r.DisplayVolume, 0);
    EXPECT_EQ(r.ProtocolFiles, QStringList{"<none>"});
    EXPECT_FALSE(r.hasGradientTable);
    EXPECT_TRUE(r.gradientDirections.empty());
    EXPECT_EQ(r.GradientZDirInterpretation, 5);
}

// A record with every field away from its default.
ProjectFileRecord sampleRecord(bool diffusion)
{
    // One record serves both formats, so it also carries fields that one of them leaves out, such
    // as DisplayVolume, which the FMR text must not contain.
    ProjectFileRecord r;
    r.diffusion = diffusion;
    r.NrOfVolumes = 3;
    r.NrOfSlices = 2;
    r.NrOfSkippedVolumes = 1;
    r.Prefix = "run 1-";
    r.DataStorageFormat = 2;
    r.TR = 2000.0f;
    r.InterSliceTime = 62.5f;
    r.TimeResolutionVerified = true;
    r.TE = 30.0f;
    r.SliceAcquisitionOrder = 2;
    r.SliceAcquisitionOrderVerified = true;
    r.ResolutionX = 5;
    r.ResolutionY = 4;
    r.LoadAMRFile = "run1_firstvol_as_anat.amr";
    r.ShowAMRFile = true;
    r.LayoutNColumns = 3;
    r.LayoutNRows = 2;
    r.LayoutZoomLevel = 2;
    r.SegmentSize = 12;
    r.SegmentOffset = 4;
    r.DisplayVolume = 2;
    r.NrOfLinkedProtocols = 1;
    r.ProtocolFiles = {"stim.prt"};
    r.InplaneResolutionX = 3.125f;
    // 0.1 has no exact binary form, which tests that the writer gives the short text "0.1" instead
    // of the float's long expansion.
    r.SliceGap = 0.1f;
    r.VoxelResolutionVerified = true;
    r.position.PosInfosVerified = 1;
    r.position.Slice1CenterX = -10.5f;
    r.position.NRows = 64;
    // Small enough to be written with an exponent, as "1e-06".
    r.position.GapThickness = 1e-06f;
    r.transformationNames = {"Motion Correction", "Empty"};
    r.transformationTypes = {3, 1};
    r.appliedToFileNames = {"run1.fmr", "x.fmr"};
    // Count 2 gives both values to the first transformation, and the 0 covers a transformation
    // without values. The counts must add up to the length of the value list below.
    r.transformationValueCounts = {2, 0};
    r.transformationValues = {1.5f, -2.25f};
    r.RadiologicalConvention = false;
    // A full path on purpose: the writer keeps the file name alone, so img0001.dcm is expected in
    // the text and after reading back.
    r.FirstDataSourceFile = "/scans/s1/img0001.dcm";
    // Three rows for the three volumes; only a diffusion record has them.
    if (diffusion) {
        r.hasGradientTable = true;
        r.GradientDirectionsVerified = true;
        r.gradientDirections = {{0, 0, 0}, {1, 0, 0}, {0, 0.5f, -0.5f}};
        r.bValues = {0.0f, 1000.0f, 1000.5f};
    }
    return r;
}

// The written file as the independent reader sees it: keyword -> values in order.
QMap<QString, QStringList> parsedByPython(const QString& path)
{
    QFile script(testDataPath(QStringLiteral("project_parse.py")));
    // EXPECT is used because this function returns a value, and the fatal ASSERT macros compile
    // only in functions that return void.
    EXPECT_TRUE(script.open(QIODevice::ReadOnly));
    QString out;
    const bool ok = runPython(QString::fromUtf8(script.readAll()), out, {path});
    EXPECT_TRUE(ok) << out.toStdString();
    QMap<QString, QStringList> fields;
    // The text before the first bar is the key and all the rest the value, so a value may contain
    // bars itself. The line "TR:|2000" gives key "TR:" and value "2000". A keyword that occurs
    // twice adds to the same list, in file order.
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
        fields[line.section('|', 0, 0)] << line.section('|', 1);
    return fields;
}

// The parameter is the diffusion flag: true writes and reads a DMR, false an FMR.
class WrittenProjectFiles : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // Done in SetUp because a skip raised here keeps the test body from running, whereas a
        // skip in a helper would end just that helper.
        SKIP_WITHOUT_PYTHON();
    }
    QTemporaryDir dir;
};

TEST_P(WrittenProjectFiles, MatchFieldByFieldAndReadBack)
{
    const bool diffusion = GetParam();
    const ProjectFileRecord r = sampleRecord(diffusion);
    const QString path = dir.filePath(diffusion ? "p.dmr" : "p.fmr");
    QString why;
    ASSERT_TRUE(diffusion ? writeDmrFile(path, r, why) : writeFmrFile(path, r, why)) << why.toStdString();

    const auto f = parsedByPython(path);
    // Gives the first value for a keyword. An absent keyword yields an empty list and value(0)
    // then an empty string, so a missing line fails the comparison instead of reading out of
    // range.
    const auto one = [&f](const char* key) { return f.value(QLatin1String(key)).value(0); };
    EXPECT_EQ(one("FileVersion:"), diffusion ? "2" : "5");
    EXPECT_EQ(one("NrOfVolumes:"), "3");
    EXPECT_EQ(one("Prefix:"), "\"run 1-\"");
    EXPECT_EQ(one("TR:"), "2000");
    EXPECT_EQ(one("InterSliceTime:"), "62.5");   // not rounded
    EXPECT_EQ(one("TE:"), "30");
    EXPECT_EQ(one("LoadAMRFile:"), "\"run1_firstvol_as_anat.amr\"");
    EXPECT_EQ(one("ImageIndex:"), "0");
    EXPECT_EQ(one("SegmentSize:"), "12");
    EXPECT_EQ(one("SegmentOffset:"), "4");
    EXPECT_EQ(one("ProtocolFile:"), "\"stim.prt\"");
    EXPECT_EQ(one("SliceGap:"), "0.1");
    EXPECT_EQ(one("GapThickness:"), "1e-06");
    EXPECT_EQ(one("Slice1CenterX:"), "-10.5");
    EXPECT_EQ(f.value("SliceThickness:"), (QStringList{"5", "1"}));   // header, then position block
    EXPECT_EQ(f.value("NameOfSpatialTransformation:"), (QStringList{"Motion Correction", "Empty"}));
    // Two spaces separate the numbers, and the text is compared as written, so the separator is
    // part of the check.
    EXPECT_EQ(f.value("values").value(0), "1.5  -2.25");
    EXPECT_EQ(one("RadiologicalConvention:"), "NO");
    EXPECT_EQ(one("FirstDataSourceFile:"), "\"img0001.dcm\"");
    EXPECT_EQ(f.contains("PositionInformationFromImageHeaders"), true);
    if (diffusion) {
        // The two formats exclude each other's lines: a DMR has no count of linked protocols, an
        // FMR no display volume.
        EXPECT_FALSE(f.contains("NrOfLinkedProtocols:"));
        EXPECT_EQ(one("DisplayVolume:"), "2");
        EXPECT_EQ(one("GradientDirectionsVerified:"), "YES");
        EXPECT_EQ(one("GradientInformationAvailable:"), "YES");
        // Each row is x, y, z and then the b value, in volume order: the third volume's (0, 0.5,
        // -0.5) with 1000.5 becomes "0 0.5 -0.5 1000.5".
        EXPECT_EQ(f.value("gradient"), (QStringList{"0 0 0 0", "1 0 0 1000", "0 0.5 -0.5 1000.5"}));
    } else {
        EXPECT_EQ(one("NrOfLinkedProtocols:"), "1");
        EXPECT_FALSE(f.contains("DisplayVolume:"));
    }

    // The Python parser has already checked the text, so an error that our writer and reader share
    // could not hide behind this round trip.
    ProjectFileRecord back;
    ProjectReadError error;
    ASSERT_TRUE(diffusion ? readDmrFile(path, back, error, why) : readFmrFile(path, back, error, why))
        << why.toStdString();
    EXPECT_EQ(back.Prefix, r.Prefix);
    EXPECT_FLOAT_EQ(back.InterSliceTime, 62.5f);
    EXPECT_EQ(back.LoadAMRFile, r.LoadAMRFile);
    EXPECT_EQ(back.ProtocolFiles, r.ProtocolFiles);
    EXPECT_EQ(back.transformationNames, r.transformationNames);
    EXPECT_EQ(back.transformationValues, r.transformationValues);
    // Compared with the bare name and not with r, because the folder was dropped on writing.
    EXPECT_EQ(back.FirstDataSourceFile, "img0001.dcm");
    EXPECT_FALSE(back.RadiologicalConvention);
    if (diffusion) {
        ASSERT_EQ(back.gradientDirections.size(), 3u);
        EXPECT_FLOAT_EQ(back.gradientDirections[2].z, -0.5f);
        EXPECT_EQ(back.bValues, r.bValues);
    }
}

// Bool() runs the test with false and then true; the generator names them Fmr and Dmr.
INSTANTIATE_TEST_SUITE_P(FmrAndDmr, WrittenProjectFiles, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Dmr" : "Fmr"; });

TEST(ProjectTimeText, WholeValuesAsIntegersOthersWithTheirDecimals)
{
    // 2000.5 must not be rounded to a whole number, -2.5 has to keep its sign, and 0.1f has to
    // come out as "0.1" although the stored float is nearer 0.1000000015.
    const std::pair<float, const char*> cases[] = {
        {3000.0f, "3000"}, {2000.5f, "2000.5"}, {-2.5f, "-2.5"}, {62.5f, "62.5"}, {0.1f, "0.1"}, {0.0f, "0"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(projectTimeText(value), QLatin1String(text)) << value;
}

}   // namespace
