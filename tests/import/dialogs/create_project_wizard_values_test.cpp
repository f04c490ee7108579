// The wizard's results: the copy into the creation settings, the page after
// the slice count, the summary text, and the analysis of real first files
// against pydicom and nibabel reading the same files.
#include "import/dialogs/create_project_wizard_values.h"

#include "foundation/recording_feedback.h"
#include "import/dialogs/first_source_file.h"
#include "import/import_globals.h"
#include "tests/support/python_reference.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test runs between two resets because applyCreateProjectWzdValues writes process-wide state
// as well as its arguments: g_DefaultCreateType, RawDataEndianType and
// g_CreateProjectSkipNVolumes. Without the resets, a value set by one test would be the starting
// value of the next, and the results would depend on the order in which the tests run.
class WizardValuesTest : public ::testing::Test
{
protected:
    void SetUp() override { resetImportGlobals(); }
    void TearDown() override { resetImportGlobals(); }
};

// The shared starting point: a functional DICOM mosaic run with the fields filled in. It is
// returned by value, so a test can change its own copy for another project type without touching
// the others. Several expected numbers below follow from these values, so a change here means
// recomputing them, for instance 200 - 2 = 198 volumes.
CreateProjectWzdValues fmrMosaicValues()
{
    CreateProjectWzdValues v;
    v.projectType = 1;
    v.projectTypeName = "FMR";
    v.dataFormat = 1;
    v.dataFormatName = "DICOM";
    v.firstSourceFile = "/data/run/Scan-0004-0001-00001.dcm";
    v.sourceFolder = "/data/run";
    v.targetFolder = "/out";
    v.projectFileName = "run1.fmr";
    v.dataPrefix = "run1-";
    v.bytesPerPixel = 2;
    v.nrOfSlices = 36;
    v.nrOfVolumes = 200;
    v.nrOfVolumesToSkip = 2;
    v.volumesInFile = 16;
    v.columns = 768;
    v.rows = 768;
    v.sliceColumns = 64;
    v.sliceRows = 64;
    v.mosaicDim = 6;
    v.bigEndian = true;
    v.mosaic = true;
    v.allScansPerSlice = true;
    return v;
}

}  // namespace

