/*
 * Lets the user save the report on display: the button's handler asks for a name, and saveText()
 * fixes the extension and writes the file, reporting a failure itself.
 */
#include "roi/roi_details_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"

ROIDetailsDlg::ROIDetailsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : ROIDetailsDlgBase(parent, name, modal, flags)
{
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(SaveBtn, &QPushButton::clicked, this, &ROIDetailsDlg::clickedSaveROIDetailsBtn);
}

bool ROIDetailsDlg::saveText(const QString& fileName)
{
    QString name = fileName;
    if (getExtension(name) != QLatin1String("txt"))
        name += QStringLiteral(".txt");
    QString why;
    // Latin-1 holds one byte per character; characters outside that set do not survive the
    // conversion.
    if (!saveBytesSafely(name, ROIDetailsTxEd->toPlainText().toLatin1(), why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Could not write to TXT file."));
        return false;
    }
    return true;
}

void ROIDetailsDlg::clickedSaveROIDetailsBtn()
{
    // The two modal calls must stay paired around the file dialog, so the test for a cancelled
    // choice comes after the second one.
    enteringModalDlg();
    const QString name = chooseSaveFileName(this, QStringLiteral("Save TXT File"), getCurrentDir(),
                                            QStringLiteral("Region-Of-Interest Details Text Files (*.txt)"));
    leavingModalDlg();
    if (!name.isEmpty())
        saveText(name);
}
