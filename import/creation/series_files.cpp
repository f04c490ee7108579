/*
 * Works out, for one image of a project being created, which source file holds it, which image
 * inside that file it is and how its pixels are to be read. The answer is a SeriesImage: ok with a
 * filled ImageLoad, or not ok with the reason in why. The pixels are not read here. The file comes
 * either from the sorted list of the run (namingScheme 4) or from a name put together out of
 * prefix, delimiter and numbers; the source format then decides the image index and the pixel
 * layout. The check functions call the same image functions for the outermost slices and volumes,
 * so a list that is too short is reported before a build starts. For PHILIPS_REC,
 * preparePhilipsRecSeries has to run first, because it fills the tables in CreationRun that the
 * image functions look up.
 */
#include "import/creation/series_files.h"
#include "foundation/regular_file.h"

#include "foundation/path_helpers.h"
#include "import/headers/philips_par.h"
#include "import/project_creation_settings.h"

#include <QFile>
#include <QFileInfo>



#include <algorithm>

// The comparison is exact and case-sensitive, so "dicom" does not count as "DICOM".
bool isSourceFormat(const ProjectCreationSettings& s, const char* name)
{
    return s.createSourceFormat == QLatin1String(name);
}

namespace {

// A position past the end gives the null character, which appendChar leaves out, so a
// one-character delimiter still yields a usable name. The index must not be negative.
QChar delimiterChar(const QString& d, int index)
{
    return index < d.size() ? d.at(index) : QChar();
}

// Appends a character unless it is the zero character of a too short delimiter.
void appendChar(QString& out, QChar c)
{
    if (!c.isNull())
        out.append(c);
}

// listIndex is set before the range test and so survives a failure: the check functions use it to
// tell how many files would have been needed. The message counts from 1, so index 12 in a list of
// 10 is reported as file 13.
SeriesImage fromList(const CreationRun& run, int index)
{
    SeriesImage im;
    im.listIndex = index;
    if (index < 0 || index >= run.sourceFileList.size()) {
        im.why = QStringLiteral("ERROR: Source file %1 of the series is missing: the sorted list holds %2 files.")
                     .arg(index + 1)
                     .arg(run.sourceFileList.size());
        return im;
    }
    im.ok = true;
    im.load.file = run.sourcePath(run.sourceFileList.at(index));
    return im;
}

// Does not look whether the file exists, so ok only means that a name could be formed. listIndex
// keeps its default because no list entry is involved.
SeriesImage fromName(const CreationRun& run, const QString& name)
{
    SeriesImage im;
    im.ok = true;
    im.load.file = run.sourcePath(name);
    return im;
}

// REC image of slice s of volume v: from the PAR image table when one was read.
int philipsImage(const CreationRun& run, int volume, int slice, int plainIndex)
{
    // Without a PAR table the images are taken to lie in the order the caller worked out.
    if (run.philipsRecIndex.empty())
        return plainIndex;
    // The table holds one row of philipsRecSlices entries per volume. That row length is the PAR
    // file's slice count, which may exceed the project's: with 30 slices listed, slice 5 of volume
    // 2 is entry 65. The slice is tested on its own because slice 30 would otherwise land on slice
    // 0 of the next volume. The product is formed in 64 bits so that it can't overflow.
    const qint64 at = qint64(volume) * run.philipsRecSlices + slice;
    return slice >= 0 && slice < run.philipsRecSlices && at >= 0 && at < qint64(run.philipsRecIndex.size())
               ? run.philipsRecIndex[size_t(at)]
               : plainIndex;
}

// The image's own rescale slope and intercept from the PAR image table.
ImageLoad withPhilipsScale(ImageLoad load, const CreationRun& run, int volume, int slice)
{
    // Same entry as in philipsImage. Outside either table the load is returned unchanged, so
    // hasOwnScale is set only when both slope and intercept are there.
    const qint64 at = qint64(volume) * run.philipsRecSlices + slice;
    if (slice >= 0 && slice < run.philipsRecSlices && at >= 0 && at < qint64(run.philipsRecSlope.size()) &&
        at < qint64(run.philipsRecIntercept.size())) {
        load.hasOwnScale = true;
        load.rescaleSlope = run.philipsRecSlope[size_t(at)];
        load.rescaleIntercept = run.philipsRecIntercept[size_t(at)];
    }
    return load;
}

// A raw image of the settings' rows x columns.
ImageLoad foreign(ImageLoad load, const ProjectCreationSettings& s, int fileHeader, int imageHeader, int dataType,
                  bool big, int imageIndex, int interleave)
{
    // Takes the load by value and hands it back, so the file chosen earlier is kept. Fields not
    // set here, such as volumeTurn and the rescale values, have to be set by the caller if the
    // format needs them.
    load.kind = ImageLoad::Kind::Foreign;
    load.rows = s.createImageRows;
    load.columns = s.createImageColumns;
    load.fileHeaderBytes = fileHeader;
    load.imageHeaderBytes = imageHeader;
    load.dataType = dataType;
    load.bigEndian = big;
    load.imageIndex = imageIndex;
    load.interleave = interleave;
    return load;
}

// GE_I and GE_MR images: 16 bits after a file header of 7904 bytes.
ImageLoad geImage(ImageLoad load, const ProjectCreationSettings& s)
{
    return foreign(load, s, 7904, 0, ForeignPixelType::Int16, s.createBigEndian, 0, 0);
}

// An image of a raw user format as its ".uff" file describes it.
ImageLoad userImage(ImageLoad load, const ProjectCreationSettings& s, const CreationRun& run, int imageIndex,
                    int interleave)
{
    // uffDataType counts one lower than the pixel type codes that foreign() expects, hence the +
    // 1.
    return foreign(load, s, run.uff.uffFileHeaderBytes, run.uff.uffImageHeaderBytes, run.uff.uffDataType + 1,
                   run.uff.uffBigEndian, imageIndex, interleave);
}

// A frame of 0 or more picks that frame of the file; callers pass -1 when the slice is not
// addressed by a frame number.
ImageLoad dicom(ImageLoad load, int frame)
{
    load.kind = ImageLoad::Kind::Dicom;
    load.frameIndex = frame;
    return load;
}

ImageLoad ima(ImageLoad load)
{
    load.kind = ImageLoad::Kind::Ima;
    return load;
}

// SIEMENS and GE files load alike in every series: true when the format is
// one of them (the image is then complete).
bool fixedScannerImage(ImageLoad& load, const ProjectCreationSettings& s)
{
    // Callers return at once on true, so their own format branches don't handle these three
    // formats. They test im.ok first, which leaves a failed image untouched.
    if (isSourceFormat(s, "SIEMENS"))
        load = ima(load);
    else if (isSourceFormat(s, "GE_I") || isSourceFormat(s, "GE_MR"))
        load = geImage(load, s);
    else
        return false;
    return true;
}

// When true, one file holds several images, and callers must select by image index rather than by
// file alone.
bool userMultiImage(const ProjectCreationSettings&, const CreationRun& run)
{
    return run.isUserFormat && run.uff.uffMultiImage != 0;
}

// Source file of slice k of an anatomical or slice-image stack: the REC file,
// the list entry (the first for every slice when oneListFile) or the numbered
// name. With bareName the name is the prefix, bareSeparator and the number.
SeriesImage stackSliceSource(const ProjectCreationSettings& s, const CreationRun& run, int k, bool oneListFile,
                             bool bareName, QLatin1String bareSeparator)
{
    // Tested before the naming scheme: all slices lie in the one REC file, so the list must not be
    // stepped through even when there is one.
    if (isSourceFormat(s, "PHILIPS_REC"))
        return fromName(run, s.createFirstSourceFile);
    // With firstFileIndex 3, slice 5 is list entry 8, or entry 3 when one file holds the whole
    // stack.
    if (run.namingScheme == 4)
        return fromList(run, run.firstFileIndex + (oneListFile ? 0 : k));
    const QString number = zeroPaddedNumber(run.firstSliceNumber + k, s.createFileNumberDigits);
    const QString& P = s.createFileNamePrefix;
    const QString ext = QLatin1Char('.') + s.createFileExtension;
    QString name;
    // A bare name has no extension: prefix "scan", separator "." and number "007" give "scan.007",
    // and an empty separator gives "scan007".
    if (bareName)
        name = P + bareSeparator + number;
    else if (isSourceFormat(s, "ANALYZE") || isSourceFormat(s, "BSHORT") || userMultiImage(s, run))
        name = P + ext;
    else if (isSourceFormat(s, "GE_MR")) {
        // GE_MR keeps two separate characters in the delimiter; the first one stands before the
        // slice number, the second is used in functionalNumberedName.
        name = P;
        appendChar(name, delimiterChar(s.createDelimiter, 0));
        name += number + ext;
    } else
        name = P + s.createDelimiter + number + ext;
    return fromName(run, name);
}

}  // namespace