TEST_F(WizardValuesTest, CopiesTheResultsIntoTheSettings)
{
    ProjectCreationSettings s;
    // These two fields start at values other than the expected ones, so the checks for false and 0
    // at the end of this block prove that the call overwrites them and does not just leave
    // defaults in place.
    s.createDeleteSourceFiles = true;
    s.createDicomLayout = 2;
    // The storage format goes in and comes out through this variable. Starting at 1 lets one
    // number tell the cases apart: a functional project turns it into 2, a diffusion project into
    // 3, and an anatomical one leaves it at 1.
    int storage = 1;
    ASSERT_TRUE(applyCreateProjectWzdValues(fmrMosaicValues(), s, storage));
    EXPECT_EQ(s.createProjectFile, "/out/run1.fmr");
    EXPECT_EQ(s.createFirstSourceFile, "/data/run/Scan-0004-0001-00001.dcm");
    EXPECT_EQ(s.createSourceFormat, "DICOM");
    EXPECT_EQ(g_DefaultCreateType, "DICOM");
    EXPECT_TRUE(s.createBigEndian);
    // The byte order lands in two places, the settings flag and this global, and both must agree;
    // bigEndian true corresponds to the value 2 here.
    EXPECT_EQ(RawDataEndianType, 2);
    EXPECT_EQ(s.createNrOfSlices, 36);
    // The settings hold the volumes that remain after skipping, 200 - 2 = 198, while the skipped
    // count is kept separately in the settings and in the global.
    EXPECT_EQ(s.createNrOfVolumes, 198);
    EXPECT_EQ(s.createNrOfSkippedVolumes, 2);
    EXPECT_EQ(g_CreateProjectSkipNVolumes, 2);
    EXPECT_EQ(s.createImageColumns, 768);
    EXPECT_EQ(s.createImageRows, 768);
    EXPECT_EQ(s.createSliceColumns, 64);
    EXPECT_EQ(s.createSliceRows, 64);
    // Volumes per side is the whole-number root of volumesInFile: 16 gives 4. It is not taken from
    // the image size, since the diffusion case below keeps 768 columns and gets 3 from 15 volumes.
    EXPECT_EQ(s.createVolumesPerImageSide, 4);
    EXPECT_EQ(s.createBytesPerPixel, 2);
    EXPECT_EQ(s.createDataPrefix, "run1");   // format 2 drops the "-"
    EXPECT_EQ(s.createDataExtension, "stc");
    EXPECT_EQ(storage, 2);
    EXPECT_EQ(s.createSourceFolder, "/data/run");
    EXPECT_EQ(s.createTargetFolder, "/out");
    EXPECT_TRUE(s.createFMR);
    EXPECT_FALSE(s.createAMR || s.createVMR || s.createDMR);
    EXPECT_TRUE(s.createMosaic);
    EXPECT_TRUE(s.createSlicesTimeLooping);
    EXPECT_TRUE(s.createAMRFromFirstVolume);
    EXPECT_FALSE(s.createDeleteSourceFiles);
    EXPECT_EQ(s.createDicomLayout, 0);

    // A diffusion run: "dwi", format 3, the gradient table; 15 images per file give 3 per side.
    CreateProjectWzdValues dmr = fmrMosaicValues();
    dmr.projectType = 4;
    dmr.nrOfVolumesToSkip = 0;
    dmr.volumesInFile = 15;
    dmr.gradientsFile = "/data/dirs.grb";
    // The trailing slash is deliberate: joined with the file name it must still give
    // "/out/run1.fmr", with no doubled separator.
    dmr.targetFolder = "/out/";
    ProjectCreationSettings d;
    // Set back to 1 because the functional call above left 2 in it; the 3 checked below then comes
    // from this call alone.
    storage = 1;
    ASSERT_TRUE(applyCreateProjectWzdValues(dmr, d, storage));
    EXPECT_TRUE(d.createDMR);
    EXPECT_EQ(d.createDataExtension, "dwi");
    EXPECT_EQ(storage, 3);
    EXPECT_EQ(d.createDataPrefix, "run1");
    EXPECT_EQ(d.createVolumesPerImageSide, 3);
    EXPECT_EQ(d.createGradientFile, "/data/dirs.grb");
    EXPECT_EQ(d.createProjectFile, "/out/run1.fmr");

    // An anatomical volume keeps the storage format and the prefix.
    CreateProjectWzdValues vmr = fmrMosaicValues();
    vmr.projectType = 3;
    vmr.nrOfVolumes = 1;
    vmr.nrOfVolumesToSkip = 0;
    ProjectCreationSettings a;
    // The reset matters most here. The diffusion call left 3, and the check is that an anatomical
    // project does not change the value it was given.
    storage = 1;
    ASSERT_TRUE(applyCreateProjectWzdValues(vmr, a, storage));
    EXPECT_TRUE(a.createVMR);
    EXPECT_EQ(storage, 1);
    EXPECT_EQ(a.createDataPrefix, "run1-");
}

TEST_F(WizardValuesTest, RefusesARunWithNoVolumeLeft)
{
    // Types 1 and 4 are the ones that hold a series of volumes. Skipping 2 of 2 leaves 2 - 2 = 0,
    // so the call must return false for both.
    for (int type : {1, 4}) {
        CreateProjectWzdValues v = fmrMosaicValues();
        v.projectType = type;
        v.nrOfVolumes = 2;
        v.nrOfVolumesToSkip = 2;
        ProjectCreationSettings s;
        int storage = 1;
        EXPECT_FALSE(applyCreateProjectWzdValues(v, s, storage)) << type;
        EXPECT_EQ(g_CreateProjectSkipNVolumes, 2);   // the kept value is not touched
    }
}

