// Which file and image each slice of a series comes from, how a folder is
// listed and ordered, GE_I folder walks, user format files, and the whole
// creation run over a fake loader (order of reads, cancel, too few files,
// unwritable target, sources deleted only after success).

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "import/creation/dicom_stack_order.h"
#include "import/creation/project_creation.h"
#include "import/creation/series_files.h"
#include "import/creation/slice_positions.h"
#include "import/creation/source_discovery.h"
#include "import/headers/philips_par.h"
#include "import/import_globals.h"
#include "import/project_creation_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The number in each name is its position in the list, so a name found by a test tells directly
// which entry was picked.
QStringList listOf(int n)
{
    QStringList l;
    for (int k = 0; k < n; ++k)
        l << QStringLiteral("f%1").arg(k);
    return l;
}

// Settings and run state for asking where an image comes from, without a file on disk. The naming
// scheme stays at its default, under which these tests get entries of the sorted list. volumeEnd
// equals the volume count, which is right only while no volumes are skipped; a test that skips
// some must raise it itself.
struct Series {
    ProjectCreationSettings s;
    CreationRun run;
    Series(const char* format, int slices, int volumes, int listSize, int first = 0)
    {
        s.createSourceFormat = QLatin1String(format);
        s.createNrOfSlices = slices;
        s.createNrOfVolumes = volumes;
        run.sourceFileList = listOf(listSize);
        run.firstFileIndex = first;
        run.listFolder = QStringLiteral("/src/");
        run.volumeEnd = volumes;
    }
    // Cuts the five characters of "/src/" from the path. A refusal comes back as its message
    // behind "!", so one comparison covers both outcomes.
    QString file(int i, int j) const
    {
        const SeriesImage im = functionalSeriesImage(s, run, i, j);
        return im.ok ? im.load.file.mid(5) : QStringLiteral("!") + im.why;
    }
    int image(int i, int j) const { return functionalSeriesImage(s, run, i, j).load.imageIndex; }
};

TEST(SeriesFiles, ListEntriesFollowTheLayoutOfTheSeries)
{
    // Two slices and three volumes, stored volume after volume: entry = volume x 2 + slice, so
    // slice 1 of volume 2 is f5.
    Series a("DICOM", 2, 3, 6);
    EXPECT_EQ(QStringList({a.file(0, 0), a.file(0, 1), a.file(0, 2), a.file(1, 0), a.file(1, 1), a.file(1, 2)}),
              QStringList({"f0", "f2", "f4", "f1", "f3", "f5"}));
    EXPECT_EQ(functionalSeriesImage(a.s, a.run, 0, 0).load.kind, ImageLoad::Kind::Dicom);
    // -1 means the file holds a single image and no frame has to be chosen.
    EXPECT_EQ(functionalSeriesImage(a.s, a.run, 0, 0).load.frameIndex, -1);

    // The entry is now slice x 3 + volume, so slice 1 begins at f3 instead of f1.
    a.s.createSlicesTimeLooping = true;   // slice after slice, all time points each
    EXPECT_EQ(QStringList({a.file(0, 0), a.file(0, 1), a.file(0, 2), a.file(1, 0)}),
              QStringList({"f0", "f1", "f2", "f3"}));
    // Even when just the first volume is wanted, slice 1 starts after the 3 time points of slice
    // 0. The step follows the length of the whole series, held in createSeriesNrOfVolumes.
    a.s.createFirstVolumeOnly = true;
    a.s.createSeriesNrOfVolumes = 3;
    EXPECT_EQ(a.file(1, 0), "f3");

    Series skip("DICOM", 20, 8, 300, 5);   // 10 volumes, 2 skipped
    // The first image read is at 5 + 2 x 20 = 45: the position of the first file, then two skipped
    // volumes of 20 slices. volumeEnd counts from the start of the run, so it is 8 + 2 = 10.
    skip.s.createNrOfSkippedVolumes = 2;
    skip.run.volumeEnd = 10;
    EXPECT_EQ(skip.file(0, 0), "f45");

    // The volume selects the file, 1 + 2 = 3, and the slice the image within it. With a file per
    // slice the same request gives 1 + 2 x 4 + 3 = 12 and image 0.
    Series analyze("ANALYZE", 4, 3, 20, 1);   // one file per volume, image = slice
    analyze.s.createBytesPerPixel = 2;
    EXPECT_EQ(analyze.file(3, 2), "f3");
    EXPECT_EQ(analyze.image(3, 2), 3);
    analyze.s.createAnalyzeSliceFiles = true;
    EXPECT_EQ(analyze.file(3, 2), "f12");
    EXPECT_EQ(analyze.image(3, 2), 0);

    // The whole series is in one file, so the list can stay empty and the name comes from the
    // settings. Image 22 is volume 2 after two volumes of 9 slices, plus slice 4; with time
    // looping it is 4 slices of 3 volumes, plus 2.
    Series rec("PHILIPS_REC", 9, 3, 0);
    rec.s.createFirstSourceFile = QStringLiteral("scan.REC");
    EXPECT_EQ(rec.file(4, 2), "scan.REC");
    EXPECT_EQ(rec.image(4, 2), 9 * 2 + 4);
    rec.s.createSlicesTimeLooping = true;
    EXPECT_EQ(rec.image(4, 2), 2 + 3 * 4);

    // An unknown format is reported through ok and why, not by an empty file name.
    Series unknown("TIFF", 1, 1, 1);
    EXPECT_EQ(unknown.file(0, 0), "!ERROR: Unknown file type !");
}

// Images at places z along an axial normal, in the order given, with
// instance numbers and series.
std::vector<DicomStackImage> stackAt(const std::vector<double>& z, const std::vector<int>& instance,
                                     const std::vector<const char*>& series)
{
    std::vector<DicomStackImage> images(z.size());
    for (size_t k = 0; k < z.size(); ++k) {
        DicomStackImage& im = images[k];
        im.file = QStringLiteral("f%1").arg(k);
        // The names are used in turn: {"a"} puts all images in one series, {"a", "b"} alternates
        // between two.
        im.seriesUid = QLatin1String(series[k % series.size()]);
        // -1 stands for an image without an instance number.
        im.instance = instance.empty() ? -1 : instance[k];
        im.hasPosition = true;
        im.position[2] = z[k];
        // Rows run along x and columns along y, so the normal is the z axis and position[2] alone
        // tells where an image lies along it.
        const double o[6] = {1, 0, 0, 0, 1, 0};
        std::copy(o, o + 6, im.orientation);
    }
    return images;
}