// Pads but does not cut: 12 with 4 digits gives "0012", 1234 with 2 digits stays "1234". Values
// are expected to be 0 or more, as the zeros go in front of a minus sign too.
QString zeroPaddedNumber(int value, int digits)
{
    QString text = QString::number(value);
    while (text.size() < digits)
        text.prepend(QLatin1Char('0'));
    return text;
}

// Gives a name even when no header was found, so that callers have a path to try and to show in
// messages. A result is therefore no proof that the file exists.
QString philipsParFile(const QString& rec)
{
    const QString par = philipsCompanionFile(rec);
    return par.isEmpty() ? removeExtension(rec) + QStringLiteral(".par") : par;
}

// Both counts start at the first file of the series, not at the start of the list. With
// firstFileIndex 2, a last index of 11 and 8 files listed, the message says that 10 are needed and
// 6 are there. value() gives an empty name if the first index itself is out of range.
QString tooFewSourceFilesMessage(const CreationRun& run, int lastListIndex, const char* whole)
{
    return (QStringLiteral("ERROR: Too few source files: the ") + QLatin1String(whole)
            + QStringLiteral(" needs %1 files from \"%2\" on, the folder holds %3."))
        .arg(lastListIndex - run.firstFileIndex + 1)
        .arg(run.sourceFileList.value(run.firstFileIndex))
        .arg(run.sourceFileList.size() - run.firstFileIndex);
}

