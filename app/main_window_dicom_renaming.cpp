// DICOM renaming and the PNG-to-BMP utility of the main window.
#include "app/cerebrix_zn.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "import/dialogs/rename_dicom_files_dlg.h"
#include "import/dicom_renaming.h"
#include "import/headers/dicom_series_numbers.h"

#include <QDir>
#include <QImage>

// Connects the main window to the DICOM renaming functions and converts a folder of PNG images to
// BMP. The renaming members only pass their arguments on to global functions, while
// convertPNGsToBMPs does its whole job here.
void CerebrixZn::slotRenameDICOMFiles()
{
    if (const auto request = openRenameDicomFilesDlg(this))
        renameDicomFiles(request->folder, request->maxBytesPerFile);
}

void CerebrixZn::renameDicomFiles(QString folder, int maxBytesPerFile)
{
    ::renameDicomFiles(folder, maxBytesPerFile);
}

bool CerebrixZn::getDICOMSeriesVolumeImageNumbers(QString fileName, int& series, int& volume, int& image,
                                                  QString& patientName, int maxBytes)
{
    // The leading :: picks the global function; without it the call would find this member again
    // and recurse without end.
    return ::getDICOMSeriesVolumeImageNumbers(fileName, series, volume, image, patientName, maxBytes);
}

void CerebrixZn::convertPNGsToBMPs()
{
    QString folder = chooseExistingDirectory(this, QStringLiteral("Select Directory With PNG Images"), getCurrentDir());
    if (folder.isEmpty())
        return;
    convertWinDirSlashes2UnixSlashes(folder);
    folder = addPathSlash(folder);
    QDir::setCurrent(folder);
    // QDir matches name filters without regard to case, so "A.PNG" is found too.
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    if (names.isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO: Could not find files in selected directory!"), this);
        return;
    }
    showBusyCursor();
    for (const QString& name : names) {
        QImage image;
        if (!image.load(folder + name, "PNG"))
            continue;   // single failures are not reported
        // "scan.png" is written as "scan.bmp" beside the source, replacing a file of that name.
        image.save(folder + removeExtension(name) + QStringLiteral(".bmp"), "BMP");
    }
    hideBusyCursor();
}
