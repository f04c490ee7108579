// Projects from scanner files that once gave wrong data without a word or an
// unclear refusal (data/scanner_cases.py makes them from pydicom's and
// nibabel's files, with the values expected from pydicom, nibabel and numpy):
// slice distance without the spacing tag, PAR/REC in the PAR's image order,
// float ANALYZE functional series, big-endian mosaics, file modes of what a
// creation writes, and refusals that name the file and the cause.

#include "document/cerebrix_zn_doc.h"
#include "foundation/safe_write.h"
#include "import/creation/creation_run.h"
#include "import/creation/project_creation.h"
#include "import/creation/script_creation.h"
#include "import/creation/staged_files.h"
#include "import/export/dicom_export.h"
#include "import/headers/analyze_export.h"
#include "import/headers/analyze_export_readers.h"
#include "import/headers/analyze_header.h"
#include "import/headers/dicom_header.h"
#include "import/headers/siemens_protocol.h"
#include "import/loaders/scanner_image.h"
#include "import/loaders/scanner_loaders.h"
#include "tests/import/creation/placement_judge.h"
#include "tests/import/import_test_support.h"

#include <QDir>
#include <QJsonArray>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>

#include <sys/stat.h>

namespace {

struct CasesTag {};

// The project kinds a DICOM series makes, and where each keeps its values.
enum class Made { Vmr, Fmr, Dmr };

class ScannerCasesTest : public PythonFixtureTest<CasesTag> {
protected:
    static void SetUpTestSuite() { runFixtureScript("scanner_cases.py"); }
    void SetUp() override
    {
        PythonFixtureTest<CasesTag>::SetUp();
        m_cwd = QDir::currentPath();
    }
    void TearDown() override
    {
        QDir::setCurrent(m_cwd);
        PythonFixtureTest<CasesTag>::TearDown();
    }
    static QString target(const QString& name)
    {
        QDir(dir->path()).mkpath(name);
        return fixture(name);
    }
    static bool emptyFolder(const QString& path)
    {
        return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty();
    }
    static void fill(CerebrixZnDoc& doc, const char* format, const QString& series, const QString& first,
                     const QString& out, int slices, int volumes, int side)
    {
        doc.createSourceFormat = QLatin1String(format);
        doc.createSourceFolder = fixture(series);
        doc.createFirstSourceFile = fixture(series + "/" + first);
        doc.createTargetFolder = out;
        doc.createNrOfSlices = slices;
        doc.createNrOfVolumes = volumes;
        doc.createImageColumns = doc.createImageRows = side;
        doc.createDataPrefix = QStringLiteral("run");
        doc.createDataExtension = QStringLiteral("stc");
        doc.createDelimiter = QStringLiteral("-");
        doc.createBytesPerPixel = 2;
    }
    // An FMR from mosaics of 48 tiles of 128 x 128 (896 x 896), a volume per file.
    static void fillMosaic(CerebrixZnDoc& doc, const QString& series, const QString& out, int volumes, int format)
    {
        doc.createFMR = true;
        doc.createMosaic = true;
        doc.DataStorageFormat = format;
        fill(doc, "DICOM", series, "m-1.dcm", out, 48, volumes, 896);
        doc.createSliceColumns = doc.createSliceRows = 128;
        doc.createVolumesPerImageSide = 1;
    }
    // A project of kind `made` from the series in the fixture's folder `series`
    // (first file `first`; `slices` slices of `columns` x `rows` pixels,
    // `volumes` volumes) into `out`: by the settings the creation takes, or
    // by those the script calls write. The script calls put an anatomical
    // project beside its sources; `scriptVmrToOut` sends it to `out` too.
    struct Creation {
        Made made;
        bool script;
        const char* format;
        QString series, first, out;
        int slices, volumes, columns, rows;
        bool scriptVmrToOut = true;
    };
    // False when the script calls refuse the run.
    bool fillCreation(CerebrixZnDoc& doc, const Creation& c) const
    {
        if (!c.script) {
            doc.createVMR = c.made == Made::Vmr;
            doc.createFMR = c.made == Made::Fmr;
            doc.createDMR = c.made == Made::Dmr;
            doc.DataStorageFormat = 2;
            fill(doc, c.format, c.series, c.first, c.out, c.slices, c.volumes, c.rows);
            doc.createImageColumns = c.columns;
            return true;
        }
        if (c.made == Made::Vmr) {
            ScriptImageCreation sc;
            sc.fileType = QLatin1String(c.format);
            sc.firstFile = fixture(c.series + "/" + c.first);
            sc.nrOfSlices = c.slices;
            sc.xRes = c.columns;
            sc.yRes = c.rows;
            fillScriptImageCreation(doc, sc, m_cwd);
            if (c.scriptVmrToOut)
                doc.createTargetFolder = c.out;
            return true;
        }
        ScriptFMRCreation sc;
        sc.fileType = QLatin1String(c.format);
        sc.firstFile = fixture(c.series + "/" + c.first);
        sc.nrOfVolumes = c.volumes;
        sc.nrOfSlices = c.slices;
        sc.stcPrefix = QStringLiteral("run");
        sc.xRes = c.columns;
        sc.yRes = c.rows;
        sc.targetFolder = c.out;
        return fillScriptFMRCreation(doc, doc.DataStorageFormat, sc, m_cwd);
    }
    QString m_cwd;
};

QList<QByteArray> lines(const QString& path)
{
    return fileBytes(path).split('\n');
}

std::vector<std::int16_t> rawI16(const QString& path)
{
    const std::vector<std::uint16_t> u = rawU16(path);
    return std::vector<std::int16_t>(u.begin(), u.end());
}

// Slice s of each volume of the fixture's mosaics is tile s of its pattern.
bool tileEquals(const std::uint16_t* values, int s)
{
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const int Y = (s / 7) * 128 + y, X = (s % 7) * 128 + x;
            if (values[y * 128 + x] != std::uint16_t((Y * 7 + X * 13) % 3000 + 1))
                return false;
        }
    return true;
}

// Tiles of the slice data in `out` (run.stc, or run<s>.stc after its 128 x 128
// header) that are not tile s of the pattern; -1 when a file has the wrong size.
int wrongMosaicTiles(const QString& out, int format, int volumes)
{
    constexpr size_t kTile = 128 * 128;
    const std::vector<std::uint16_t> all = format == 2 ? rawU16(QDir(out).filePath("run.stc")) : std::vector<std::uint16_t>();
    if (format == 2 && all.size() != 48 * size_t(volumes) * kTile)
        return -1;
    int wrong = 0;
    for (int s = 0; s < 48; ++s) {
        // Into `all` only when it holds the data: no offset from an empty vector's null.
        const std::uint16_t* slice = nullptr;
        std::vector<std::uint16_t> own;
        if (format == 2) {
            slice = all.data() + size_t(s) * size_t(volumes) * kTile;
        } else {
            own = rawU16(QDir(out).filePath(QStringLiteral("run%1.stc").arg(s + 1)));
            if (own.size() != 2 + size_t(volumes) * kTile)
                return -1;
            wrong += own[0] == 128 && own[1] == 128 ? 0 : 1;
            slice = own.data() + 2;
        }
        for (int v = 0; v < volumes; ++v)
            wrong += tileEquals(slice + size_t(v) * kTile, s) ? 0 : 1;
    }
    return wrong;
}

TEST_F(ScannerCasesTest, SlicesWithoutTheSpacingTagAreAsFarApartAsTheirPositions)
{
    const struct {
        const char* series;
    } cases[] = {{"nospacing_axial"}, {"nospacing_oblique"}, {"nothickness"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.series);
        const QJsonObject r = reference[c.series].toObject();
        const double distance = r["distance"].toDouble();
        const double thickness = r["thickness"].toDouble();
        // Anatomical: the voxel's third side is the slice distance, never 0.
        CerebrixZnDoc vmr;
        vmr.createVMR = true;
        fill(vmr, "DICOM", c.series, "s-1.dcm", target(QStringLiteral("%1_vmr").arg(c.series)), 5, 1, 64);
        ASSERT_TRUE(vmr.createProject(false)) << rec.lastMessageText().toStdString();
        EXPECT_TRUE(vmr.VoxelResolutionVerified);
        EXPECT_NEAR(vmr.VoxelSizeZ, distance, 1e-3);
        EXPECT_NEAR(vmr.SliceThickness, thickness, 1e-3);
        // Functional: thickness from its tag, the gap the rest of the distance.
        CerebrixZnDoc fmr;
        fmr.createFMR = true;
        const QString out = target(QStringLiteral("%1_fmr").arg(c.series));
        fill(fmr, "DICOM", c.series, "s-1.dcm", out, 5, 1, 64);
        ASSERT_TRUE(fmr.createProject(false)) << rec.lastMessageText().toStdString();
        EXPECT_TRUE(fmr.VoxelResolutionVerified);
        EXPECT_NEAR(fmr.SliceThickness, thickness, 1e-3);
        EXPECT_NEAR(fmr.SliceGap, distance - thickness, 1e-3);
        const QList<QByteArray> pos = lines(QDir(out).filePath("untitled_FMR.pos"));
        ASSERT_EQ(pos.size(), 23);
        EXPECT_NEAR(pos[19].mid(18).toDouble(), thickness, 1e-3) << pos[19].toStdString();
        EXPECT_NEAR(pos[20].mid(18).toDouble(), distance - thickness, 1e-3) << pos[20].toStdString();
    }
}

