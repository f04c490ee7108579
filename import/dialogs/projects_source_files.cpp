/*
 * Turns DICOM file names into per-series totals and a guess of the project kind. Only names are
 * read here, never file contents, so the results are as good as the naming scheme. The folder
 * analysis lists the files, may run the installed renamer after asking, lists again and then
 * groups the names by series. The renamer is one replaceable function shared by the whole program.
 */
#include "import/dialogs/projects_source_files.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "import/dicom_renaming.h"

#include <QDir>

namespace {

DicomFileRenamer& installedRenamer()
{
    // Returned by reference so that the setter can swap it; the default turns the count of renamed
    // files into a success flag.
    static DicomFileRenamer renamer = [](const QString& folder, int maxBytesPerFile) {
        return renameDicomFiles(folder, maxBytesPerFile) > 0;
    };
    return renamer;
}

// The text after the last "-" of `stem`, cutting it off; false without "-".
bool splitAtLastDash(QString& stem, QString& number)
{
    // Cutting from the end lets the leading scan text contain dashes itself: "A-B-0004-0001-00634"
    // gives "00634", then "0001", then "0004", and leaves "A-B".
    const qsizetype at = stem.lastIndexOf(QLatin1Char('-'));
    if (at < 0)
        return false;
    number = stem.mid(at + 1);
    stem.truncate(at);
    return true;
}

}  // namespace

bool namesLookRenamed(const QStringList& names)
{
    // Only the first name is tested, so one listed name stands for the whole folder; an empty list
    // counts as not renamed.
    return !names.isEmpty() && names.front().count(QLatin1Char('-')) >= 3;
}

DicomSeriesMap analyzeDicomSeriesNames(const QStringList& names)
{
    DicomSeriesMap series;
    for (const QString& name : names) {
        QString stem = removeExtension(name);
        QString image, volume, number;
        // A name outside the scheme is passed over, whatever the listing order.
        if (!splitAtLastDash(stem, image) || !splitAtLastDash(stem, volume) || !splitAtLastDash(stem, number))
            continue;
        // toInt gives 0 for text that is no number, so such names are dropped along with series 0.
        const int seriesNumber = number.toInt();
        if (seriesNumber < 1)
            continue;
        DicomSeriesEntry& entry = series[seriesNumber];
        ++entry.files;
        entry.highestVolume = std::max(entry.highestVolume, volume.toInt());
        if (image.toInt() == 1)
            entry.firstFile = name;
    }
    return series;
}

int dicomSeriesFileCount(const QString& filePath)
{
    const QString name = getFileNameFromFullFileName(filePath);
    // Running the single name through the same parser yields at most one entry, whose key is the
    // series to look up.
    const DicomSeriesMap own = analyzeDicomSeriesNames({name});
    if (own.empty())
        return 0;
    const DicomSeriesMap all = analyzeDicomSeriesNames(listDicomFileNames(getPathFromFullFileName(filePath)));
    const auto it = all.find(own.begin()->first);
    return it == all.end() ? 0 : it->second.files;
}

QString guessProjectTypeText(int files, int highestVolume, qint64 firstFileBytes)
{
    // The order of the tests matters. With one volume, 80 to 300 files are decided by size: up to
    // 524288 bytes is "  VMR"; above that, 100 files give "  DMR (FMR)" and 200 give "  FMR
    // (DMR)". Any other highest volume, 0 included, is judged by the limit of 120 alone.
    if (highestVolume == 1) {
        if (files < 80)
            return QStringLiteral("  AMR");
        if (files > 300)
            return QStringLiteral("  FMR (DMR)");
        if (firstFileBytes < 524289)
            return QStringLiteral("  VMR");
        return files < 120 ? QStringLiteral("  DMR (FMR)") : QStringLiteral("  FMR (DMR)");
    }
    return highestVolume < 120 ? QStringLiteral("  DMR (FMR)") : QStringLiteral("  FMR (DMR)");
}

DicomFileRenamer setDicomFileRenamer(DicomFileRenamer renamer)
{
    DicomFileRenamer previous = std::move(installedRenamer());
    installedRenamer() = std::move(renamer);
    return previous;
}

QStringList listDicomFileNames(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.dcm")}, QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
}

DicomFolderOutcome analyzeDicomFolder(const QString& folder, DicomSeriesMap& series, QWidget* parent)
{
    // Cleared before any return, so an outcome other than Listed leaves no series of an earlier
    // folder behind.
    series.clear();
    if (folder.isEmpty())
        return DicomFolderOutcome::NoFolder;
    QStringList names = listDicomFileNames(folder);
    // A folder without "*.dcm" files also gets the question, since its files may carry another
    // extension until they are renamed.
    if (!namesLookRenamed(names)) {
        if (!showYesNoMessageBox(QString::fromLatin1(kRenameDicomQuestion), parent))
            return DicomFolderOutcome::RenamingDeclined;
        if (const DicomFileRenamer& rename = installedRenamer())
            rename(folder, 10000);
        // The renamer's result is not used; what the folder lists afterwards decides.
        names = listDicomFileNames(folder);
        if (names.isEmpty()) {
            showInfoMessageBox(QString::fromLatin1(kNoDicomFilesFound));
            return DicomFolderOutcome::NoDicomFiles;
        }
    }
    series = analyzeDicomSeriesNames(names);
    return DicomFolderOutcome::Listed;
}
