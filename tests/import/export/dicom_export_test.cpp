// Export of a volume into copies of its DICOM source files, judged by the
// outside readers: pydicom reads the new pixels and the new identity of a
// derived image, and dcmdump shows every other element unchanged. The
// series are MR_small.dcm (pydicom's test file) renumbered, with dcmtk copies
// in implicit little-endian and explicit big-endian syntax and one file
// carrying a private element whose bytes look like the pixel-data tag.
#include "import/export/dicom_export.h"
#include "import/export/dicom_derived_identity.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The two Python scripts repeat these sizes as literals (reshape(3, 64, 64), range(3), range(1,
// 4)), so a change here needs the same change there.
constexpr int kDim = 64;   // MR_small.dcm is 64 x 64, 16 bits
constexpr int kSlices = 3;

// Builds the source folders under the directory given as argv[1]. Order matters: the decoy element
// goes into slice 2 of "le" first, and "ti", "tb", "gl" and the RLE file of "crle" are then made
// from "le", so they carry it too. The slices of a series differ in InstanceNumber but keep the
// SOP instance UID of the one file they were copied from; three distinct UIDs after an export can
// therefore only come from the export. "crle" pairs an uncompressed first file with a compressed
// second one, so that a refusal comes midway.
const char* kMakeSeries = R"(
import os, shutil, subprocess, sys
import pydicom
from pydicom.data import get_testdata_file
base = sys.argv[1]
def put(folder, name, src):
    os.makedirs(os.path.join(base, folder), exist_ok=True)
    shutil.copy(src, os.path.join(base, folder, name))
small = get_testdata_file('MR_small.dcm')
os.makedirs(os.path.join(base, 'le'))
for i in range(1, 4):
    ds = pydicom.dcmread(small)
    ds.InstanceNumber = i
    ds.save_as(os.path.join(base, 'le', 'IM-0001-%04d.dcm' % i))
os.makedirs(os.path.join(base, 'rs'))   # a CT-like rescale: stored x 2 - 1024
for i in range(1, 4):
    ds = pydicom.dcmread(small)
    ds.InstanceNumber = i
    ds.RescaleSlope, ds.RescaleIntercept = 2, -1024
    ds.save_as(os.path.join(base, 'rs', 'IM-0001-%04d.dcm' % i))
os.makedirs(os.path.join(base, 'bare'))   # no image type and no series UID: both put in their place
for i in range(1, 4):
    ds = pydicom.dcmread(small)
    ds.InstanceNumber = i
    del ds.ImageType, ds.SeriesInstanceUID
    ds.save_as(os.path.join(base, 'bare', 'IM-0001-%04d.dcm' % i))
decoy = os.path.join(base, 'decoy.bin')
open(decoy, 'wb').write(bytes([0xE0, 0x7F, 0x10, 0x00]) + b'OW' + bytes(6))
subprocess.check_call(['dcmodify', '-nb', '-i', '(0029,0010)=CXZN', '-if', '(0029,1010)=' + decoy,
                       os.path.join(base, 'le', 'IM-0001-0002.dcm')])
for folder, flags in (('ti', ['+ti']), ('tb', ['+tb']), ('gl', ['+tb', '+g'])):   # gl: with group lengths
    os.makedirs(os.path.join(base, folder))
    for i in range(1, 4):
        name = 'IM-0001-%04d.dcm' % i
        subprocess.check_call(['dcmconv'] + flags + [os.path.join(base, 'le', name), os.path.join(base, folder, name)])
put('trunc', 'IM-0001-0001.dcm', get_testdata_file('MR_truncated.dcm'))
put('rle', 'IM-0001-0001.dcm', get_testdata_file('MR_small_RLE.dcm'))
put('crle', 'IM-0001-0001.dcm', os.path.join(base, 'le', 'IM-0001-0001.dcm'))
subprocess.check_call(['dcmcrle', os.path.join(base, 'le', 'IM-0001-0002.dcm'),
                       os.path.join(base, 'crle', 'IM-0001-0002.dcm')])