TEST_F(ScannerCasesTest, SliceCentresLieHalfTheImageFromTheFirstPixelsCentre)
{
    // Pixel spacing 0.75 x 0.5 mm, axial and oblique: the slice position
    // file, the project's position record and the anatomical one all hold
    // the centres pydicom's ImagePositionPatient gives.
    for (const char* series : {"nospacing_axial", "nospacing_oblique"}) {
        SCOPED_TRACE(series);
        const QJsonObject r = reference[series].toObject();
        const QJsonArray first = r["first"].toArray(), last = r["last"].toArray();
        CerebrixZnDoc fmr;
        fmr.createFMR = true;
        const QString out = target(QStringLiteral("%1_centres").arg(series));
        fill(fmr, "DICOM", series, "s-1.dcm", out, 5, 1, 64);
        ASSERT_TRUE(fmr.createProject(false)) << rec.lastMessageText().toStdString();
        const QList<QByteArray> pos = lines(QDir(out).filePath("untitled_FMR.pos"));
        ASSERT_EQ(pos.size(), 23);
        const PositionBlock& p = fmr.FunctionalPosition;
        const float fromRecord[6] = {p.Slice1CenterX, p.Slice1CenterY, p.Slice1CenterZ,
                                     p.SliceNCenterX, p.SliceNCenterY, p.SliceNCenterZ};
        CerebrixZnDoc vmr;
        vmr.createVMR = true;
        fill(vmr, "DICOM", series, "s-1.dcm", target(QStringLiteral("%1_centres_vmr").arg(series)), 5, 1, 64);
        ASSERT_TRUE(vmr.createProject(false)) << rec.lastMessageText().toStdString();
        const PositionBlock& a = vmr.AnatomicalPosition;
        const float fromVolume[6] = {a.Slice1CenterX, a.Slice1CenterY, a.Slice1CenterZ,
                                     a.SliceNCenterX, a.SliceNCenterY, a.SliceNCenterZ};
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(k);
            const double want = (k < 3 ? first : last)[k % 3].toDouble();
            // Six decimals in the file, single precision in the records.
            EXPECT_NEAR(pos[3 + k].mid(18).toDouble(), want, 2e-5) << pos[3 + k].toStdString();
            EXPECT_NEAR(fromRecord[k], want, 2e-5);
            EXPECT_NEAR(fromVolume[k], want, 2e-5);
        }
    }
}

// The DICOM copies of a volume in `folder` (named "*_export.dcm") by
// pydicom: 1 where the copies, in the order of their places along the slice
// normal, hold the volume's slices (red x 16 of the grey values), their
// modality LUT gives their pixels and their series number is not their
// sources'.
const char* kDicomCopiesView = R"(
import glob, sys
import numpy as np
import pydicom
from pydicom.pixel_data_handlers.util import apply_modality_lut
folder, volume, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
want = np.fromfile(volume, dtype=np.uint8).reshape(n, 64, 64).astype(np.int64) * 16
copies = [pydicom.dcmread(f) for f in glob.glob(folder + "/*_export.dcm")]
sources = [f for f in glob.glob(folder + "/*") if not f.endswith("_export.dcm") and open(f, "rb").read(132)[128:] == b"DICM"]
source = pydicom.dcmread(sources[0])
row, col = (np.array(v, float) for v in (copies[0].ImageOrientationPatient[:3], copies[0].ImageOrientationPatient[3:]))
copies.sort(key=lambda ds: float(np.dot(np.array(ds.ImagePositionPatient, float), np.cross(row, col))))
ok = len(copies) == n and all(np.array_equal(ds.pixel_array, want[k]) for k, ds in enumerate(copies))
ok = ok and all(np.array_equal(apply_modality_lut(ds.pixel_array, ds), ds.pixel_array) for ds in copies)
print(int(ok and all(int(ds.SeriesNumber) != int(source.SeriesNumber) for ds in copies)))
)";

// Outside files through every kind of project a DICOM series makes and the
// export of the volume: each slice's values as pydicom reads them (unsigned
// above 32767 kept, the bits above High Bit not taken), in the place the
// slice has (slices named by UID or numbered across two series, volumes of
// a series named by UID), and the DICOM copies of the volume in their
// sources' places.
TEST_F(ScannerCasesTest, OutsideSeriesKeepTheirValuesAndPlacesInEveryProjectAndExport)
{
    // Each through the settings the creation takes and through those the
    // script calls write (the dialog and the wizard: the import dialogs' GUI
    // test, on the same series).
    enum class Route { Settings, Script };
    for (const OutsideSeries& row : kOutsideSeries) {
        for (const auto& [made, route] : {std::pair{Made::Vmr, Route::Settings}, std::pair{Made::Fmr, Route::Settings},
                                          std::pair{Made::Dmr, Route::Settings}, std::pair{Made::Vmr, Route::Script},
                                          std::pair{Made::Fmr, Route::Script}}) {
            if (made == Made::Vmr && row.volumes > 1)
                continue;   // one volume per anatomical project
            SCOPED_TRACE(testing::Message() << row.series << " as " << int(made) << " through route " << int(route));
            // A copy of the series: the export writes beside its sources.
            const QString name = QStringLiteral("%1_%2_%3").arg(row.series).arg(int(made)).arg(int(route));
            const QString series = fixture(name + "_in");
            // Files named by UID come as a store delivers them, without an extension, to the script route.
            const bool bare = !*row.first && route == Route::Script;
            ASSERT_TRUE(copyOutsideSeries(row, dir->path(), series, bare));
            const QString first = bare ? outsideSeriesFirst(row, reference).chopped(4) : outsideSeriesFirst(row, reference);
            const QString out = target(name + "_out");
            CerebrixZnDoc doc;
            ASSERT_TRUE(fillCreation(doc, {.made = made, .script = route == Route::Script, .format = "DICOM",
                                           .series = name + "_in", .first = first, .out = out,
                                           .slices = row.slices, .volumes = row.volumes, .columns = 64, .rows = 64,
                                           .scriptVmrToOut = false}));
            if (route == Route::Script && made != Made::Vmr)
                ASSERT_EQ(doc.DataStorageFormat, 2);
            ASSERT_TRUE(doc.createProject(false)) << rec.lastMessageText().toStdString();
            resetImportGlobals();
            QDir::setCurrent(m_cwd);
            const std::vector<std::uint16_t> got =
                made == Made::Vmr ? std::vector<std::uint16_t>(doc.V16Data.begin(), doc.V16Data.end())
                                  : rawU16(QDir(out).filePath("run.stc"));
            EXPECT_EQ(wrongOutsideImages(row, dir->path(), got), 0);
            // The slice distance the positions give, whatever a spacing tag says.
            EXPECT_NEAR(made == Made::Vmr ? doc.VoxelSizeZ : doc.SliceThickness + doc.SliceGap, row.distance, 1e-4);
            if (made != Made::Vmr)
                continue;
            // The volume back into copies of its sources.
            ASSERT_EQ(doc.VMRData.size(), size_t(4096) * row.slices);
            DicomExportColours grey;
            for (int v = 0; v < 256; ++v)
                grey.greyRed[size_t(v)] = v;
            ASSERT_TRUE(exportVolumeIntoDicomCopies({doc.VMRData.data(), 64, 64, row.slices}, grey,
                                                    QDir(series).filePath(first), QStringLiteral("_export.dcm")))
                << rec.lastMessageText().toStdString();
            const QString volume = QDir(out).filePath("volume.u8");
            QString why;
            ASSERT_TRUE(saveBytesSafely(volume, QByteArray(reinterpret_cast<const char*>(doc.VMRData.data()),
                                                           qsizetype(doc.VMRData.size())),
                                        why));
            EXPECT_EQ(referenceNumbers(QString::fromLatin1(kDicomCopiesView),
                                       {series, volume, QString::number(row.slices)}),
                      std::vector<double>{1.0});
        }
    }
    EXPECT_EQ(reference["unsigned_vmr"].toObject()["above32767"].toInt(), 2384);
}