TEST_F(WizardValuesTest, PageAfterTheSliceCount)
{
    // Only the functional (1) and diffusion (4) types have a volume count to ask for, each on its
    // own page. Types 2 and 3 go straight to the conclusion.
    EXPECT_EQ(wizardPageAfterSlices(1), kWzdNrOfVolumesPage);
    EXPECT_EQ(wizardPageAfterSlices(4), kWzdNrOfDirectionVolumesPage);
    EXPECT_EQ(wizardPageAfterSlices(2), kWzdConclusionPage);
    EXPECT_EQ(wizardPageAfterSlices(3), kWzdConclusionPage);
}

TEST_F(WizardValuesTest, SummaryRowsByProjectType)
{
    CreateProjectWzdValues v = fmrMosaicValues();
    const QString fmr = makeProjectSummaryHTML(v);
    // The frame is pinned by its start and end, and the rows by searching for their full markup.
    // The order of the rows is therefore not tested, but any change to a tag or attribute in them
    // is.
    EXPECT_TRUE(fmr.startsWith("<html><head><title>Project Summary</title></head><body><table border=\"0\" "
                               "cellpadding=\"8\" cellspacing=\"1\">"));
    EXPECT_TRUE(fmr.contains("<tr><td align=\"right\">Project type:</td><td><b>FMR</b></td></tr>"));
    EXPECT_TRUE(fmr.contains("<tr><td align=\"right\">Project name:</td><td><b>run1.fmr</b></td></tr>"));
    EXPECT_TRUE(fmr.contains("<tr><td align=\"right\">Number of slices:</td><td><b>36</b></td></tr>"));
    EXPECT_TRUE(fmr.contains("<tr><td align=\"right\">Number of volumes:</td><td><b>198</b> (200 - 2)</td></tr>"));
    EXPECT_TRUE(fmr.contains("<tr><td align=\"right\">Dimensions:</td><td><b>768 x 768 [64 x 64]</b></td></tr>"));
    EXPECT_TRUE(fmr.endsWith("</table></body></html>"));

    // The skip count of 2 is still set in this copy, yet the diffusion row shows the plain 200
    // without the subtraction that the functional row spells out.
    v.projectType = 4;
    const QString dmr = makeProjectSummaryHTML(v);
    EXPECT_TRUE(dmr.contains("<tr><td align=\"right\">Number of volumes:</td><td><b>200</b></td></tr>"));

    v.projectType = 3;
    v.mosaic = true;   // no brackets outside functional and diffusion projects
    const QString vmr = makeProjectSummaryHTML(v);
    EXPECT_FALSE(vmr.contains("Number of volumes"));
    EXPECT_TRUE(vmr.contains("<tr><td align=\"right\">Dimensions:</td><td><b>768 x 768</b></td></tr>"));
}

TEST_F(WizardValuesTest, VolumesInAMosaicFile)
{
    // The arguments are image columns, tile columns, tiles per side and the current count. The
    // count is the square of the columns divided by tile size and tiles: 768 / 64 / 6 = 2 gives 4,
    // and 1536 / 64 / 6 = 4 gives 16.
    EXPECT_EQ(volumesInMosaicFile(384, 64, 6, 0), 1);
    EXPECT_EQ(volumesInMosaicFile(768, 64, 6, 0), 4);
    EXPECT_EQ(volumesInMosaicFile(1152, 64, 6, 0), 9);
    EXPECT_EQ(volumesInMosaicFile(1536, 64, 6, 0), 16);
    // 448 / 64 = 7 tiles do not divide into blocks of 6, so the last argument comes back as it
    // was.
    EXPECT_EQ(volumesInMosaicFile(448, 64, 6, 7), 7);   // no whole ratio: unchanged
    EXPECT_EQ(volumesInMosaicFile(384, -1, 6, 3), 3);   // no tile size yet
}