// Orders are decided from the headers alone: a given order of one series
// running evenly either way stays; other series are left out; instance
// numbers decide where they run along the normal, places otherwise (one
// volume of several: the first by number); gaps, two images at one place
// and volumes apart are refused with the files.
TEST(DicomStackOrder, OrdersFollowThePlacesAndRefusalsNameTheFiles)
{
    // In "volumes by instance" the numbers 1 to 6 belong to images 2, 5, 3, 1, 0, 4, at places 0,
    // 3, 6, 0, 3, 6: two full passes, so that order is taken. In "instances against the places"
    // the numbers would visit 4, 0, 6, 2, which does not run along the normal, so the places
    // decide: 0, 2, 4, 6 are images 1, 3, 0, 2. "a gap" is refused because 4 to 8 is twice the 2
    // mm step of the others.
    const struct {
        const char* name;
        std::vector<double> z;
        std::vector<int> instance;
        std::vector<const char*> series;
        int slices, volumes;
        std::vector<int> order;   // empty: refused
        const char* why;          // part of the refusal
    } cases[] = {
        {"given, upwards", {0, 2, 4, 6}, {1, 2, 3, 4}, {"a"}, 4, 1, {0, 1, 2, 3}, ""},
        {"given, downwards", {6, 4, 2, 0}, {1, 2, 3, 4}, {"a"}, 4, 1, {0, 1, 2, 3}, ""},
        {"scrambled, by instance", {4, 0, 6, 2}, {3, 1, 4, 2}, {"a"}, 4, 1, {1, 3, 0, 2}, ""},
        {"instances against the places", {4, 0, 6, 2}, {1, 2, 3, 4}, {"a"}, 4, 1, {1, 3, 0, 2}, ""},
        {"two series across", {0, 10, 2, 12, 4, 14}, {1, 2, 3, 4, 5, 6}, {"a", "b"}, 3, 1, {0, 2, 4}, ""},
        {"a gap", {0, 2, 4, 8, 10}, {1, 2, 3, 4, 5}, {"a"}, 5, 1, {}, "\"f2\" and \"f3\" lie 4.000 mm apart"},
        {"one place twice", {0, 2, 2, 4}, {}, {"a"}, 4, 1, {}, "lie at the same place"},
        {"too few of the series", {0, 10, 2, 12}, {1, 2, 3, 4}, {"a", "b"}, 3, 1, {}, "holds 2 images"},
        {"volumes by instance", {3, 0, 0, 6, 6, 3}, {5, 4, 1, 3, 6, 2}, {"a"}, 3, 2, {2, 5, 3, 1, 0, 4}, ""},
        {"volumes without numbers", {3, 0, 0, 6, 6, 3}, {}, {"a"}, 3, 2, {}, "tell their volumes apart"},
        {"a volume elsewhere", {0, 2, 4, 1, 3, 5}, {1, 2, 3, 5, 4, 6}, {"a"}, 3, 2, {}, "volume 2 does not lie"},
        {"the first of two volumes", {3, 0, 0, 6, 6, 3}, {5, 4, 1, 3, 6, 2}, {"a"}, 3, 1, {2, 5, 3}, ""},
        {"fewer slices than the stack", {4, 0, 6, 2, 8}, {1, 2, 3, 4, 5}, {"a"}, 3, 1, {1, 3, 0}, ""},
    };
    for (const auto& c : cases) {
        // Adds the name of the case to each failure message inside the loop.
        SCOPED_TRACE(c.name);
        QString why;
        // With fewer images asked for than given, the result is shorter than the input: "the first
        // of two volumes" yields images 2, 5 and 3, and "fewer slices than the stack" the three
        // lowest places, 0, 2 and 4. The values are positions in the list passed in, also when
        // another series lies between them, as in 0, 2, 4 for "two series across".
        const std::vector<int> order = dicomStackOrder(stackAt(c.z, c.instance, c.series), c.slices, c.volumes, why);
        EXPECT_EQ(order, c.order);
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
        // An order and a reason exclude each other, so a caller may test either one. The text
        // check above cannot show this for accepted cases, because an empty string is contained in
        // any text.
        EXPECT_EQ(why.isEmpty(), !c.order.empty());
    }
    // Files that give no place keep the order given.
    std::vector<DicomStackImage> bare = stackAt({4, 0, 2}, {}, {"a"});
    // The z values stay in the images but are no longer declared valid. Sorting by them would give
    // 1, 2, 0, so the unchanged order shows that they are not used.
    for (DicomStackImage& im : bare)
        im.hasPosition = false;
    QString why;
    EXPECT_EQ(dicomStackOrder(bare, 3, 1, why), (std::vector<int>{0, 1, 2}));
}

TEST(SeriesFiles, UserFormatImagesFollowTheirOrderCode)
{
    // The file and image expected for slice 1 of volume 2 with 3 slices and 4 volumes. Codes 1 and
    // 2 keep the whole series in one file, running through the volumes of a slice first (2 + 4 x 1
    // = 6) or through the slices of a volume first (3 x 2 + 1 = 7). Code 3 has a file per slice,
    // code 4 a file per volume, and code 7 uses entry 3 x 2 + 1 = 7.
    const struct {
        int order;
        const char* file;
        int image;
    } cases[] = {{1, "f0", 2 + 4 * 1}, {2, "f0", 3 * 2 + 1}, {3, "f1", 2}, {4, "f2", 1}, {7, "f7", 1}};
    for (const auto& c : cases) {
        Series u("RAW16", 3, 4, 20);
        u.run.isUserFormat = true;
        u.run.uff.uffMultiImage = 1;
        u.run.uff.uffImageOrder = c.order;
        u.run.uff.uffDataType = 1;
        u.run.uff.uffInterleaved = c.order == 1;
        const SeriesImage im = functionalSeriesImage(u.s, u.run, 1, 2);   // slice 1 of volume 2
        EXPECT_EQ(im.load.file.mid(5), QLatin1String(c.file)) << c.order;
        EXPECT_EQ(im.load.imageIndex, c.image) << c.order;
        // The data type of the user format is one lower than that of the image load: 1 becomes 2.
        EXPECT_EQ(im.load.dataType, 2);
        // Interleaved data need the number of volumes, 4, as the distance between values of the
        // same image; 0 means the image is stored in one piece.
        EXPECT_EQ(im.load.interleave, c.order == 1 ? 4 : 0);
    }
}

