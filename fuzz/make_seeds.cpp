// Writes the seed inputs of every fuzz program: small valid files made by the
// program's own writers, plus the plot files the tests use.
//
//   cxzn_fuzz_seeds <folder>     -> <folder>/vmr_fuzz/..., <folder>/msk_fuzz/..., ...

#include "app/settings_globals.h"
#include "app/stored_preferences.h"
#include "diffusion/ddt_file.h"
#include "emeg/dipole_files.h"
#include "emeg/fibres/fbr_file.h"
#include "emeg/head_fiducials.h"
#include "document/msk_file.h"
#include "foundation/3dmath/c3d_matrix.h"
#include "maps/map_store_ops.h"
#include "ancova/ava_file.h"
#include "ancova/ancova_table_files.h"
#include "maps/vmp_file.h"
#include "maps/slice_map_file.h"
#include "maps/vmp_native_file.h"
#include "document/v16_file.h"
#include "document/vmr_file.h"
#include "glm/design_files.h"
#include "glm/glm_file.h"
#include "glm/mdm_file.h"
#include "plots/plot2d_data.h"
#include "plots/plot_file.h"
#include "protocols/avg_file.h"
#include "scripting/script_project.h"
#include "spatial/cps_file.h"
#include "surface/maps/mtc_file.h"
#include "surface/mesh/bcl_file.h"
#include "surface/maps/smp_file.h"
#include "surface/mesh/srf_file.h"
#include "surface/mesh/triangle_strips.h"
#include "surface/scene/vwp_file.h"
#include "surface/movies/cmv_file.h"
#include "surface/movies/vmv_file.h"
#include "surface/alignment/gap_file.h"
#include "surface/alignment/pmp_file.h"
#include "surface/alignment/ssm_file.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_file.h"
#include "tests/plugins/gds_sample.h"
#include "spatial/slice_alignment.h"
#include "spatial/tal_file.h"
#include "import/creation/slice_positions.h"
#include "import/headers/analyze_export.h"
#include "import/loaders/scanner_image.h"
#include "registration/fit_files.h"
#include "registration/records.h"
#include "spatial/trf_file.h"
#include "views/slice/roi_file.h"
#include "roi/voi_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include "surface/patches/poi_palette.h"
#include "emeg/neuronavigation/coil_model.h"
#include "emeg/neuronavigation/digitizer_setup.h"
#include "emeg/neuronavigation/target_point.h"

#include <cstdio>
#include <numeric>
#include <vector>

namespace {

// Builds small records in memory, turns them into files with the program's writers or takes
// hand-written text, and puts each file in the folder of the fuzz program that reads it. main
// calls one function per family of formats, and these get their folders from folderFor. A failed
// write is reported through check or by setting g_failed directly; the flag is not cleared again
// and becomes the exit code, so one failed seed does not stop the others.
bool g_failed = false;

// Callers often pass the same why to the writer and as what. It is bound by reference and printed
// only in here, after the writer has returned, so the text shown is the reason the writer has just
// set.
void check(bool ok, const QString& what)
{
    if (!ok) {
        std::fprintf(stderr, "seed not written: %s\n", qPrintable(what));
        g_failed = true;
    }
}

// Creates the folder with its parents and returns it with a trailing slash, so callers append a
// bare file name. An existing folder is fine for mkpath, which lets several seeds ask for the same
// one and lets a run go into a folder filled before.
QString folderFor(const QString& root, const char* target)
{
    const QString dir = root + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/');
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Truncate drops the rest of a longer file left by an earlier run. Without the Text flag
    // newlines and zero bytes go out unchanged, which the binary seeds need. A short write counts
    // as a failure, like a failed open.
    check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(), path);
}

// Returns an empty array both for an empty file and for one that can not be opened; callers can
// not tell the two apart.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An 11 x 5 x 3 volume with two past transformations: every field of version 3.
VmrFileRecord smallVmr()
{
    VmrFileRecord r;
    r.dimX = 11;
    r.dimY = 5;
    r.dimZ = 3;
    r.voxels.resize(11 * 5 * 3);
    // 11 * 5 * 3 = 165 voxels get the values 1 to 165, all different and all within one byte.
    std::iota(r.voxels.begin(), r.voxels.end(), 1);
    r.offsetX = 2;
    r.offsetY = 1;
    r.framingCubeDim = 256;
    r.position.PosInfosVerified = 1;
    r.position.NRows = 5;
    r.position.NCols = 11;
    r.position.FoVRows = 250.0f;
    r.transformationNames = {QStringLiteral("Iso"), QStringLiteral("Sag")};
    r.transformationTypes = {2, 1};
    r.appliedToFileNames = {QStringLiteral("a.vmr"), QStringLiteral("b.vmr")};
    // The counts split the flat value list below: the first transformation owns 1, 0.5 and -2, the
    // second 16 and 3. Their sum must stay the length of transformationValues, and the names,
    // types and file names hold one entry per transformation.
    r.transformationValueCounts = {3, 2};
    r.transformationValues = {1.0f, 0.5f, -2.0f, 16.0f, 3.0f};
    r.voxelSizeX = r.voxelSizeY = r.voxelSizeZ = 1.0f;
    r.v16MinIntensity = 0;
    r.v16MedianIntensity = 100;
    r.v16MaxIntensity = 900;
    return r;
}

// Only versions 3 and 1 come from writers. The other files are cut and patched from the bytes of
// version3.vmr, so that file has to be written first, and a change of its layout moves the offsets
// used here.
void vmrSeeds(const QString& root)
{
    const QString dir = folderFor(root, "vmr_fuzz");
    QString why;
    const VmrFileRecord r = smallVmr();
    check(writeVmrFile(dir + "version3.vmr", r, why), why);
    check(writeVmrFileVersion1(dir + "version1.vmr", r.dimX, r.dimY, r.dimZ, r.voxels.data(), why), why);

    const QByteArray v3 = readBytes(dir + "version3.vmr");
    // Eight bytes stand before the voxels: the two-byte version and three two-byte dimensions.
    // With 165 voxels of one byte each, the first byte behind them is at 8 + 165 = 173.
    const int voxelEnd = 8 + int(r.voxels.size());
    // Version 2: no offsets and framing cube behind the voxels.
    QByteArray v2 = v3;
    // Writing the low byte is enough, as the version word is little-endian and its high byte is
    // already 0. The write detaches v2 from the data it shares with v3, so v3 stays intact for the
    // files made further down.
    v2[0] = 2;
    v2.remove(voxelEnd, 8);
    writeBytes(dir + "version2.vmr", v2);
    // Version 2 ending right after its position block.
    writeBytes(dir + "version2-short.vmr", v2.left(voxelEnd + 4 * 20));
    // A newer version word, read as version 3 where that is accepted.
    QByteArray v5 = v3;
    v5[0] = 5;
    writeBytes(dir + "version5.vmr", v5);
    // Cross-correlation map: 0, the map resolution, dimensions, voxels.
    QByteArray map("\0\0\3\0", 4);
    // Skips the version word, which the four bytes above replace, and takes 171 bytes: 6 of
    // dimensions and 165 voxels. The map file is 175 bytes long and has nothing behind its voxels.
    map += v3.mid(2, voxelEnd - 2);
    writeBytes(dir + "map.vmr", map);
}

void avaSeeds(const QString& root)
{
    const QString dir = folderFor(root, "ava_fuzz");
    ANCOVAState s;
    s.ancovaDesignType = 3;
    s.ancovaNrOfWithinFactors = s.ancovaNrOfBetweenFactors = 1;
    s.ancovaNrOfLevels = {2, 0, 0};
    s.ancovaNrOfGroups = {2, 0};
    s.ancovaNrOfSubjects = 6;
    s.ancovaNrOfConditions = 3;
    s.ancovaGroupNames[0] = QStringList{"Patients", "Controls"};
    s.ancovaLevelNames[0] = QStringList{"Faces", "Houses"};
    s.ancovaStudyFiles = QStringList{"s1_run1.vtc", "s2_run1.vtc"};
    s.ancovaXStart = 0, s.ancovaXEnd = 6, s.ancovaYStart = 0, s.ancovaYEnd = 3, s.ancovaZStart = 0, s.ancovaZEnd = 3;
    s.ancovaMaps.assign(9 * 2, 1.5f);
    QString why;
    check(writeAvaFile(dir + "mixed.ava", s, 2, 3, why), why);
    // The state is reused for the second file: what is not set again here, such as the group
    // names, the subject count, the study files and the box, carries over. The map values are
    // assigned anew because their number changes from 18 to 21.
    s.ancovaDesignType = 11;
    s.ancovaNrOfWithinFactors = 0;
    s.ancovaNrOfCovariates = 1;
    s.ancovaCovariateNames = QStringList{"Age"};
    s.ancovaInverseXtX.assign(3, std::vector<float>(3, 0.25f));
    s.ancovaCovariateGroupMeans.assign(1, std::vector<float>(2, 30.0f));
    s.ancovaMaps.assign(7 * 3, -2.0f);
    check(writeAvaFile(dir + "regression.ava", s, 3, 3, why), why);
}

