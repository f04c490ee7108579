/*
 * Works out the settings of a new project from its first source file: the parts of its name, the
 * length of the series, the mosaic layout and the image size. The functions share no changing
 * state, so each can be called alone and in any order. Most report unusable input through zero, an
 * empty string or an empty optional instead of an error. Name parsing works on text alone, while
 * the counting and header lookups consult the disk.
 */
#include "import/dialogs/first_source_file.h"

#include "foundation/regular_file.h"

#include "foundation/path_helpers.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Cuts the number after the last c off the stem; returns it, or nullopt when
// the stem holds no c.
std::optional<QString> splitNumber(QString& stem, QChar c)
{
    // The last occurrence is used, so numbers come off the end of the stem one by one. The text is
    // not checked for digits: "img_" with '_' gives an empty number, not nullopt.
    const qsizetype at = stem.lastIndexOf(c);
    if (at < 0)
        return std::nullopt;
    QString number = stem.mid(at + 1);
    stem.truncate(at);
    return number;
}

void setFileNumber(FirstFileNaming& out, const std::optional<QString>& number)
{
    if (!number)
        return;
    // The number stays text so that leading zeros survive: "007" is stored with 3 digits.
    out.firstFileNumber = *number;
    out.fileNumberDigits = int(number->size());
}

// The volume number: a second split, or the whole remaining stem when c is missing.
void setVolumeNumber(FirstFileNaming& out, QString& stem, QChar c)
{
    if (const auto number = splitNumber(stem, c)) {
        out.firstVolumeNumber = *number;
        out.volumeNumberDigits = int(number->size());
    } else {
        // With delimiter '-', "7-12" has already lost its file number 12, so the remaining "7"
        // becomes the volume and the prefix ends up empty.
        out.firstVolumeNumber = stem;
        stem.clear();
        out.volumeNumberDigits = 0;
    }
}

void setFixedVolume(FirstFileNaming& out)
{
    out.firstVolumeNumber = QStringLiteral("1");
    out.volumeNumberDigits = 1;
}

} // namespace