// Slice i counts from 0; volume j counts the converted volumes from 0, without the skipped ones.
// How many numbers go into the name depends on what one file holds: a volume, a slice over time,
// the whole run, or a single image.
QString functionalNumberedName(const ProjectCreationSettings& s, const CreationRun& run, int i, int j)
{
    const int N = s.createNrOfSlices;
    const int K = s.createNrOfSkippedVolumes;
    // Position in the run as measured, skipped volumes included. With 2 skipped, the first
    // converted volume has v = 2.
    const int v = K + j;
    const int sliceNumber = run.firstSliceNumber + i;
    const QString& P = s.createFileNamePrefix;
    const QString& D = s.createDelimiter;
    const QString ext = QLatin1Char('.') + s.createFileExtension;
    const bool multi = userMultiImage(s, run);
    // One file per volume: the slice does not show in the name, and the first slice number serves
    // as the number of the first file. Starting at 1 with 2 skipped volumes, the first name
    // carries 3.
    if (isSourceFormat(s, "ANALYZE") || (multi && run.uff.uffImageOrder == 4))
        return P + D + zeroPaddedNumber(run.firstSliceNumber + v, s.createFileNumberDigits) + ext;
    // One file per slice holding all its volumes, so the volume is left to the image index.
    if (multi && run.uff.uffImageOrder == 3)
        return P + D + zeroPaddedNumber(sliceNumber, s.createFileNumberDigits) + ext;
    if (multi && (run.uff.uffImageOrder == 1 || run.uff.uffImageOrder == 2))
        return P + ext;
    // The first converted volume's number counts the skipped volumes once.
    const int b0 = s.createFirstVolumeNumber + K;
    // The slice number either starts again in each volume or runs on through the whole run. With
    // 30 slices, first number 1, v = 2 and i = 4, it is 5 in the first case and 65 in the second.
    const QString a =
        zeroPaddedNumber(s.createNamesVolChangeSlices1N ? sliceNumber : N * v + sliceNumber, s.createFileNumberDigits);
    // With first volume number 1 and 2 skipped volumes b0 is 3, so j = 3 gives volume number 6.
    const QString b =
        zeroPaddedNumber(s.createNamesVolFixedSlicesContinuous ? b0 : b0 + j, s.createVolumeNumberDigits);
    const bool geMR = isSourceFormat(s, "GE_MR");
    QString middle;
    // These names carry no volume number, so the slice number has to tell the volumes apart.
    if (s.createNamesVolFixedSlicesContinuous) {
        if (geMR)
            appendChar(middle, delimiterChar(D, 0));
        else
            middle = D;
        middle += a;
    } else if (P.isEmpty()) {
        // Without a prefix the delimiter must not lead the name: "3-07" rather than "-3-07".
        middle = b + D + a;
    } else if (geMR) {
        // The second delimiter character goes before the volume and the first before the slice:
        // prefix "x", delimiter "ab", volume 3 and slice "07" give "xb3a07".
        appendChar(middle, delimiterChar(D, 1));
        middle += b;
        appendChar(middle, delimiterChar(D, 0));
        middle += a;
    } else {
        middle = D + b + D + a;
    }
    return P + middle + ext;
}