TEST_F(ScannerCasesTest, AStackWithASliceMissingIsRefusedWithTheGap)
{
    CerebrixZnDoc vmr;
    vmr.createVMR = true;
    const QString out = target("uneven_out");
    fill(vmr, "DICOM", "uneven", "g-1.dcm", out, 6, 1, 64);
    EXPECT_FALSE(vmr.createProject(false));
    const QString shown = rec.lastMessageText();
    EXPECT_TRUE(shown.contains(QLatin1String("evenly spaced series of 6 slices"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QLatin1String("\"g-3.dcm\" and \"g-4.dcm\" lie 4.000 mm apart")))
        << shown.toStdString();
    EXPECT_TRUE(emptyFolder(out));
}

// Series in which one image breaks a rule, each named by UIDs: every kind of
// project, through the settings and the script calls, refuses it naming the
// file and leaves nothing behind.
TEST_F(ScannerCasesTest, AnImageThatBreaksTheSeriesRulesRefusesTheSeriesNamingIt)
{
    const struct {
        const char* series;
        int slices, volumes;
        const char* message;   // %1: the breaking file's name
    } cases[] = {
        {"rules_no_position", 6, 1, "\"%1\" gives no Image Position (Patient) (0020,0032)."},
        {"rules_nan_position", 6, 1,
         "%1\" gives Image Position (Patient) (0020,0032) as a value that is not a finite number!"},
        {"rules_zero_orientation", 6, 1,
         "\"%1\" gives an Image Orientation (Patient) (0020,0037) whose row and column make no plane."},
        {"rules_parallel_orientation", 6, 1,
         "\"%1\" gives an Image Orientation (Patient) (0020,0037) whose row and column make no plane."},
        {"rules_instance_2_31", 6, 1,
         "\"%1\" gives an Instance Number (0020,0013) outside the range of 32-bit numbers."},
        {"rules_other_series_volume", 3, 3, "belongs to another series."},
    };
    for (const auto& c : cases) {
        const QJsonObject r = reference[c.series].toObject();
        QString message = QString::fromLatin1(c.message);
        if (message.contains(QLatin1String("%1")))
            message = message.arg(r["bad"].toString());
        for (const Made made : {Made::Vmr, Made::Fmr, Made::Dmr}) {
            for (const bool script : {false, true}) {
                if ((made == Made::Vmr) != (c.volumes == 1) || (script && made == Made::Dmr))
                    continue;
                SCOPED_TRACE(testing::Message() << c.series << " as " << int(made) << (script ? " by script" : ""));
                const QString out = target(QStringLiteral("%1_%2_%3_out").arg(c.series).arg(int(made)).arg(script));
                CerebrixZnDoc doc;
                ASSERT_TRUE(fillCreation(doc, {.made = made, .script = script, .format = "DICOM",
                                               .series = c.series, .first = r["first"].toString(), .out = out,
                                               .slices = c.slices, .volumes = c.volumes, .columns = 64, .rows = 64}));
                rec.clear();
                EXPECT_FALSE(doc.createProject(false));
                resetImportGlobals();
                QDir::setCurrent(m_cwd);
                EXPECT_TRUE(rec.lastMessageText().contains(message)) << rec.lastMessageText().toStdString();
                EXPECT_TRUE(emptyFolder(out));
            }
        }
    }
}

// nibabel's view of a pair: the brightest voxel's RAS millimetres with the
// orientation file and as a reader without it places it (ANALYZE's own
// axes about the volume's centre), then the voxels turned by nibabel into
// the program's axes (posterior, inferior, left; x fastest).
const char* kPairView = R"(
import sys, warnings
import numpy as np
import nibabel as nib
warnings.simplefilter("ignore")
base = sys.argv[1]
img, plain = nib.load(base + ".hdr"), nib.AnalyzeImage.load(base + ".hdr")
d = np.asanyarray(plain.dataobj)
d = d.reshape(d.shape[:3])
at = np.unravel_index(int(np.argmax(d)), d.shape)
print(*nib.affines.apply_affine(img.affine, at))
print(*nib.affines.apply_affine(plain.affine, at))
turn = nib.orientations.ornt_transform(nib.io_orientation(img.affine), nib.orientations.axcodes2ornt("PIL"))
print(*nib.orientations.apply_orientation(d, turn).ravel(order="F").astype(float))
)";

// The header of a pair as it is stored.
bool storedHeader(const QString& hdr, dsr& h)
{
    QFile file(hdr);
    QString order;
    return file.open(QIODevice::ReadOnly) && readAnalyzeHeaderBytes(file.read(348), order, h);
}

// A VMR from an ANALYZE pair of columns x rows x slices voxels.
void requestAnalyzeVmr(CerebrixZnDoc& doc, const QString& hdr, const QString& out, int columns, int rows, int slices,
                       int bytes)
{
    doc.createVMR = true;
    doc.createSourceFormat = QStringLiteral("ANALYZE");
    doc.createSourceFolder = QFileInfo(hdr).absolutePath();
    doc.createFirstSourceFile = hdr;
    doc.createTargetFolder = out;
    doc.createNrOfSlices = slices;
    doc.createImageColumns = columns;
    doc.createImageRows = rows;
    doc.createBytesPerPixel = bytes;
}

// VMRs from scanner stacks of every orientation exported as ANALYZE pairs:
// nibabel puts the marker where the headers put it, a reader without the
// orientation file on the same side of the centre; the pair read back
// comes in the program's axes as nibabel turns it.
TEST_F(ScannerCasesTest, VmrAnalyzeExportsPutTheMarkerWhereTheScannerPutIt)
{
    for (const char* series : {"sag_left_to_right", "sag_right_to_left", "axial_up", "coronal_back"}) {
        SCOPED_TRACE(series);
        const QJsonObject r = reference[series].toObject();
        // nibabel's view of the exported pair `base`: its marker where the
        // headers put it, and as far from the centre.
        const auto viewPair = [&](const QString& base, std::vector<std::vector<double>>& lines) {
            lines = referenceLines(QString::fromLatin1(kPairView), {base});
            ASSERT_EQ(lines.size(), 3u);
            ASSERT_EQ(lines[0].size(), 3u);
            ASSERT_EQ(lines[1].size(), 3u);
            for (int a = 0; a < 3; ++a) {
                const double marker = r["marker"].toArray()[a].toDouble();
                EXPECT_NEAR(lines[0][size_t(a)], marker, 1e-3) << a;
                EXPECT_NEAR(lines[1][size_t(a)], marker - r["centre"].toArray()[a].toDouble(), 1e-3) << a;
            }
        };
        const QString out = target(QStringLiteral("%1_export").arg(series));
        CerebrixZnDoc vmr;
        vmr.createVMR = true;
        fill(vmr, "DICOM", series, "m-1.dcm", out, 5, 1, 64);
        ASSERT_TRUE(vmr.createProject(false)) << rec.lastMessageText().toStdString();
        ASSERT_EQ(vmr.saveVMRFile(), 1);
        exportToAnalyze(vmr.FileName, QDir(out).filePath("anat"), false);
        QDir::setCurrent(m_cwd);
        std::vector<std::vector<double>> lines;
        ASSERT_NO_FATAL_FAILURE(viewPair(QDir(out).filePath("anat"), lines));
        if (QLatin1String(series) == QLatin1String("sag_left_to_right")) {
            EXPECT_LT(lines[0][0], 0.0);   // the subject's left
        }

        // The functional project of the same series, exported: nibabel places
        // its marker there too (through the orientation file).
        installAnalyzeExportReaders();
        CerebrixZnDoc fmr;
        fmr.createFMR = true;
        fmr.DataStorageFormat = 2;
        const QString functional = target(QStringLiteral("%1_fmr_export").arg(series));
        fill(fmr, "DICOM", series, "m-1.dcm", functional, 5, 1, 64);
        ASSERT_TRUE(fmr.createProject(false)) << rec.lastMessageText().toStdString();
        ASSERT_EQ(fmr.saveFMRFile(), 1) << rec.lastMessageText().toStdString();
        exportToAnalyze(fmr.FileName, QDir(functional).filePath("run"), false);
        QDir::setCurrent(m_cwd);
        g_AnalyzeExportReaders = {};
        std::vector<std::vector<double>> f;
        ASSERT_NO_FATAL_FAILURE(viewPair(QDir(functional).filePath("run_0001"), f));
        // The pair made into a functional project again: its slice data as they were.
        CerebrixZnDoc fmrAgain;
        fmrAgain.createFMR = true;
        fmrAgain.DataStorageFormat = 2;
        const QString functionalAgain = target(QStringLiteral("%1_fmr_again").arg(series));
        dsr stored;
        ASSERT_TRUE(storedHeader(QDir(functional).filePath("run_0001.hdr"), stored));
        fill(fmrAgain, "ANALYZE", QDir(dir->path()).relativeFilePath(functional), "run_0001.hdr", functionalAgain,
             stored.dime.dim[3], 1, 64);
        fmrAgain.createImageColumns = stored.dime.dim[1];
        fmrAgain.createImageRows = stored.dime.dim[2];
        fmrAgain.createDelimiter = QStringLiteral("_");
        ASSERT_TRUE(fmrAgain.createProject(false)) << rec.lastMessageText().toStdString();
        QDir::setCurrent(m_cwd);
        const std::vector<std::uint16_t> before = rawU16(QDir(functional).filePath("run.stc"));
        ASSERT_EQ(before.size(), size_t(64 * 64 * 5));
        EXPECT_EQ(rawU16(QDir(functionalAgain).filePath("run.stc")), before);

        // Read back: the volume as it was (turned back by the orientation
        // file), and the position record the scanner's.
        CerebrixZnDoc back;
        const QString again = target(QStringLiteral("%1_again").arg(series));
        dsr h;
        ASSERT_TRUE(storedHeader(QDir(out).filePath("anat.hdr"), h));
        requestAnalyzeVmr(back, QDir(out).filePath("anat.hdr"), again, h.dime.dim[1], h.dime.dim[2], h.dime.dim[3], 1);
        ASSERT_TRUE(back.createProject(false)) << rec.lastMessageText().toStdString();
        QDir::setCurrent(m_cwd);
        // The pair holds the 8-bit volume.
        EXPECT_EQ(back.V16Data, GrowingVolume<std::uint16_t>(vmr.VMRData.begin(), vmr.VMRData.end()));
        const PositionBlock &p = back.AnatomicalPosition, &q = vmr.AnatomicalPosition;
        EXPECT_EQ(p.PosInfosVerified, 1);
        const float got[12] = {p.Slice1CenterX, p.Slice1CenterY, p.Slice1CenterZ, p.SliceNCenterX, p.SliceNCenterY,
                               p.SliceNCenterZ, p.RowDirX, p.RowDirY, p.RowDirZ, p.ColDirX, p.ColDirY, p.ColDirZ};
        const float want[12] = {q.Slice1CenterX, q.Slice1CenterY, q.Slice1CenterZ, q.SliceNCenterX, q.SliceNCenterY,
                                q.SliceNCenterZ, q.RowDirX, q.RowDirY, q.RowDirZ, q.ColDirX, q.ColDirY, q.ColDirZ};
        for (int k = 0; k < 12; ++k)
            EXPECT_NEAR(got[k], want[k], 1e-4) << k;
    }
}