// Splits the name from right to left: extension, file number, then volume number, with the rest as
// prefix. For example "run_2_15.dcm" with delimiter '_', functional and without a fixed volume,
// gives file number 15, volume 2 and prefix "run"; an anatomical project keeps "run_2" as prefix.
FirstFileNaming parseFirstSourceFileName(const FirstFileNameInput& in)
{
    FirstFileNaming out;
    const QString name = getFileNameFromFullFileName(in.fileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    out.extension = dot < 0 ? QString() : name.mid(dot + 1);
    QString stem = out.extension.isEmpty() ? (dot < 0 ? name : name.left(dot)) : name.left(dot);
    const QString& type = in.typeName;

    if (type == QLatin1String("GE_I")) {
        out.alphaSortNaming = true;
        return out;   // prefix stays empty
    }
    if (type == QLatin1String("PHILIPS_REC")) {
        out.prefix = removeExtension(name);
        return out;
    }
    if (type == QLatin1String("GE_MR")) {
        // Uppercase is preferred; lowercase is tried only when the stem holds no 'I'.
        QChar imageLetter = QLatin1Char('I');
        if (!stem.contains(imageLetter))
            imageLetter = QLatin1Char('i');
        setFileNumber(out, splitNumber(stem, imageLetter));
        out.delimiter = QString(imageLetter);
        if (in.functional) {
            if (in.volumeFixed) {
                setFixedVolume(out);
            } else {
                QChar seriesLetter = QLatin1Char('S');
                if (!stem.contains(seriesLetter))
                    seriesLetter = QLatin1Char('s');
                // Image letter first, then series letter. "E12S3I4.MR" gives file number 4, volume
                // 3, prefix "E12" and delimiter "IS".
                out.delimiter = QString(imageLetter) + seriesLetter;
                setVolumeNumber(out, stem, seriesLetter);
            }
        }
        out.prefix = stem;
        return out;
    }
    // These formats never get a volume number here; a functional project splits off one number and
    // an anatomical one none.
    const bool fileNumberOnly = type == QLatin1String("ANALYZE") || type == QLatin1String("BSHORT")
                                || in.multiImageUserFormat;
    if (in.delimiter.isEmpty() || (fileNumberOnly && !in.functional)) {
        out.prefix = stem;
        return out;
    }
    // Only the first character of the delimiter is used; the guard above ensures there is one.
    const QChar c = in.delimiter.front();
    setFileNumber(out, splitNumber(stem, c));
    if (!fileNumberOnly && in.functional) {
        if (in.volumeFixed)
            setFixedVolume(out);
        else
            setVolumeNumber(out, stem, c);
    }
    out.prefix = stem;
    return out;
}

// Type names must match exactly, including case; a type missing from the table gives an empty
// filter.
QString firstSourceFileFilter(const QString& typeName)
{
    static const struct {
        const char* type;
        const char* filter;
    } filters[] = {
        {"SIEMENS", "Siemens Magnetom Image files \"*.ima\"(*.ima *.IMA)"},
        {"DICOM", "DICOM/ACR-NEMA (*.*)"},
        {"ANALYZE", "ANALYZE file format \"*.hdr\" (*.hdr *.HDR);;ANALYZE file format \"*.img\" (*.img *.IMG)"},
        {"GE_I", "GE I.nnn file format (I.* i.*)"},
        {"GE_MR", "GE .MR file format (*.mr *.MR)"},
        {"PHILIPS_REC", "Philips REC/PAR file format (*.rec *.REC)"},
        {"BMP", "Grey scale 256 colors BMP files (*.bmp *.BMP)"},
        {"TIFF", "TIFF files (*.tif *.TIF)"},
        {"PNG", "PNG files (*.png;*.PNG)"},
    };
    for (const auto& f : filters)
        if (typeName == QLatin1String(f.type))
            return QString::fromLatin1(f.filter);
    return {};
}

// Reads the text as pairs of label and integer. Values are taken by position, so labels are
// ignored apart from a leading "FileVersion:", and the order of the pairs in the file matters.
std::optional<UffDialogValues> readUffDialogValues(const QString& path)
{
    QFile file(path);
    if (!openRegularFile(file, kAnyFileSize, QIODevice::Text))
        return std::nullopt;
    // Bounded: a description holds a dozen pairs.
    const QString text = QString::fromLatin1(file.read(64 * 1024));
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QList<int> values;
    bool versioned = false;
    // A last word without a partner is ignored, and the first value that is not an integer ends
    // the reading; the pairs before it are kept.
    for (qsizetype i = 0; i + 1 < words.size(); i += 2) {
        bool ok = false;
        const int v = words[i + 1].toInt(&ok, 0);   // C notation: 0x.., leading 0 octal
        if (!ok)
            break;
        if (i == 0 && words[0] == QLatin1String("FileVersion:")) {
            versioned = true;
            // Not appended, so that the columns stay at index 0 with or without a version pair.
            continue;
        }
        values.append(v);
    }
    Q_UNUSED(versioned);
    // Index 7 is read below, so fewer than eight values cannot be used.
    if (values.size() < 8)
        return std::nullopt;
    UffDialogValues u;
    u.imageColumns = values[0];
    u.imageRows = values[1];
    u.fileHeaderBytes = values[2];
    u.dataType = values[3];
    u.multiImage = values[7];
    return u;
}

int countSeriesFiles(const QString& firstFile, const QString& prefix, const QString& extension)
{
    const QFileInfo first(firstFile);
    if (!first.isFile())
        return 0;
    const QString name = first.fileName();
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    int count = 0;
    const QStringList names = first.dir().entryList(QDir::Files | QDir::Readable, QDir::Name);
    // The comparison with the first name is textual, so it follows numeric order only for numbers
    // padded to equal width. An empty suffix matches every name.
    for (const QString& n : names)
        if (n.startsWith(prefix) && n.endsWith(suffix, Qt::CaseInsensitive) && n >= name)
            ++count;
    return count;
}

int geImageNumber(const QString& fileName)
{
    const QString name = getFileNameFromFullFileName(fileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "I.045" gives 45; a name without a dot or with a non-numeric ending gives 0.
    return dot < 0 ? 0 : name.mid(dot + 1).toInt();
}

// Walks sibling folders with numeric names, starting at the one holding firstFile. From folder 003
// with step 5 it visits 003, 008, 013 and so on, and stops at the first that does not exist.
GEFolderScan scanGEIFolders(const QString& firstFile, int folderStep)
{
    GEFolderScan scan;
    QString folder = getPathFromFullFileName(firstFile);
    if (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    const QString parent = folder.left(slash + 1);
    const int folderNumber = folder.mid(slash + 1).toInt();
    // A step below 1 would never move forward through the folders. The result then keeps scanned
    // unset.
    if (folderNumber <= 0 || folderStep < 1)
        return scan;
    scan.scanned = true;
    const int firstImage = geImageNumber(firstFile);
    for (qint64 j = 0;; ++j) {
        // Computed in 64 bits so that a large step cannot overflow before the limit is tested.
        const qint64 n = folderNumber + j * folderStep;
        if (n > 999999999)
            break;
        // Pads to at least three digits: 8 becomes "008", while 1003 stays as it is.
        const QString dirName = parent + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + QLatin1Char('/');
        QDir dir(dirName);
        if (!dir.exists())
            break;
        ++scan.foldersVisited;
        scan.lastFolder = dirName;
        const QFileInfoList entries = dir.entryInfoList({QStringLiteral("I.*")},
                                                        QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                                                        QDir::Name | QDir::IgnoreCase);
        for (qsizetype k = 0; k < entries.size(); ++k) {
            if (k == 0 && geImageNumber(entries[k].fileName()) < firstImage)
                continue;
            ++scan.fileCount;
        }
        // The count runs over all folders, so this exit is taken only while no image has been
        // counted yet; the folder is already included in foldersVisited.
        if (scan.fileCount == 0) {
            scan.noFiles = true;
            return scan;
        }
    }
    return scan;
}

// Fields are set only where the input supports them; the others keep the defaults of
// MosaicProtocolLayout.
MosaicProtocolLayout mosaicLayoutFromProtocol(int nrOfSlices, int baseResolution, int phaseEncodingLines,
                                              int nrOfVolumes, int columns, int rows, int currentSliceColumns)
{
    MosaicProtocolLayout m;
    int sliceColumns = currentSliceColumns;
    if (nrOfSlices > 0)
        m.nrOfSlices = nrOfSlices;
    if (baseResolution > 0) {
        m.sliceColumns = baseResolution;
        sliceColumns = baseResolution;
    }
    // The tiles form a square grid, so this rounds the root up: 36 slices need 6 per row, and so
    // do 30, because 5 * 5 is less than 30.
    const float root = std::sqrt(float(std::max(nrOfSlices, 0)));
    int tiles = int(root);
    if (tiles * tiles != nrOfSlices)
        tiles = int(std::floor(root)) + 1;
    m.tilesPerRow = tiles;
    if (phaseEncodingLines > 0 && baseResolution > 0) {
        // With 384 columns and base resolution 64 the ratio is 6; 288 rows then match 48 phase
        // encoding lines, giving 48 slice rows.
        const int ratio = columns / baseResolution;
        if (rows == phaseEncodingLines * ratio) {
            m.sliceRows = phaseEncodingLines;
        } else if (ratio == 2 * tiles) {
            m.interpolated = true;
            m.sliceColumns = 2 * baseResolution;
            // The local copy must double as well, since the volume count below divides by it.
            sliceColumns = 2 * baseResolution;
            m.sliceRows = 2 * phaseEncodingLines;
        } else {
            m.sliceRows = baseResolution;
        }
    }
    if (nrOfVolumes > 0)
        m.nrOfVolumes = nrOfVolumes;
    if (sliceColumns > 0 && tiles > 0) {
        // 768 columns, 64 per slice and 6 tiles give 2 volumes per side. A fraction or a value
        // above 4 leaves the default.
        const float q = float(columns) / float(sliceColumns) / float(tiles);
        for (int n = 1; n <= 4; ++n)
            if (q == float(n))
                m.volumesPerImageSide = n;
    }
    return m;
}

// Assumes a square image filling the file after the header: 133120 bytes with a 2048-byte header
// and 2 bytes per pixel leave 65536 pixels, so the side is 256. Other pixel counts round to the
// nearest side.
int squareImageSideFromFileSize(qint64 fileSize, qint64 headerBytes, int bytesPerPixel)
{
    if (fileSize < headerBytes || bytesPerPixel < 1)
        return 0;
    const qint64 pixels = (fileSize - headerBytes) / bytesPerPixel;
    return int(std::sqrt(double(pixels)) + 0.5);
}

int uffBytesPerPixel(int dataType)
{
    // Every type other than these two counts as four bytes.
    return dataType == UffPixelType::UInt8 ? 1 : dataType == UffPixelType::Int16 ? 2 : 4;
}

QString interpolatedImagesPageText()
{
    // Closes body and html without opening them, so it has to follow text that does.
    return QStringLiteral("\n<h3><font face=\"Helvetica, Arial\" color=#ff5555>\n") +
           QStringLiteral("<b>INFO:</b></font> <font face=\"Helvetica, Arial\" color=#ffffff> ") +
           QStringLiteral("DICOM images appear to be interpolated. You may save disk space by turning this off in the "
                          "future.") +
           QStringLiteral("</font></h3>\n </body>\n</html>\n");
}

QString analyzeHeaderFileFor(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (info.suffix().compare(QLatin1String("hdr"), Qt::CaseInsensitive) == 0)
        return info.exists() ? fileName : QString();
    // For "a.b.img" this looks for "a.b.hdr" in the same folder, since only the last suffix is
    // dropped.
    return platform::findFileCaseInsensitive(info.absolutePath(), info.completeBaseName() + QStringLiteral(".hdr"));
}