import struct
row = bytes([7, 7, 7]) * 64
bmp = b'BM' + struct.pack('<IHHI', 54 + 64 * len(row), 0, 0, 54) + \
      struct.pack('<IiiHHIIiiII', 40, 64, 64, 1, 24, 0, 64 * len(row), 2835, 2835, 0, 0) + row * 64
open(os.path.join(base, 'g.bmp'), 'wb').write(bmp)
os.makedirs(os.path.join(base, 'eight'))
subprocess.check_call(['img2dcm', '-i', 'BMP', os.path.join(base, 'g.bmp'),
                       os.path.join(base, 'eight', 'IM-0001-0001.dcm')])
print('ok')
)";

// For each slice: the new pixels equal the expected ones; dcmdump shows
// every element of the source unchanged but the identity (SOP instance,
// series instance, series number and description, image type, the meta
// group's copy of the instance UID, group lengths), the rescale and window
// and the pixel data; the identity is new, valid and DERIVED; the series
// number is another and the description says derived, pydicom's modality
// LUT gives the stored pixels and the window holds them all; dcmdump +E reads the file without an error or warning; group
// lengths are those dcmconv recalculates. Last
// line: the slices share one new series, and their instances differ.
const char* kCheckSeries = R"(
import os, re, struct, subprocess, sys
import numpy as np
import pydicom
from pydicom.pixel_data_handlers.util import apply_modality_lut
from pydicom.uid import UID
folder, expected_file, suffix = sys.argv[1], sys.argv[2], sys.argv[3]
expected = np.fromfile(expected_file, dtype='<u2').reshape(3, 64, 64)
changed = re.compile(r'^\((0002,0003|0008,0008|0008,0018|0008,103e|0020,000e|0020,0011|0028,105[0-3]|7fe0,0010|'
                     r'[0-9a-f]{4},0000)\)')
def dump(path):
    out = subprocess.run(['dcmdump', '+L', path], capture_output=True, text=True, check=True).stdout
    return [l for l in out.splitlines() if not changed.match(l.strip())]
series, sops = set(), set()
for z in range(3):
    src = '%s/IM-0001-%04d.dcm' % (folder, z + 1)
    out = src[:-4] + suffix
    ds, old = pydicom.dcmread(out), pydicom.dcmread(src)
    print(int(np.array_equal(ds.pixel_array.astype(np.uint16), expected[z])), end=' ')
    print(int(dump(src) == dump(out)), end=' ')
    ident = (ds.SOPInstanceUID != old.SOPInstanceUID and ds.SeriesInstanceUID != old.get('SeriesInstanceUID')
             and ds.file_meta.MediaStorageSOPInstanceUID == ds.SOPInstanceUID
             and UID(ds.SOPInstanceUID).is_valid and UID(ds.SeriesInstanceUID).is_valid
             and list(ds.ImageType)[:2] == ['DERIVED', 'SECONDARY']
             and list(ds.ImageType)[2:] == list(old.get('ImageType', []))[2:]
             and ds.StudyInstanceUID == old.StudyInstanceUID)
    print(int(ident), end=' ')
    # Its own series number and a description saying it is derived; the
    # modality LUT leaves the pixels as they are and the window spans them.
    own = (int(ds.SeriesNumber) != int(old.get('SeriesNumber', -1)) and 'derived' in str(ds.SeriesDescription).lower()
           and len(str(ds.SeriesDescription)) <= 64)
    a = ds.pixel_array.astype(np.float64)
    lut = np.array_equal(apply_modality_lut(ds.pixel_array, ds), a)
    c, w = float(ds.WindowCenter), float(ds.WindowWidth)
    inside = np.mean((a > c - 0.5 - (w - 1) / 2) & (a <= c - 0.5 + (w - 1) / 2))   # neither end of the window
    print(int(own and lut and inside == 1.0), end=' ')
    check = subprocess.run(['dcmdump', '+E', out], capture_output=True, text=True)
    clean = check.returncode == 0 and not [l for l in check.stderr.splitlines() if l.startswith(('E:', 'W:'))]
    print(int(clean), end=' ')
    # Group lengths: the data set's as dcmconv recalculates them, the meta
    # group's the bytes of its elements.
    again = out + '.regrouped'
    subprocess.run(['dcmconv', '+g', out, again], check=True)
    lengths = lambda path: [l.split('#')[0].strip() for l in subprocess.run(
        ['dcmdump', '+L', path], capture_output=True, text=True, check=True).stdout.splitlines()
        if re.match(r'^\([0-9a-f]{4},0000\)', l) and not l.startswith('(0002,')]
    ours, recalculated = lengths(out), lengths(again)
    os.remove(again)
    raw = open(out, 'rb').read()
    meta, p = struct.unpack('<I', raw[140:144])[0], 144
    while struct.unpack('<H', raw[p:p + 2])[0] == 2:
        if raw[p + 4:p + 6] in (b'OB', b'OW', b'SQ', b'UN', b'UT'):
            p += 12 + struct.unpack('<I', raw[p + 8:p + 12])[0]
        else:
            p += 8 + struct.unpack('<H', raw[p + 6:p + 8])[0]
    print(int(all(l in recalculated for l in ours) and raw[132:136] == bytes([2, 0, 0, 0]) and meta == p - 144),
          end=' ')
    series.add(str(ds.SeriesInstanceUID))
    sops.add(str(ds.SOPInstanceUID))
    print(int(ds.pixel_array[1, 2]), int(ds.pixel_array[5, 5]) if z == 0 else 0)