// An exported pair beside dcm2niix's NIfTI of the same series, both read by
// nibabel: the distance in mm of the two markers (the brightest voxel), how
// far dcm2niix's voxel centres fall from our grid's (in voxels), the voxels
// whose values differ or lie outside our grid, the steps down of our values
// taken in the order of dcm2niix's (an 8-bit volume keeps their order), and
// the count of our distinct values.
const char* kDcm2niixJudge = R"(
import sys, warnings
import numpy as np
import nibabel as nib
warnings.simplefilter("ignore")
ours, theirs = nib.load(sys.argv[1] + ".hdr"), nib.load(sys.argv[2])
stored = len(sys.argv) > 3   # a series without a marker, compared in its stored values
a = np.asanyarray(ours.dataobj).astype(float)
a = a.reshape(a.shape[:3])
b = (theirs.dataobj.get_unscaled() if stored else np.asanyarray(theirs.dataobj)).astype(float)
b = b.reshape(b.shape[:3])
marker = lambda img, d: nib.affines.apply_affine(img.affine, np.unravel_index(int(np.argmax(d)), d.shape))
distance = 0.0 if stored else float(np.linalg.norm(marker(ours, a) - marker(theirs, b)))
m = np.linalg.inv(ours.affine) @ theirs.affine
at = m[:3, :3] @ np.indices(b.shape).reshape(3, -1) + m[:3, 3:4]
grid = np.rint(at).astype(int)
inside = np.all((grid >= 0) & (grid < np.array(a.shape)[:, None]), axis=0)
ra, rb = a[tuple(grid[:, inside])], b.reshape(-1)[inside]
wrong = int((~inside).sum()) + int((ra != rb).sum())
ranked = ra[np.lexsort((ra, rb))]   # ours in the order of dcm2niix's values
print(distance, float(np.abs(at - np.rint(at)).max()), wrong, int((np.diff(ranked) < 0).sum()), len(np.unique(ra)))
)";

// Every form of series a scanner or a store writes (axial, sagittal, coronal
// both ways, oblique, off the centre, non-square (by an even and an odd
// count: a functional one framed in a square), named by UIDs, two series
// in one folder, a gap, a spacing tag that disagrees with the positions),
// made into a VMR and an FMR through the settings and the script calls and
// exported: nibabel finds the marker where it finds it in dcm2niix's NIfTI of
// the same files, dcm2niix's voxels on the export's grid, and the FMR's
// values as dcm2niix's. Each project's own voxels (the VMR's 16-bit volume,
// the slice data of the FMR and of a DMR) hold dcm2niix's values where its
// position record puts them; so do a PAR/REC's projects and each volume of
// a diffusion series of three. Series with an image that breaks a rule are refused
// (AnImageThatBreaksTheSeriesRulesRefusesTheSeriesNamingIt).
TEST_F(ScannerCasesTest, EverySeriesFormLandsWhereDcm2niixPutsIt)
{
    const struct {
        const char* form;
        int columns;   // of 64 rows
    } forms[] = {{"axial", 64},     {"sagittal", 64},       {"coronal_back", 64}, {"coronal_front", 64},
                 {"oblique", 64},   {"off_centre", 64},     {"non_square", 48},   {"odd_non_square", 47},
                 {"uid_named", 64}, {"two_series", 64},     {"gap", 64},          {"tag_disagrees", 64}};
    if (!reference.contains(QLatin1String("judged_axial")))
        GTEST_SKIP() << "dcm2niix is needed";
    installAnalyzeExportReaders();
    std::vector<QStringList> placed;   // each project's own voxels and position record, judged at the end
    std::vector<std::string> what;
    // The project's own voxels (the VMR's 16-bit volume, the slice data)
    // where its position record puts them, against dcm2niix's NIfTI `nii`.
    const auto judgeOwn = [&](const std::string& route, const CerebrixZnDoc& doc, Made made, const QString& out,
                              const QString& nii) {
        what.push_back(route);
        if (made == Made::Vmr) {
            const std::array<int, 3> dims{doc.ResolutionX, doc.ResolutionY, doc.DimZ};
            placed.push_back(judgeArgs(nii, saveRaw(QDir(out).filePath("v16.raw"), doc.V16Data), "u2", dims,
                                       projectAffine(doc.AnatomicalPosition, dims,
                                                     {doc.VoxelSizeX, doc.VoxelSizeY, doc.VoxelSizeZ})));
        } else {
            const std::array<int, 3> dims{doc.ResolutionX, doc.ResolutionY, doc.NrOfSlices};
            placed.push_back(judgeArgs(nii, QDir(out).filePath("run.stc"), "i2", dims,
                                       projectAffine(doc.FunctionalPosition, dims,
                                                     {doc.InplaneResolutionX, doc.InplaneResolutionY,
                                                      doc.SliceThickness + doc.SliceGap})));
        }
    };
    for (const auto& [form, columns] : forms) {
        const QString series = QStringLiteral("judged_%1").arg(QLatin1String(form));
        const QString first = reference[series].toObject()["first"].toString();
        for (const Made made : {Made::Vmr, Made::Fmr, Made::Dmr}) {
            for (const bool script : {false, true}) {
                if (made == Made::Dmr && script)
                    continue;   // the script calls make no diffusion project
                const bool functional = made != Made::Vmr;
                const std::string route = std::string(form) + (made == Made::Vmr ? " VMR" : made == Made::Fmr ? " FMR" : " DMR") +
                                          (script ? " by script" : "");
                SCOPED_TRACE(route);
                const QString out =
                    target(QStringLiteral("%1_%2_%3_judged").arg(series).arg(int(made)).arg(script));
                CerebrixZnDoc doc;
                ASSERT_TRUE(fillCreation(doc, {.made = made, .script = script, .format = "DICOM", .series = series,
                                               .first = first, .out = out, .slices = 5, .volumes = 1,
                                               .columns = columns, .rows = 64}));
                ASSERT_TRUE(doc.createProject(false)) << rec.lastMessageText().toStdString();
                QDir::setCurrent(m_cwd);
                judgeOwn(route, doc, made, out, fixture(series + ".nii"));
                if (made == Made::Dmr) {
                    resetImportGlobals();
                    continue;   // no ANALYZE export of a diffusion project
                }
                if (functional) {
                    ASSERT_EQ(doc.saveFMRFile(), 1) << rec.lastMessageText().toStdString();
                } else {
                    ASSERT_EQ(doc.saveVMRFile(), 1);
                }
                const QString pair = QDir(out).filePath(QStringLiteral("judged"));
                exportToAnalyze(doc.FileName, pair, false);
                resetImportGlobals();
                QDir::setCurrent(m_cwd);
                const std::vector<double> judged = referenceNumbers(
                    QString::fromLatin1(kDcm2niixJudge),
                    {functional ? pair + QStringLiteral("_0001") : pair, fixture(series + ".nii")});
                ASSERT_EQ(judged.size(), 5u);
                EXPECT_LT(judged[0], 0.01);    // mm between the markers
                EXPECT_LT(judged[1], 1e-3);    // dcm2niix's voxels off our grid
                if (functional)
                    EXPECT_EQ(judged[2], 0.0);   // values
                EXPECT_EQ(judged[3], 0.0);       // the VMR's 8-bit values in the order of dcm2niix's
                EXPECT_GT(judged[4], 100.0);
            }
        }
    }
    g_AnalyzeExportReaders = {};
    // A PAR/REC through the anatomical, the functional and the diffusion
    // creation, by the settings and the script calls.
    const int parSlices = reference["judged_par"].toObject()["slices"].toInt();
    for (const auto& [made, script] : {std::pair{Made::Vmr, false}, std::pair{Made::Fmr, false},
                                       std::pair{Made::Dmr, false}, std::pair{Made::Vmr, true},
                                       std::pair{Made::Fmr, true}}) {
        const std::string route = std::string(made == Made::Vmr ? "PAR/REC VMR" : made == Made::Fmr ? "PAR/REC FMR" : "PAR/REC DMR") +
                                  (script ? " by script" : "");
        SCOPED_TRACE(route);
        const QString out = target(QStringLiteral("judged_par_%1_%2").arg(int(made)).arg(script));
        CerebrixZnDoc doc;
        ASSERT_TRUE(fillCreation(doc, {.made = made, .script = script, .format = "PHILIPS_REC",
                                       .series = QStringLiteral("judged_par"), .first = QStringLiteral("judged_par.REC"),
                                       .out = out, .slices = parSlices, .volumes = 1, .columns = 16, .rows = 16}));
        ASSERT_TRUE(doc.createProject(false)) << rec.lastMessageText().toStdString();
        QDir::setCurrent(m_cwd);
        judgeOwn(route, doc, made, out, fixture("judged_par.nii"));
        resetImportGlobals();
    }
    // A diffusion series of three volumes as a DMR (and as an FMR): each
    // volume of its slice data where dcm2niix puts that volume.
    for (const Made made : {Made::Dmr, Made::Fmr}) {
        SCOPED_TRACE(int(made));
        const QString out = target(QStringLiteral("judged_diffusion_%1").arg(int(made)));
        CerebrixZnDoc doc;
        doc.createFMR = made == Made::Fmr;
        doc.createDMR = made == Made::Dmr;
        doc.DataStorageFormat = 2;
        fill(doc, "DICOM", "judged_diffusion", "m-1.dcm", out, 5, 3, 64);
        ASSERT_TRUE(doc.createProject(false)) << rec.lastMessageText().toStdString();
        QDir::setCurrent(m_cwd);
        resetImportGlobals();
        // Slice after slice, the volumes inside each.
        const std::vector<std::uint16_t> all = rawU16(QDir(out).filePath("run.stc"));
        ASSERT_EQ(all.size(), size_t(64) * 64 * 5 * 3);
        for (int v = 0; v < 3; ++v) {
            std::vector<std::uint16_t> volume;
            for (int z = 0; z < 5; ++z) {
                const auto from = all.begin() + std::ptrdiff_t((size_t(z) * 3 + size_t(v)) * 64 * 64);
                volume.insert(volume.end(), from, from + 64 * 64);
            }
            const std::array<int, 3> dims{doc.ResolutionX, doc.ResolutionY, doc.NrOfSlices};
            what.push_back((made == Made::Dmr ? "diffusion DMR volume " : "diffusion FMR volume ") + std::to_string(v));
            placed.push_back(judgeArgs(fixture(QStringLiteral("judged_diffusion_%1.nii").arg(v)),
                                       saveRaw(QDir(out).filePath(QStringLiteral("volume%1.raw").arg(v)), volume),
                                       "u2", dims,
                                       projectAffine(doc.FunctionalPosition, dims,
                                                     {doc.InplaneResolutionX, doc.InplaneResolutionY,
                                                      doc.SliceThickness + doc.SliceGap})));
        }
    }
    const auto results = referenceLinesOfRuns(QString::fromLatin1(kPlacementJudge), placed);
    ASSERT_EQ(results.size(), placed.size());
    for (size_t k = 0; k < results.size(); ++k) {
        SCOPED_TRACE(what[k]);
        ASSERT_EQ(results[k].size(), 1u);
        ASSERT_EQ(results[k][0].size(), 3u);
        EXPECT_LE(results[k][0][0], 0.01);   // mm from where dcm2niix puts the voxel
        EXPECT_EQ(results[k][0][1], 0.0);    // values off or outside
        EXPECT_GE(results[k][0][2], 16.0 * 16 * 40);   // voxels compared
    }
}