TEST_F(WizardValuesTest, ImageSideFromFileSize)
{
    // The side is the root of the pixel count after the header: (6144 + 8192 - 6144) / 2 = 4096
    // pixels, so 64.
    EXPECT_EQ(squareImageSideFromFileSize(6144 + 2 * 64 * 64, kSiemensIMAHeaderBytes, 2), 64);
    EXPECT_EQ(squareImageSideFromFileSize(7904 + 2 * 256 * 256, kGEImageHeaderBytes, 2), 256);
    // Two bytes short leaves 65535 pixels, whose root is about 255.998. Cutting off the fraction
    // would give 255, so the result has to be rounded.
    EXPECT_EQ(squareImageSideFromFileSize(7904 + 2 * 256 * 256 - 2, kGEImageHeaderBytes, 2), 256);   // rounded
    // The expected 32 also fixes the pixel size for code 7: 4096 bytes make 32 x 32 pixels only at
    // four bytes each.
    EXPECT_EQ(squareImageSideFromFileSize(100 + 4 * 32 * 32, 100, uffBytesPerPixel(7)), 32);
    EXPECT_EQ(squareImageSideFromFileSize(100, kSiemensIMAHeaderBytes, 2), 0);   // shorter than the header
    EXPECT_EQ(uffBytesPerPixel(0), 1);
    EXPECT_EQ(uffBytesPerPixel(1), 2);
}

TEST_F(WizardValuesTest, DicomFilesAgainstPydicom)
{
    SKIP_WITHOUT_PYTHON("numpy", "pydicom");
    QString out;
    // Each file prints one line of six fields: path, columns, rows, bytes per pixel, big-endian
    // flag and Philips flag. The loop below reads them by position, so the order here and the
    // indexes there must change together.
    ASSERT_TRUE(runPython(QStringLiteral(R"py(
import warnings
warnings.simplefilter("ignore")
import pydicom
from pydicom.data import get_testdata_file
for name in ("MR_small.dcm", "CT_small.dcm", "MR_small_bigendian.dcm"):
    path = get_testdata_file(name)
    ds = pydicom.dcmread(path)
    print(path, ds.Columns, ds.Rows, ds.BitsAllocated // 8, 0 if ds.is_little_endian else 1,
          1 if "PHILIPS" in str(ds.get("Manufacturer", "")).upper() else 0)
)py"),
                          out));
    const QStringList lines = out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    RecordingFeedback rec;
    for (const QString& line : lines) {
        const QStringList f = line.split(' ');
        // The split is on single spaces, so a path containing one would shift every later field;
        // this check stops the test before wrong fields are compared.
        ASSERT_EQ(f.size(), 6);
        for (int type : {1, 3}) {   // mosaic only for large functional images; these are small
            CreateProjectWzdValues v;
            v.projectType = type;
            v.dataFormat = 1;
            QString page;
            ASSERT_TRUE(analyzeWizardFirstSourceFile(f[0], v, page)) << f[0].toStdString();
            EXPECT_EQ(v.columns, f[1].toInt()) << f[0].toStdString();
            EXPECT_EQ(v.rows, f[2].toInt());
            EXPECT_EQ(v.bytesPerPixel, f[3].toInt());
            EXPECT_EQ(v.bigEndian, f[4] == "1");
            EXPECT_EQ(v.philipsData, f[5] == "1");
            EXPECT_FALSE(v.mosaic);
            EXPECT_EQ(v.firstSourceFile, f[0]);
            // With no target chosen yet, the analysis proposes the source folder as the target.
            EXPECT_EQ(v.targetFolder, v.sourceFolder);
            EXPECT_TRUE(page.contains(QStringLiteral("<h2>DICOM header: %1</h2>").arg(QFileInfo(f[0]).fileName())));
            EXPECT_TRUE(page.contains(QStringLiteral("<td>Rows</td><td><b>%1</b>").arg(f[2])));
        }
    }
}