// The ANCOVA dialog's text files, one of each kind.
void ancovaTableSeeds(const QString& root)
{
    const QString dir = folderFor(root, "ancova_table_files_fuzz");
    AtdTable t;
    // The counts and lists agree: 2 + 1 + 1 columns have four headers, and two subjects have 2 * 2
    // dependent values, two grouping cells and two covariate cells. Change one and the others have
    // to follow.
    t.nrOfDataColumns = 2, t.nrOfGroupingColumns = 1, t.nrOfCovariateColumns = 1;
    t.columnHeaders = QStringList{"Faces", "Houses", "Group", "Age"};
    t.subjectNames = QStringList{"s1", "subject two"};
    t.dependentData = {1.5f, -2, 3, 4e-7f};
    t.groupingCells = QStringList{"1", "2"};
    t.covariateCells = QStringList{"31", "45.5"};
    writeBytes(dir + "table.atd", atdFileBytes(t));
    AdsFileRecord d;
    d.nrOfWithinFactors = 2, d.nrOfBetweenFactors = 1, d.nrOfCovariates = 2;
    // There are three name slots but only two factors in use, so the last name stays empty and
    // only the first two level lists are filled.
    d.withinFactorNames = {"Stimulus", "Task", ""};
    d.levelNames[0] = QStringList{"Faces", "Houses"};
    d.levelNames[1] = QStringList{"Easy", "Hard", "Odd"};
    d.betweenFactorNames[0] = "Group";
    d.groupNames[0] = QStringList{"Patients", "Controls"};
    d.covariateNames = QStringList{"Age", "IQ"};
    writeBytes(dir + "design.ads", adsFileBytes(d));
    // Hand-written text with an ExampleData section, for which the record above sets nothing.
    writeBytes(dir + "example.ads", "FileVersion: 1\nNrOfWithinFactors: 0\nNrOfBetweenFactors: 1\nNrOfCovariates: 0\n"
                                    "NameOfBetweenFactor1: \"G\" Type: Fixed NrOfLevels: 2 Level-1: \"a\" Level-2: \"b\"\n"
                                    "ExampleData: YES\nNrOfSubjects: 2 Values: 1.5 1 2.5 2\n"
                                    "NrOfConditions: 2 Weights: 1 -1 4 2.5 6 3.5\n");
    CasFileRecord c;
    c.conditionNames = QStringList{"a", "b", "c", "d", "e", "f", "g", "h"};
    c.nrOfWithinFactors = 3;
    c.nrOfLevels = {2, 2, 2};
    // Three factors of two levels make 2 * 2 * 2 = 8 cells, one for each of the eight conditions.
    // The order is reversed, cell i getting 7 - i, so no cell has the condition of its own index.
    c.assignment = {7, 6, 5, 4, 3, 2, 1, 0};
    writeBytes(dir + "three.cas", casFileBytes(c));
    AncovaValueFileRecord v;
    v.rows = 2, v.columns = 2, v.values = {1, 2, 1, 3};
    // One 2 x 2 record serves all three files; only the kind passed to valueFileBytes differs.
    writeBytes(dir + "values.dpv", valueFileBytes(AncovaValueFileKind::Dependent, v));
    writeBytes(dir + "groups.gpa", valueFileBytes(AncovaValueFileKind::Groups, v));
    writeBytes(dir + "covs.cov", valueFileBytes(AncovaValueFileKind::Covariates, v));
}

void vmpSeeds(const QString& root)
{
    const QString dir = folderFor(root, "vmp_fuzz");
    std::vector<VolumeMapAR> maps{newVolumeMapAR(0), newVolumeMapAR(1)};
    maps[1].vmpMapType = 3;
    maps[1].vmpNrOfLags = 4;
    // The ranges include both ends at resolution 1: 10 to 12, 20 to 21 and 30 to 30 give 3 * 2 * 1
    // = 6 cells, which is the number of values each map gets below.
    const VmpFileHeader h{256, 256, 256, 10, 12, 20, 21, 30, 30, 1};
    for (VolumeMapAR& m : maps)
        m.vmpData.assign(6, 1.5f);
    QString why;
    check(writeVmpFileVersion5(dir + "two.vmp", maps, h, why), why);
    MapStoreNR nr;
    // The bounds are set before the allocation calls because allocateCMPsMemory2 is given nothing
    // but nr to size the maps from. CMPs is indexed only after both calls.
    nr.cmpXStart = 0, nr.cmpXEnd = 6, nr.cmpYStart = 0, nr.cmpYEnd = 3, nr.cmpZStart = 0, nr.cmpZEnd = 3;
    allocateCMPsMemory1(nr, 2, 3, 1);
    allocateCMPsMemory2(nr);
    nr.CMPs[1].cmpMapType = 3;
    nr.CMPs[0].cmpFDRTable.assign(6, 0.5f);
    check(writeVmpFileVersion6(dir + "native.vmp", nr, 256, 256, 256, why), why);
    SliceMapHeader sh;
    sh.mapType = 3;
    sh.nrOfSlices = 3;
    sh.rows = sh.columns = 2;
    sh.nrOfLags = 5;
    sh.designFileName = QStringLiteral("run.sdm");
    // One entry per slice, each with 2 x 2 values. The middle one is empty, so the writer also
    // meets a slice without values between two that have them.
    const std::vector<std::vector<float>> slices{{1.5f, 2.5f, 0.0f, 3.0f}, {}, {0.5f, 0.5f, 0.5f, 0.5f}};
    check(writeSliceMapFile(folderFor(root, "slice_map_fuzz") + "lags.map", sh, slices, why), why);
}

// Writes one box with a negative start and a coarse resolution, and one that keeps the record's
// own defaults except for its ends and cells.
void mskSeeds(const QString& root)
{
    const QString dir = folderFor(root, "msk_fuzz");
    MskFileRecord m;
    m.resolution = 3;
    // Each span is a multiple of the resolution of 3: 12 along x, 6 along y and 6 along z. The
    // cell array is sized from the record's own cell counts, so bounds and resolution have to be
    // set before it.
    m.xStart = -2;
    m.xEnd = 10;
    m.yStart = 1;
    m.yEnd = 7;
    m.zStart = 0;
    m.zEnd = 6;
    m.cells.assign(size_t(m.cellsX() * m.cellsY() * m.cellsZ()), 0);
    // Sets cells 0, 3, 6 and so on, so the mask holds both values in a regular mix.
    for (size_t i = 0; i < m.cells.size(); i += 3)
        m.cells[i] = 1;
    QString why;
    check(writeMskFile(dir + "box.msk", m, why), why);
    MskFileRecord one;
    one.xEnd = one.yEnd = one.zEnd = 2;
    // Eight cells are two along each axis, matching the ends of 2.
    one.cells.assign(8, 1);
    check(writeMskFile(dir + "unit.msk", one, why), why);
}

// Tensor files of both kinds over a 2 x 3 x 2 grid.
void ddtSeeds(const QString& root)
{
    const QString dir = folderFor(root, "ddt_fuzz");
    TensorVolume tv(2, 3, 2, 3, 3, 3, 0, 0, 0, 59.7, 52, 57);
    for (size_t i = 0; i < tv.data.size(); ++i) {
        tv.data[i].eigenvector[0][0] = 1.0f;
        // The first eigenvalue grows by 0.001 from cell to cell, so no two cells hold the same
        // tensor. The second and third eigenvalues and vectors stay as the volume made them.
        tv.data[i].eigenvalue[0] = 0.001f * float(i + 1);
    }
    QString why;
    check(writeDDTFile(dir + "dmr.ddt", tv, kDDTKindDMR, C3dMatrix(), why), why);
    check(writeDDTFile(dir + "vdw.ddt", tv, kDDTKindVDW, C3dMatrix(), why), why);
}