// A mosaic FMR through the settings and the script calls, exported: its
// slices on dcm2niix's grid of the same mosaics (each tile's centre by the
// pixel-centre rule), and their stored values dcm2niix's.
TEST_F(ScannerCasesTest, MosaicFmrsLandWhereDcm2niixPutsThem)
{
    if (!QFileInfo::exists(fixture("judged_mosaic.nii")))
        GTEST_SKIP() << "dcm2niix is needed";
    installAnalyzeExportReaders();
    for (const bool script : {false, true}) {
        SCOPED_TRACE(script ? "by script" : "by the settings");
        const QString out = target(QStringLiteral("mosaic_judged_%1").arg(script));
        CerebrixZnDoc doc;
        if (!script) {
            fillMosaic(doc, "mosaic_onescale", out, 2, 2);
        } else {
            ScriptFMRCreation c;
            c.fileType = QStringLiteral("DICOM");
            c.firstFile = fixture("mosaic_onescale/m-1.dcm");
            c.nrOfVolumes = 2;
            c.nrOfSlices = 48;
            c.stcPrefix = QStringLiteral("run");
            c.xRes = c.yRes = 128;
            c.mosaic = true;
            c.volsInIma = 1;
            c.mosaicXRes = c.mosaicYRes = 896;
            c.targetFolder = out;
            ASSERT_TRUE(fillScriptFMRCreation(doc, doc.DataStorageFormat, c, m_cwd));
        }
        ASSERT_TRUE(doc.createProject(false)) << rec.lastMessageText().toStdString();
        QDir::setCurrent(m_cwd);
        ASSERT_EQ(doc.saveFMRFile(), 1) << rec.lastMessageText().toStdString();
        const QString pair = QDir(out).filePath(QStringLiteral("judged"));
        exportToAnalyze(doc.FileName, pair, false);
        resetImportGlobals();
        QDir::setCurrent(m_cwd);
        const std::vector<double> judged = referenceNumbers(
            QString::fromLatin1(kDcm2niixJudge), {pair + QStringLiteral("_0001"), fixture("judged_mosaic.nii"), "stored"});
        ASSERT_EQ(judged.size(), 5u);
        EXPECT_LT(judged[1], 1e-3);    // dcm2niix's voxels off our grid
        EXPECT_EQ(judged[2], 0.0);     // values off or outside
    }
    g_AnalyzeExportReaders = {};
}

// A sheared stack (each slice further along its rows, as dcm2niix does not
// place it): the VMR and FMR exports' orientation files put the marker where
// the slices' headers put it, not in the program's axes.
TEST_F(ScannerCasesTest, ShearedStacksAreExportedWithTheirShear)
{
    const QJsonArray marker = reference["sheared"].toObject()["marker"].toArray();
    installAnalyzeExportReaders();
    for (const bool functional : {false, true}) {
        SCOPED_TRACE(functional ? "FMR" : "VMR");
        const QString out = target(QStringLiteral("sheared_%1_export").arg(functional));
        CerebrixZnDoc doc;
        doc.createVMR = !functional;
        doc.createFMR = functional;
        doc.DataStorageFormat = 2;
        fill(doc, "DICOM", "sheared", "m-1.dcm", out, 5, 1, 64);
        ASSERT_TRUE(doc.createProject(false)) << rec.lastMessageText().toStdString();
        EXPECT_NEAR(functional ? doc.SliceThickness + doc.SliceGap : doc.VoxelSizeZ, 2.0f, 1e-4);   // along the normal
        ASSERT_EQ(functional ? doc.saveFMRFile() : doc.saveVMRFile(), 1) << rec.lastMessageText().toStdString();
        exportToAnalyze(doc.FileName, QDir(out).filePath("sheared"), false);
        QDir::setCurrent(m_cwd);
        const std::vector<std::vector<double>> lines = referenceLines(
            QString::fromLatin1(kPairView), {QDir(out).filePath(functional ? "sheared_0001" : "sheared")});
        ASSERT_EQ(lines.size(), 3u);
        ASSERT_EQ(lines[0].size(), 3u);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(lines[0][size_t(a)], marker[a].toDouble(), 1e-3) << a;
    }
    g_AnalyzeExportReaders = {};
}

// Pairs stored radiologically and neurologically with their orientation
// file come in with the marker where nibabel turns it; the radiological one
// without the file the same, ANALYZE's own axes being radiological.
TEST_F(ScannerCasesTest, AnalyzePairsComeInOrientedByTheirOrientationFile)
{
    GrowingVolume<std::uint16_t> radiological;
    for (const char* name : {"radiological", "neurological"}) {
        SCOPED_TRACE(name);
        const QJsonObject r = reference[name].toObject();
        const QString hdr = fixture(QStringLiteral("analyze_pairs/%1.hdr").arg(name));
        const auto lines = referenceLines(QString::fromLatin1(kPairView), {fixture(QStringLiteral("analyze_pairs/") + name)});
        ASSERT_EQ(lines.size(), 3u);
        CerebrixZnDoc vmr;
        requestAnalyzeVmr(vmr, hdr, target(QStringLiteral("%1_vmr").arg(name)), 12, 10, 8, 2);
        ASSERT_TRUE(vmr.createProject(false)) << rec.lastMessageText().toStdString();
        QDir::setCurrent(m_cwd);
        const QJsonArray dims = r["dims"].toArray(), at = r["marker_index"].toArray();
        ASSERT_EQ(vmr.ResolutionX, dims[0].toInt());
        ASSERT_EQ(vmr.ResolutionY, dims[1].toInt());
        ASSERT_EQ(vmr.DimZ, dims[2].toInt());
        ASSERT_EQ(vmr.V16Data.size(), lines[2].size());
        size_t wrong = 0;
        for (size_t k = 0; k < lines[2].size(); ++k)
            wrong += vmr.V16Data[k] == std::uint16_t(lines[2][k]) ? 0 : 1;
        EXPECT_EQ(wrong, 0u);
        const size_t marker = (size_t(at[2].toInt()) * dims[1].toInt() + at[1].toInt()) * dims[0].toInt() + at[0].toInt();
        EXPECT_EQ(vmr.V16Data[marker], 900);
        EXPECT_GT(at[2].toInt(), dims[2].toInt() / 2);   // left of the centre: the program's third axis
        EXPECT_FLOAT_EQ(vmr.VoxelSizeZ, 2.0f);
        if (QLatin1String(name) == QLatin1String("radiological"))
            radiological = vmr.V16Data;
    }
    // Without the orientation file: in ANALYZE's own axes, the same.
    const QString bare = target("analyze_bare");
    for (const char* ext : {".hdr", ".img"})
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("analyze_pairs/radiological") + ext),
                                QDir(bare).filePath(QStringLiteral("radiological") + ext)));
    CerebrixZnDoc vmr;
    requestAnalyzeVmr(vmr, QDir(bare).filePath("radiological.hdr"), bare, 12, 10, 8, 2);
    ASSERT_TRUE(vmr.createProject(false)) << rec.lastMessageText().toStdString();
    QDir::setCurrent(m_cwd);
    const QJsonArray dims = reference["radiological"].toObject()["dims"].toArray();
    EXPECT_EQ(vmr.ResolutionX, dims[0].toInt());
    EXPECT_EQ(vmr.DimZ, dims[2].toInt());
    EXPECT_EQ(vmr.V16Data, radiological);
}

