/*
 * Builds the ordered list of source files for a project and finds the user's first file in it; it
 * also reads the description of user-defined raw formats. Discovery lists a folder, sorts the
 * names by the numbers between delimiters, saves that order beside the images and then searches
 * for the first file by exact string comparison. GE_I functional and diffusion series take a
 * separate path that can span several numbered folders and checks that no image is missing.
 * Results go into the CreationRun, and the settings' first file name may be rewritten to match the
 * form of the list entries.
 */
#include "import/creation/source_discovery.h"

#include "foundation/regular_file.h"

#include "app/shell_globals.h"
#include "foundation/delimited_sort.h"
#include "foundation/file_list.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "import/project_creation_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>


namespace {

const QString kNoFiles = QStringLiteral("ERROR: Could not find files in current directory!");
const QString kNoFirstFile = QStringLiteral("ERROR: Could not find specified first source file!");
const QString kSortedListName = QStringLiteral("sorted_file_list.txt");

// C notation: decimal, leading 0 octal, leading 0x hexadecimal; 0 when no number.
int cInteger(const QString& word)
{
    // Base 0 picks the notation from the prefix: "12" is 12, "010" is 8 and "0x10" is 16. A word
    // with trailing letters, such as "12abc", counts as no number.
    bool ok = false;
    const long long value = word.toLongLong(&ok, 0);
    if (!ok)
        return 0;
    // Clamped before narrowing, so an oversized value such as 4294967296 becomes INT_MAX instead
    // of wrapping to 0.
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Image number of a GE_I entry: the integer after the last "." of its file name.
int geImageNumber(const QString& entry)
{
    const QString name = getFileNameFromFullFileName(entry);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Read as decimal, so leading zeros do no harm: "I.012" is image 12. A name without a dot or
    // with a suffix that is no number gives 0.
    return dot < 0 ? 0 : name.mid(dot + 1).toInt();
}

void writeSortedList(const QString& folder, const QStringList& list)
{
    QByteArray text;
    for (const QString& entry : list)
        text += entry.toLatin1() + '\n';
    // A list that cannot be written is skipped silently, and no older list
    // stays. As the old list goes either way, it is removed before the new
    // one takes its name: a rename over a file makes the file system write
    // the new file out at once, which costs more than the whole listing.
    const QString path = QDir(folder).filePath(kSortedListName);
    const QFileInfo old(path);
    // isFile() follows links, so a link to a file would pass the next test and be removed; it has
    // to be caught first.
    if (old.isSymLink())
        return;   // only a plain file of that name is the program's own list
    if (old.isFile())
        QFile::remove(path);
    // A pipe, a device or a folder of that name is refused by the writer.
    QString why;
    (void)saveBytesByRename(path, text, why);
}

// The list this program writes into the folder is never a source file.
void dropSortedList(QStringList& list)
{
    // Compares the name part alone, so an entry with a path in front is recognised too.
    list.removeIf([](const QString& entry) { return getFileNameFromFullFileName(entry) == kSortedListName; });
}

void sortList(const ProjectCreationSettings& s, QStringList& list)
{
    const QChar d = s.createDelimiter.isEmpty() ? QChar() : s.createDelimiter.at(0);
    hpsort_delimiter_strings(list.size(), d, list);
}

// Without a source folder the result follows the process's current directory and can change after
// QDir::setCurrent, so it has to be taken before that call.
QString listingFolder(const ProjectCreationSettings& s)
{
    return s.createSourceFolder.isEmpty() ? QDir::currentPath() : s.createSourceFolder;
}

// With createGEFolders off, one folder is listed and entries are bare names; with it on, numbered
// folders are walked and entries are full paths. The first source file has to be in the same form
// to be found.
bool walkGeFolders(ProjectCreationSettings& s, CreationRun& run, QString& why)
{
    const QString firstFolderPath = getPathFromFullFileName(s.createFirstSourceFile);
    QString firstFolder;
    if (!s.createGEFolders) {
        createFileListFromFolder(QStringLiteral("I.*"), listingFolder(s), false, run.sourceFileList);
        if (run.sourceFileList.isEmpty()) {
            why = kNoFiles;
            return false;
        }
        firstFolder = addPathSlash(firstFolderPath.isEmpty() ? listingFolder(s) : firstFolderPath);
        run.listFolder = firstFolder;
    } else {
        // The folder holding the first file gives the start number and its parent the root. A
        // first file in "003" with step 20 leads to the folders 003, 023, 043 and so on.
        const QString trimmed = firstFolderPath.endsWith(QLatin1Char('/')) ? firstFolderPath.chopped(1) : firstFolderPath;
        const int n0 = getFileNameFromFullFileName(trimmed).toInt();
        const QString root = selectPath(trimmed);
        const int step = s.createGEFolderStep;
        for (int k = 0;; ++k) {
            const QString folder = root + geFolderName(n0 + k * step) + QLatin1Char('/');
            // The first number without a folder ends the walk; it is an error only when it is the
            // starting folder itself.
            if (!QFileInfo(folder).isDir()) {
                if (k == 0) {
                    why = QStringLiteral("ERROR: Could not find first folder for GE_I files.\nThe name of the data "
                                         "folders should be numbers such as \"003\", \"023\", \"043\".");
                    return false;
                }
                break;
            }
            QStringList names;
            createFileListFromFolder(QStringLiteral("I.*"), folder, false, names);
            for (const QString& name : names)
                run.sourceFileList.append(folder + name);
            // Tests the list collected so far, so it fails when the first folder has no images,
            // while an empty later folder is passed over.
            if (run.sourceFileList.isEmpty()) {
                why = QStringLiteral("ERROR: Could not find GE_I files in specified directory!");
                return false;
            }
            if (step <= 0)
                break;   // a step of 0 would list the same folder for ever
        }
        firstFolder = root + geFolderName(n0) + QLatin1Char('/');
        run.listFolder = QString();   // entries are full paths
    }
    sortList(s, run.sourceFileList);
    QDir::setCurrent(firstFolder);
    writeSortedList(firstFolder, run.sourceFileList);
    if (!s.createGEFolders)
        s.createFirstSourceFile = currentPathFileName(s.createFirstSourceFile);
    run.firstFileIndex = int(run.sourceFileList.indexOf(s.createFirstSourceFile));
    if (run.firstFileIndex < 0) {
        why = kNoFirstFile;
        return false;
    }
    if (!s.createGEFolders)
        return true;
    // Continuity: image numbers run 1, 2, ... in each folder; a 1 starts the next folder.
    const int n0 = getFileNameFromFullFileName(
                       firstFolderPath.endsWith(QLatin1Char('/')) ? firstFolderPath.chopped(1) : firstFolderPath)
                       .toInt();
    // Starts one below the first image because the loop adds one before comparing: a series
    // starting at I.005 begins with 4 and expects 5.
    int expected = geImageNumber(run.sourceFileList.at(run.firstFileIndex)) - 1;
    int folderNumber = n0;
    for (qsizetype e = run.firstFileIndex; e < run.sourceFileList.size(); ++e) {
        const int number = geImageNumber(run.sourceFileList.at(e));
        // The first entry is exempt, as its own number 1 does not mean a folder change. Numbers 1,
        // 2, 3, 1, 2 pass and move on one folder; 1, 2, 4 stops with I.3 reported as missing.
        if (number == 1 && e > run.firstFileIndex) {
            folderNumber += s.createGEFolderStep;
            expected = 1;
        } else {
            ++expected;
        }
        if (number != expected) {
            why = QStringLiteral("ERROR: Can not create project: File \"I.%1\" is missing in folder \"%2\".")
                      .arg(expected)
                      .arg(geFolderName(folderNumber));
            return false;
        }
    }
    return true;
}

}  // namespace

QString geFolderName(int number)
{
    QString text = QString::number(number);
    while (text.size() < 3)
        text.prepend(QLatin1Char('0'));
    return text;
}

QStringList userFormatFolders()
{
    if (!g_UserFormatFolders.isEmpty())
        return g_UserFormatFolders;
    QStringList folders;
    if (!PathToCerebrix.isEmpty())
        folders << PathToCerebrix;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!data.isEmpty())
        folders << data;
    return folders;
}

