#include "roi/roi_details_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ROIDetailsDlg::ROIDetailsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name != nullptr)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(QStringLiteral(" ROI Details"));
    resize(560, 480);
    auto* layout = new QVBoxLayout(this);
    ROIDetailsTxEd = new QPlainTextEdit(this);
    ROIDetailsTxEd->setObjectName(QStringLiteral("ROIDetailsTxEd"));
    ROIDetailsTxEd->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(ROIDetailsTxEd);
    auto* buttons = new QHBoxLayout;
    SaveBtn = new QPushButton(QStringLiteral(" &Save..."), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn->setShortcut(QKeySequence(QStringLiteral("Alt+S")));
    SaveBtn->setAutoDefault(false);
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setShortcut(QKeySequence(QStringLiteral("Alt+C")));
    buttons->addStretch();
    buttons->addWidget(SaveBtn);
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);
    connect(SaveBtn, &QPushButton::clicked, this, &ROIDetailsDlg::slotSave);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
}

bool ROIDetailsDlg::saveText(const QString& fileName)
{
    QString name = fileName;
    if (!name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        name += QStringLiteral(".txt");
    QString why;
    if (!saveBytesSafely(name, ROIDetailsTxEd->toPlainText().toLatin1(), why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Could not write to TXT file."), this);
        return false;
    }
    return true;
}

void ROIDetailsDlg::slotSave()
{
    const QString name = chooseSaveFileName(this, QStringLiteral("Save TXT File"), getCurrentDir(),
                                            QStringLiteral("Region-Of-Interest Details Text Files (*.txt)"));
    if (!name.isEmpty())
        saveText(name);
}