void v16Seeds(const QString& root)
{
    const QString dir = folderFor(root, "v16_fuzz");
    std::vector<std::uint16_t> v(3 * 2 * 2);
    // The twelve values 1000 to 1011 do not fit in one byte, so both bytes of each voxel carry
    // data.
    std::iota(v.begin(), v.end(), 1000);
    QString why;
    check(writeV16File(dir + "small.v16", v.data(), 3, 2, 2, why), why);
}

// Copies two existing plot files from the source tree given by source and adds one written from a
// record, with errors, awkward names and a segment.
void plotSeeds(const QString& root, const QString& source)
{
    const QString dir = folderFor(root, "plot_file_fuzz");
    for (const char* name : {"plot_v1.dat", "plot_v2.dat"})
        writeBytes(dir + QLatin1String(name), readBytes(source + "/tests/plots/data/" + QLatin1String(name)));
    Plot2DData d;
    d.NrOfCurves = 2;
    d.NrOfCurveDataPoints[0] = 3;
    d.NrOfCurveDataPoints[1] = 2;
    // The total has to be the sum of the points per curve, 3 + 2, and each curve has as many
    // errors as values.
    d.totalNrOfDataPoints = 5;
    d.curveValues = {{1.0f, 2.5f, 2.0f}, {-1.0f, 4.0f}};
    d.curveErrors = {{0.1f, 0.2f, 0.3f}, {0.5f, 0.5f}};
    // The names and the segment interval are set after this call, so they stand whatever it fills
    // in.
    d.initCurves();
    // One name holds double quotes and the other a single backslash, characters the text format
    // has to get through its own quoting.
    d.curveNames = {QStringLiteral("left \"V1\""), QStringLiteral("right\\back")};
    d.segmentIntervals[0].NrOfSegIntervals = 1;
    d.segmentIntervals[0].segIntervalStart[0] = 1;
    d.segmentIntervals[0].segIntervalEnd[0] = 2;
    d.segmentIntervals[0].segIntervalColorR[0] = 200;
    writeBytes(dir + "errors.dat", plotFileText(d).toUtf8());
}

void settingsSeeds(const QString& root)
{
    const QString dir = folderFor(root, "settings_fuzz");
    StoredPreferences prefs;
    prefs.recentlyOpenedVMRFiles = {QStringLiteral("/data/a.vmr"), QStringLiteral("/data/b.vmr")};
    prefs.recentlyOpenedFMRFiles = {QStringLiteral("/data/run1.fmr")};
    SettingsWindowState window;
    window.size = QSize(1001, 702);
    window.position = QPoint(33, 44);
    window.docksAndToolbarsState = "DOCKS";
    window.hasScriptEditor = true;
    window.scriptEditorGeometry = QRect(5, 6, 700, 600);
    window.scriptEditorTabCount = 2;
    {
        // A store with an explicit path and the INI format keeps this clear of the user's own
        // settings.
        QSettings store(dir + "stored.ini", QSettings::IniFormat);
        writeStoredPreferences(store, prefs, window);
        // QSettings holds changes back and writes them later. Without the sync the status would be
        // asked before anything reached the file, and a failed write would go unseen.
        store.sync();
        check(store.status() == QSettings::NoError, dir + "stored.ini");
    }
}

void textSeeds(const QString& root)
{
    writeBytes(folderFor(root, "path_string_fuzz") + "names.txt",
               "/data/sub-01/run.d/scan-2_x.vmr\n\"quoted name\" <tag>\nC:\\old\\FILE.FMR\nscan-10\n%8.3f\n");
    QByteArray lut;
    // Rows run from "Color1:  12 0 254" to "Color20:  240 0 235". At 20 rows the red value row *
    // 12 still fits in 0 to 255; from row 22 on it would not.
    for (int row = 1; row <= 20; ++row)
        lut += "Color" + QByteArray::number(row) + ":  " + QByteArray::number(row * 12) + " 0 " +
               QByteArray::number(255 - row) + "\n";
    writeBytes(folderFor(root, "overlay_lut_fuzz") + "table.olt", lut);
}

void spatialSeeds(const QString& root)
{
    const QString trf = folderFor(root, "trf_fuzz");
    TrfTransformation t;
    t.translationX = 2.5f;
    t.rotationY = -7.0f;
    t.scaleZ = 240.0f;
    t.transformationType = 1;
    t.createFMR3DMethod = 13;
    t.alignmentStep = 2;
    t.trfSourceFile = QStringLiteral("run1.fmr");
    t.trfTargetFile = QStringLiteral("anat.vmr");
    QString why;
    check(writeTrfFile(trf + "parameters.trf", t, false, why), why);
    // The same record goes out a second time in the matrix form; the type and the flag given to
    // the writer change together.
    t.transformationType = 2;
    check(writeTrfFile(trf + "matrix.trf", t, true, why), why);

    // Slice position files: the writer's functional and anatomical forms, and an old one.
    SlicePositionValues positions;
    positions.nrOfSlices = 25;
    positions.params[scanpos::Slice1CenterX] = -12.5;
    positions.params[scanpos::SliceNCenterZ] = 40.0;
    // The row direction (0, 1, 0) and the column direction (0, 0, -1) are unit vectors at a right
    // angle. The hand-written version1.pos below uses the same pair and has no version line.
    positions.params[scanpos::RowDirY] = 1.0;
    positions.params[scanpos::ColDirZ] = -1.0;
    const QString pos = folderFor(root, "pos_fuzz");
    writeBytes(pos + "functional.pos", slicePositionFileText(positions, false));
    writeBytes(pos + "anatomical.pos", slicePositionFileText(positions, true));
    writeBytes(pos + "version1.pos", "NrOfSlices: 20\nSlice1CenterX: 1.5\nSlice1CenterY: -2\nSlice1CenterZ: 3\n"
                                     "RowDirX: 0\nRowDirY: 1\nRowDirZ: 0\nColDirX: 0\nColDirY: 0\nColDirZ: -1\n"
                                     "MatrixRows: 64\nMatrixCols: 64\nFoVRows: 192\nFoVCols: 192\n"
                                     "SliceThickness: 3\nGapThickness: 0\n");

    TalairachLandmarks marks;
    marks.talAC = {127, 129, 126};
    check(writeTalFile(folderFor(root, "tal_fuzz") + "landmarks.tal", marks, QStringLiteral("/data/anat.vmr"), why),
          why);

    fitRec fit;
    // Fills the whole record first; the two values set after it are then the ones that differ from
    // the plain estimate.
    initialEstimate(&fit, 256, 256, 256);
    fit.dx[0] = 1.25;
    fit.psi = 0.05;
    // fExportFit returns 0 on success, unlike the writers that return true, hence the comparison.
    // The temporary 8-bit path lives until the end of the full expression, so the pointer stays
    // valid during the call.
    check(fExportFit(&fit, (folderFor(root, "fit_file_fuzz") + "export.txt").toLocal8Bit().constData()) == 0,
          QStringLiteral("fit file"));

    SbtContents sbt;
    sbt.records = emptySliceAlignment(3);
    // Only the middle of the three records is filled, with a blank in its file name; its
    // neighbours stay as emptySliceAlignment made them.
    sbt.records[1] = {QStringLiteral("slice 2.bmp"), 12.5f, -3.0f, 0.25f};
    sbt.secondVolume = {1, 2, 3, 4, 5, 6, 1, 1, 0.5f};
    check(writeSbtFile(folderFor(root, "sbt_fuzz") + "three.sbt", sbt, why), why);

    const QString tc = folderFor(root, "time_course_files_fuzz");
    // The course has ten values, as its header says, and region.dat below has ten as well, so both
    // files of this folder agree in length.
    writeBytes(tc + "ref.rtc", "FileVersion: 2\nType: DesignMatrix\nNrOfPredictors: 1\nNrOfDataPoints: 10\n\n\"ref\"\n"
                               "0\n0\n1\n1\n1\n0\n0\n1\n1\n1\n");
    writeBytes(tc + "region.dat", "10\n1 2 3 4 5 6 7 8 9 10\n");
}