TEST(SeriesFiles, MosaicTilesAndFilesFollowTheVolumesPerImage)
{
    // 33 slices, 6 volumes and 8 files, of which the series starts at entry 1, leaving 7 files.
    Series a("DICOM", 33, 6, 8, 1);
    a.s.createMosaic = true;
    a.s.createImageColumns = 384;
    a.s.createSliceColumns = a.s.createSliceRows = 64;
    MosaicLayout m = mosaicLayout(a.s, a.run);
    // 384 / 64 gives 6 tiles a side, so 36 tiles, of which the 33 slices use the first ones.
    EXPECT_EQ(m.tilesPerMosaic, 36);
    EXPECT_TRUE(m.preload);
    // One volume per file: volume 4 is entry 1 + 4 = 5, and the slice number is the tile number.
    // As the layout asks for preloading, the image is taken from memory, where volumes count from
    // 0 and not from the first list entry.
    SeriesImage im = mosaicSeriesImage(a.s, a.run, m, 32, 4);
    EXPECT_EQ(im.listIndex, 5);
    EXPECT_EQ(im.load.tileIndex, 32);
    EXPECT_EQ(im.load.kind, ImageLoad::Kind::MosaicDicomMemory);
    EXPECT_EQ(im.load.memoryIndex, 4);
    QString why;
    EXPECT_TRUE(checkMosaicSeries(a.s, a.run, m, why)) << why.toStdString();
    a.s.createNrOfSkippedVolumes = 5;
    // Five skipped volumes move the first file read to entry 1 + 5 = 6.
    EXPECT_EQ(mosaicSeriesImage(a.s, a.run, m, 0, 0).listIndex, 6);
    EXPECT_FALSE(checkMosaicSeries(a.s, a.run, m, why));   // volumes 5..10 need 11 files from the first
    EXPECT_TRUE(why.startsWith(QLatin1String("ERROR: Too few source files"))) << why.toStdString();
    // Back to no skipped volumes, so that the refusal below can come only from the 37 slices.
    a.s.createNrOfSkippedVolumes = 0;
    a.s.createNrOfSlices = 37;
    EXPECT_FALSE(checkMosaicSeries(a.s, a.run, m, why));
    EXPECT_EQ(why, QStringLiteral("ERROR: 37 slices do not fit in a mosaic of 36 tiles of 64 x 64 pixels!"));
    a.s.createNrOfSlices = 33;

    a.s.createImageColumns = 768;   // 2 x 2 volumes per image
    // Each volume now covers 768 / 2 = 384 columns, which again gives 6 x 6 tiles. Had the
    // division by the volumes per side been left out, there would seem to be 144 tiles.
    a.s.createVolumesPerImageSide = 2;
    m = mosaicLayout(a.s, a.run);
    EXPECT_EQ(m.volumesPerFile, 4);
    EXPECT_EQ(m.tilesPerMosaic, 36);
    // With several volumes in a file, the files are not preloaded, and the kind of load changes to
    // match.
    EXPECT_FALSE(m.preload);
    // Volumes 0 to 3 share entry 1, and volume 4 begins entry 2. The remainder tells which of the
    // four volumes in the image is meant.
    for (int j = 0; j < 5; ++j) {
        im = mosaicSeriesImage(a.s, a.run, m, 3, j);
        EXPECT_EQ(im.listIndex, 1 + j / 4) << j;
        EXPECT_EQ(im.load.volumeInImage, j % 4) << j;
        EXPECT_EQ(im.load.kind, ImageLoad::Kind::MosaicDicom);
    }
    // The layout is kept and only the format changes: the kind of loader is chosen from the
    // settings on each call.
    a.s.createSourceFormat = QStringLiteral("SIEMENS");
    EXPECT_EQ(mosaicSeriesImage(a.s, a.run, m, 3, 0).load.kind, ImageLoad::Kind::MosaicIma);
    a.s.createSourceFormat = QStringLiteral("GE_MR");
    EXPECT_FALSE(checkMosaicSeries(a.s, a.run, m, why));
    EXPECT_EQ(why, QStringLiteral("ERROR: File type does not support imas-in-imas analysis"));
}

TEST(SeriesFiles, NumberedNamesCountSkippedVolumesOnce)
{
    ProjectCreationSettings s;
    CreationRun run;
    // Under this scheme names are composed from prefix, numbers and extension, and no folder list
    // is needed.
    run.namingScheme = 1;
    run.firstSliceNumber = 1;
    s.createNrOfSlices = 4;
    s.createFirstFileNumber = 1;
    s.createFirstVolumeNumber = 1;
    s.createSourceFormat = QStringLiteral("GE_MR");
    s.createFileNamePrefix = QStringLiteral("E1234");
    s.createDelimiter = QStringLiteral("IS");
    s.createFileExtension = QStringLiteral("MR");
    EXPECT_EQ(functionalNumberedName(s, run, 3, 2), QStringLiteral("E1234S3I12.MR"));

    s.createSourceFormat = QStringLiteral("DICOM");
    s.createFileNamePrefix = QStringLiteral("run");
    s.createDelimiter = QStringLiteral("-");
    s.createFileExtension = QStringLiteral("dcm");
    s.createFileNumberDigits = s.createVolumeNumberDigits = 3;
    // Each volume has its own number, and the slice numbers start again at 1 within it.
    s.createNamesVolChangeSlices1N = true;
    EXPECT_EQ(functionalNumberedName(s, run, 0, 0), QStringLiteral("run-001-001.dcm"));
    EXPECT_EQ(functionalNumberedName(s, run, 1, 0), QStringLiteral("run-001-002.dcm"));
    EXPECT_EQ(functionalNumberedName(s, run, 0, 1), QStringLiteral("run-002-001.dcm"));
    s.createNrOfSkippedVolumes = 2;   // the first converted volume is volume 3, not 5
    EXPECT_EQ(functionalNumberedName(s, run, 0, 0), QStringLiteral("run-003-001.dcm"));
    s.createNamesVolChangeSlices1N = false;
    // There is no volume number in this pattern. The 3 in the product is the 2 skipped volumes
    // plus volume 1, and the 2 added is slice 1 with numbering from 1.
    s.createNamesVolFixedSlicesContinuous = true;
    EXPECT_EQ(functionalNumberedName(s, run, 1, 1), QStringLiteral("run-014.dcm"));   // 4 x 3 + 2
    // Digits are a minimum width: a longer number is written in full, not cut.
    EXPECT_EQ(zeroPaddedNumber(1234, 3), QStringLiteral("1234"));

    // Anatomical stacks: the representative image is slice N / 3.
    ProjectCreationSettings a;
    a.createSourceFormat = QStringLiteral("MA");
    a.createNrOfSlices = 10;
    a.createFileNamePrefix = QStringLiteral("anat");
    a.createFileNumberDigits = 3;
    CreationRun ar = run;
    ar.isUserFormat = true;
    EXPECT_EQ(anatomicalSeriesImage(a, ar, 0).load.file, ar.sourcePath(QStringLiteral("anat001")));
    // -1 asks for the representative image: 10 / 3 = 3 in whole numbers, which is file number 4
    // when counting from 1.
    EXPECT_EQ(anatomicalSeriesImage(a, ar, -1).load.file, ar.sourcePath(QStringLiteral("anat004")));
    a.createSourceFormat = QStringLiteral("GE_MR");
    // GE_MR uses the first character of the delimiter alone, so "-x" gives anat-007.MR.
    a.createDelimiter = QStringLiteral("-x");
    a.createFileExtension = QStringLiteral("MR");
    EXPECT_EQ(anatomicalSeriesImage(a, ar, 6).load.file, ar.sourcePath(QStringLiteral("anat-007.MR")));
    Series list("DICOM", 10, 1, 20, 2);
    // The same rule applied to a list: first entry 2 plus 10 / 3 = 3.
    EXPECT_EQ(anatomicalSeriesImage(list.s, list.run, -1).listIndex, 5);
}