TEST_F(ScannerCasesTest, ParRecImagesArePlacedByThePARImageTable)
{
    // Echoes shuffled through the REC; then three echoes of four image types:
    // echo 1 of the magnitude images, as nibabel places them.
    for (const char* name : {"par_dual", "par_multi"}) {
        SCOPED_TRACE(name);
        const QJsonObject r = reference[name].toObject();
        ASSERT_TRUE(r["nibabel_agrees"].toBool());
        const int slices = r["slices"].toInt();
        for (const char* first : {".REC", ".PAR"}) {   // a PAR named first opens its REC
            SCOPED_TRACE(first);
            CerebrixZnDoc doc;
            doc.createVMR = true;
            fill(doc, "PHILIPS_REC", name, QLatin1String(name) + QLatin1String(first),
                 target(QStringLiteral("%1_out%2").arg(name, first + 1)), slices, 1, 16);
            ASSERT_TRUE(doc.createProject(false)) << rec.lastMessageText().toStdString();
            EXPECT_EQ(doc.V16Data, rawU16(fixture(QStringLiteral("%1/expected.u16").arg(name))));
        }
    }
    // Several image types without magnitude images: refused, saying what the file holds.
    CerebrixZnDoc doc;
    doc.createVMR = true;
    const QString out = target("par_nomag_out");
    fill(doc, "PHILIPS_REC", "par_nomag", "par_nomag.REC", out, 30, 1, 16);
    EXPECT_FALSE(doc.createProject(false));
    EXPECT_TRUE(rec.lastMessageText().contains(QLatin1String("image types 1, 2, 3"))) << rec.lastMessageText().toStdString();
    EXPECT_TRUE(rec.lastMessageText().contains(QLatin1String("par_nomag.PAR")));
    EXPECT_TRUE(emptyFolder(out));
}

TEST_F(ScannerCasesTest, ImagesOfSeveralScalesArePutOnTheOneScaleThatHoldsEveryValue)
{
    // DICOM slices of one real image at slopes 1, 2, 4, 8 (256 x 256: the
    // functional series loads every other image on its helper thread, the
    // anatomical one its inner slices on the workers), intercepts 0, 0, -10,
    // -5: both on slope 1 from -10, pydicom's values exactly.
    const QJsonObject r = reference["rescaled"].toObject();
    ASSERT_GT(r["stored_means"].toArray()[0].toDouble(), 7.0 * r["stored_means"].toArray()[3].toDouble());
    const QString out = target("rescaled_fmr");
    CerebrixZnDoc fmr;
    fmr.createFMR = true;
    fmr.DataStorageFormat = 2;
    fill(fmr, "DICOM", "rescaled", "r-1.dcm", out, 4, 1, 256);
    ASSERT_TRUE(fmr.createProject(false)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(rawI16(QDir(out).filePath("run.stc")), rawI16(fixture("rescaled/expected_fmr.i16")));
    CerebrixZnDoc vmr;
    vmr.createVMR = true;
    fill(vmr, "DICOM", "rescaled", "r-1.dcm", target("rescaled_vmr"), 4, 1, 256);
    ASSERT_TRUE(vmr.createProject(false)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(vmr.V16Data, rawU16(fixture("rescaled/expected_vmr.u16")));
    // Slice images take their display range from each image's statistics:
    // the last image, at slope 8, has those of the first one (slope 1).
    CerebrixZnDoc first;
    ASSERT_TRUE(first.loadDicomFormat(fixture("rescaled/r-1.dcm"), -1));
    CerebrixZnDoc amr;
    amr.createAMR = true;
    fill(amr, "DICOM", "rescaled", "r-1.dcm", target("rescaled_amr"), 4, 1, 256);
    ASSERT_TRUE(amr.createProject(false)) << rec.lastMessageText().toStdString();
    EXPECT_NEAR(amr.intensityMean, first.intensityMean, 0.01 * first.intensityMean);
    EXPECT_NEAR(amr.intensityStdDev, first.intensityStdDev, 0.01 * first.intensityStdDev);

    // Three MR_small slices at other scales, as an FMR and as a VMR: where
    // the first slice's scale is coarser or its zero higher, the values it
    // would round or clip are kept exact on the one scale of the series.
    const QJsonObject rows = reference["scales"].toObject();
    for (const char* row : {"larger_first", "half_steps", "two_three", "shift", "first_holds"}) {
        SCOPED_TRACE(row);
        const QString series = QStringLiteral("scales_%1").arg(QLatin1String(row));
        const std::vector<std::int16_t> expected = rawI16(fixture(series + "/expected.i16"));
        ASSERT_EQ(expected.size(), size_t(3) * 64 * 64);
        EXPECT_EQ(rows[QLatin1String(row)].toObject()["off_on_first"].toInt() > 0, std::string(row) != "first_holds");
        const QString fmrOut = target(series + "_fmr");
        CerebrixZnDoc f;
        f.createFMR = true;
        f.DataStorageFormat = 2;
        fill(f, "DICOM", series, "s-1.dcm", fmrOut, 3, 1, 64);
        rec.clear();
        ASSERT_TRUE(f.createProject(false)) << rec.lastMessageText().toStdString();
        EXPECT_EQ(rawI16(QDir(fmrOut).filePath("run.stc")), expected);
        CerebrixZnDoc v;
        v.createVMR = true;
        fill(v, "DICOM", series, "s-1.dcm", target(series + "_vmr"), 3, 1, 64);
        ASSERT_TRUE(v.createProject(false)) << rec.lastMessageText().toStdString();
        EXPECT_EQ(v.V16Data, std::vector<std::uint16_t>(expected.begin(), expected.end()));
    }
    // Slopes whose common steps are too fine for the values in 16 bits:
    // refused, naming the slopes, nothing written.
    for (const bool functional : {true, false}) {
        const QString out = target(functional ? QStringLiteral("scales_none_fmr") : QStringLiteral("scales_none_vmr"));
        CerebrixZnDoc none;
        (functional ? none.createFMR : none.createVMR) = true;
        fill(none, "DICOM", "scales_none", "s-1.dcm", out, 3, 1, 64);
        rec.clear();
        EXPECT_FALSE(none.createProject(false));
        EXPECT_TRUE(rec.lastMessageText().startsWith(QStringLiteral("ERROR: The images of this series are stored at "
                                                                    "different rescale slopes")))
            << rec.lastMessageText().toStdString();
        EXPECT_TRUE(rec.lastMessageText().contains(QStringLiteral("(slope 1, intercept 0)")) ||
                    rec.lastMessageText().contains(QStringLiteral("(slope 0.707107, intercept 0)")))
            << rec.lastMessageText().toStdString();
        EXPECT_TRUE(emptyFolder(out));
    }

    // PAR/REC: 27 images at 27 scales, which no one 16-bit scale holds exactly.
    const QJsonObject v = reference["varscale"].toObject();
    ASSERT_EQ(v["scales"].toInt(), 27);
    const QString parOut = target("varscale_fmr");
    CerebrixZnDoc par;
    par.createFMR = true;
    par.DataStorageFormat = 2;
    fill(par, "PHILIPS_REC", "varscale", "phantom_varscale.REC", parOut, v["slices"].toInt(), v["volumes"].toInt(),
         v["side"].toInt());
    rec.clear();
    EXPECT_FALSE(par.createProject(false));
    EXPECT_TRUE(rec.lastMessageText().contains(QStringLiteral("stored at rescale slopes %1, ").arg(v["first_slope"].toString())))
        << rec.lastMessageText().toStdString();
    EXPECT_TRUE(emptyFolder(parOut));
}

// The slice data of a mosaic FMR in `out`, slice after slice (the 4-byte
// header of each slice file left out); empty when a file is missing.
std::vector<std::uint16_t> mosaicSliceData(const QString& out, int format, int slices)
{
    if (format == 2)
        return rawU16(QDir(out).filePath("run.stc"));
    std::vector<std::uint16_t> all;
    for (int s = 1; s <= slices; ++s) {
        const std::vector<std::uint16_t> one = rawU16(QDir(out).filePath(QStringLiteral("run%1.stc").arg(s)));
        if (one.size() < 2)
            return {};
        all.insert(all.end(), one.begin() + 2, one.end());
    }
    return all;
}

TEST_F(ScannerCasesTest, MosaicFilesOfSeveralScalesArePutOnTheOneScaleThatHoldsEveryValue)
{
    // Four mosaics of one real image at slopes 2, 1, 4, 0.5 (intercepts 10,
    // 0, -6, 3): stored means 1500 to 6014, the same real image in each,
    // on steps of 0.5 from -6 as pydicom gives them.
    const QJsonObject r = reference["mosaic_rescaled"].toObject();
    const QJsonArray stored = r["stored_means"].toArray(), real = r["real_means"].toArray();
    ASSERT_GT(stored[3].toDouble(), 3.0 * stored[0].toDouble());
    EXPECT_NEAR(real[3].toDouble(), real[0].toDouble(), 1.0);
    ASSERT_EQ(r["tile_differs"].toInt(), 4);   // every file changes on the series' scale
    const std::vector<std::uint16_t> expected = rawU16(fixture("mosaic_rescaled/expected.u16"));
    ASSERT_EQ(expected.size(), size_t(48) * 4 * 128 * 128);
    const struct {
        int format, threads;
    } runs[] = {{1, 4}, {2, 1}, {2, 3}};
    for (const auto& c : runs) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", threads " << c.threads);
        const QString out = target(QStringLiteral("mosaic_rescaled_out%1_%2").arg(c.format).arg(c.threads));
        CerebrixZnDoc doc;
        fillMosaic(doc, "mosaic_rescaled", out, 4, c.format);
        NrOfWorkerThreads = c.threads;
        rec.clear();
        ASSERT_TRUE(doc.createProject(false)) << rec.lastMessageText().toStdString();
        EXPECT_TRUE(mosaicSliceData(out, c.format, 48) == expected);
        // The last tile (of the slope 0.5 file) ends in the document on the series' scale.
        ASSERT_EQ(doc.ImportBuffer.size(), size_t(128) * 128);
        EXPECT_TRUE(std::equal(doc.ImportBuffer.begin(), doc.ImportBuffer.end(),
                               expected.begin() + (size_t(47) * 4 + 3) * 128 * 128));
    }
    // A series of one scale keeps its stored values.
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        const QString out = target(QStringLiteral("mosaic_onescale_out%1").arg(format));
        CerebrixZnDoc doc;
        fillMosaic(doc, "mosaic_onescale", out, 2, format);
        ASSERT_TRUE(doc.createProject(false)) << rec.lastMessageText().toStdString();
        EXPECT_EQ(wrongMosaicTiles(out, format, 2), 0);
    }
    // Values below the first file's zero: the series' zero is the lowest, nothing clipped.
    const QString wideOut = target("mosaic_wide_out");
    CerebrixZnDoc wide;
    fillMosaic(wide, "mosaic_wide", wideOut, 2, 2);
    rec.clear();
    ASSERT_TRUE(wide.createProject(false)) << rec.lastMessageText().toStdString();
    EXPECT_TRUE(mosaicSliceData(wideOut, 2, 48) == rawU16(fixture("mosaic_wide/expected.u16")));

    // Tile by tile through the creation's loader, from the files and from
    // memory: each tile on the series' scale, its statistics those of the
    // first file's tile.
    std::vector<QByteArray> preloaded;
    for (int j = 1; j <= 4; ++j)
        preloaded.push_back(fileBytes(fixture(QStringLiteral("mosaic_rescaled/m-%1.dcm").arg(j))));
    for (ImageLoad::Kind kind : {ImageLoad::Kind::MosaicDicom, ImageLoad::Kind::MosaicDicomMemory}) {
        SCOPED_TRACE(int(kind));
        CerebrixZnDoc doc;
        doc.createNrOfSlices = 48;
        ASSERT_TRUE(doc.setScanPositionParamsFromMosaicDicomHeader(fixture("mosaic_rescaled/m-1.dcm"), 128, 128));
        DocumentImageLoader loader;
        std::vector<ImageLoad> images;
        for (int j = 0; j < 4; ++j) {
            ImageLoad im;
            im.kind = kind;
            im.file = fixture(QStringLiteral("mosaic_rescaled/m-%1.dcm").arg(j + 1));
            im.tileRows = im.tileColumns = 128;
            im.volumesPerSide = 1;
            im.tileIndex = 12;
            im.memoryIndex = j;
            im.preloaded = &preloaded;
            images.push_back(im);
        }
        QString why;
        ASSERT_TRUE(loader.planSeriesScale(images, why)) << why.toStdString();
        double firstMean = 0.0;
        for (int j = 0; j < 4; ++j) {
            ASSERT_TRUE(loader.load(doc, images[size_t(j)])) << j << rec.lastMessageText().toStdString();
            ASSERT_EQ(doc.ImportBuffer.size(), size_t(128) * 128);
            EXPECT_TRUE(std::equal(doc.ImportBuffer.begin(), doc.ImportBuffer.end(),
                                   expected.begin() + (size_t(12) * 4 + size_t(j)) * 128 * 128))
                << j;
            if (j == 0)
                firstMean = doc.intensityMean;
            EXPECT_NEAR(doc.intensityMean, firstMean, 0.01 * firstMean) << j;
        }
        loader.endRun();
    }
}