// The GLM files: SDM, RTC, CTR and MDM texts, and GLM results of each data type.
void glmSeeds(const QString& root)
{
    const QString text = folderFor(root, "glm_files_fuzz");
    SdmRecord sdm;
    sdm.nrOfPredictors = 2;
    sdm.nrOfDataPoints = 3;
    sdm.includesConstant = true;
    sdm.firstConfoundPredictor = 2;
    sdm.colors = {{255, 0, 0}, {200, 200, 200}};
    sdm.names = QStringList{"Task", "Constant"};
    // Two predictors of three points. Taken predictor after predictor, 0 1 0.5 and 1 1 1, these
    // are the same courses the RTC files below are written from.
    sdm.values = {0, 1, 0.5f, 1, 1, 1};
    writeBytes(text + "design.sdm", sdmText(sdm));
    const std::vector<std::vector<float>> courses{{0, 1, 0.5f}, {1, 1, 1}};
    writeBytes(text + "dm.rtc", rtcText(sdm.names, courses, 3, false));
    // The last argument picks the form: true writes a correlation reference, false a design
    // matrix. glm_files_fuzz makes the same choice from the type it has read.
    writeBytes(text + "cr.rtc", rtcText(sdm.names, courses, 3, true));
    writeBytes(text + "v1.rtc", "NrOfRTCs: 1\nNrOfValues: 3\nFromFile: a.fmr\nFromSlice: 1 NrOfPixels: 2 X1: 1 Y1: 1 "
                                "X2: 1 Y2: 1\n1\n2\n3\n");
    CtrRecord ctr;
    ctr.nrOfContrasts = 2;
    ctr.nrOfValues = 2;
    // The first name is made of blanks and digits, so it looks like a row of weights. The weights
    // hold two rows of two values, 1 0 and 1 -1.
    ctr.names = QStringList{"  1  0", "task"};
    ctr.weights = {1, 0, 1, -1};
    writeBytes(text + "c.ctr", ctrText(ctr));
    MdmRecord mdm;
    mdm.nrOfStudies = 2;
    mdm.functionalFiles = QStringList{"/d/S01_run1.vtc", "/d/S02_run1.vtc"};
    mdm.designFiles = QStringList{"/d/S01_run1.sdm", "/d/S02_run1.rtc"};
    mdm.ssmFiles = QStringList{"/d/S01.ssm", "/d/S02.ssm"};
    writeBytes(text + "vtc.mdm", mdmText(mdm, 2));
    writeBytes(text + "mtc.mdm", mdmText(mdm, 3));
    // Every number of the headers at the limits of a 32-bit integer, just
    // past them and at the edges of its own range.
    const char* const limits[] = {"-2147483648", "-2147483649", "-1", "0", "2147483647", "2147483648"};
    // Each family pairs a valid text with the header keys to change. A key has to be spelled as
    // the writer spells it, colon included, because it is searched for as plain bytes.
    const struct {
        const char* name;
        QByteArray text;
        QList<QByteArray> keys;
    } families[] = {
        {"design.sdm", sdmText(sdm),
         {"FileVersion:", "NrOfPredictors:", "NrOfDataPoints:", "IncludesConstant:", "FirstConfoundPredictor:"}},
        {"dm.rtc", rtcText(sdm.names, courses, 3, false), {"FileVersion:", "NrOfPredictors:", "NrOfDataPoints:"}},
        {"cr.rtc", rtcText(sdm.names, courses, 3, true), {"NrOfRTCs:", "NrOfDataPoints:"}},
        {"c.ctr", ctrText(ctr), {"FileVersion:", "NrOfContrasts:", "NrOfValues:"}},
        {"vtc.mdm", mdmText(mdm, 2), {"FileVersion:", "TypeOfFunctionalData:", "NrOfStudies:"}},
    };
    for (const auto& f : families) {
        // The name is split at its dot so that a variant keeps the suffix its reader expects.
        const qsizetype dot = QByteArray(f.name).indexOf('.');
        for (const QByteArray& key : f.keys) {
            // Takes the first occurrence, so a key must not turn up earlier in the text as part of
            // something else. A key the text does not have gives no seeds.
            const qsizetype at = f.text.indexOf(key);
            if (at < 0)
                continue;
            // The value reaches from behind the colon to the end of the line, alignment blanks
            // included. All of it is replaced by one blank and the new number, so the rest of the
            // file stays valid and only this number is odd.
            const qsizetype valueStart = at + key.size();
            const qsizetype valueEnd = f.text.indexOf('\n', valueStart);
            QList<QByteArray> values(std::begin(limits), std::end(limits));
            // With two predictors these are 3 and 4, the values just behind the last predictor.
            if (key == "FirstConfoundPredictor:")
                values << QByteArray::number(sdm.nrOfPredictors + 1) << QByteArray::number(sdm.nrOfPredictors + 2);
            for (const QByteArray& v : values) {
                QByteArray changed = f.text;
                changed.replace(valueStart, valueEnd - valueStart, " " + v);
                // Gives names such as design_NrOfPredictors_-1.sdm, one per key and value, so no
                // variant overwrites another. The 16 keys with six limits each and the two extra
                // values come to at most 98 files.
                writeBytes(text + QLatin1String(QByteArray(f.name).left(dot)) + QLatin1Char('_') +
                               QLatin1String(key.left(key.size() - 1)) + QLatin1Char('_') + QLatin1String(v) +
                               QLatin1String(QByteArray(f.name).mid(dot)),
                           changed);
            }
        }
    }

    const QString binary = folderFor(root, "glm_binary_fuzz");
    QString why;
    for (int type = 0; type <= 2; ++type) {
        GlmFileRecord glm;
        glm.type = type;
        // Only the last type is a random-effects file. It gets no design and no inverse matrix,
        // which the block further down adds for the other two.
        glm.rfx = type == 2;
        glm.nrOfSubjects = 2;
        glm.nrOfSubjectPredictors = 2;
        glm.nrOfTimePoints = 4;
        glm.nrOfPredictors = 2;
        glm.nrOfConfounds = 1;
        glm.nrOfStudies = 2;
        glm.confoundsPerStudy = {1, 1};
        glm.resolution = 3;
        glm.columns = 2, glm.rows = 2, glm.slices = 1;
        // The sizes of all three geometries (images, box and vertices) are set for every type, so
        // the record is complete whichever of them the type makes the writer use.
        glm.box = VolumeBox{0, 6, 0, 3, 0, 3, 3};
        glm.nrOfVertices = 4;
        // Two studies of two time points add up to the four of nrOfTimePoints.
        glm.studyTimePoints = {2, 2};
        glm.functionalFiles = mdm.functionalFiles;
        glm.designFiles = mdm.designFiles;
        glm.ssmFiles = mdm.ssmFiles;
        glm.labels = QStringList{"Predictor: 1", "Predictor: 2"};
        glm.names = sdm.names;
        glm.red = glm.green = glm.blue = {10, 20};
        if (!glm.rfx) {
            // Four time points by two predictors make 8 design values, and two by two predictors
            // the 4 of the inverse.
            glm.design.assign(8, 0.5f);
            glm.xtxInverse.assign(4, 0.25f);
        }
        // Has to come last: the number of maps and of elements is worked out by the record from
        // the fields set above.
        glm.maps.assign(size_t(glm.nrOfMaps() * glm.nrOfElements()), 1.5f);
        check(writeGlmFile(binary + QStringLiteral("type%1.glm").arg(type), glm, why), why);
    }
}

// Five selector bytes (format, rows, columns, slices, volumes, each less one),
// then a data file of that geometry: 2 x 3 pixels, 1 slice, 2 volumes.
void stcSeeds(const QString& root)
{
    const QString dir = folderFor(root, "stc_fuzz");
    QByteArray samples;
    // Twelve samples of two bytes, for 2 x 3 pixels in 1 slice and 2 volumes. Sample 11, for
    // example, has the bytes 77 and 11.
    for (int i = 0; i < 12; ++i)
        samples += char(i * 7), samples += char(i);
    for (int format = 1; format <= 4; ++format) {
        QByteArray seed;
        // Every selector is stored less one, so 2 rows become 1, 3 columns 2, 1 slice 0 and 2
        // volumes 1. Format 1 has four more bytes behind the selectors, which makes its seed 33
        // bytes long instead of 29.
        seed += char(format - 1);
        seed += char(1);
        seed += char(2);
        seed += char(0);
        seed += char(1);
        if (format == 1)
            seed += QByteArray("\2\0\3\0", 4);   // rows and columns heading a slice file
        writeBytes(dir + QStringLiteral("format%1.bin").arg(format), seed + samples);
        // The same files under a header that promises 64 x 128 x 9 x 64 images.
        seed[0] = char(0x80 | (format - 1));
        // Only the first byte has changed: its top bit is now set, so format 3 reads 0x82. The
        // promised geometry needs 4718592 pixels while the same 24 sample bytes follow, so the
        // data ends long before the header says.
        writeBytes(dir + QStringLiteral("large%1.bin").arg(format), seed + samples);
    }
}