QString userFormatFilePath(const QString& format)
{
    for (const QString& folder : userFormatFolders()) {
        const QString path = combinePathAndFileName(folder, format + QStringLiteral(".uff"));
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

// Anything not in the list counts as user-defined, including "dicom" in lower case and an empty
// name.
bool isUserSourceFormat(const QString& format)
{
    static const QStringList builtIn{"DICOM", "SIEMENS", "ANALYZE", "GE_I", "GE_MR",
                                     "PHILIPS_REC", "BMP", "PNG", "TIFF"};
    return !builtIn.contains(format);
}

// Values are taken by position; apart from a leading "FileVersion:", labels are not checked, so
// the order of the calls to next() is the file format. The output is assigned only at the end and
// stays untouched when the file cannot be opened.
bool readUserFormatFile(const QString& path, UserFormatValues& out)
{
    QFile file(path);
    // A few dozen keyword lines: a file far larger is no format description.
    constexpr qint64 kMaxUserFormatFileSize = qint64(1) << 20;
    if (path.isEmpty() || !openRegularFile(file, kMaxUserFormatFileSize, QIODevice::Text))
        return false;
    QTextStream in(&file);
    UserFormatValues v;
    QString word, number;
    int last = 0;
    // Reads the next pair; a missing pair keeps the last value read.
    auto next = [&](QString* label = nullptr) {
        in >> word >> number;
        // A label without a number counts as a missing pair. If a file ends after pair 5 with the
        // value 1, every later value is read as 1.
        if (!word.isEmpty() && !number.isEmpty())
            last = cInteger(number);
        if (label)
            *label = word;
        word.clear();
        number.clear();
        return last;
    };
    QString firstLabel;
    int first = next(&firstLabel);
    // A file without this label starts directly with pair 1, which has then been read already.
    // With it, one more pair is read so that the numbering below fits both forms.
    if (firstLabel == QLatin1String("FileVersion:")) {
        v.fileVersion = first;
        first = next();   // pair 1
    }
    (void)first;
    next();                                   // pair 2
    v.uffFileHeaderBytes = next();            // 3
    v.uffDataType = next();                   // 4
    v.uffIsDicom = next() != 0;               // 5
    v.uffBigEndian = next() != 0;             // 6
    next();                                   // 7
    v.uffMultiImage = next();                 // 8
    // Read even when pair 8 is 0 and the value is dropped, since skipping it would shift every
    // pair after it.
    const int imageHeader = next();           // 9
    v.uffImageHeaderBytes = v.uffMultiImage != 0 ? imageHeader : 0;
    next();                                   // 10
    v.uffImageOrder = next();                 // 11
    if (v.fileVersion == 2)
        v.uffInterleaved = next() != 0;       // 12
    out = v;
    return true;
}

// The saved list is dropped because the filter "*" matches it after an earlier run; left in, it
// would be counted as an image.
QStringList seriesFolderFiles(const QString& folder, const QString& filter, QChar delimiter)
{
    QStringList list;
    createFileListFromFolder(filter, folder, false, list);
    dropSortedList(list);
    hpsort_delimiter_strings(list.size(), delimiter, list);
    return list;
}

bool discoverSourceFiles(ProjectCreationSettings& s, CreationRun& run, QString& why)
{
    // Both results are reset first, so a failed search leaves firstFileIndex at -1 and not at the
    // index of an earlier run.
    run.sourceFileList.clear();
    run.firstFileIndex = -1;
    // Other project types with GE_I files use the plain listing below, without the check for
    // missing images.
    if (s.createSourceFormat == QLatin1String("GE_I") && (s.createFMR || s.createDMR))
        return walkGeFolders(s, run, why);

    const QString folder = listingFolder(s);
    const bool analyze = s.createSourceFormat == QLatin1String("ANALYZE");
    run.sourceFileList = seriesFolderFiles(folder, analyze ? QStringLiteral("*.img;*.IMG") : QStringLiteral("*"),
                                           s.createDelimiter.isEmpty() ? QChar() : s.createDelimiter.at(0));
    if (run.sourceFileList.isEmpty()) {
        why = kNoFiles;
        return false;
    }
    run.listFolder = addPathSlash(folder);
    writeSortedList(folder, run.sourceFileList);
    // List entries are bare names here, so a path in front of the first file would keep it from
    // matching.
    s.createFirstSourceFile = currentPathFileName(s.createFirstSourceFile);
    QString first = s.createFirstSourceFile;
    QString second = first;
    // The user may have picked the header of the pair, so the last three characters are replaced
    // and both spellings tried: "scan.hdr" is looked up as "scan.img" and "scan.IMG".
    if (analyze) {
        first = first.left(first.size() - 3) + QStringLiteral("img");
        second = second.left(second.size() - 3) + QStringLiteral("IMG");
        s.createFirstSourceFile = first;
    }
    for (qsizetype e = 0; e < run.sourceFileList.size(); ++e) {
        if (run.sourceFileList.at(e) == first || run.sourceFileList.at(e) == second) {
            run.firstFileIndex = int(e);
            return true;
        }
    }
    why = kNoFirstFile;
    return false;
}