TEST_F(WizardValuesTest, SiemensMosaicLayoutAgainstNibabel)
{
    SKIP_WITHOUT_PYTHON("numpy", "pydicom", "nibabel");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("dwi.dcm");
    QString out;
    // nibabel reads the mosaic's protocol: slices, base resolution and phase-encoding lines.
    ASSERT_TRUE(runPython(QStringLiteral(R"py(
import gzip, os, re, shutil, sys, warnings
warnings.simplefilter("ignore")
import pydicom
import nibabel.nicom
import nibabel.nicom.csareader as csa
src = os.path.join(os.path.dirname(nibabel.nicom.__file__), "tests", "data", "siemens_dwi_0.dcm.gz")
with gzip.open(src) as g, open(sys.argv[1], "wb") as f:
    shutil.copyfileobj(g, f)
ds = pydicom.dcmread(sys.argv[1])
text = csa.get_csa_header(ds, "series")["tags"]["MrPhoenixProtocol"]["items"][0]
value = lambda key: int(re.search(re.escape(key) + r"\s*=\s*(\d+)", text).group(1))
print(ds.Columns, ds.Rows, value("sSliceArray.lSize"), value("sKSpace.lBaseResolution"),
      value("sKSpace.lPhaseEncodingLines"), csa.get_n_mosaic(csa.get_csa_header(ds, "image")))
)py"),
                          out, {file}))
        << out.toStdString();
    const std::vector<double> ref = parseNumbers(out);
    ASSERT_EQ(ref.size(), 6u);
    // Two independent places in the reference file must name the same slice count before it is
    // used to judge the analysis.
    ASSERT_EQ(ref[2], ref[5]);   // protocol slices = images in the mosaic
    RecordingFeedback rec;
    CreateProjectWzdValues v;
    v.projectType = 4;
    v.dataFormat = 1;
    QString page;
    ASSERT_TRUE(analyzeWizardFirstSourceFile(file, v, page));
    EXPECT_TRUE(v.mosaic);
    EXPECT_EQ(v.columns, int(ref[0]));
    EXPECT_EQ(v.rows, int(ref[1]));
    EXPECT_EQ(v.nrOfSlices, int(ref[2]));
    EXPECT_EQ(v.sliceColumns, int(ref[3]));
    EXPECT_EQ(v.sliceRows, int(ref[4]));
    // The tiles form a square grid just large enough for all slices: the root of 48 is about 6.93,
    // rounded up to 7, which leaves one of the 49 tiles unused.
    const int tiles = int(std::ceil(std::sqrt(ref[2])));
    EXPECT_EQ(v.mosaicDim, tiles);   // 48 slices: 7 x 7
    EXPECT_EQ(v.volumesInFile, 1);   // 896 / 128 / 7
    // The same file for a slice-image project is no mosaic.
    CreateProjectWzdValues amr;
    amr.projectType = 2;
    amr.dataFormat = 1;
    ASSERT_TRUE(analyzeWizardFirstSourceFile(file, amr, page));
    EXPECT_FALSE(amr.mosaic);
    // The slice count of a fresh value set is still -1, so the 48 found in the same header is not
    // taken over for this project type.
    EXPECT_EQ(amr.nrOfSlices, -1);
}