// Protocol imports and gradient tables: each format in the forms the readers know.
// A MATLAB level 5 file holding the 4 x 4 double matrix "mat" (as SPM-style
// tools write an orientation file), little-endian, not compressed.
QByteArray matlabLevel5Seed()
{
    // The text is padded with blanks to 116 bytes; with the 8 zero bytes and the 4 of version and
    // byte order below, the file header has its fixed 128 bytes.
    QByteArray out = QByteArray("MATLAB 5.0 MAT-file, orientation seed").leftJustified(116, ' ');
    out.append(8, '\0');   // no subsystem data
    // The length is given because the literal begins with a zero byte, which would otherwise end
    // it. The letters IM mark the file as little-endian.
    out.append("\x00\x01IM", 4);
    const auto word = [&out](quint32 v) {
        // Puts out the low byte first by shifting, so the tags are little-endian on any machine.
        for (int b = 0; b < 4; ++b)
            out.append(char((v >> (8 * b)) & 0xFF));
    };
    // The 176 bytes count all that follows: 16 for the flags, 16 for the dimensions, 8 for the
    // name and 8 + 128 for the data. A longer name or another matrix size changes this number.
    word(14), word(176);                        // a matrix of 176 bytes
    word(6), word(8), word(6), word(0);         // array flags: a double matrix
    word(5), word(8), word(4), word(4);         // 4 x 4
    // A small element packs length and type into one word, 3 in the upper half and 1 in the lower,
    // followed by four bytes of data. The fourth byte appended is the literal's closing zero,
    // which serves as padding.
    word((3u << 16) | 1u), out.append("mat", 4);   // its name, in the small form
    word(9), word(128);
    // The last column is the translation. At index (1, 1, 1) the matrix gives 92 - 2 = 90, -128 +
    // 2 = -126 and -74 + 2 = -72, the translation of the affine that importSeeds writes to
    // orientation4.mat.
    const double m[16] = {-2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 92, -128, -74, 1};   // column after column
    out.append(reinterpret_cast<const char*>(m), sizeof m);   // a little-endian machine
    return out;
}

void importSeeds(const QString& root)
{
    // Orientation files: the export's level 4 one (with source_mat) and a level 5 one.
    const QString analyze = folderFor(root, "analyze_fuzz");
    // Three rows of four numbers with the translation at the end of each row, while the level 5
    // matrix is stored column after column.
    const AnalyzeAffine placed{-2, 0, 0, 90, 0, 2, 0, -126, 0, 0, 2, -72};
    writeBytes(analyze + "orientation4.mat", spmOrientationFileBytes(placed, placed));
    writeBytes(analyze + "orientation5.mat", matlabLevel5Seed());
    const QString imports = folderFor(root, "protocol_imports_fuzz");
    // The two conditions differ in form: one has a comma-separated list and "Yes", the other a
    // single number and "yes". The scan lines use a begin and end pair for the first and one
    // combined mark for the second.
    writeBytes(imports + "run.tdat",
               "Header TDATFileVersion 1\nHeader VolumeDuration 2500\nHeader RunCondition FaceRun\n"
               "Header fMRIAnalysisTests Cond:\nHeader ConditionTableBegin\nh0 h1 h2 h3 h4\n"
               "x x Condition 1 Faces 0 10,20,30 Yes\nx x Condition 2 Houses 0 5 yes\nx x ConditionTableEnd\n"
               "0 Scan CONDBEGIN Faces\n4000 Scan CONDEND Faces 3000\n9000 Scan CONDBEGINEND Houses 2000\n"
               "20000 Scan RunEnd\n");
    writeBytes(imports + "volumes.rtp",
               "1\nResolutionOfTime: Volumes\nVersion: 2\nNrOfConditions: 2\n\"Rest\" 10 10 10 yes\n"
               "\"Task one\" 200 0 0 no\nMode: kelv\nBackground: 1 2 3\nText: 4 5 6\nTimeCourse: 7 8 9\n"
               "Thick: 2\nSCAN BEGIN\n1 0\n2 0\n3 1\n4 1\n5 0\nSCAN END\n");
    // A scan line in milliseconds has a time and one column per condition, three numbers here,
    // while the lines of volumes.rtp have two.
    writeBytes(imports + "ms.rtp",
               "1\nResolutionOfTime: ms\nVersion: 2\nNrOfConditions: 2\n\"A\" 1 1 1 no\n\"B\" 2 2 2 no\n"
               "Mode: 2\n0 0\n0 0\nBackground: 1 2 3\nText: 4 5 6\nTimeCourse: 7 8 9\nThick: 2\nSCAN BEGIN\n"
               "0 1 0\n2000 0 1\n4000 0 0\nSCAN END\n");
    writeBytes(imports + "session.exp", "a.bmp 10\nb.bmp 20\na.bmp 30\n");
    writeBytes(imports + "codes.ref", "0 0 0 1 1 1 0 0 2 2\n");
    // The first byte is the entry count plus 8.
    writeBytes(folderFor(root, "grb_fuzz") + "three.grb",
               "\vFileVersion: 1\nIncludeBValues: yes\nNrOfEntries: 3\nX Y Z b\n0 0 0 0\n1 0 0 1000\n"
               "0 0.7071 -0.7071 1000\n");
    // The leading newline is byte 10, which grb_fuzz turns into a limit of 10 - 8 = 2, the number
    // of entries below. The vertical tab of three.grb is 11 and gives 3. The byte stays part of
    // the text that is parsed.
    writeBytes(folderFor(root, "grb_fuzz") + "two.grb",
               "\nFileVersion: 1\nIncludeBValues: no\nNrOfEntries: 2\nX Y Z\n1e0 0 0\n0 1 0\n");
}

// Region files of our writer: none, and two regions of a 24 x 20 grid.
void roiSeeds(const QString& root)
{
    const QString dir = folderFor(root, "roi_fuzz");
    RoiFileRecord record;
    QString why;
    check(writeRoiFile(dir + "empty.roi", record, why), why);
    RoiPlotEntry a;
    a.fromSlice = 2;
    // The borders count from 1 and the pixels from 0: columns 2 to 4 are the pixels 1, 2 and 3,
    // and row 3 is pixel row 2.
    a.left = 2, a.right = 4, a.top = 3, a.bottom = 3;
    a.pixelsX = {1, 2, 3};
    a.pixelsY = {2, 2, 2};
    RoiPlotEntry b;
    b.fromSlice = 3;
    // The last pixel of the 24 x 20 grid: border 24, 20 and pixel 23, 19.
    b.left = b.right = 24, b.top = b.bottom = 20;
    b.pixelsX = {23};
    b.pixelsY = {19};
    record.plots = {a, b};
    check(writeRoiFile(dir + "regions.roi", record, why), why);
}

// VOI files: our version 3 list of two VOIs, and an old version 1 file.
void voiSeeds(const QString& root)
{
    const QString dir = folderFor(root, "voi_fuzz");
    VoiList list;
    list.voiNames = {QStringLiteral("FFA_S1"), QStringLiteral("PPA S1")};
    list.nrOfVOIs = 2;
    list.voiNrOfVoxels = {2, 1};
    // Indices count voxels, not numbers. The second VOI starts at voxel 2, so its coordinates
    // begin at number 6 of the flat list: 40, 2, -7. First voxel and count have to cover the list
    // without a gap.
    list.voiFirstVoxel = {0, 2};
    list.voiVoxels = {10, -20, 5, 11, -20, 5, 40, 2, -7};
    list.voiCoordsTAL = true;
    writeBytes(dir + "v3.voi", voiFileText(list));
    writeBytes(dir + "v1.voi", "FileVersion: 1\nCoordsType: CX\nNrOfVOIs: 1\nNameOfVOI: a\nNrOfVoxels: 1\n1 2 3\n"
                               "NrOfVOIVTCs: 1\nmissing.vtc\n");
}

}  // namespace