TEST_F(ScannerCasesTest, FloatAnalyzeSeriesAreScaledByTheirOwnRange)
{
    const QString out = target("float_out");
    CerebrixZnDoc doc;
    doc.createFMR = true;
    doc.DataStorageFormat = 2;
    fill(doc, "ANALYZE", "float_analyze", "vol-1.hdr", out, 2, 3, 8);
    doc.createBytesPerPixel = 4;
    ASSERT_TRUE(doc.createProject(false)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(rawI16(QDir(out).filePath("run.stc")), rawI16(fixture("float_analyze/expected.i16")));
    const QString scale = QString::number(reference["float_analyze"].toObject()["max"].toDouble(), 'g', 7);
    EXPECT_TRUE(rec.logLines.join('\n').contains(QStringLiteral("scaled by 4096 / ") + scale))
        << rec.logLines.join('\n').toStdString();
}

TEST_F(ScannerCasesTest, BigEndianMosaicsAreReadInTheirTransferSyntaxOrder)
{
    if (!reference["dcmtk"].toBool())
        GTEST_SKIP() << "dcmconv is needed for the big-endian copy";
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        const QString out = target(QStringLiteral("mosaic_big_out%1").arg(format));
        CerebrixZnDoc doc;
        fillMosaic(doc, "mosaic_big", out, 2, format);
        doc.createBigEndian = false;   // the setting disagrees with the files
        NrOfWorkerThreads = format == 1 ? 4 : 1;   // runs cut on several threads, and on one
        rec.clear();
        ASSERT_TRUE(doc.createProject(false)) << rec.lastMessageText().toStdString();
        EXPECT_EQ(wrongMosaicTiles(out, format, 2), 0);
        EXPECT_TRUE(rec.logLines.join('\n').contains(QLatin1String("stored big-endian as their transfer syntax says")))
            << rec.logLines.join('\n').toStdString();
    }
}

// 14 volumes of 48 tiles (21 MB) with room for 4 MB cut ahead: the ring's
// rooms are taken again while the writing goes on, with fewer and with more
// cutting threads than rooms; the first volume's slice images made from
// memory are those the written data give.
TEST_F(ScannerCasesTest, LongMosaicSeriesAreWrittenWholeWhileCutInAFewChunks)
{
    const QString series = target(QStringLiteral("mosaic_long"));
    constexpr int kVolumes = 14;
    for (int v = 1; v <= kVolumes; ++v)
        ASSERT_TRUE(QFile::copy(fixture("mosaic_short/m-1.dcm"), QDir(series).filePath(QStringLiteral("m-%1.dcm").arg(v))));
    struct Restore {
        std::size_t bytes;
        ~Restore() { g_MosaicCutAheadBytes = bytes; }
    } restore{g_MosaicCutAheadBytes};
    g_MosaicCutAheadBytes = std::size_t(4) << 20;
    const struct {
        int format, threads;
    } cases[] = {{1, 4}, {2, 3}, {2, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", threads " << c.threads);
        const QString out = target(QStringLiteral("mosaic_long_out%1_%2").arg(c.format).arg(c.threads));
        const int format = c.format;
        CerebrixZnDoc doc;
        fillMosaic(doc, "mosaic_long", out, kVolumes, format);
        NrOfWorkerThreads = c.threads;
        rec.clear();
        ASSERT_TRUE(doc.createProject(false)) << rec.lastMessageText().toStdString();
        EXPECT_EQ(wrongMosaicTiles(out, format, kVolumes), 0);
        const std::vector<QImage> made = doc.SlicePixmaps;
        ASSERT_EQ(made.size(), size_t(48));
        ASSERT_TRUE(doc.convertFuncImagesToAMR());   // from the written data
        for (int s = 0; s < 48; ++s)
            EXPECT_TRUE(made[size_t(s)] == doc.SlicePixmaps[size_t(s)]) << s;
    }
}

TEST_F(ScannerCasesTest, WrittenFilesGetTheModeOfAPlainNewFile)
{
    const mode_t old = ::umask(022);
    auto modeOf = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    // A creation: slice data, positions and the sorted list.
    const QString out = target("modes_out");
    CerebrixZnDoc doc;
    doc.createFMR = true;
    fill(doc, "DICOM", "nospacing_axial", "s-1.dcm", out, 5, 1, 64);
    ASSERT_TRUE(doc.createProject(false)) << rec.lastMessageText().toStdString();
    for (const QString& f : {QDir(out).filePath("run1.stc"), QDir(out).filePath("untitled_FMR.pos"),
                             fixture("nospacing_axial/sorted_file_list.txt")}) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_EQ(modeOf(f), 0644);
    }
    // Every safe-write helper: a new file gets 0666 under the umask; a replaced
    // file keeps its mode, also one the umask would not give; nothing else is
    // left in the folder, and the umask is as it was.
    const struct {
        const char* name;
        std::function<bool(const QString&, QString&)> write;
    } helpers[] = {
        {"file", [](const QString& p, QString& w) { return saveFileSafely(p, [](QIODevice& d, QString&) { return d.write("x") == 1; }, w); }},
        {"bytes", [](const QString& p, QString& w) { return saveBytesSafely(p, "x", w); }},
        {"rename", [](const QString& p, QString& w) { return saveBytesByRename(p, "x", w); }},
        {"staged", [](const QString& p, QString& w) { StagedFiles s; return s.add(p, "x", w) && s.commitAll(w); }},
    };
    const struct {
        mode_t umask;
        int created, replaced;
    } modes[] = {{022, 0644, 0640}, {077, 0600, 0664}, {002, 0664, 0604}};
    for (const auto& m : modes) {
        const QString folder = target(QStringLiteral("modes_helpers_%1").arg(m.umask, 0, 8));
        ::umask(m.umask);
        for (const auto& h : helpers) {
            SCOPED_TRACE(std::string(h.name) + " under umask 0" + QString::number(m.umask, 8).toStdString());
            const QString path = QDir(folder).filePath(QLatin1String(h.name));
            QString why;
            ASSERT_TRUE(h.write(path, why)) << why.toStdString();
            EXPECT_EQ(modeOf(path), m.created);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(m.replaced)), 0);
            ASSERT_TRUE(h.write(path, why)) << why.toStdString();
            EXPECT_EQ(modeOf(path), m.replaced);
            EXPECT_EQ(::umask(m.umask), m.umask);
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
                  qsizetype(std::size(helpers)));
    }
    ::umask(old);
}