TEST_F(WizardValuesTest, PhilipsParAgainstNibabel)
{
    const QString par = QStringLiteral("/usr/lib/python3/dist-packages/nibabel/tests/data/phantom_EPI_asc_CLEAR_2_1.PAR");
    SKIP_WITHOUT_PYTHON("nibabel");
    if (!QFile::exists(par))
        GTEST_SKIP() << "nibabel's test data missing";
    QString out;
    ASSERT_TRUE(runPython(QStringLiteral(R"py(
import sys, warnings
warnings.simplefilter("ignore")
from nibabel import parrec
with open(sys.argv[1]) as f:
    h = parrec.PARRECHeader.from_fileobj(f)
shape = h.get_data_shape()
print(shape[0], shape[1], shape[2], shape[3] if len(shape) > 3 else 1, h.image_defs["image pixel size"][0])
)py"),
                          out, {par}))
        << out.toStdString();
    const std::vector<double> ref = parseNumbers(out);
    ASSERT_EQ(ref.size(), 5u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The header is copied so that a partner file of the same base name can be placed beside it in
    // a writable folder.
    ASSERT_TRUE(QFile::copy(par, dir.filePath("run.PAR")));
    QFile recFile(dir.filePath("run.REC"));
    ASSERT_TRUE(recFile.open(QIODevice::WriteOnly));
    // The image file stays empty. It only has to exist, since the sizes checked below come from
    // the text header next to it.
    recFile.close();
    RecordingFeedback rec;
    CreateProjectWzdValues v;
    v.projectType = 1;
    v.dataFormat = 3;
    // Set to true beforehand so that the later check shows the analysis clearing it.
    v.bigEndian = true;
    QString page;
    // The image file is passed in, yet the page title names run.PAR: the analysis finds the header
    // from the name of its partner.
    ASSERT_TRUE(analyzeWizardFirstSourceFile(dir.filePath("run.REC"), v, page));
    EXPECT_EQ(v.columns, int(ref[0]));
    EXPECT_EQ(v.rows, int(ref[1]));
    EXPECT_EQ(v.nrOfSlices, int(ref[2]));
    EXPECT_EQ(v.nrOfVolumes, int(ref[3]));
    EXPECT_EQ(v.bytesPerPixel, int(ref[4]) / 8);
    EXPECT_FALSE(v.bigEndian);
    EXPECT_FALSE(v.allScansPerSlice);   // slices vary fastest in this file
    EXPECT_TRUE(page.contains("<h2>PHILIPS PAR header: run.PAR</h2>"));

    // A copy whose image lines put the dynamics of one slice together.
    QString reorder;
    // Image lines start with a digit, unlike the header lines, so only they are sorted, by slice
    // number and then by dynamic number, and put back into the same row positions. The order
    // changes from slices 1, 2, 3 of one dynamic to dynamics 1, 2, 3 of one slice, with the
    // content of each line unchanged.
    ASSERT_TRUE(runPython(QStringLiteral(R"py(
import sys
lines = open(sys.argv[1], encoding="latin-1").read().splitlines()
rows = [i for i, l in enumerate(lines) if l.strip() and l.strip()[0].isdigit()]
images = [lines[i] for i in rows]
images.sort(key=lambda l: (int(l.split()[0]), int(l.split()[2])))
for i, l in zip(rows, images):
    lines[i] = l
open(sys.argv[2], "w", encoding="latin-1").write("\n".join(lines) + "\n")
print("ok")
)py"),
                          reorder, {par, dir.filePath("loop.PAR")}))
        << reorder.toStdString();
    QFile loopRec(dir.filePath("loop.REC"));
    ASSERT_TRUE(loopRec.open(QIODevice::WriteOnly));
    loopRec.close();
    CreateProjectWzdValues loop;
    loop.projectType = 1;
    loop.dataFormat = 3;
    ASSERT_TRUE(analyzeWizardFirstSourceFile(dir.filePath("loop.REC"), loop, page));
    EXPECT_TRUE(loop.allScansPerSlice);
    // Reordering the lines must change only the looping flag, not the number of volumes counted.
    EXPECT_EQ(loop.nrOfVolumes, int(ref[3]));
}

TEST_F(WizardValuesTest, AnalyzePairByEitherFileAgainstNibabel)
{
    SKIP_WITHOUT_PYTHON("numpy", "nibabel");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString out;
    // The three dimensions differ, so exchanging columns, rows or slices would show up. The
    // reference numbers are read back from the written files, one line per byte order.
    ASSERT_TRUE(runPython(QStringLiteral(R"py(
import sys, numpy as np, nibabel as nib
for name, order in (("little", "<"), ("big", ">")):
    hdr = nib.AnalyzeHeader(endianness=order)
    hdr.set_data_shape((19, 17, 13))
    hdr.set_data_dtype(np.int16)
    nib.AnalyzeImage(np.zeros((19, 17, 13), dtype=np.int16), np.eye(4), header=hdr).to_filename(sys.argv[1] + "/" + name + ".hdr")
    back = nib.load(sys.argv[1] + "/" + name + ".hdr")
    print(*back.shape, back.header["bitpix"], 1 if back.header.endianness == ">" else 0)
)py"),
                          out, {dir.path()}))
        << out.toStdString();
    const std::vector<std::vector<double>> ref = [&] {
        std::vector<std::vector<double>> r;
        for (const QString& line : out.trimmed().split('\n'))
            r.push_back(parseNumbers(line));
        return r;
    }();
    ASSERT_EQ(ref.size(), 2u);
    RecordingFeedback rec;
    // Counts the byte orders, not the files: both suffixes of a pair share one reference line. The
    // names below must stay in the order in which the script writes them.
    int k = 0;
    for (const char* name : {"little", "big"}) {
        for (const char* suffix : {".hdr", ".img"}) {
            CreateProjectWzdValues v;
            v.projectType = 3;
            v.dataFormat = 2;
            QString page;
            const QString file = dir.filePath(QLatin1String(name) + QLatin1String(suffix));
            ASSERT_TRUE(analyzeWizardFirstSourceFile(file, v, page)) << file.toStdString();
            EXPECT_EQ(v.columns, int(ref[size_t(k)][0]));
            EXPECT_EQ(v.rows, int(ref[size_t(k)][1]));
            EXPECT_EQ(v.nrOfSlices, int(ref[size_t(k)][2]));
            EXPECT_EQ(v.bytesPerPixel, int(ref[size_t(k)][3]) / 8);
            EXPECT_EQ(v.bigEndian, ref[size_t(k)][4] == 1.0) << name;
            // The file the user picked is kept, even when it is the .img and the values were read
            // from the .hdr beside it.
            EXPECT_EQ(v.firstSourceFile, file);
            EXPECT_TRUE(page.contains(QStringLiteral("<h2>Analyze header: %1.hdr</h2>").arg(QLatin1String(name))));
        }
        ++k;
    }
    // A missing header leaves the results as they were.
    CreateProjectWzdValues v;
    v.dataFormat = 2;
    // An arbitrary mark that differs from the default, to show that a failed analysis does not
    // write to the columns.
    v.columns = 5;
    QString page;
    EXPECT_FALSE(analyzeWizardFirstSourceFile(dir.filePath("missing.img"), v, page));
    EXPECT_EQ(v.columns, 5);
    EXPECT_TRUE(v.firstSourceFile.isEmpty());
}

TEST_F(WizardValuesTest, UnreadableDicomLeavesTheResults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath("short.dcm"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Four bytes are too few for a DICOM file, where these letters follow a 128-byte preamble.
    // Closing the file pushes them to disk before the analysis opens it.
    f.write("DICM");
    f.close();
    RecordingFeedback rec;
    // Starting from filled values rather than defaults makes a partial write or a reset visible in
    // the comparison with the saved copy.
    CreateProjectWzdValues v = fmrMosaicValues();
    const CreateProjectWzdValues before = v;
    QString page;
    EXPECT_FALSE(analyzeWizardFirstSourceFile(f.fileName(), v, page));
    EXPECT_FALSE(analyzeWizardFirstSourceFile(dir.path(), v, page));   // a folder, as with no row chosen
    EXPECT_EQ(v.firstSourceFile, before.firstSourceFile);
    EXPECT_EQ(v.columns, before.columns);
    EXPECT_TRUE(page.isEmpty());
}
