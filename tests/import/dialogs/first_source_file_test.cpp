// Naming fields parsed from a series' first file, the file filters, the
// user-format reading and the GE_I folder count.

#include "import/dialogs/first_source_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace {

// Checks the values the import dialogs work with, from a first file's name through to the project
// settings and the mosaic layout. The naming and mosaic tests run one function over a table of
// rows, while the user-format and folder tests write what they read into temporary directories.
// The settings test works on process-wide import globals, so it resets them before and after its
// checks. The tests need no order among themselves.
struct NameCase {
    const char* type;
    const char* file;
    const char* delimiter;
    // False stands for a VMR, for which no volume number is expected even when the name seems to
    // hold one: "run1-0005-0012" then keeps "run1-0005" as its prefix.
    bool functional;
    // When set, the volume number is expected as "1" with one digit instead of being read, and the
    // part that would have been the volume stays in the prefix, as in "E123S4" for E123S4I17.
    bool volumeFixed;
    const char* prefix;
    const char* extension;
    // Compared as an optional: a row with none demands an unset field, so a parser returning an
    // empty string or 0 would fail it.
    std::optional<QString> fileNumber;
    // Counts the digits as written, leading zeros included: "0012" gives 4 and "17" gives 2.
    std::optional<int> fileDigits;
    std::optional<QString> volumeNumber;
    // Not simply the length of volumeNumber: "/d/0005-0012.dcm", which has nothing before the
    // volume part, expects "0005" together with 0 digits.
    std::optional<int> volumeDigits;
    // Set by the GE_MR rows only. It holds the letters found in the name, the file letter first
    // and in the name's own case, so S4I17 gives "IS" and s3i9 gives "is"; with a fixed volume
    // only "I" is left.
    std::optional<QString> newDelimiter;
};

} // namespace

TEST(FirstSourceFileName, ParsesTheNamingFieldsByFormat)
{
    const std::optional<QString> none;
    const std::optional<int> noDigits;
    const NameCase cases[] = {
        {"DICOM", "/d/run1-0005-0012.dcm", "-", true, false, "run1", "dcm", QString("0012"), 4, QString("0005"), 4, none},
        {"DICOM", "/d/0005-0012.dcm", "-", true, false, "", "dcm", QString("0012"), 4, QString("0005"), 0, none},
        {"GE_MR", "/d/E123S4I17.MR", "-", true, false, "E123", "MR", QString("17"), 2, QString("4"), 1, QString("IS")},
        {"GE_MR", "/d/e12s3i9.MR", "-", true, false, "e12", "MR", QString("9"), 1, QString("3"), 1, QString("is")},
        // the fixed-volume naming takes only the file number
        {"DICOM", "/d/run1-0005-0012.dcm", "-", true, true, "run1-0005", "dcm", QString("0012"), 4, QString("1"), 1, none},
        {"GE_MR", "/d/E123S4I17.MR", "-", true, true, "E123S4", "MR", QString("17"), 2, QString("1"), 1, QString("I")},
        // no "." in the name: empty extension, the whole name is the stem
        {"SIEMENS", "/d/scan_0003", "_", false, false, "scan", "", QString("0003"), 4, none, noDigits, none},
        // a delimiter of several characters splits at its first one
        {"DICOM", "/d/a_b-7_12.dcm", "_-", true, false, "a", "dcm", QString("12"), 2, QString("b-7"), 3, none},
        // VMR: no volume number
        {"DICOM", "/d/run1-0005-0012.dcm", "-", false, false, "run1-0005", "dcm", QString("0012"), 4, none, noDigits, none},
        // ANALYZE takes a file number for FMR only, never a volume number
        {"ANALYZE", "/d/vol-003.hdr", "-", true, false, "vol", "hdr", QString("003"), 3, none, noDigits, none},
        {"ANALYZE", "/d/vol-003.hdr", "-", false, false, "vol-003", "hdr", none, noDigits, none, noDigits, none},
        {"PHILIPS_REC", "/d/run-1.REC", "-", true, false, "run-1", "REC", none, noDigits, none, noDigits, none},
        {"GE_I", "/d/005/I.025", "-", true, false, "", "025", none, noDigits, none, noDigits, none},
        {"DICOM", "/d/run1-0005-0012.dcm", "", true, false, "run1-0005-0012", "dcm", none, noDigits, none, noDigits, none},
    };
    for (const NameCase& c : cases) {
        // The expectations below share their source lines between rows, so without this trace a
        // failure would not tell which name caused it.
        SCOPED_TRACE(std::string(c.type) + " " + c.file);
        FirstFileNameInput in;
        in.typeName = QString::fromLatin1(c.type);
        in.fileName = QString::fromLatin1(c.file);
        in.delimiter = QString::fromLatin1(c.delimiter);
        in.functional = c.functional;
        in.volumeFixed = c.volumeFixed;
        // The test creates none of these paths, so the fields have to come from the text of the
        // name.
        const FirstFileNaming n = parseFirstSourceFileName(in);
        EXPECT_EQ(n.prefix, QString::fromLatin1(c.prefix));
        EXPECT_EQ(n.extension, QString::fromLatin1(c.extension));
        EXPECT_EQ(n.firstFileNumber, c.fileNumber);
        EXPECT_EQ(n.fileNumberDigits, c.fileDigits);
        EXPECT_EQ(n.firstVolumeNumber, c.volumeNumber);
        EXPECT_EQ(n.volumeNumberDigits, c.volumeDigits);
        EXPECT_EQ(n.delimiter, c.newDelimiter);
        // The flag follows from the type alone, which is why the table has no column for it.
        EXPECT_EQ(n.alphaSortNaming, in.typeName == QLatin1String("GE_I"));
    }
}