namespace {

// Picks the file first and then the image inside it. Both steps must follow the same idea of what
// a file holds, so a change to the index rules for a format needs the matching change in the
// layout branch below.
SeriesImage functionalImage(const ProjectCreationSettings& s, const CreationRun& run, int i, int j)
{
    const int N = s.createNrOfSlices;
    const int v = s.createNrOfSkippedVolumes + j;
    // Used as the step from one slice to the next wherever the volumes of a slice lie together.
    const int T = run.volumeEnd;
    const int f = run.firstFileIndex;
    const bool analyze = isSourceFormat(s, "ANALYZE");
    const bool philips = isSourceFormat(s, "PHILIPS_REC");
    const bool multi = userMultiImage(s, run);

    SeriesImage im;
    if (philips) {
        im = fromName(run, s.createFirstSourceFile);
    } else if (run.namingScheme == 4) {
        // Default order, all slices of a volume together: with 30 slices and f = 0, slice 4 of
        // volume 2 is entry 64. When the slices loop over time, all volumes of slice 0 come first,
        // so with T = 100 the same image is entry 402. For a first-volume project the step is the
        // length of the series and v plays no part.
        int index = N * v + f + i;
        // ANALYZE has either a file per slice, listed in the default order, or a file per volume,
        // where the slice is picked by the image index instead.
        if (analyze)
            index = s.createAnalyzeSliceFiles ? N * v + f + i : f + v;
        else if (multi && run.uff.uffImageOrder == 4)
            index = f + v;
        else if (multi && run.uff.uffImageOrder == 3)
            index = f + i;
        else if (multi && (run.uff.uffImageOrder == 1 || run.uff.uffImageOrder == 2))
            index = f;
        else if (s.createSlicesTimeLooping)
            index = s.createFirstVolumeOnly ? i * s.createSeriesNrOfVolumes + f : f + v + T * i;
        im = fromList(run, index);
    } else {
        im = fromName(run, functionalNumberedName(s, run, i, j));
    }
    if (!im.ok || fixedScannerImage(im.load, s))
        return im;

    const bool big = s.createBigEndian;
    ImageLoad& load = im.load;
    if (isSourceFormat(s, "DICOM")) {
        load = dicom(load, -1);
    } else if (analyze) {
        // A slice file has just image 0. In a volume file the slice is the image index, and only
        // there is the turn of the volume passed on; it is set after foreign(), which leaves that
        // field alone.
        load = foreign(load, s, 0, 0, s.createBytesPerPixel, big, s.createAnalyzeSliceFiles ? 0 : i, 0);
        if (!s.createAnalyzeSliceFiles)
            load.volumeTurn = run.analyzeTurn;
    } else if (philips) {
        // x is the position expected from the looping order alone. philipsImage prefers the PAR
        // table and falls back on x only when it has no entry, while the scale is looked up by
        // volume and slice, not by x.
        int x = N * v + i;
        if (s.createSlicesTimeLooping)
            x = s.createFirstVolumeOnly ? i * s.createSeriesImageStride : v + T * i;
        load = withPhilipsScale(foreign(load, s, 0, 0, s.createBytesPerPixel, big, philipsImage(run, v, i, x), 0),
                                run, v, i);
    } else if (run.isUserFormat && run.uff.uffIsDicom) {
        load = dicom(load, -1);
    } else if (run.isUserFormat) {
        // Image index within the file. A single-image file has index 0; order 1 runs through the
        // volumes first, order 2 through the slices first, and order 3 has a file per slice, so
        // the volume selects. In the remaining case the file holds one volume and i stands.
        int y = i;
        if (run.uff.uffMultiImage == 0)
            y = 0;
        else if (run.uff.uffImageOrder == 1)
            y = v + T * i;
        else if (run.uff.uffImageOrder == 2)
            y = N * v + i;
        else if (run.uff.uffImageOrder == 3)
            y = v;
        // An interleave of 0 means that the images lie one after the other; otherwise the volume
        // count is handed over for the reader to step by.
        load = userImage(load, s, run, y, run.uff.uffInterleaved ? T : 0);
    } else {
        // listIndex keeps the entry found above, so a failed image with a valid index points to
        // the file type, not to a missing file.
        im.ok = false;
        im.why = QStringLiteral("ERROR: Unknown file type !");
    }
    return im;
}

}  // namespace