// The numbers of the version-4 text fit together: 2 points before the event, the event itself and
// 4 after it make the 7 time points, and the 3 condition events are 12 and 40 in file 0 and 8 in
// file 1.
void avgSeeds(const QString& root)
{
    // A version-4 file as the tests' independent writer makes it, and one of version 2.
    writeBytes(folderFor(root, "avg_fuzz") + "v4.avg", R"(FileVersion:            4

FuncDataType:           VTC

ProtocolTimeResolution: Volumes
ResolutionOfDataPoints: Seconds

NrOfTimePoints:         7
PreInterval:            2
PostInterval:           4

NrOfCurves:             1

NrOfFiles:              2
BaseDirectory:          "/data/"
"run1.vtc"
"run2.vtc"


CurveName:              "Faces"
NrOfConditionEvents:    3
EventPointsInFile:      0
12
40
EventPointsInFile:      1
8
EventDuration:          4
TimeCourseColor1:       128 0 128
TimeCourseColor2:       1 2 3
TimeCourseThick:        3
StdErrColor:            128 0 128
StdErrThick:            2
PreIntervalColor:       192 192 192
PostIntervalColor:      192 192 192


BackgroundColor:        0 0 10
TextColor:              255 255 250

BaselineMode:           2
AverageBaselineFrom:    -2
AverageBaslineTo:       0

VariationBars:          StdErr
)");
    // The older form names the file inside the curve, has unquoted names and gives the two events
    // straight after it.
    writeBytes(folderFor(root, "avg_fuzz") + "v2.avg",
               "FileVersion: 2\n\nNrOfCurves: 1\n\nCurveName: Faces\nNrOfTimePoints: 7\nNrOfEvents: 2\n"
               "FileName: /data/run1.vmr\n12\n40\nBackgroundColor: 0 0 10\n");
}

void scriptAndFormatSeeds(const QString& root)
{
    ScriptProject project;
    // The script holds the characters that end a CDATA section in XML, so the writer has to break
    // or escape them for the project to stay one document. The second script is empty.
    project.addScript(QStringLiteral("Start.qs"), QStringLiteral("function Run() { return \"]]>\" + 1; }"));
    project.addScript(QStringLiteral("second.qs"), QString());
    writeBytes(folderFor(root, "script_project_fuzz") + "project.xml", scriptProjectFileBytes(project));
    // Besides plain decimals the two format files hold numbers with a leading 0 and with 0x, which
    // read differently depending on the base the reader assumes.
    writeBytes(folderFor(root, "user_format_fuzz") + "format.uff",
               "FileVersion: 2\nRows: 64 Cols: 64 FileHeader: 8 DataType: 3 Dicom: 0 Big: 0 X: 0 Multi: 0 "
               "ImHdr: 077 Y: 0 Order: 4 Interleaved: 1\n");
    writeBytes(folderFor(root, "user_format_fuzz") + "v1.uff",
               "Rows: 64 Cols: 64 FileHeader: 0x10 DataType: 1 Dicom: 0 Big: 1 X: 0 Multi: 1 ImHdr: 010 "
               "Y: 0 Order: 2 Extra: 1\n");
}

void cpsSeeds(const QString& root)
{
    CpsFileRecord rec;
    // Each pair has six numbers, two points of three coordinates.
    rec.pairs = {{10.5f, 20.f, 30.f, 100.f, 110.25f, 120.f}, {1.f, 2.f, 3.f, 4.f, 5.f, 6.f},
                 {63.f, 0.f, 24.f, 200.f, 50.f, 128.f}};
    rec.hasOrientation = true;
    rec.createFMR3DMethod = 1;
    writeBytes(folderFor(root, "cps_fuzz") + "three.cps", cpsFileText(rec).toLatin1());
}

void surfaceSeeds(const QString& root)
{
    // An octahedron with strips and a linked name.
    SurfaceMesh m;
    m.surfaceType = 0;
    // The counts have to match the arrays below: six entries per vertex array and 8 * 3 = 24
    // triangle indices.
    m.nrOfVertices = 6;
    m.nrOfTriangles = 8;
    m.vertexX = {10, -10, 0, 0, 0, 0};
    m.vertexY = {0, 0, 10, -10, 0, 0};
    m.vertexZ = {0, 0, 0, 0, 10, -10};
    m.normalX = m.normalY = m.normalZ = std::vector<float>(6, 0.0f);
    m.colorCodes = {0, 1, 10004, 1005, -1000, 1057625118};
    // The first four triangles share vertex 4 at the top, the last four vertex 5 at the bottom.
    m.triangles = {0, 4, 2, 2, 4, 1, 1, 4, 3, 3, 4, 0, 0, 2, 5, 2, 1, 5, 1, 3, 5, 3, 0, 5};
    m.neighbors = std::make_unique<VertexNeighbors>();
    m.neighbors->resize(6);
    // Each ring lists the four neighbours in order around the vertex, so two entries in a row
    // share a triangle with it: for vertex 0, the entries 2 and 5 belong to triangle 0 2 5. The
    // opposite vertex is the only one missing.
    const QVector<int> rings[6] = {{2, 5, 3, 4}, {2, 4, 3, 5}, {0, 4, 1, 5}, {0, 5, 1, 4}, {0, 3, 1, 2}, {0, 2, 1, 3}};
    for (int v = 0; v < 6; ++v) {
        m.neighbors->neighborLists[v] = rings[v];
        m.neighbors->neighborCounts[v] = 4;
    }
    // Called once triangles and neighbours are in place, as the mesh is all it is given to work
    // from.
    createTriangleStrip(m);
    m.linkedMeshFile = QStringLiteral("folded.srf");
    QString why;
    if (!writeSrfFile(folderFor(root, "srf_fuzz") + "octahedron.srf", m, why)) {
        std::fprintf(stderr, "srf seed: %s\n", qPrintable(why));
        g_failed = true;
    }
    writeBytes(folderFor(root, "vwp_fuzz") + "default.vwp", vwpFileText(ViewingParams{}).toLatin1());
    // section leaves out the first two lines of the same text, so this file begins at the third
    // line of default.vwp.
    writeBytes(folderFor(root, "vwp_fuzz") + "legacy.vwp", vwpFileText(ViewingParams{}).section('\n', 2).toLatin1());
    if (!saveIdentitySSMFile(4, folderFor(root, "ssm_fuzz") + "identity.ssm", why)) {
        std::fprintf(stderr, "ssm seed: %s\n", qPrintable(why));
        g_failed = true;
    }
    // Little-endian bytes: a two-byte version 1, a four-byte count of 4, then the entries 3, 2, 1,
    // 0, which map the vertices in reverse.
    writeBytes(folderFor(root, "ssm_fuzz") + "v1.ssm",
               QByteArray::fromHex("0100" "04000000" "03000000" "02000000" "01000000" "00000000"));
    {
        // Control files of the data simulator: two factors with rest periods, and one without.
        GdsSample sample;
        writeBytes(folderFor(root, "gds_fuzz") + "two-factors.gds", QByteArray::fromStdString(sample.text()));
        // The parts change together: with no between factor and one within factor of two levels,
        // the effects shrink to two numbers. gds_fuzz requires the effects to fill regions times
        // cells exactly.
        sample.between = "0";
        sample.factors = "W: \"A\" N: 2 L: 200 0 0 \"a1\" L: 100 0 0 \"a2\"\n";
        sample.rest = "RestPeriods: No\n";
        sample.effects = "Effects: 1 2\n";
        writeBytes(folderFor(root, "gds_fuzz") + "one-factor.gds", QByteArray::fromStdString(sample.text()));
    }
    writeBytes(folderFor(root, "alignment_list_fuzz") + "pairs.cal",
               "FileVersion: 1\n\nNrOfEntries: 2\n\"/d/s 1/S1.smp\" \"/d/s 1/S1.ssm\"\n\"/d/S2.smp\" \"/d/S2.ssm\"\n");
    writeBytes(folderFor(root, "alignment_list_fuzz") + "group.gal",
               "FileVersion: 1\n\nNrOfEntries: 2\n\"/d/S1_SPH_CURVATURE.smp\"\n\"/d/S2_SPH_CURVATURE.smp\"\n");
    // The three targets are of different kinds: a relative file, a folder and a word that is not a
    // path.
    writeBytes(folderFor(root, "s2s_fuzz") + "group.s2s",
               "FileVersion: 1\nNrOfEntries: 3\n\n\"S1\"  \"./identity.ssm\"\n\"S2\"  \"/tmp\"\n"
               "\"S3\"  \"IdentityMapping\"\n");
    {
        PoiPalette palette;
        palette.entries = {{255, 0, 0}, {0, 255, 0}, {0, 0, 0}};
        // The indices run from 1 to 3 over the three colours, and the first is used twice.
        palette.indices = {1, 2, 3, 1};
        writeBytes(folderFor(root, "ppl_fuzz") + "three.ppl", pplText(palette));
    }
    // The last column is the group; the third line writes it as 01, and the second has blanks
    // inside its quoted paths.
    writeBytes(folderFor(root, "ctl_fuzz") + "two-groups.ctl",
               "FileVersion: 1\n\nNrOfEntries: 3\n\"/d/S1_Thickness.smp\" \"/d/S1.ssm\" 1\n"
               "\"/d/S 2_Thickness.smp\" \"/d/S 2.ssm\" 2\n\"/d/S3_Thickness.smp\" \"/d/S3.ssm\" 01\n");

    {
        SurfaceMesh grid;
        grid.surfaceType = 0;
        grid.nrOfVertices = 36;
        MeshPatchesOfInterest& poi = ensurePatches(grid);
        poi.appendPOI(QStringLiteral("S01_V1"), {0, 1, 2, 7});
        // Vertex 35 is the last one of the 36 vertices.
        poi.appendPOI(QStringLiteral("with blanks"), {35});
        // Index 1 exists only after the second region has been appended, so this can not move up.
        // The file list and its count below are separate fields and have to be set together.
        poi.m_InfoTextFiles[1] = QStringLiteral("notes.txt");
        poi.m_POIMTCFiles = {QStringLiteral("/tmp/run.mtc")};
        poi.m_NrOfPOIMTCs = 1;
        writeBytes(folderFor(root, "poi_fuzz") + "two.poi", poiFileText(poi, QStringLiteral("grid.srf"), 36));
        // Holds a name with a semicolon and a colour value of 300, which is above the range of a
        // byte.
        writeBytes(folderFor(root, "poi_fuzz") + "v1.poi",
                   "\nFileVersion: 1\n\nFromMeshFile: \"g.srf\"\n\nNrOfMeshVertices: 36\n\n\nNrOfPOIs: 1\n\n"
                   "NameOfPOI: left;\nColorOfPOI: 300 2 3\nNrOfVertices: 2\n4\n5\n\n\nNrOfPOIMTCs: 0\n");
    }

    // Surface maps of the octahedron: a t map and a lag map.
    SurfaceMapSet maps;
    maps.smpSRFName = QStringLiteral("octahedron.srf");
    maps.maps = newSurfaceMaps(0, 2, false, 6);
    // Six values for the six vertices of the octahedron, the count given to newSurfaceMaps and
    // again to the writer.
    maps.maps[0].smpData = {1, 2, 3, 4, 5, -6};
    maps.maps[1].smpType = kSmpTypeLags;
    maps.maps[1].smpNrOfLags = 4;
    maps.maps[1].smpMaxLag = 3;
    maps.maps[1].smpData = {1000.5f, -2000.25f, 0.75f, 3000.5f, 0, 0};
    if (!writeSmpFile(folderFor(root, "smp_fuzz") + "two_maps.smp", maps, 6, why)) {
        std::fprintf(stderr, "smp seed: %s\n", qPrintable(why));
        g_failed = true;
    }
    // Version 1: a header type and lag count, the shortest records.
    QByteArray v1;
    {
        QDataStream out(&v1, QIODevice::WriteOnly);
        // A QDataStream starts out big-endian and writes floats as eight bytes. Both settings have
        // to come before the first value, or the header and the four-byte floats would have the
        // wrong layout.
        out.setByteOrder(QDataStream::LittleEndian);
        out.setFloatingPointPrecision(QDataStream::SinglePrecision);
        out << qint16(1) << qint32(6) << qint16(1) << qint16(1) << qint16(0);
        // writeRawData adds no length of its own. The 8 bytes are seven characters and the closing
        // zero, and the 3 of the map name below are two and the zero.
        out.writeRawData("old.srf", 8);
        out << qint32(25) << 4.0f << 8.0f << qint32(10) << qint32(0) << qint32(0);
        out.writeRawData("v1", 3);
        for (int v = 0; v < 6; ++v)
            out << float(v);
    }
    writeBytes(folderFor(root, "smp_fuzz") + "version1.smp", v1);

    // Mesh time courses: three vertices of four time points with both names,
    // and a file without names or values.
    MtcHeader mtc;
    mtc.NrOfVertices = 3;
    mtc.NrOfTimePoints = 4;
    mtc.SourceVTCFile = QStringLiteral("run1.vtc");
    mtc.LinkedProtocolFile = QStringLiteral("run1.prt");
    mtc.TR = 2000.0f;
    // Three vertices of four time points make twelve values, four in a row for each vertex.
    const std::vector<float> mtcValues = {0, 1, 2, 3, 10, 11, 12, 13, -1.5f, 2.5f, 3.5f, 4.5f};
    if (!writeMtcFile(folderFor(root, "mtc_fuzz") + "three_vertices.mtc", mtc, mtcValues.data(), why)) {
        std::fprintf(stderr, "mtc seed: %s\n", qPrintable(why));
        g_failed = true;
    }
    MtcHeader empty;
    if (!writeMtcFile(folderFor(root, "mtc_fuzz") + "empty.mtc", empty, nullptr, why)) {
        std::fprintf(stderr, "mtc seed: %s\n", qPrintable(why));
        g_failed = true;
    }
}