TEST_F(ScannerCasesTest, RefusalsNameTheFileAndTheCauseAndLeaveNothingBehind)
{
    const QString mosaicShort = fixture("mosaic_short/m-2.dcm");
    const QString mosaicForeign = fixture("mosaic_foreign/m-2.dcm");
    const struct {
        const char* series;   // a folder holding the one file, made here, or a fixture folder
        const char* file;
        bool mosaic;
        QString message;
    } cases[] = {
        {"one_multi", "multi_frame.dcm", false,
         QStringLiteral("multi_frame.dcm\" is a multi-frame DICOM file (3 frames); multi-frame images are not read")},
        {"one_mprage", "philips_mprage.dcm", false,
         QStringLiteral("philips_mprage.dcm\" is a multi-frame DICOM file (")},
        {"one_rgb", "rgb.dcm", false, QStringLiteral("rgb.dcm\" are 8-bit samples, 3 per pixel (RGB)")},
        {"one_nan_thickness", "nan_thickness.dcm", false,
         QStringLiteral("nan_thickness.dcm\" gives Slice Thickness (0018,0050) as a value that is not a finite number")},
        {"one_inf_spacing", "inf_spacing.dcm", false,
         QStringLiteral("inf_spacing.dcm\" gives Pixel Spacing (0028,0030) as a value that is not a finite number")},
        {"one_nan_position", "nan_position.dcm", false,
         QStringLiteral("nan_position.dcm\" gives Image Position (Patient) (0020,0032)")},
        {"one_pixrep_2", "pixrep_2.dcm", false,
         QStringLiteral("pixrep_2.dcm\" gives Pixel Representation (0028,0103) as 2; only 0 (unsigned) and 1")},
        {"one_pixrep_65535", "pixrep_65535.dcm", false,
         QStringLiteral("pixrep_65535.dcm\" gives Pixel Representation (0028,0103) as 65535;")},
        {"one_highbit_16", "highbit_16.dcm", false,
         QStringLiteral("highbit_16.dcm\" gives High Bit (0028,0102) as 16 for 16 bits stored (0028,0101) in 16-bit "
                        "words!")},
        {"one_highbit_5", "highbit_5.dcm", false,
         QStringLiteral("highbit_5.dcm\" gives High Bit (0028,0102) as 5 for 12 bits stored (0028,0101) in 16-bit "
                        "words!")},
        {"mosaic_short", "m-1.dcm", true, QStringLiteral("the mosaic file \"%1\" is too short").arg(mosaicShort)},
        {"mosaic_foreign", "m-1.dcm", true, QStringLiteral("File \"%1\" holds no DICOM pixel data").arg(mosaicForeign)},
        {"mosaic_pixrep", "m-1.dcm", true,
         QStringLiteral("m-2.dcm\" gives Pixel Representation (0028,0103) as 2; only 0 (unsigned) and 1")},
        {"mosaic_highbit", "m-1.dcm", true,
         QStringLiteral("m-2.dcm\" gives High Bit (0028,0102) as 16 for 12 bits stored (0028,0101) in 16-bit words!")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.series);
        const QString series = QLatin1String(c.series);
        if (series.startsWith(QLatin1String("one_"))) {
            target(series);
            QFile::copy(fixture(QLatin1String(c.file)), fixture(series + "/" + c.file));
        }
        const QString out = target(series + "_out");
        CerebrixZnDoc doc;
        doc.createFMR = true;
        fill(doc, "DICOM", series, QLatin1String(c.file), out, c.mosaic ? 48 : 1, c.mosaic ? 2 : 1,
             c.mosaic ? 896 : 64);
        doc.createMosaic = c.mosaic;
        doc.createSliceColumns = doc.createSliceRows = 128;
        doc.createVolumesPerImageSide = 1;
        doc.scanPosReadMode = 1;
        rec.clear();
        EXPECT_FALSE(doc.createProject(false));
        EXPECT_TRUE(rec.lastMessageText().contains(c.message)) << rec.lastMessageText().toStdString();
        EXPECT_TRUE(emptyFolder(out));
    }
    // The mosaic walk takes its geometry itself: the same refusal.
    LoaderSettings settings;
    settings.scanPosReadMode = 2;
    ScanGeometry geo;
    LoadedImage image;
    ImportReport report;
    EXPECT_FALSE(loadMosaicDicomTile(fileBytes(fixture("mosaic_nan.dcm")), "mosaic_nan.dcm", {128, 128, 1, 0, 0},
                                     settings, geo, image, report));
    EXPECT_EQ(report.text, QStringLiteral("ERROR: DICOM file \"mosaic_nan.dcm\" gives Slice Thickness (0018,0050) as "
                                          "a value that is not a finite number!"));
    // A file read ahead into memory: its own words checked too, the volume named.
    dcmhdr first;
    first.Columns = 896;
    first.BitsAllocated = 16;
    ImportReport memory;
    EXPECT_FALSE(loadMosaicDicomTileFromMemory(fileBytes(fixture("mosaic_pixrep/m-2.dcm")), 1, first, false,
                                               {128, 128, 1, 0, 0}, settings, image, memory));
    EXPECT_TRUE(memory.text.contains(QLatin1String("\"volume 2\" gives Pixel Representation (0028,0103) as 2;")))
        << memory.text.toStdString();

    // A PAR named first without its REC.
    target("par_alone");
    QFile::copy(fixture("par_dual/par_dual.PAR"), fixture("par_alone/alone.PAR"));
    CerebrixZnDoc doc;
    doc.createVMR = true;
    fill(doc, "PHILIPS_REC", "par_alone", "alone.PAR", target("par_alone_out"), 180, 1, 16);
    EXPECT_FALSE(doc.createProject(false));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR: \"%1\" is a PAR header; its image file (.REC) was not found!")
                                         .arg(fixture("par_alone/alone.PAR")));

    // Slices at slopes 0.01 and 100: the second one's values do not fit the first one's scale.
    CerebrixZnDoc wide;
    wide.createFMR = true;
    const QString wideOut = target("rescaled_wide_out");
    fill(wide, "DICOM", "rescaled_wide", "w-1.dcm", wideOut, 2, 1, 64);
    rec.clear();
    EXPECT_FALSE(wide.createProject(false));
    EXPECT_TRUE(rec.lastMessageText().contains(QStringLiteral("the values of \"%1\" (slope 100, intercept 0) do not "
                                                              "fit the 16-bit values of the series' scale (slope 0.01")
                                                   .arg(fixture("rescaled_wide/w-2.dcm"))))
        << rec.lastMessageText().toStdString();
    EXPECT_TRUE(emptyFolder(wideOut));

    // A survey of three orientations is no stack.
    const QJsonObject survey = reference["survey"].toObject();
    CerebrixZnDoc na;
    na.createVMR = true;
    const QString surveyOut = target("survey_out");
    fill(na, "PHILIPS_REC", "survey", "NA.REC", surveyOut, survey["slices"].toInt(), 1, survey["side"].toInt());
    rec.clear();
    EXPECT_FALSE(na.createProject(false));
    EXPECT_TRUE(rec.lastMessageText().contains(QLatin1String("change orientation (transversal, sagittal, coronal)")))
        << rec.lastMessageText().toStdString();
    EXPECT_TRUE(emptyFolder(surveyOut));
}

TEST_F(ScannerCasesTest, AStaleSortedListNeverStandsInForAMissingVolume)
{
    // Four files of a 5-slice volume and an old list beside them: the list is not a source.
    const QString series = target("stale");
    for (int k = 1; k <= 4; ++k)
        QFile::copy(fixture(QStringLiteral("nospacing_axial/s-%1.dcm").arg(k)), QDir(series).filePath(QStringLiteral("s-%1.dcm").arg(k)));
    QFile list(QDir(series).filePath("sorted_file_list.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("s-1.dcm\ns-2.dcm\ns-3.dcm\ns-4.dcm\ns-5.dcm\n");
    list.close();
    const QString out = target("stale_out");
    CerebrixZnDoc doc;
    doc.createFMR = true;
    fill(doc, "DICOM", "stale", "s-1.dcm", out, 5, 1, 64);
    EXPECT_FALSE(doc.createProject(false));
    EXPECT_EQ(rec.lastMessageText(),
              QStringLiteral("ERROR: Too few source files: the project needs 5 files from \"s-1.dcm\" on, the folder "
                             "holds 4."));
    EXPECT_EQ(fileBytes(QDir(series).filePath("sorted_file_list.txt")), QByteArray("s-1.dcm\ns-2.dcm\ns-3.dcm\ns-4.dcm\n"));
    EXPECT_TRUE(emptyFolder(out));
}

TEST(SiemensProtocol, ALongFileWithoutLineFeedsIsReadInOnePass)
{
    // 24 MB without a line feed (a large pixel block): once read a piece of 254
    // characters at a time, each searching the rest of the file.
    QByteArray bytes(24 * 1024 * 1024, 'x');
    bytes.append("\n### ASCCONV BEGIN ###\nsSliceArray.asSlice[0].sPosition.dTra = 12.5\n"
                 "sSliceArray.asSlice[1].sPosition.dTra = 17.5\nalTR[0] = 2000000\nsSliceArray.ucMode = 0x1\n"
                 "### ASCCONV END ###\n");
    ScanGeometry geo;
    QElapsedTimer timer;
    timer.start();
    readMosaicProtocolPositions(bytes, 2, geo);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_DOUBLE_EQ(geo[scanpos::Slice1CenterZ], 12.5);
    EXPECT_DOUBLE_EQ(geo[scanpos::SliceNCenterZ], 17.5);
    EXPECT_FLOAT_EQ(geo.TR, 2000.0f);
    geo = ScanGeometry{};
    timer.restart();
    readMosaicProtocolPositions(QByteArray(24 * 1024 * 1024, 'y'), 2, geo);   // no protocol at all
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(geo[scanpos::SliceNCenterZ], 0.0);
}

}  // namespace
