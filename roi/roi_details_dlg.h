#pragma once
// The region details window: a fixed-width text report with a button that
// saves it as a text file. It belongs to its parent.
//
//   auto* dlg = new ROIDetailsDlg(plot, "ROIDetailsDlg", false, flags);
//   dlg->ROIDetailsTxEd->setPlainText(report);
//   dlg->show();

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class ROIDetailsDlg : public QDialog
{
    Q_OBJECT

public:
    ROIDetailsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                  Qt::WindowFlags flags = Qt::WindowFlags());

    // Writes the text to fileName (".txt" appended when missing); false after the message.
    bool saveText(const QString& fileName);

    QPlainTextEdit* ROIDetailsTxEd = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

public slots:
    void slotSave();
};