// The header is read with the first slice of the first volume, and again
// with the last slice of it.
SeriesImage functionalSeriesImage(const ProjectCreationSettings& s, const CreationRun& run, int i, int j)
{
    // With a single slice the first test wins, so that image gets stage 1 and stage 2 does not
    // occur.
    SeriesImage im = functionalImage(s, run, i, j);
    im.load.headerStage = j == 0 && i == 0 ? 1 : j == 0 && i == s.createNrOfSlices - 1 ? 2 : 0;
    return im;
}

namespace {

// A negative slice asks for one representative image of the stack instead of a given slice.
SeriesImage anatomicalImage(const ProjectCreationSettings& s, const CreationRun& run, int slice)
{
    const int N = s.createNrOfSlices;
    const bool representative = slice < 0;
    // One third into the stack: of 180 slices, slice 60. The integer division gives 0 for fewer
    // than 3 slices.
    const int r = N / 3;
    const int k = representative ? r : slice;
    const bool analyze = isSourceFormat(s, "ANALYZE");
    const bool multi = userMultiImage(s, run);
    // In these cases the whole stack is in one file, so the list index must stay at the first file
    // while the slice is chosen by frame or image index.
    const bool oneFile = (analyze && !s.createAnalyzeSliceFiles) || (isSourceFormat(s, "DICOM") && s.createDicomLayout == 2)
                         || isSourceFormat(s, "BSHORT") || multi;

    SeriesImage im = stackSliceSource(s, run, k, oneFile, isSourceFormat(s, "MA") || isSourceFormat(s, "DCMPI"),
                                      QLatin1String(""));
    if (!im.ok || fixedScannerImage(im.load, s))
        return im;

    const bool big = s.createBigEndian;
    ImageLoad& load = im.load;
    if (isSourceFormat(s, "BMP") || isSourceFormat(s, "PNG")) {
        // Read as pixmaps by the builder.
    } else if (isSourceFormat(s, "DICOM") || (!representative && isSourceFormat(s, "DCMPI"))) {
        // Layout 2 has the slices as frames of one file, slice 0 being frame 0. Other layouts have
        // a file per slice and pass -1.
        load = dicom(load, s.createDicomLayout == 2 ? (representative ? 0 : slice) : -1);
    } else if (isSourceFormat(s, "MA")) {
        // Read as little endian whatever createBigEndian says.
        load = foreign(load, s, 0, 0, ForeignPixelType::Int16, false, 0, 0);
    } else if (isSourceFormat(s, "BSHORT")) {
        load = foreign(load, s, 0, 0, ForeignPixelType::Int16, big, k, 0);
    } else if (analyze) {
        load = foreign(load, s, 0, 0, s.createBytesPerPixel, big, s.createAnalyzeSliceFiles ? 0 : k, 0);
    } else if (isSourceFormat(s, "PHILIPS_REC")) {
        // An anatomical project uses volume 0 of the table. Without a table a slice is read at its
        // own position, and the representative image is image 0.
        load = withPhilipsScale(foreign(load, s, 0, 0, s.createBytesPerPixel, big,
                                        representative ? philipsImage(run, 0, r, 0) : philipsImage(run, 0, slice, slice),
                                        0),
                                run, 0, representative ? r : slice);
    } else if (run.isUserFormat && isSourceFormat(s, "TIFF") == false) {
        if (run.uff.uffIsDicom) {
            load = dicom(load, -1);
        } else {
            // Slice numbers count from 1 here and image indices from 0, hence the - 1: first slice
            // number 5 and slice 2 give image 6.
            load = userImage(load, s, run, !multi ? 0 : representative ? r : run.firstSliceNumber + slice - 1, 0);
        }
    } else {
        im.ok = false;
        im.why = QStringLiteral("Unknown file extension");
    }
    return im;
}

}  // namespace

// The header is read with the first slice, and again with the last.
SeriesImage anatomicalSeriesImage(const ProjectCreationSettings& s, const CreationRun& run, int slice)
{
    // The test for slice >= 0 keeps a representative image at stage 0, even if the slice count is
    // 0 and its last index would be -1 as well.
    SeriesImage im = anatomicalImage(s, run, slice);
    im.load.headerStage = slice == 0 ? 1 : slice >= 0 && slice == s.createNrOfSlices - 1 ? 2 : 0;
    return im;
}