TEST(FirstSourceFileName, FiltersByFormat)
{
    EXPECT_EQ(firstSourceFileFilter("DICOM"), "DICOM/ACR-NEMA (*.*)");
    EXPECT_EQ(firstSourceFileFilter("PNG"), "PNG files (*.png;*.PNG)");
    EXPECT_TRUE(firstSourceFileFilter("--USER--").isEmpty());
}

TEST(FirstSourceFileName, ReadsUserFormatFilesOfBothVersions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Returns the full path of the new file. The QFile closes when the lambda ends, so the text is
    // on disk before a reader opens it. EXPECT is used because ASSERT cannot return from a
    // function that has a result.
    const auto write = [&](const char* name, const char* text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    // Numbers take C prefixes: 0x100 is 256 and 0300 is 3 x 64 = 192, so a decimal-only reader
    // fails here. The FileVersion line and the extra G field set this text apart from the older
    // form below, which ends at F.
    const QString v2 = write("v2.uff", "FileVersion: 2\nCols: 0x100 Rows: 0300 Header: 64 Type: 1 A: 0 B: 0 C: 0 Multi: 1\n"
                                       "D: 0 E: 0 F: 0 G: 0\n");
    const auto a = readUffDialogValues(v2);
    // Stops the test here, since reading through an empty optional is undefined.
    ASSERT_TRUE(a);
    EXPECT_EQ(a->imageColumns, 256);
    EXPECT_EQ(a->imageRows, 192);   // octal
    EXPECT_EQ(a->fileHeaderBytes, 64);
    EXPECT_EQ(a->dataType, 1);
    EXPECT_EQ(a->multiImage, 1);
    const QString v1 = write("v1.uff", "Cols: 64 Rows: 64 Header: 0 Type: 0 A: 0 B: 0 C: 0 Multi: 0 D: 0 E: 0 F: 0");
    const auto b = readUffDialogValues(v1);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->imageColumns, 64);
    EXPECT_EQ(b->multiImage, 0);
    // unreadable or short: no values, the dialog treats the format as single-image
    EXPECT_FALSE(readUffDialogValues(dir.filePath("missing.uff")));
    EXPECT_FALSE(readUffDialogValues(write("short.uff", "Cols: 64 Rows: 64")));
}