// Dipole and vector tables of our writer; the first byte picks the kind (odd: vectors).
void dipoleSeeds(const QString& root)
{
    const QString dir = folderFor(root, "dipole_files_fuzz");
    DipoleRecord a;
    a.name = QStringLiteral("Left occipital");
    a.position = C3dVector(12.5f, -40.f, 3.f);
    a.orientation = C3dVector(0.6f, 0.8f, 0.f);
    a.size = 3.f;
    a.flags = kDipoleActiveFlag;
    a.red = 255;
    a.nearestVertex = 17;
    // Starts as a copy, so colour, size, orientation and nearest vertex stay those of the first
    // dipole. The empty name and a coordinate small enough for an exponent are what differ in the
    // text.
    DipoleRecord b = a;
    b.name.clear();
    b.position = C3dVector(1.2e-05f, 0.f, -99.f);
    b.flags = 0;
    const std::vector<DipoleRecord> table{a, b};
    const C3dVector origin(128.f, 128.f, 128.f);
    writeBytes(dir + "two.dpl", dipoleTableText(DipoleFileKind::Dipoles, table, origin));
    writeBytes(dir + "none.dpl", dipoleTableText(DipoleFileKind::Dipoles, {}, origin));
    // The byte 1 in front is odd and picks the vectors. It is not part of the table, which follows
    // it unchanged.
    writeBytes(dir + "two.uvc", "\x01" + dipoleTableText(DipoleFileKind::UnfoldingVectors, table, origin));

    HeadFiducials fiducials;
    // Only two of the points are set; the rest of the record stays as it was made.
    fiducials.set(Fiducial::Nasion, C3dVector(1.2e-05f, 12.5f, -3.14159f));
    fiducials.set(Fiducial::RightPreauricular, C3dVector(70.f, -0.5f, 128.f));
    const QString besa = folderFor(root, "besa_fuzz");
    const QByteArray besaHead = "FSA_1.10\ntype x-loc y-loc z-loc x-ori y-ori z-ori color stat size\n"
                                + QByteArray(99, '=') + '\n';
    // The numbers come in several notations: plain, with an exponent as in 4e1, in hexadecimal and
    // with a leading zero. An empty line separates the two entries.
    writeBytes(besa + "two.fsa", besaHead + "SngDip 1 2 3 0 0 1 255 2 5.0\n\nRegSrc -1.5 0 4e1 0.6 0.8 0 0xff00 010 2\n");
    writeBytes(besa + "head.sfh", "3\nfid 1 2 3\nVolume:  C:\\a.vmr\nSurface: b.srf\nAC: 1 2 3\nextra\n");
    writeBytes(folderFor(root, "fdp_fuzz") + "head.fdp", fdpText(fiducials, QStringLiteral("C:\\meshes\\head.srf")));
}

// Neuronavigation files: our set-up and target texts, a version-2 movie, a coil picture's points.
void neuronavigationSeeds(const QString& root)
{
    writeBytes(folderFor(root, "dcp_fuzz") + "default.dcp", dcpText(defaultDigitizerSetup().channels));
    writeBytes(folderFor(root, "tgp_fuzz") + "one.tgp",
               tgpText({targetPointRecord(C3dVector(120.5f, 98.f, 140.25f))}, C3dVector(128.f, 128.f, 128.f)));
    // Two channels in three samples need six points, but the last one breaks off after its first
    // number, so the file ends inside a sample.
    writeBytes(folderFor(root, "dmp_fuzz") + "two.dmp",
               "FileVersion: 2\nNrOfChannels: 2\nNrOfSamples: 3\nNasion: 1\nLeft: 2\nRight: 3\nC1: 1\nC2: 1\n"
               "C3: 2\nC4: 2\nC5: 3\n(1.5, 2, 3)   (0, 4, 5)\n(6, -7, 8.25)   (9, 10, 11)\n(12, 13, 14)   (15,\n");
    writeBytes(folderFor(root, "cip_fuzz") + "five.cip",
               "NrOfPoints: 5\nCenterX: 257\nCenterY: 134\nWidthMM: 174\nWidthPixels: 512\nThickness: 53\n"
               "WingOffset: 122\nWingRadius: 134\n257 164\n303 164\n417 49\n86 46\n210 164\n");
}