// Anatomical and slice-image stacks share the naming rule but differ in
// the bare MA name, in which formats keep one list file for every slice and
// in the raw image they read: prefix "anat", delimiter "_x", extension
// "img", three digits, first number 1, slice 2.
TEST(SeriesFiles, StackSlicesAreNamedAndLoadedPerFormat)
{
    enum Stack { Anatomical, SliceImage };
    // One row per stack and format, checked twice: first with composed names, then with the sorted
    // list. The header, data type, image index and byte order are compared for Foreign loads only,
    // so their values in the other rows have no effect.
    struct Case {
        Stack stack;
        const char* format;
        bool user;
        const char* name;   // numbered naming
        ImageLoad::Kind kind;
        int fileHeader, dataType, imageIndex;
        bool big;
        int listOffset;     // sorted-list naming: entry of slice 2 after the first
    };
    const int i16 = ForeignPixelType::Int16;
    // Rows that look alike differ on purpose. MA ignores the user format's header and type for an
    // anatomical stack but uses them for slice images. ANALYZE takes its data type from the 4
    // bytes per pixel for an anatomical stack and stays at 16 bits for slice images. Where the
    // offset is 0, the whole stack is in one file, and the slice number appears as image index 2
    // instead.
    const Case cases[] = {
        {Anatomical, "MA", true, "anat003", ImageLoad::Kind::Foreign, 0, i16, 0, false, 2},
        {SliceImage, "MA", true, "anat.003", ImageLoad::Kind::Foreign, 128, 3, 0, false, 2},
        {Anatomical, "DCMPI", false, "anat003", ImageLoad::Kind::Dicom, 0, i16, 0, false, 2},
        {Anatomical, "GE_MR", false, "anat_003.img", ImageLoad::Kind::Foreign, 7904, i16, 0, true, 2},
        {SliceImage, "GE_MR", false, "anat_003.img", ImageLoad::Kind::Foreign, 7904, i16, 0, true, 2},
        {Anatomical, "GE_I", false, "anat_x003.img", ImageLoad::Kind::Foreign, 7904, i16, 0, true, 2},
        {SliceImage, "GE_I", false, "anat_x003.img", ImageLoad::Kind::Foreign, 7904, i16, 0, true, 2},
        {Anatomical, "SIEMENS", false, "anat_x003.img", ImageLoad::Kind::Ima, 0, i16, 0, false, 2},
        {SliceImage, "SIEMENS", false, "anat_x003.img", ImageLoad::Kind::Ima, 0, i16, 0, false, 2},
        {Anatomical, "BSHORT", false, "anat.img", ImageLoad::Kind::Foreign, 0, i16, 2, true, 0},
        {SliceImage, "BSHORT", false, "anat.img", ImageLoad::Kind::Foreign, 0, i16, 2, true, 0},
        {Anatomical, "ANALYZE", false, "anat.img", ImageLoad::Kind::Foreign, 0, 4, 2, true, 0},
        {SliceImage, "ANALYZE", false, "anat.img", ImageLoad::Kind::Foreign, 0, i16, 2, true, 0},
        {Anatomical, "MYRAW", true, "anat_x003.img", ImageLoad::Kind::Foreign, 128, 3, 0, false, 2},
        {SliceImage, "MYRAW", true, "anat_x003.img", ImageLoad::Kind::Foreign, 128, 3, 0, false, 2},
        {Anatomical, "DICOM", false, "anat_x003.img", ImageLoad::Kind::Dicom, 0, i16, 0, false, 2},
        {SliceImage, "DICOM", false, "anat_x003.img", ImageLoad::Kind::Dicom, 0, i16, 0, false, 2},
    };
    for (const Case& c : cases) {
        ProjectCreationSettings s;
        s.createSourceFormat = QLatin1String(c.format);
        s.createNrOfSlices = 4;
        s.createFileNamePrefix = QStringLiteral("anat");
        s.createDelimiter = QStringLiteral("_x");
        s.createFileExtension = QStringLiteral("img");
        s.createFileNumberDigits = 3;
        // Rows and columns differ, so an exchange of the two would show.
        s.createImageRows = 20;
        s.createImageColumns = 30;
        // The byte order set here reaches the BSHORT, ANALYZE and GE rows. MYRAW and the MA slice
        // image expect false although this is on, as the user format's own byte order is not set.
        s.createBigEndian = true;
        s.createBytesPerPixel = 4;
        CreationRun run;
        run.namingScheme = 1;
        run.firstSliceNumber = 1;
        run.listFolder = QStringLiteral("/src/");
        run.isUserFormat = c.user;
        // Values that the two user-format loads must show again: a header of 128 bytes, and data
        // type 2, which becomes 3 in the load.
        run.uff.uffFileHeaderBytes = 128;
        run.uff.uffDataType = 2;
        // Captures by reference, so the second call further down sees the scheme and list changed
        // in between.
        const auto image = [&] {
            return c.stack == Anatomical ? anatomicalSeriesImage(s, run, 2) : sliceImageSeriesImage(s, run, 2);
        };
        const std::string label = std::string(c.stack == Anatomical ? "anatomical " : "slice image ") + c.format;
        SeriesImage im = image();
        ASSERT_TRUE(im.ok) << label << ": " << im.why.toStdString();
        EXPECT_EQ(im.load.file, QStringLiteral("/src/") + QLatin1String(c.name)) << label;
        EXPECT_EQ(im.load.kind, c.kind) << label;
        if (c.kind == ImageLoad::Kind::Foreign) {
            EXPECT_EQ(im.load.rows, 20) << label;
            EXPECT_EQ(im.load.columns, 30) << label;
            EXPECT_EQ(im.load.fileHeaderBytes, c.fileHeader) << label;
            EXPECT_EQ(im.load.dataType, c.dataType) << label;
            EXPECT_EQ(im.load.imageIndex, c.imageIndex) << label;
            EXPECT_EQ(im.load.bigEndian, c.big) << label;
        }
        if (c.kind == ImageLoad::Kind::Dicom) {
            EXPECT_EQ(im.load.frameIndex, -1) << label;
        }

        // Now the same request goes through the sorted list. Slice 2 is entry 3 + 2 = 5 with a
        // file per slice, and stays at entry 3 where one file holds the stack.
        run.namingScheme = 4;
        run.sourceFileList = listOf(8);
        run.firstFileIndex = 3;
        im = image();
        ASSERT_TRUE(im.ok) << label << ": " << im.why.toStdString();
        EXPECT_EQ(im.listIndex, 3 + c.listOffset) << label;
    }

    // One multi-slice DICOM file holds an anatomical stack (frame = slice);
    // slice-image stacks keep a file per slice; ANALYZE slice files are
    // single files for an anatomical stack only.
    Series dicom("DICOM", 4, 1, 8, 3);
    // With this layout the anatomical stack stays at entry 3 and asks for frame 2. The slice-image
    // stack moves on to entry 3 + 2 = 5 under the same setting.
    dicom.s.createDicomLayout = 2;
    EXPECT_EQ(anatomicalSeriesImage(dicom.s, dicom.run, 2).listIndex, 3);
    EXPECT_EQ(anatomicalSeriesImage(dicom.s, dicom.run, 2).load.frameIndex, 2);
    EXPECT_EQ(sliceImageSeriesImage(dicom.s, dicom.run, 2).listIndex, 5);
    Series analyze("ANALYZE", 4, 1, 8, 3);
    // The flag changes the anatomical result to entry 5 and image 0, while the slice-image stack
    // ignores it and remains at entry 3.
    analyze.s.createAnalyzeSliceFiles = true;
    EXPECT_EQ(anatomicalSeriesImage(analyze.s, analyze.run, 2).listIndex, 5);
    EXPECT_EQ(anatomicalSeriesImage(analyze.s, analyze.run, 2).load.imageIndex, 0);
    EXPECT_EQ(sliceImageSeriesImage(analyze.s, analyze.run, 2).listIndex, 3);
}