// Like the anatomical case but with simpler rules: slice must be 0 or more, ANALYZE is taken as
// one file for the stack, DICOM has a file per slice, and headerStage is left as it is.
SeriesImage sliceImageSeriesImage(const ProjectCreationSettings& s, const CreationRun& run, int slice)
{
    const bool analyze = isSourceFormat(s, "ANALYZE");
    const bool multi = userMultiImage(s, run);
    const bool oneFile = analyze || isSourceFormat(s, "BSHORT") || multi;
    SeriesImage im = stackSliceSource(s, run, slice, oneFile, isSourceFormat(s, "MA"), QLatin1String("."));
    if (!im.ok || fixedScannerImage(im.load, s))
        return im;
    // ANALYZE and BSHORT are both read as 16 bits here, regardless of createBytesPerPixel; only
    // the REC branch uses that setting.
    const bool big = s.createBigEndian;
    ImageLoad& load = im.load;
    if (isSourceFormat(s, "DICOM"))
        load = dicom(load, -1);
    else if (analyze || isSourceFormat(s, "BSHORT"))
        load = foreign(load, s, 0, 0, ForeignPixelType::Int16, big, slice, 0);
    else if (isSourceFormat(s, "PHILIPS_REC"))
        load = withPhilipsScale(foreign(load, s, 0, 0, s.createBytesPerPixel, big, philipsImage(run, 0, slice, slice), 0),
                                run, 0, slice);
    else if (run.isUserFormat && !isSourceFormat(s, "TIFF") && !isSourceFormat(s, "BMP") && !isSourceFormat(s, "PNG")) {
        // Unlike in the anatomical case, the slice is the image index itself and the first slice
        // number does not shift it.
        if (run.uff.uffIsDicom)
            load = dicom(load, -1);
        else
            load = userImage(load, s, run, multi ? slice : 0, 0);
    } else {
        im.ok = false;
        im.why = QStringLiteral("Unknown file extension");
    }
    return im;
}

// Changes the settings if the user chose the PAR file, and fills the tables of the run only after
// all checks have passed. On false, why holds the message. The counts of slices, volumes and
// skipped volumes must be final before the call, as they are compared with the PAR file.
bool preparePhilipsRecSeries(ProjectCreationSettings& s, CreationRun& run, QString& why)
{
    const QString first = run.sourcePath(s.createFirstSourceFile);
    QString rec = first;
    if (QFileInfo(first).suffix().compare(QLatin1String("par"), Qt::CaseInsensitive) == 0) {
        rec = philipsCompanionFile(first);
        if (rec.isEmpty()) {
            why = QStringLiteral("ERROR: \"%1\" is a PAR header; its image file (.REC) was not found!").arg(first);
            return false;
        }
        // The image functions load from this name; left at the PAR file, they would read header
        // text as pixels.
        s.createFirstSourceFile = rec;
    }
    const QString par = philipsParFile(rec);
    QFile file(par);
    // True without tables: philipsImage then uses the plain order and no image gets a scale of its
    // own.
    if (!openRegularFile(file, kMaxProjectTextFileSize))
        return true;   // the builders report the missing header
    philipshdr hdr;
    readPhilipsHeaderText(file.readAll(), hdr);
    // A column description that does not fit the image lines gives sizes of 0.
    if (hdr.ReconResolutionX < 1 || hdr.ReconResolutionY < 1) {
        why = QStringLiteral("ERROR: The PAR file \"%1\" gives images of %2 columns and %3 rows (its recon "
                             "resolution); its image information definition may not fit its image lines!")
                  .arg(par)
                  .arg(hdr.ReconResolutionX)
                  .arg(hdr.ReconResolutionY);
        return false;
    }
    PhilipsRecLayout layout;
    if (!philipsRecLayout(hdr, layout, why)) {
        // why was already set by philipsRecLayout; this only adds which file it was about.
        why += QStringLiteral("\n(PAR file \"%1\")").arg(par);
        return false;
    }
    const bool series = s.createFMR || s.createDMR;
    // Skipped volumes must be in the file too: 10 skipped and 200 converted need 210. Anything but
    // a functional or diffusion project needs one volume.
    const int volumes = series ? s.createNrOfSkippedVolumes + s.createNrOfVolumes : 1;
    // Only more than the PAR file lists is refused. Fewer slices are fine, because the tables are
    // stepped through with the file's slice count.
    if (s.createNrOfSlices > layout.slices || volumes > layout.volumes) {
        why = QStringLiteral("ERROR: The PAR file \"%1\" lists %2 slices in %3 volumes; the project asks for %4 "
                             "slices in %5 volumes!")
                  .arg(par)
                  .arg(layout.slices)
                  .arg(layout.volumes)
                  .arg(s.createNrOfSlices)
                  .arg(volumes);
        return false;
    }
    // Index, row length and scales belong together; a row length from another source would shift
    // every volume after the first.
    run.philipsRecIndex = std::move(layout.recIndex);
    run.philipsRecSlices = layout.slices;
    run.philipsRecSlope = std::move(layout.rescaleSlope);
    run.philipsRecIntercept = std::move(layout.rescaleIntercept);
    return true;
}