TEST(GEIFolderScan, CountsTheRunOverNumberedFolders)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The names rise by 20, the step handed to the scan, so 5, 25 and 45 form one run. Each folder
    // is filled from I.001 to I.999.
    for (const char* folder : {"005", "025", "045"}) {
        ASSERT_TRUE(QDir(root.path()).mkdir(folder));
        for (int i = 1; i <= 999; ++i) {
            QFile f(root.filePath(QString("%1/I.%2").arg(folder).arg(i, 3, 10, QLatin1Char('0'))));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    // 45 + 20 = 65 would be the next folder, but "065x" is not a plain number. The run has to end
    // before it, which the count of three visited folders confirms.
    ASSERT_TRUE(QDir(root.path()).mkdir("065x"));
    const QString first = root.filePath("005/I.025");
    const GEFolderScan scan = scanGEIFolders(first, 20);
    EXPECT_TRUE(scan.scanned);
    EXPECT_FALSE(scan.noFiles);
    EXPECT_EQ(scan.foldersVisited, 3);
    // On disk there are 3 x 999 = 2997 files; one fewer per folder is counted, 3 x 998 = 2994.
    EXPECT_EQ(scan.fileCount, 2994);   // the first listed file, I.001, lies below 25 in each folder
    const int slices = geImageNumber(first) - 1;
    EXPECT_EQ(slices, 24);
    // Integer division drops the incomplete rest: 124 x 24 = 2976, which leaves 18 files over.
    EXPECT_EQ(scan.fileCount / slices, 124);
    EXPECT_TRUE(scan.lastFolder.endsWith("/045/"));

    // a folder whose name is no number: no scan
    ASSERT_TRUE(QDir(root.path()).mkdir("run"));
    EXPECT_FALSE(scanGEIFolders(root.filePath("run/I.001"), 20).scanned);
    // an empty numbered folder: no files found
    ASSERT_TRUE(QDir(root.path()).mkdir("120"));
    // The two flags tell different failures apart: scanned is false for a folder name that is no
    // number, while noFiles is true for a numbered folder without files. I.001 is never created
    // here.
    const GEFolderScan empty = scanGEIFolders(root.filePath("120/I.001"), 20);
    EXPECT_TRUE(empty.scanned);
    EXPECT_TRUE(empty.noFiles);
}

#include "import/dialogs/create_project_values.h"
#include "import/import_globals.h"

TEST(CreateProjectDlgValues, CopiesIntoTheSettingsAndTheKeptValues)
{
    // Clears what an earlier test may have left, so the globals checked below were set by this
    // call.
    resetImportGlobals();
    CreateProjectDlgValues v;
    v.sourceType = "DICOM";
    v.bigEndian = false;
    v.delimiter = "_";
    v.namesAlphaSort = false;
    v.namesVolFixedSlicesContinuous = true;
    v.nrOfSlices = 25;
    v.nrOfVolumes = 200;
    v.skipVolumes = 2;
    v.firstFileNumber = "0012";
    v.firstVolumeNumber = "x";
    v.volumesInImage = "3 x 3";
    v.stcPrefix = "untitled-";
    v.yokogawaFile = true;
    ProjectCreationSettings s;
    // Passed in and changed by the call. Starting at 1 makes the 2 expected below proof that it
    // was written.
    int storage = 1;
    ASSERT_TRUE(applyCreateProjectDlgValues(v, s, storage));
    EXPECT_TRUE(s.createFMR);
    EXPECT_FALSE(s.createDMR);
    // The skipped volumes are already taken off: 200 - 2 = 198.
    EXPECT_EQ(s.createNrOfVolumes, 198);
    EXPECT_EQ(s.createNrOfSkippedVolumes, 2);
    EXPECT_EQ(s.createFirstFileNumber, 12);
    EXPECT_EQ(s.createFirstVolumeNumber, 0);   // not a number
    // The volumes along one side of the image, so "3 x 3" gives 3 and not 9.
    EXPECT_EQ(s.createVolumesPerImageSide, 3);
    EXPECT_EQ(s.createDataPrefix, "untitled");  // storage format 2 drops the "-"
    EXPECT_EQ(s.createDataExtension, "stc");
    EXPECT_EQ(storage, 2);
    EXPECT_EQ(s.createDicomLayout, 2);
    EXPECT_TRUE(s.createNamesVolFixedSlicesContinuous);
    EXPECT_EQ(g_CreateNamingScheme, 3);
    // Little-endian is stored as 1, not as 0.
    EXPECT_EQ(RawDataEndianType, 1);
    EXPECT_EQ(g_CreateProjectDelimiter, "_");
    EXPECT_EQ(g_CreateProjectSkipNVolumes, 2);

    // nothing left to convert
    v.nrOfVolumes = 2;
    // The 2 volumes less the 2 still skipped from above leave 0, which the call reports by
    // returning false.
    EXPECT_FALSE(applyCreateProjectDlgValues(v, s, storage));
    // a VMR keeps the storage format and the prefix
    v.fmr = false;
    v.vmr = true;
    int vmrStorage = 1;
    ProjectCreationSettings t;
    // The volume counts that refused the FMR are still in v, so this also shows that they do not
    // stop a VMR.
    EXPECT_TRUE(applyCreateProjectDlgValues(v, t, vmrStorage));
    EXPECT_EQ(vmrStorage, 1);
    EXPECT_EQ(t.createDataPrefix, "untitled-");
    resetImportGlobals();
}

TEST(MosaicProtocolLayout, TilesAndSliceSizeFromTheProtocol)
{
    struct Case {
        int slices, base, lines, columns, rows;
        // The smallest square grid that holds all slices: 33 and 36 both need 6 per side because 5
        // x 5 = 25 is too few, and 48 needs 7.
        int tiles, sliceColumns, sliceRows;
        bool interpolated;
    } cases[] = {
        {36, 64, 64, 384, 384, 6, 64, 64, false},
        {33, 64, 64, 384, 384, 6, 64, 64, false},
        {36, 64, 48, 384, 384, 6, 64, 64, false},    // rows 384 != 288, ratio 6 != 12: base resolution
        {36, 64, 48, 768, 768, 6, 128, 96, true},    // ratio 12 = 2 x 6: interpolated
        {48, 128, 128, 896, 896, 7, 128, 128, false},
    };
    for (const Case& c : cases) {
        // Slices and columns packed into one number, 36 and 384 showing as 36384. The first and
        // third rows share that value.
        SCOPED_TRACE(c.slices * 1000 + c.columns);
        const MosaicProtocolLayout m = mosaicLayoutFromProtocol(c.slices, c.base, c.lines, 0, c.columns, c.rows, 64);
        EXPECT_EQ(m.tilesPerRow, c.tiles);
        EXPECT_EQ(m.sliceColumns, c.sliceColumns);
        EXPECT_EQ(m.sliceRows, c.sliceRows);
        EXPECT_EQ(m.interpolated, c.interpolated);
        EXPECT_EQ(m.nrOfSlices, c.slices);
        // A volume count of 0 from the protocol means unknown and leaves the field unset; the 120
        // passed further down comes through.
        EXPECT_FALSE(m.nrOfVolumes);
        EXPECT_EQ(m.volumesPerImageSide, 1);
    }
    // no base resolution: the mosaic size stays; volumes from the protocol
    const MosaicProtocolLayout none = mosaicLayoutFromProtocol(16, 0, 0, 120, 256, 256, 64);
    EXPECT_FALSE(none.sliceColumns);
    EXPECT_FALSE(none.sliceRows);
    EXPECT_EQ(none.nrOfVolumes, 120);
    EXPECT_EQ(none.volumesPerImageSide, 1);   // 256 / 64 / 4
}