// Gives each test an empty temporary folder and import globals in their initial state. The globals
// outlive a test, so they are reset both before and after it.
class CreationFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetImportGlobals();
        m_cwd = QDir::currentPath();
    }
    void TearDown() override
    {
        // The temporary folder is removed when the fixture is destroyed, after TearDown. Going
        // back first means the process is no longer standing inside a folder that is about to be
        // deleted.
        QDir::setCurrent(m_cwd);
        resetImportGlobals();
        // Tests may point this list at their temporary folder, which will not exist for the next
        // one.
        g_UserFormatFolders.clear();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Creates missing parent folders as well, so names such as 003/I.001 work. A failed
    // ASSERT_TRUE leaves only this function: the calling test goes on, though it is marked as
    // failed.
    void touch(const QString& name, const QByteArray& bytes = "x") const
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
    RecordingFeedback rec;
    QString m_cwd;
};

TEST_F(CreationFolderTest, FolderListsOrderTheirLastFieldsAsNumbers)
{
    // Created out of order, and with 10 beside 2, which text order and number order place
    // differently.
    for (const char* n : {"run-1-10.dcm", "run-1-2.dcm", "run-1-1.dcm"})
        touch(QLatin1String(n));
    ProjectCreationSettings s;
    s.createSourceFormat = QStringLiteral("DICOM");
    s.createSourceFolder = dir.path();
    s.createDelimiter = QStringLiteral("-");
    // Given with its folder; discovery finds it in the list and writes back the bare name, as
    // checked below.
    s.createFirstSourceFile = path("run-1-2.dcm");
    CreationRun run;
    QString why;
    ASSERT_TRUE(discoverSourceFiles(s, run, why)) << why.toStdString();
    EXPECT_EQ(run.sourceFileList, QStringList({"run-1-1.dcm", "run-1-2.dcm", "run-1-10.dcm"}));
    EXPECT_EQ(run.firstFileIndex, 1);
    EXPECT_EQ(s.createFirstSourceFile, QStringLiteral("run-1-2.dcm"));
    // The order found is also written into the source folder, one name per line.
    QFile list(path("sorted_file_list.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), QByteArray("run-1-1.dcm\nrun-1-2.dcm\nrun-1-10.dcm\n"));

    // Without a delimiter there are no fields to compare as numbers, so 10 comes before 2. Only
    // the first three entries are compared, because the folder now also holds the
    // sorted_file_list.txt of the first run, whose name sorts after "run".
    s.createDelimiter.clear();   // plain text order
    s.createFirstSourceFile = QStringLiteral("run-1-2.dcm");
    ASSERT_TRUE(discoverSourceFiles(s, run, why));
    EXPECT_EQ(run.sourceFileList.mid(0, 3), QStringList({"run-1-1.dcm", "run-1-10.dcm", "run-1-2.dcm"}));

    s.createFirstSourceFile = QStringLiteral("missing.dcm");
    EXPECT_FALSE(discoverSourceFiles(s, run, why));
    EXPECT_EQ(why, QStringLiteral("ERROR: Could not find specified first source file!"));

    // An empty folder is reported differently from a missing first file, although the first file
    // is missing in both.
    QTemporaryDir empty;
    s.createSourceFolder = empty.path();
    EXPECT_FALSE(discoverSourceFiles(s, run, why));
    EXPECT_EQ(why, QStringLiteral("ERROR: Could not find files in current directory!"));
}

TEST_F(CreationFolderTest, AnalyzeHeadersNameTheirImages)
{
    touch("scan.img");
    touch("scan.hdr");
    // The upper-case extension checks that images are found whatever the case of their ending.
    touch("other.IMG");
    ProjectCreationSettings s;
    s.createSourceFormat = QStringLiteral("ANALYZE");
    s.createSourceFolder = dir.path();
    // The header is what the user picked. The list holds images only, so the choice is turned into
    // scan.img before its position, 1, is looked up.
    s.createFirstSourceFile = path("scan.hdr");
    CreationRun run;
    QString why;
    ASSERT_TRUE(discoverSourceFiles(s, run, why)) << why.toStdString();
    EXPECT_EQ(run.sourceFileList, QStringList({"other.IMG", "scan.img"}));
    EXPECT_EQ(run.firstFileIndex, 1);
    EXPECT_EQ(s.createFirstSourceFile, QStringLiteral("scan.img"));
}

TEST_F(CreationFolderTest, GeFoldersAreWalkedAndGapsNamed)
{
    // Folder numbers rise by 20: 003, 023, 043, 063. As 043 does not exist, the walk ends there,
    // and the image in 063 is not part of the series.
    for (const char* n : {"003/I.001", "003/I.002", "003/I.003", "023/I.001", "023/I.002", "063/I.001"})
        touch(QLatin1String(n));
    ProjectCreationSettings s;
    s.createSourceFormat = QStringLiteral("GE_I");
    s.createFMR = true;
    s.createDelimiter = QStringLiteral(".");
    s.createFirstSourceFile = path("003/I.001");
    CreationRun run;
    QString why;
    ASSERT_TRUE(discoverSourceFiles(s, run, why)) << why.toStdString();   // stops at the missing 043
    EXPECT_EQ(run.sourceFileList.size(), 5);
    // The three files of 003 come first, so entry 3 opens folder 023. Entries keep their full
    // path, since the names repeat from folder to folder.
    EXPECT_EQ(run.sourceFileList.at(3), path("023/I.001"));
    EXPECT_EQ(s.createFirstSourceFile, path("003/I.001"));
    EXPECT_TRUE(QFile::exists(path("003/sorted_file_list.txt")));

    // A missing folder ends the series quietly, but a missing number inside a folder is an error:
    // after I.003 comes I.005. The message gives the number without its zeros, as I.4.
    touch("003/I.005");   // I.004 missing
    EXPECT_FALSE(discoverSourceFiles(s, run, why));
    EXPECT_EQ(why, QStringLiteral("ERROR: Can not create project: File \"I.4\" is missing in folder \"003\"."));

    s.createFirstSourceFile = path("013/I.001");
    EXPECT_FALSE(discoverSourceFiles(s, run, why));
    EXPECT_TRUE(why.startsWith(QLatin1String("ERROR: Could not find first folder for GE_I files.")));
    // Three digits are a minimum, so 1234 keeps all four.
    EXPECT_EQ(geFolderName(3), QStringLiteral("003"));
    EXPECT_EQ(geFolderName(1234), QStringLiteral("1234"));
}

TEST_F(CreationFolderTest, UserFormatFilesOfBothVersions)
{
    // The values are found by their place in the sequence of pairs. Order is the eleventh, and
    // Extra the twelfth, which this version does not use.
    touch("v1.uff", "Rows: 64 Cols: 64 FileHeader: 0x10 DataType: 1 Dicom: 0 Big: 1 X: 0 Multi: 1 ImHdr: 010 "
                    "Y: 0 Order: 2 Extra: 1\n");
    // The FileVersion pair comes in front and is not counted, so Order is still the eleventh pair
    // and Interleaved the twelfth.
    touch("v2.uff", "FileVersion: 2\nRows: 64 Cols: 64 FileHeader: 8 DataType: 3 Dicom: 0 Big: 0 X: 0 Multi: 0 "
                    "ImHdr: 77 Y: 0 Order: 4 Interleaved: 1\n");
    // Ends after the third pair, whose value is 12.
    touch("short.uff", "Rows: 64 Cols: 64 FileHeader: 12\n");
    UserFormatValues v;
    ASSERT_TRUE(readUserFormatFile(path("v1.uff"), v));
    EXPECT_EQ(v.fileVersion, 1);
    // Numbers may be written in C notation: 0x10 is 16, and the leading 0 of 010 makes it octal,
    // so 8.
    EXPECT_EQ(v.uffFileHeaderBytes, 16);
    EXPECT_EQ(v.uffDataType, 1);
    EXPECT_TRUE(v.uffBigEndian);
    EXPECT_EQ(v.uffImageHeaderBytes, 8);   // octal 010
    EXPECT_EQ(v.uffImageOrder, 2);
    EXPECT_FALSE(v.uffInterleaved);        // pair 12 counts in version 2 only
    // Reads into the same object, so values of the first file must not show through, such as the
    // image header of 8 that has to become 0.
    ASSERT_TRUE(readUserFormatFile(path("v2.uff"), v));
    EXPECT_EQ(v.fileVersion, 2);
    EXPECT_EQ(v.uffDataType, 3);
    // The file says 77, but with Multi at 0 the image header is not used.
    EXPECT_EQ(v.uffImageHeaderBytes, 0);   // one image per file
    EXPECT_EQ(v.uffImageOrder, 4);
    EXPECT_TRUE(v.uffInterleaved);
    ASSERT_TRUE(readUserFormatFile(path("short.uff"), v));
    // The 12 of the third pair is carried into the eight pairs that are missing, so the read
    // succeeds with an order code that is not in the file.
    EXPECT_EQ(v.uffImageOrder, 12);        // missing pairs keep the last value read
    EXPECT_FALSE(readUserFormatFile(path("none.uff"), v));

    g_UserFormatFolders = {dir.path()};
    EXPECT_EQ(userFormatFilePath(QStringLiteral("v2")), path("v2.uff"));
    CerebrixZnDoc doc;
    doc.createFMR = true;
    // Neither a built-in format nor the name of a .uff file in the folder, so the creation stops
    // with a message about the undefined format.
    doc.createSourceFormat = QStringLiteral("NOFORMAT");
    doc.createSourceFolder = dir.path();
    doc.createFirstSourceFile = QStringLiteral("v1.uff");
    EXPECT_FALSE(doc.createProject(false));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("No USER file format defined\n -> Use File->Open to open your "
                                                    "format, Click Set As Default. "));
}

// Loads nothing: each image is 3 x 2 values of the list position of its file.
class FakeLoader final : public CreationImageLoader {
public:
    // Stores the size and the pixels in the document, where the creation expects to find the
    // result of a load, and keeps each request in the order it came.
    bool load(CerebrixZnDoc& doc, const ImageLoad& im) override
    {
        calls.push_back(im);
        // Takes the digits behind "img-", so img-05 gives 5 and a written pixel can be traced to
        // its source file.
        const int k = QFileInfo(im.file).fileName().mid(4).toInt();
        doc.ResolutionX = 3;
        doc.ResolutionY = 2;
        doc.ImportBuffer.assign(6, std::uint16_t(k));
        // The last pixel differs from the other five, so an image that was shifted or mirrored
        // would not pass for a correct one.
        doc.ImportBuffer[5] = std::uint16_t(1000 + k);
        return true;
    }
    std::vector<ImageLoad> calls;
};

// A functional creation of 4 slices and 3 volumes over exactly the 12 files it needs. The files
// hold a single byte each: what counts is their names and number, as the pixels come from the fake
// loader.
class FakeCreationTest : public CreationFolderTest {
protected:
    void SetUp() override
    {
        CreationFolderTest::SetUp();
        QDir(dir.path()).mkpath("src");
        QDir(dir.path()).mkpath("out");
        for (int k = 0; k < 12; ++k)
            touch(QStringLiteral("src/img-%1").arg(k, 2, 10, QLatin1Char('0')));
        doc.createFMR = true;
        doc.createSourceFormat = QStringLiteral("DICOM");
        doc.createSourceFolder = path("src");
        doc.createFirstSourceFile = path("src/img-00");
        doc.createTargetFolder = path("out");
        doc.createNrOfSlices = 4;
        doc.createNrOfVolumes = 3;
        doc.createImageColumns = 3;
        doc.createImageRows = 2;
        doc.createDataPrefix = QStringLiteral("run");
        doc.createDataExtension = QStringLiteral("stc");
        doc.createDelimiter = QStringLiteral("-");
    }
    // Hidden files are listed too, so a temporary file left behind by a creation would be noticed.
    QStringList outFiles() const
    {
        return QDir(path("out")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    CerebrixZnDoc doc;
    FakeLoader loader;
};

TEST_F(FakeCreationTest, SlicesAreWrittenVolumeAfterVolumeFromTheSortedList)
{
    doc.DataStorageFormat = 2;
    doc.createDeleteSourceFiles = true;
    ASSERT_TRUE(createProjectWith(doc, true, loader)) << rec.lastMessageText().toStdString();
    ASSERT_EQ(loader.calls.size(), 12u);
    // Images are requested slice after slice with the volumes of each in a row, while the files
    // lie volume after volume. Slice 0 of volume 1 is therefore file 1 x 4 + 0, and the fourth
    // request, slice 1 of volume 0, is file 1.
    EXPECT_EQ(QFileInfo(loader.calls[1].file).fileName(), QStringLiteral("img-04"));   // slice 0, volume 1
    EXPECT_EQ(QFileInfo(loader.calls[3].file).fileName(), QStringLiteral("img-01"));   // slice 1, volume 0
    // Just the data file is written. The project itself has a name but is not saved yet, which is
    // why ModifiedFlag is set further down.
    EXPECT_EQ(outFiles(), QStringList({"run.stc"}));
    QFile data(path("out/run.stc"));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    const QByteArray bytes = data.readAll();
    // 2 rows x 3 columns are centred in 3 x 3 images: the last row is 0.
    ASSERT_EQ(bytes.size(), 12 * 9 * 2);
    // The document ends with the size of the squared images, not with the 3 x 2 the loader
    // reported.
    EXPECT_EQ(doc.ResolutionX, 3);
    EXPECT_EQ(doc.ResolutionY, 3);
    EXPECT_TRUE(rec.logLines.join('\n').contains(QLatin1String("Image dimensions - 2 x 3 - are not square.")));
    // Image 4 of the file is slice 1, volume 1: file img-05.
    const char* image4 = bytes.constData() + 4 * 18;
    // An image takes 9 pixels of 2 bytes, so 18 bytes, low byte first. Image 4 is slice 1 x 3
    // volumes + volume 1, and it comes from file 1 x 4 + 1 = 5.
    EXPECT_EQ(quint8(image4[0]), 5);
    // Pixel 5, the last of the two real rows, starts at byte 10. The third row fills bytes 12 to
    // 17 and has to be zero.
    EXPECT_EQ(quint16(quint8(image4[10]) | (quint8(image4[11]) << 8)), 1005);
    EXPECT_EQ(QByteArray(image4 + 12, 6), QByteArray(6, 0));
    EXPECT_EQ(doc.FileName, path("out/untitled.fmr"));
    EXPECT_EQ(doc.NrOfVolumes, 3);
    EXPECT_EQ(doc.NrOfImages, 12);
    EXPECT_TRUE(doc.ModifiedFlag);
    // No voxel sizes can be read from these files, so the thickness of 5 is a default and must not
    // be marked as verified.
    EXPECT_FALSE(doc.VoxelResolutionVerified);
    EXPECT_FLOAT_EQ(doc.SliceThickness, 5.0f);
    EXPECT_EQ(doc.SlicePixmaps.size(), 4u);
    EXPECT_FALSE(QFile::exists(path("src/img-00")));   // deleted after success
    // Deleting the sources removes the images of the series but not the list made during
    // discovery.
    EXPECT_TRUE(QFile::exists(path("src/sorted_file_list.txt")));
    ASSERT_FALSE(rec.progressDialogs.empty());
    EXPECT_EQ(rec.progressDialogs.front()->request.labelText, QStringLiteral("  Creating FMR Project..."));
    EXPECT_EQ(rec.progressDialogs.front()->request.abortText, QStringLiteral(" Abort project creation "));
    EXPECT_EQ(rec.progressDialogs.front()->value, 100);
}

TEST_F(FakeCreationTest, FailedAndCancelledRunsLeaveNoFileAndKeepTheSources)
{
    doc.createDeleteSourceFiles = true;
    rec.cancelProgressAfter = 3;   // value 1, slice 1, slice 2: cancelled at the start of slice 3
    EXPECT_FALSE(createProjectWith(doc, true, loader));
    // Two slices of three volumes had been loaded, so output was under way; the empty folder
    // checked next shows that the unfinished file is removed.
    EXPECT_EQ(loader.calls.size(), 6u);
    EXPECT_TRUE(outFiles().isEmpty()) << outFiles().join(' ').toStdString();
    EXPECT_TRUE(QFile::exists(path("src/img-00")));
    // A cancel is the user's own decision, so it ends without a message.
    EXPECT_TRUE(rec.messages.empty());

    // A negative value switches the cancelling off again.
    rec.cancelProgressAfter = -1;
    // The number of files is checked before the first image is loaded, so this refusal leaves no
    // calls in the loader.
    doc.createNrOfVolumes = 4;   // 16 images, 12 files
    loader.calls.clear();
    EXPECT_FALSE(createProjectWith(doc, true, loader));
    EXPECT_TRUE(loader.calls.empty());
    EXPECT_TRUE(rec.lastMessageText().startsWith(QLatin1String("ERROR: Too few source files")))
        << rec.lastMessageText().toStdString();

    doc.createNrOfVolumes = 0;
    EXPECT_FALSE(createProjectWith(doc, true, loader));
    EXPECT_TRUE(outFiles().isEmpty());

    doc.createNrOfVolumes = 3;
    QFile::setPermissions(path("out"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Some accounts can write in spite of the permissions, so the check runs only where the folder
    // really refuses a file.
    if (QFileInfo(path("out")).isWritable() == false && !QFile(path("out/probe")).open(QIODevice::WriteOnly)) {
        EXPECT_FALSE(createProjectWith(doc, true, loader));
        EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR: Can not write in target folder !"));
    }
    // Write permission has to come back, or the temporary folder could not be cleaned up.
    QFile::setPermissions(path("out"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    doc.createTargetFolder = path("no/such/folder");   // (root writes into read-only folders)
    // The same message is expected again, so the recorded one is removed first; otherwise the old
    // one would satisfy the check.
    rec.clear();
    EXPECT_FALSE(createProjectWith(doc, true, loader));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR: Can not write in target folder !"));
    EXPECT_TRUE(QFile::exists(path("src/img-00")));
}

TEST_F(FakeCreationTest, SkipVolumesEntryFillsTheSettings)
{
    // Two volumes with two skipped leave none, which is refused before a progress dialog appears.
    EXPECT_FALSE(doc.createProjectSkipVolsFMR(false, "ima", path("src/img-00"), 2, 2, false, 4, "run", 0, 3, 2, 2,
                                              path("out"), false, 0, 0, 0));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR: No volumes to process specified!"));
    EXPECT_TRUE(rec.progressDialogs.empty());   // the creation did not start
    CerebrixZnDoc none;
    EXPECT_FALSE(none.createProject(true));     // no kind: false at once, no dialog
    EXPECT_TRUE(rec.progressDialogs.empty());
    // The creation fails, but only after the settings are filled in, so they can be checked below.
    // 3 volumes with 2 skipped leave 1, and the leading true selects diffusion, hence the dwi
    // extension.
    EXPECT_FALSE(doc.createProjectSkipVolsFMR(true, "ima", path("src/img-00"), 3, 2, true, 4, "dw", 1, 3, 2, 2,
                                              path("out"), false, 0, 0, 0));   // SIEMENS loader: not IMA files
    EXPECT_EQ(doc.createSourceFormat, QStringLiteral("SIEMENS"));
    EXPECT_TRUE(doc.createDMR);
    EXPECT_FALSE(doc.createFMR);
    EXPECT_EQ(doc.createNrOfVolumes, 1);
    EXPECT_EQ(doc.createDataExtension, QStringLiteral("dwi"));
    EXPECT_EQ(doc.createFirstSourceFile, QStringLiteral("img-00"));
    // This entry leaves a slash at the end of the source folder, unlike the script settings tested
    // on their own.
    EXPECT_EQ(doc.createSourceFolder, path("src") + "/");
    EXPECT_EQ(doc.createFileNamePrefix, QStringLiteral("img-00"));
    EXPECT_TRUE(doc.createBigEndian);
    EXPECT_EQ(g_CreateNamingScheme, 4);
    EXPECT_TRUE(outFiles().isEmpty());
}

// The first file is 3 x 2 pixels, every other 2 x 2.
class SizeChangingLoader final : public CreationImageLoader {
public:
    // Keeps the buffer in step with the size it reports, so the difference in size is the only
    // thing the creation can object to.
    bool load(CerebrixZnDoc& doc, const ImageLoad& im) override
    {
        doc.ResolutionX = QFileInfo(im.file).fileName() == QLatin1String("img-00") ? 3 : 2;
        doc.ResolutionY = 2;
        doc.ImportBuffer.assign(size_t(doc.ResolutionX) * 2, 7);
        return true;
    }
};

TEST_F(FakeCreationTest, EveryKindRefusesAnImageOfAnotherSizeAndTooFewFiles)
{
    struct Case {
        bool fmr, vmr, amr;
        const char* message;   // after the path of the second file read
    };
    // A functional series reads slice 0 of volume 1 second, which is img-04. The other two kinds
    // have a single volume and read img-01.
    const Case cases[] = {
        {true, false, false, "/img-04\" has 2 x 2 pixels, the series 3 x 2."},
        {false, true, false, "/img-01\" has 2 x 2 pixels, the first slice 3 x 2."},
        {false, false, true, "/img-01\" has 2 x 2 pixels, the first image 3 x 2."},
    };
    SizeChangingLoader sizes;
    for (const Case& c : cases) {
        // One document is used for all the kinds, so the three flags are set anew each time and
        // exactly one is on.
        doc.createFMR = c.fmr;
        doc.createVMR = c.vmr;
        doc.createAMR = c.amr;
        rec.clear();
        EXPECT_FALSE(createProjectWith(doc, false, sizes));
        const QString text = rec.lastMessageText();
        EXPECT_TRUE(text.startsWith(QLatin1String("ERROR: Image \"")) && text.endsWith(QLatin1String(c.message)))
            << text.toStdString();
        EXPECT_TRUE(outFiles().isEmpty());
    }

    // One slice more than there are files. The count is checked before reading, so the loader must
    // not be called.
    doc.createNrOfSlices = 13;   // the folder holds 12 images
    const Case tooFew[] = {
        {false, true, false, "ERROR: Too few source files: the volume needs 13 files from \"img-00\" on, the folder "
                             "holds 12."},
        {false, false, true, "ERROR: Too few source files: the project needs 13 files from \"img-00\" on, the folder "
                             "holds 12."},
    };
    for (const Case& c : tooFew) {
        doc.createFMR = c.fmr;
        doc.createVMR = c.vmr;
        doc.createAMR = c.amr;
        rec.clear();
        EXPECT_FALSE(createProjectWith(doc, false, loader));
        EXPECT_EQ(rec.lastMessageText(), QLatin1String(c.message));
        EXPECT_TRUE(loader.calls.empty());
    }
}

TEST_F(FakeCreationTest, SliceImageProjectsMakeOneImageEachAndNoFile)
{
    doc.createFMR = false;
    doc.createAMR = true;
    doc.createNrOfSlices = 5;
    // A bare name is placed in the target folder, as the file name below shows.
    doc.createProjectFile = QStringLiteral("anat.amr");
    ASSERT_TRUE(createProjectWith(doc, true, loader)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(loader.calls.size(), 5u);
    EXPECT_EQ(QFileInfo(loader.calls[4].file).fileName(), QStringLiteral("img-04"));
    EXPECT_EQ(doc.SlicePixmaps.size(), 5u);
    EXPECT_EQ(doc.SlicePixmaps[0].width(), 3);
    EXPECT_EQ(doc.NrOfImages, 5);
    EXPECT_EQ(doc.FileName, path("out/anat.amr"));
    // The source format is cleared once the project is made, so a further creation with this
    // document has to set it again.
    EXPECT_TRUE(doc.createSourceFormat.isEmpty());
    EXPECT_TRUE(outFiles().isEmpty());
    EXPECT_EQ(rec.progressDialogs.front()->request.labelText, QStringLiteral("  Creating AMR Project..."));

    // The file img-00 has no extension, and the BMP creation ends with that message and not with
    // one about the size or number of files.
    CerebrixZnDoc bmp;
    bmp.createAMR = true;
    bmp.createSourceFormat = QStringLiteral("BMP");
    bmp.createSourceFolder = path("src");
    bmp.createFirstSourceFile = QStringLiteral("img-00");
    bmp.createNrOfSlices = 2;
    EXPECT_FALSE(createProjectWith(bmp, false, loader));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("Unknown file extension"));
}

TEST(CreationTexts, PositionAndGradientFilesHaveTheirFixedLayout)
{
    SlicePositionValues v;
    v.nrOfSlices = 25;
    // Written with six decimals and rounded: -12.3456789 becomes -12.345679.
    v.params[0] = -12.3456789;
    v.matrixRows = 64;
    v.matrixCols = 80;
    // The field of view is written as a whole number, so 192.4 appears as 192.
    v.fovRows = 192.4f;
    v.sliceThickness = 3;
    v.coordinateSystem = 1;
    const QList<QByteArray> lines = slicePositionFileText(v, false).split('\n');
    ASSERT_EQ(lines.size(), 23);
    EXPECT_EQ(lines[0], "FileVersion:               3");
    EXPECT_EQ(lines[2], "NrOfSlices:               25");
    EXPECT_EQ(lines[3], "Slice1CenterX:    -12.345679");
    EXPECT_EQ(lines[4], "Slice1CenterY:       0.000000");
    EXPECT_EQ(lines[17], "FoVRows:                 192");
    EXPECT_EQ(lines[21], "CoordinateSystem:          1");
    // With the flag set, the position values are written one blank narrower.
    EXPECT_EQ(slicePositionFileText(v, true).split('\n')[4], "Slice1CenterY:      0.000000");

    ScanParams p{};
    // The first slice is at 0, as the other parameters start at zero. 34 slices have 33 steps, and
    // 99 / 33 = 3 mm is just the thickness, so the gap, given as -1 for unknown, becomes 0.
    p[5] = 99.0;   // SliceNCenterZ: 34 slices of 3 mm, no header gap
    p[15] = 3.0;
    p[16] = -1.0;
    completeSlicePositions(p, 34, false);
    EXPECT_DOUBLE_EQ(p[16], 0.0);

    philipshdr par;
    // Four values per entry: x, y, z and the b value. Starting at entry 1 leaves out the first,
    // and although the range goes up to 5 the table ends after three entries, so two are written
    // and the header says 2.
    par.GradientTable = {0, 0, 0, 0, 1, 0, 0, 1000, 0.707107f, 0.707107f, 0, 1000};
    const QList<QByteArray> grb = gradientTableText(par, 1, 5).split('\n');
    EXPECT_EQ(grb[5], "NrOfEntries:          2");
    EXPECT_EQ(grb[6], "X\tY\tZ\tb");
    EXPECT_EQ(grb[7], "1\t0\t0\t1000");
    EXPECT_EQ(grb[8], "0.707107\t0.707107\t0\t1000");
    // The tenth part is the empty one behind the last line break, so nothing follows the two rows.
    EXPECT_EQ(grb.size(), 10);
}

}  // namespace