bool checkFunctionalSeriesFiles(const ProjectCreationSettings& s, const CreationRun& run, QString& why)
{
    // Has to come first, since the corners below are worked out as count - 1.
    if (s.createNrOfSlices < 1 || s.createNrOfVolumes < 1) {
        why = QStringLiteral("ERROR: Can not create a project of %1 slices and %2 volumes!")
                  .arg(s.createNrOfSlices)
                  .arg(s.createNrOfVolumes);
        return false;
    }
    // Only list entries can be counted beforehand. Numbered names are not looked up here, and a
    // REC series has a single file.
    if (run.namingScheme != 4 || isSourceFormat(s, "PHILIPS_REC"))
        return true;
    // Indices grow with i and j, so the last slice of the last volume and the
    // first slice of the last volume bound every rule.
    int highest = -1;
    // With one slice or one volume a corner is simply visited twice, which does not change the
    // maximum.
    for (int i : {0, s.createNrOfSlices - 1})
        for (int j : {0, s.createNrOfVolumes - 1}) {
            const SeriesImage im = functionalSeriesImage(s, run, i, j);
            highest = std::max(highest, im.listIndex);
            // An index below 0 can't be put as too few files, so its own message is passed on. An
            // index past the end is left for the test after the loop, which then reports the
            // highest one.
            if (!im.ok && im.listIndex < 0) {
                why = im.why;
                return false;
            }
        }
    // 30 slices and 100 volumes from index 0 on need entry 2999; a list of 2500 files is refused
    // with the full number required.
    if (highest >= run.sourceFileList.size()) {
        why = tooFewSourceFilesMessage(run, highest, "project");
        return false;
    }
    return true;
}

bool checkAnatomicalSeriesFiles(const ProjectCreationSettings& s, const CreationRun& run, QString& why)
{
    if (s.createNrOfSlices < 1) {
        why = QStringLiteral("ERROR: Can not create a volume of %1 slices!").arg(s.createNrOfSlices);
        return false;
    }
    if (run.namingScheme != 4 || isSourceFormat(s, "PHILIPS_REC"))
        return true;
    // The list index grows with the slice or stays the same for a one-file stack, so the last
    // slice alone shows whether the list is long enough.
    const SeriesImage last = anatomicalSeriesImage(s, run, s.createNrOfSlices - 1);
    if (!last.ok && last.listIndex >= run.sourceFileList.size()) {
        why = tooFewSourceFilesMessage(run, last.listIndex, "volume");
        return false;
    }
    return true;
}

// An image may hold a square of volumes, each a square mosaic of tiles. With 768 columns, 2
// volumes per side and tiles 64 wide, a side has 384 / 64 = 6 tiles, so there are 36 tiles per
// mosaic and 4 volumes per file. Only widths are used, and remainders are dropped. A tile width of
// 0 gives 0 tiles, which checkMosaicSeries refuses.
MosaicLayout mosaicLayout(const ProjectCreationSettings& s, const CreationRun& run)
{
    MosaicLayout m;
    m.volumesPerSide = std::max(1, s.createVolumesPerImageSide);
    m.volumesPerFile = m.volumesPerSide * m.volumesPerSide;
    const int side = s.createSliceColumns > 0 ? (s.createImageColumns / m.volumesPerSide) / s.createSliceColumns : 0;
    m.tilesPerMosaic = side * side;
    m.preload = isSourceFormat(s, "DICOM") && m.volumesPerFile == 1 && run.namingScheme == 4;
    return m;
}