print(int(len(series) == 1), int(len(sops) == 3))
)";

// True only if each listed program is found on the PATH; the first one missing ends the search,
// and SetUp then skips the test.
bool dcmtkAvailable()
{
    for (const char* tool : {"dcmconv", "dcmdump", "dcmodify", "dcmcrle", "img2dcm", "cmp"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return false;
    return true;
}

// GoogleTest builds a new fixture for each TEST_F, so every test starts with its own temporary
// directory and freshly made series. Files exported by one test can't be counted or taken as
// sources by another.
class DicomExport : public ::testing::Test
{
protected:
    // A skip or a failed ASSERT in here keeps the test body from running, so the bodies can rely
    // on the series, the volume and the colours being in place.
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON("numpy", "pydicom");
        if (!dcmtkAvailable())
            GTEST_SKIP() << "dcmtk is needed";
        QString out;
        ASSERT_TRUE(runPython(QLatin1String(kMakeSeries), out, {dir.path()})) << out.toStdString();
        // One byte per voxel with x running fastest, then y, then z: voxel (x, y, z) is at (z * 64
        // + y) * 64 + x. The pattern differs by 50 from slice to slice, so slices written in the
        // wrong order would not match the expected pixels.
        volume.assign(size_t(kDim) * kDim * kSlices, 0);
        for (int z = 0; z < kSlices; ++z)
            for (int y = 0; y < kDim; ++y)
                for (int x = 0; x < kDim; ++x)
                    volume[size_t((z * kDim + y) * kDim + x)] = static_cast<unsigned char>((x * 7 + y * 3 + z * 50) % 256);
        // Voxel x = 2, y = 1 of slice 0, where the pattern would give 2 * 7 + 1 * 3 = 17. It lies
        // off the diagonal and outside column 0, so neither map nor label touches it: 250 becomes
        // red 255 and is stored as 255 * 16 = 4080.
        volume[size_t(1 * kDim + 2)] = 250;   // above the grey range: white
        // Voxel (5, 5) of slice 0 is on the diagonal where the map shows. Its red of 100 is
        // blended to 178 and stored as 178 * 16 = 2848.
        volume[size_t(5 * kDim + 5)] = 110;   // grey red 100 under a map at opacity 0.5
        // Four ranges: 0 to 9 give 0, 10 to 225 give v - 10 (0 to 215), 226 to 245 give a flat 60,
        // and 246 upwards give 255. The steps make a wrong table index visible in the pixels.
        for (int v = 0; v < 256; ++v)
            colours.greyRed[size_t(v)] = v <= 9 ? 0 : v <= 225 ? v - 10 : v <= 245 ? 60 : 255;
        // -1 stands for no label at this voxel. Column 0 is labelled and the map covers the
        // diagonal, so the two meet at x = 0, y = 0 of each slice; voxels with a label alone, a
        // map alone, both and neither all occur.
        colours.markRed = [](int x, int, int) { return x == 0 ? 200 : -1; };
        colours.markOpacity = 0.25f;
        colours.mapShows = [](int x, int y, int) { return x == y; };
        colours.mapOpacity = 0.5f;
    }

    // Describes the fixture's own voxels without copying them, so the result is valid only while
    // the fixture lives and the vector is not resized. Other dimensions than the defaults leave
    // the vector as it is; the refusal cases use this to claim a width of 32 or a fourth slice.
    DicomExportVolume exportVolume(int dimX = kDim, int dimZ = kSlices) const
    {
        return {volume.data(), dimX, kDim, dimZ};
    }

    // Writes the pixels the check script compares with, in z, y, x order as 16-bit little-endian
    // values. pydicom decodes the byte order of each output before the comparison, so one file
    // serves the big-endian series as well. The red comes from exportedRed itself, so this checks
    // where and how values are stored; the blending arithmetic is pinned by the DicomExportColour
    // test.
    QString writeExpected() const
    {
        QByteArray bytes;
        for (int z = 0; z < kSlices; ++z)
            for (int y = 0; y < kDim; ++y)
                for (int x = 0; x < kDim; ++x) {
                    const int v = volume[size_t((z * kDim + y) * kDim + x)];
                    const int red = exportedRed(colours.greyRed[size_t(v)], colours.markRed(x, y, z),
                                                colours.markOpacity, colours.mapShows(x, y, z), colours.mapOpacity);
                    // Spreads the 8-bit red over 0 to 4080: 100 becomes 1600 and 255 becomes 4080.
                    const quint16 value = quint16(red * 16);
                    bytes.append(char(value & 0xFF)).append(char(value >> 8));
                }
        const QString path = dir.filePath(QStringLiteral("expected.raw"));
        QFile f(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns a QString. The file is flushed and closed when f goes out of
        // scope, before the script reads it.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Sees only names that contain "_export"; tests that use another suffix have to list their
    // files themselves.
    QStringList outputsIn(const QString& folder) const
    {
        return QDir(dir.filePath(folder)).entryList({QStringLiteral("*_export*")}, QDir::Files);
    }

    // Removes the directory with the sources and outputs when the fixture is destroyed.
    QTemporaryDir dir;
    std::vector<unsigned char> volume;
    DicomExportColours colours;
};

TEST(DicomExportColour, RedIsBlendedWithLabelsAndBurntInByMaps)
{
    // The row with both a label and a map fixes the order of blending: label first gives 100 *
    // 0.75 + 200 * 0.25 = 125, then 125 * 0.5 + 127.5 = 190. Map first would give 177.5 * 0.75 +
    // 50 = 183. In the last row the plain blend would be 255 * -0.5 = -127.5, which has to end at
    // 0 and not wrap round.
    struct Case
    {
        int red, markRed;
        float markOpacity;
        bool map;
        float mapOpacity;
        int expected;
    } cases[] = {
        {100, -1, 1.0f, false, 1.0f, 100},   // nothing over the grey value
        {100, -1, 1.0f, true, 1.0f, 255},    // a map at full opacity is white
        {100, -1, 1.0f, true, 0.5f, 178},    // 50 + 127.5 + 0.5
        {100, 200, 0.25f, false, 1.0f, 125},
        {100, 200, 0.25f, true, 0.5f, 190},  // label first, then the map
        {0, 255, 1.0f, false, 1.0f, 255},
        {255, 0, 1.5f, false, 1.0f, 0},      // limited to 0..255
    };
    for (const Case& c : cases)
        EXPECT_EQ(exportedRed(c.red, c.markRed, c.markOpacity, c.map, c.mapOpacity), c.expected)
            << c.red << " " << c.markRed << " " << c.map;
}

TEST_F(DicomExport, EachSliceGoesIntoACopyOfItsSourceInEverySyntax)
{
    // Stands before the first export, so the check for an empty message list at the end covers all
    // six series.
    RecordingFeedback rec;
    const QString expected = writeExpected();
    // "rs" holds a rescale the export has to neutralise, since the script wants the modality LUT
    // to return the stored pixels. "bare" lacks elements that must be inserted and not just
    // overwritten, and "gl" has group lengths that must follow the changed sizes.
    for (const char* folder : {"le", "ti", "tb", "gl", "bare", "rs"}) {
        // Only the first file is named; the export has to find the sources of the other slices
        // from it.
        const QString first = dir.filePath(QStringLiteral("%1/IM-0001-0001.dcm").arg(QLatin1String(folder)));
        ASSERT_TRUE(exportVolumeIntoDicomCopies(exportVolume(), colours, first, QStringLiteral("_export.dcm")))
            << folder << " " << rec.lastMessageText().toStdString();
        EXPECT_EQ(outputsIn(QLatin1String(folder)).size(), kSlices);
        QString out;
        ASSERT_TRUE(runPython(QLatin1String(kCheckSeries), out,
                              {dir.filePath(QLatin1String(folder)), expected, QStringLiteral("_export.dcm")}))
            << out.toStdString();
        const auto lines = out.split('\n', Qt::SkipEmptyParts);
        // One line per slice plus the closing line on the series. The ASSERT also guards the
        // indexing below.
        ASSERT_EQ(lines.size(), kSlices + 1) << out.toStdString();
        for (int z = 0; z < kSlices; ++z)
            EXPECT_EQ(lines[z].left(11), QStringLiteral("1 1 1 1 1 1")) << folder << " slice " << z << ": "
                                                                     << lines[z].toStdString();
        // The script prints pixel_array[1, 2] and [5, 5], row before column, which are the two
        // voxels SetUp sets by hand.
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("4080 2848"))) << lines[0].toStdString();
        EXPECT_EQ(lines[kSlices], QStringLiteral("1 1")) << folder;   // one series, three instances
    }
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
}

TEST_F(DicomExport, ASecondExportTakesNoEarlierOutputAsSource)
{
    RecordingFeedback rec;
    const QString first = dir.filePath(QStringLiteral("le/IM-0001-0001.dcm"));
    ASSERT_TRUE(exportVolumeIntoDicomCopies(exportVolume(), colours, first, QStringLiteral("_export.dcm")));
    // The last slice is compared, so the search for source files has had to pass the earlier
    // outputs lying in the same folder.
    QFile a(dir.filePath(QStringLiteral("le/IM-0001-0003_export.dcm")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    const QByteArray before = a.readAll();
    // Closed so that the second export can write the file and the same QFile can be opened again
    // to read the new contents.
    a.close();
    ASSERT_TRUE(exportVolumeIntoDicomCopies(exportVolume(), colours, first, QStringLiteral("_export.dcm")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    // Each export is a new series of new instances; with the identities
    // made alike, the second output is the first one.
    const QByteArray after = a.readAll();
    EXPECT_NE(after, before);
    QByteArray sameBefore, sameAfter;
    QString why;
    // Both outputs get the same fixed UIDs, which takes away the difference that is meant to be
    // there. What is left must agree byte for byte.
    ASSERT_TRUE(giveDerivedIdentity(before, "1.2.3", "1.2.3.4", sameBefore, why)) << why.toStdString();
    ASSERT_TRUE(giveDerivedIdentity(after, "1.2.3", "1.2.3.4", sameAfter, why)) << why.toStdString();
    EXPECT_EQ(sameAfter, sameBefore);
    // An output made from an output, such as IM-0001-0001_export_export.dcm, would match the
    // pattern and raise this count above three.
    EXPECT_EQ(outputsIn(QStringLiteral("le")).size(), kSlices);
}

TEST_F(DicomExport, RefusedSourcesAndNamesWriteNothingFurther)
{
    // Folders with a single file are asked for one slice, so a lack of files can't be the reason
    // for the refusal. The suffix ".dcm" makes the output name equal to the source name. For
    // "crle" the first slice has been written when the second file is refused, and that output
    // stays.
    struct Case
    {
        const char* folder;
        const char* suffix;
        int dimX, dimZ;
        const char* message;
        int written;   // outputs before the refused file
    } cases[] = {
        {"trunc", "_export.dcm", kDim, 1, "fewer pixel data", 0},
        {"rle", "_export.dcm", kDim, 1, "ERROR", 0},   // refused by the header reader
        {"crle", "_export.dcm", kDim, 2, "are compressed", 1},   // the second file is RLE
        {"eight", "_export.dcm", kDim, 1, "(bit depth = 8)", 0},
        {"le", ".dcm", kDim, kSlices, "would replace", 0},
        {"le", "_export.dcm", kDim, kSlices + 1, "ERROR: Not enough Dicom header files available!", 0},
        {"le", "_export.dcm", 32, kSlices, "ERROR - VMR image dimensions do not fit", 0},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so a message left by the case before can't satisfy the
        // check.
        RecordingFeedback rec;
        const QString folder = dir.filePath(QLatin1String(c.folder));
        const QStringList before = QDir(folder).entryList(QDir::Files);
        QFile source(folder + QStringLiteral("/IM-0001-0001.dcm"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray original = source.readAll();
        source.close();
        EXPECT_FALSE(exportVolumeIntoDicomCopies(exportVolume(c.dimX, c.dimZ), colours, source.fileName(),
                                                 QLatin1String(c.suffix)))
            << c.folder << " " << c.suffix;
        EXPECT_TRUE(rec.hasMessageContaining(QLatin1String(c.message)))
            << c.folder << ": " << rec.lastMessageText().toStdString();
        EXPECT_EQ(outputsIn(QLatin1String(c.folder)).size(), c.written) << c.folder;
        // Counts every file in the folder, which also catches leftovers whose names lack
        // "_export", such as a temporary file.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), before.size() + c.written) << c.folder;
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        // The source must be untouched byte for byte, above all in the case where the output would
        // take its name.
        EXPECT_EQ(source.readAll(), original) << c.folder;
    }
}

TEST_F(DicomExport, TheDocumentExportsItsVolumeInTheViewsGreyColours)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.ResolutionX = kDim;
    doc.ResolutionY = kDim;
    doc.DimZ = kSlices;
    // The fixture's colours are not used here: the document supplies its own grey table and has no
    // labels or maps set. That is why voxel (0, 0), labelled and under the map in the other tests,
    // is expected to be plain black.
    doc.VMRData = volume;
    const QString first = dir.filePath(QStringLiteral("le/IM-0001-0001.dcm"));
    ASSERT_TRUE(doc.createDicomOutputFromVMRAndOriginalFiles(first, QStringLiteral("_vmr.dcm")))
        << rec.lastMessageText().toStdString();
    QString out;
    ASSERT_TRUE(runPython(QStringLiteral("import pydicom, sys\n"
                                         "p = pydicom.dcmread(sys.argv[1]).pixel_array\n"
                                         "print(p[1, 2], p[5, 5], p[0, 0])"),
                          out, {dir.filePath(QStringLiteral("le/IM-0001-0001_vmr.dcm"))}))
        << out.toStdString();
    const auto values = parseNumbers(out);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], 4080);                        // 250: white
    // Compared with the document's own table and not a fixed number, so the test holds for
    // whatever greys the table has. Only the offset is fixed: value 110 uses entry 100.
    EXPECT_EQ(values[1], doc.GreyTableR[100] * 16);    // 110: grey table entry 100
    EXPECT_EQ(values[2], 0);                           // 0: black
    // 64 * 64 * 3 = 12288 voxels are needed. The refusal has to come before a file is created,
    // which the search for "_short" confirms.
    doc.VMRData.resize(10);   // a volume shorter than its dimensions is not exported
    EXPECT_FALSE(doc.createDicomOutputFromVMRAndOriginalFiles(first, QStringLiteral("_short.dcm")));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("le"))).entryList({QStringLiteral("*_short*")}).isEmpty());
}

TEST_F(DicomExport, TheDocumentBurnsInTheMapsTheSliceViewShows)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.ResolutionX = kDim;
    doc.ResolutionY = kDim;
    doc.DimZ = kSlices;
    doc.VMRData = volume;
    // One t map over a small box: 6 (between its thresholds 4 and 8) at (5, 5, 0), 1 at (3, 2, 0).
    doc.vmpXStart = doc.vmpYStart = doc.vmpZStart = 0;
    // The ends are inclusive: 0 to 7 is 8 voxels in x and y, and 0 to 0 is one slice.
    doc.vmpXEnd = doc.vmpYEnd = 7;
    doc.vmpZEnd = 0;
    doc.vmpResolution = 1;
    doc.vmpNrOfMaps = 1;
    // The two allocations come before the first access to VMPs[0] and its data.
    EXPECT_TRUE(doc.allocateVMPMemory1(1));
    doc.allocateVMPMemory2(1);
    doc.VMPs[0].vmpClusterCheck = false;
    // The index is y * 8 + x with the box's width of 8, not the volume's 64. No threshold is
    // assigned in this test, so 6 and 1 depend on the values the document starts with.
    doc.VMPs[0].vmpData[5 * 8 + 5] = 6.0f;
    doc.VMPs[0].vmpData[2 * 8 + 3] = 1.0f;
    // Entry 0 of the shown list names map 0; the count of one makes that entry the only one in
    // use.
    doc.vmpShownMaps[0] = 0;
    doc.vmpNrOfShownMaps = 1;
    doc.mapOverlayShown = true;
    // At full opacity the grey below has no part in the result, so (5, 5) becomes 255 * 16 = 4080
    // whatever the table holds.
    doc.mapOpacity = 1.0f;
    const QString first = dir.filePath(QStringLiteral("le/IM-0001-0001.dcm"));
    ASSERT_TRUE(doc.createDicomOutputFromVMRAndOriginalFiles(first, QStringLiteral("_map.dcm")))
        << rec.lastMessageText().toStdString();
    QString out;
    ASSERT_TRUE(runPython(QStringLiteral("import pydicom, sys\n"
                                         "p = pydicom.dcmread(sys.argv[1]).pixel_array\n"
                                         "print(p[5, 5], p[2, 3])"),
                          out, {dir.filePath(QStringLiteral("le/IM-0001-0001_map.dcm"))}))
        << out.toStdString();
    const auto values = parseNumbers(out);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], 4080);   // the map's voxel burnt in at full opacity
    EXPECT_EQ(values[1], doc.GreyTableR[17] * 16);   // 27 below the threshold: its grey
    doc.mapOverlayShown = false;  // maps hidden: the grey colour again
    ASSERT_TRUE(doc.createDicomOutputFromVMRAndOriginalFiles(first, QStringLiteral("_nomap.dcm")));
    ASSERT_TRUE(runPython(QStringLiteral("import pydicom, sys\n"
                                         "print(pydicom.dcmread(sys.argv[1]).pixel_array[5, 5])"),
                          out, {dir.filePath(QStringLiteral("le/IM-0001-0001_nomap.dcm"))}));
    // The same voxel falls back to the grey of value 110, which shows that the white above came
    // from the map and that hiding it is enough, with the map data still loaded.
    EXPECT_EQ(parseNumbers(out).at(0), doc.GreyTableR[100] * 16);
}

}  // namespace
