#pragma once
// Series of a folder of DICOM files named "[scan_info]-[series]-[volume]-[image].dcm":
// per series the number of files, the highest volume number and the file of
// image 1, and a guess of the project kind. The folder analysis asks before
// the shell renames files into that scheme.
//
//   DicomSeriesMap series;
//   if (analyzeDicomFolder("/data/exam", series) == DicomFolderOutcome::Listed)
//       for (const auto& [number, s] : series) show(s.firstFile, s.files, guessProjectTypeText(...));

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class QWidget;

struct DicomSeriesEntry {
    int files = 0;
    int highestVolume = 0;
    QString firstFile;   // file name (no folder) whose image number is 1
};
// Keyed by series number (1 and above only).
using DicomSeriesMap = std::map<int, DicomSeriesEntry>;

// True when the first name holds at least three "-".
bool namesLookRenamed(const QStringList& names);

// Groups the names by series. Names with fewer than three "-" are passed over,
// as are series numbers below 1; a later file of image 1 replaces an earlier one.
DicomSeriesMap analyzeDicomSeriesNames(const QStringList& names);

// Number of files of the folder's series that `filePath` belongs to, counted
// as analyzeDicomSeriesNames counts; 0 when its name is outside the scheme.
int dicomSeriesFileCount(const QString& filePath);

// "  AMR", "  VMR", "  DMR (FMR)" or "  FMR (DMR)" from the file count, the
// highest volume number and the size of the series' first file.
QString guessProjectTypeText(int files, int highestVolume, qint64 firstFileBytes);

// Renames the DICOM files of a folder into the scheme above (by default
// renameDicomFiles of dicom_renaming.h); returns false when it renamed nothing.
using DicomFileRenamer = std::function<bool(const QString& folder, int maxBytesPerFile)>;
// Installs the renamer and returns the previous one.
DicomFileRenamer setDicomFileRenamer(DicomFileRenamer renamer);

enum class DicomFolderOutcome { Listed, NoFolder, RenamingDeclined, NoDicomFiles };

inline const char* kRenameDicomQuestion =
    "<html><head></head><body><p>In order to detect first files of projects in the folder, the DICOM files need "
    "to be renamed to an easier to analyze format: \"<b>[scan_info]-[series]-[volume]-[image].dcm</b>\"</p> "
    "<p>For example, an original file name <br><br> \".MR..3.188.2007.03.13.14.22.37.687500.218124061.IMA\" "
    "<br><br> will result in a more readable file name, such as <br><br> \"Scan-0004-0001-00634.dcm\"</p> "
    "<p>Do you want to rename the DICOM files in the selected folder?</p></body></html>";
inline const char* kNoDicomFilesFound = "INFO - No DICOM files found in selected directory!";

// The "*.dcm" files of the folder (plain files, no links), as listed.
QStringList listDicomFileNames(const QString& folder);

// Lists the folder's "*.dcm" files; when they are not in the scheme, asks
// (the shell passes the main window as parent) and renames them with the installed renamer.
// "Listed" fills `series` (it may still be empty when no name fits).
DicomFolderOutcome analyzeDicomFolder(const QString& folder, DicomSeriesMap& series, QWidget* parent = nullptr);