// m must come from mosaicLayout for the same settings and run, since the file, the volume within
// it and the tile are all derived from it.
SeriesImage mosaicSeriesImage(const ProjectCreationSettings& s, const CreationRun& run, const MosaicLayout& m, int i,
                              int j)
{
    const int v = s.createNrOfSkippedVolumes + j;
    SeriesImage im;
    if (run.namingScheme == 4) {
        if (isSourceFormat(s, "ANALYZE") || isSourceFormat(s, "BSHORT") || userMultiImage(s, run)) {
            im.why = QStringLiteral("ERROR: File type does not support imas-in-imas analysis");
            return im;
        }
        // Several volumes can share a file: with 4 per file, volume 9 is in the third file (9 / 4
        // = 2), where volumeInImage is 9 % 4 = 1.
        im = fromList(run, v / m.volumesPerFile + run.firstFileIndex);
    } else {
        const QString& P = s.createFileNamePrefix;
        const QString& D = s.createDelimiter;
        const int b0 = s.createFirstVolumeNumber + s.createNrOfSkippedVolumes;
        const QString a = zeroPaddedNumber(run.firstSliceNumber + v, s.createFileNumberDigits);
        // The volume number is not padded here, unlike in functionalNumberedName. Prefix "run",
        // delimiter "-", b0 = 3, j = 4 and file number "0007" give "run-7-0007" before the
        // extension. For DICOM with continuous names it stays at b0.
        const QString c =
            QString::number(isSourceFormat(s, "DICOM") && s.createNamesVolFixedSlicesContinuous ? b0 : b0 + j);
        im = fromName(run, P + (P.isEmpty() ? c + D + a : D + c + D + a) + QLatin1Char('.') + s.createFileExtension);
    }
    if (!im.ok)
        return im;
    ImageLoad& load = im.load;
    load.tileRows = s.createSliceRows;
    load.tileColumns = s.createSliceColumns;
    load.mosaicColumns = s.createImageColumns;
    load.volumesPerSide = m.volumesPerSide;
    load.volumeInImage = v % m.volumesPerFile;
    // The test avoids a division by zero when the layout has no tiles.
    load.tileIndex = m.tilesPerMosaic > 0 ? i % m.tilesPerMosaic : 0;
    load.bigEndian = s.createBigEndian;
    if (m.preload) {
        load.kind = ImageLoad::Kind::MosaicDicomMemory;
        // Counts converted volumes only, so the images in memory must be stored from the first one
        // after the skipped volumes.
        load.memoryIndex = j;
    } else if (isSourceFormat(s, "DICOM")) {
        load.kind = ImageLoad::Kind::MosaicDicom;
    } else if (isSourceFormat(s, "SIEMENS") || isSourceFormat(s, "ORG") || isSourceFormat(s, "DCMPI")) {
        load.kind = ImageLoad::Kind::MosaicIma;
    } else {
        im.ok = false;
        im.why = QStringLiteral("ERROR: File type does not support imas-in-imas analysis");
    }
    return im;
}

bool checkMosaicSeries(const ProjectCreationSettings& s, const CreationRun& run, const MosaicLayout& m, QString& why)
{
    if (s.createNrOfSlices < 1 || s.createNrOfVolumes < 1 || s.createSliceColumns < 1 || s.createSliceRows < 1) {
        why = QStringLiteral("ERROR: Can not create a project of %1 slices, %2 volumes and %3 x %4 tiles!")
                  .arg(s.createNrOfSlices)
                  .arg(s.createNrOfVolumes)
                  .arg(s.createSliceColumns)
                  .arg(s.createSliceRows);
        return false;
    }
    // Without this, the modulo in mosaicSeriesImage would wrap around: of 40 slices in 36 tiles,
    // slice 36 would read tile 0 again.
    if (s.createNrOfSlices > m.tilesPerMosaic) {
        why = QStringLiteral("ERROR: %1 slices do not fit in a mosaic of %2 tiles of %3 x %4 pixels!")
                  .arg(s.createNrOfSlices)
                  .arg(m.tilesPerMosaic)
                  .arg(s.createSliceColumns)
                  .arg(s.createSliceRows);
        return false;
    }
    // The file depends on the volume and not on the slice, so slice 0 of the last volume reaches
    // the highest list entry.
    const SeriesImage last = mosaicSeriesImage(s, run, m, 0, s.createNrOfVolumes - 1);
    if (!last.ok) {
        why = last.listIndex >= run.sourceFileList.size() ? tooFewSourceFilesMessage(run, last.listIndex, "project")
                                                          : last.why;
        return false;
    }
    return true;
}