// Fibre groups of our writer (version 4) and hand-written older versions.
void fbrSeeds(const QString& root)
{
    const QString dir = folderFor(root, "fbr_fuzz");
    FiberGroup a;
    a.name = "Left arcuate";
    Fiber f;
    f.append({120.5f, 128.f, 90.25f}, {255, 0, 12});
    // A very small and a fairly large coordinate, which a float formatter may write with an
    // exponent or round.
    f.append({1.5e-05f, 123456.7f, -3.f}, {0, 0, 0});
    a.fibers = {f, f};
    // The second group has no name and no fibres.
    FiberGroup b;
    b.animate = 5;
    writeBytes(dir + "two_groups.fbr", fbrText({a, b}, 2, {128.f, 127.5f, -0.25f}));
    writeBytes(dir + "none.fbr", fbrText({}, 1, {128.f, 128.f, 128.f}));
    // The version 1 group goes from its name straight to the thickness; the version 3 file below
    // has Visible and Animate lines in between.
    writeBytes(dir + "version1.fbr", "FileVersion: 1\nCoordsType: TAL\nNrOfGroups: 1\nName: \"old one\"\n"
                                     "Thickness: 0.5\nColor: 1 2 3\nNrOfFibers: 1\nNrOfPoints: 2\n1 2 3\n4 5 6\n");
    writeBytes(dir + "version3.fbr", "FileVersion: 3\nCoordsType: CXI\nNrOfGroups: 1\nName: \"g\"\nVisible: 0\n"
                                     "Animate: 2\nThickness: 0.5\nColor: 1 2 3\nNrOfFibers: 1\nNrOfPoints: 1\n1 2 3\n");
}

// Paint colour sets: the full table, the mesh colours alone, and C-style
// integers (octal, hexadecimal) beside values that clamp.
void bclSeeds(const QString& root)
{
    const QString folder = folderFor(root, "bcl_fuzz");
    BclColorSet set;
    set.meshColors = {200, 180, 160, 100, 90, 5};
    // The remainders keep the products inside a byte: an i of 40 gives 280 % 256 = 24 in the
    // second place.
    for (int i = 0; i < kNrOfPaintColors; ++i)
        set.entries.push_back({i, (i * 7) % 256, 255 - i, (i * 3) % 256, (i * 11) % 256, i / 2});
    writeBytes(folder + "full.bcl", bclFileText(set));
    writeBytes(folder + "mesh_only.bcl", "BCLversion: 1.0\nNrOfConvexConcaveColors: 1\n\n 10  20  30    40  50  60\n");
    // Two colour sets of six numbers each. Read as C integers, 010 is 8 and 0x1f is 31, while -3
    // and 300 lie outside 0 to 255.
    writeBytes(folder + "c_integers.bcl",
               "BCLversion: 1.0\nNrOfConvexConcaveColors: 2\n\n010 0x1f -3   300 255 0\n  1   2   3     4   5   6\n");
}

// Files of the ICA plug-ins: a reference design, an eigen file of three
// volumes and a group options file.
void icaSeeds(const QString& root)
{
    // Two predictors and three points. ica_rtc_fuzz asks for 3 and for 120 rows, so this file has
    // the length of the first request.
    writeBytes(folderFor(root, "ica_rtc_fuzz") + "three.rtc",
               "FileVersion:     2\nType:            DesignMatrix\nNrOfPredictors:  2\nNrOfDataPoints:  3\n\n"
               "\"A\" \"B\"\n0.000000 -1.500000\n2.250000 1.000000\n12.500000 0.000000\n");
    QByteArray eigen;
    // Three eigenvalues, 9, 4 and 1, then three unit vectors of three numbers: 12 doubles or 96
    // bytes, the only size ica_eigen_fuzz takes for three volumes.
    for (double v : {9.0, 4.0, 1.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0})
        eigen.append(reinterpret_cast<const char*>(&v), sizeof v);
    writeBytes(folderFor(root, "ica_eigen_fuzz") + "run.vtc.eig", eigen);
    writeBytes(folderFor(root, "sog_options_fuzz") + "group.txt", "run.ica\n1\n2\n1\n3\ns1.ica\ns2.ica\n");
}

void movieSeeds(const QString& root)
{
    MeshVertexMovie vmv;
    // The vertex count of both movies is set before the first state is added and equals that of
    // the mesh the states are copied from.
    vmv.nrOfVertices = 3;
    SurfaceMesh m;
    m.nrOfVertices = 3;
    for (auto* a : {&m.vertexX, &m.vertexY, &m.vertexZ, &m.normalX, &m.normalY, &m.normalZ})
        *a = {1, 2, 3};
    m.colorCodes = {0, 1005, colorcode::packed(1, 2, 3)};
    m.sagSliceShown = true;
    MovieData3D cmv;
    cmv.nrOfVertices = 3;
    for (int s = 0; s < 3; ++s) {
        // Each round makes room for one state, then fills it from the mesh, then sets its frames
        // through back(), so the order of the calls matters. The vertex movie gets 2, 3 and 4
        // frames.
        vmv.reAllocateVertexMovieMemory(1);
        vmv.copyStateFromMesh(ViewingParams{}, m);
        vmv.nrOfFrames.back() = 2 + s;
        // The flags differ by state: the second goes without the part of the first flag, the third
        // without that of the last.
        cmv.allocateMemoryForOneNewState(s != 1, true, true, s != 2);
        cmv.setInfoForNewState(ViewingParams{}, m);
        // Gives the frame numbers 1, 4 and 7, in rising order with gaps of two frames.
        cmv.states.back().frameNumber = 1 + 3 * s;
    }
    cmv.states[1].bitmaps.push_back(ScreenBitmap{QStringLiteral("missing.png")});
    QString why;
    // The second movie is written only if the first succeeded, so why holds the reason of the one
    // that failed.
    if (!writeVmvFile(folderFor(root, "vmv_fuzz") + "three.vmv", vmv, why) ||
        !writeCmvFile(folderFor(root, "cmv_fuzz") + "three.cmv", cmv, CmvRenderSize{true, 720, 576}, why)) {
        std::fprintf(stderr, "movie seeds: %s\n", qPrintable(why));
        g_failed = true;
    }
}

void alignmentSeeds(const QString& root)
{
    QString why;
    check(writePmpFile(folderFor(root, "pmp_fuzz") + "one.pmp", {SphereGrid(size_t(kSphereGridCells), 0.5f)}, why),
          "pmp seed");
    check(writePmpFile(folderFor(root, "pmp_fuzz") + "empty.pmp", {}, why), "pmp seed");
    writeBytes(folderFor(root, "gap_fuzz") + "default.gap", gapFileText(defaultGroupAlignParameters()));
}

// No seed function reads a file another one wrote, so their order is free; g_failed is what they
// share. Returns 2 for a wrong call, 1 if a seed failed and 0 otherwise.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    vmrSeeds(root);
    mskSeeds(root);
    ddtSeeds(root);
    dipoleSeeds(root);
    fbrSeeds(root);
    neuronavigationSeeds(root);
    vmpSeeds(root);
    v16Seeds(root);
    // The source folder is fixed when the program is built, so the plot files are found from any
    // working directory as long as the source tree is still there.
    plotSeeds(root, QStringLiteral(CXZN_SOURCE_DIR));
    settingsSeeds(root);
    textSeeds(root);
    glmSeeds(root);
    spatialSeeds(root);
    avaSeeds(root);
    ancovaTableSeeds(root);
    stcSeeds(root);
    importSeeds(root);
    avgSeeds(root);
    scriptAndFormatSeeds(root);
    roiSeeds(root);
    voiSeeds(root);
    cpsSeeds(root);
    bclSeeds(root);
    surfaceSeeds(root);
    icaSeeds(root);
    movieSeeds(root);
    alignmentSeeds(root);
    return g_failed ? 1 : 0;
}
