#include "plots/data_table_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"

#include <QHeaderView>
#include <QTableWidgetItem>

DataTableDlg::DataTableDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    SpecialBtn->hide();
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(SaveTableBtn, &QPushButton::clicked, this, &DataTableDlg::clickedSaveBtn);
}

void DataTableDlg::setDlgsTableHeaderLabels(const QStringList& labels)
{
    TableWdg->setHorizontalHeaderLabels(labels);
    TableWdg->resizeColumnsToContents();
}

DataTableContents DataTableDlg::contents() const
{
    DataTableContents t;
    t.hasRowLabels = hasRowLabels;
    const auto text = [](const QTableWidgetItem* item) { return item ? item->text() : QString(); };
    for (int c = 0; c < TableWdg->columnCount(); ++c)
        t.columnTitles << text(TableWdg->horizontalHeaderItem(c));
    t.cells.resize(TableWdg->rowCount());
    for (int r = 0; r < TableWdg->rowCount(); ++r) {
        t.rowTitles << text(TableWdg->verticalHeaderItem(r));
        for (int c = 0; c < TableWdg->columnCount(); ++c)
            t.cells[r] << text(TableWdg->item(r, c));
    }
    return t;
}

void DataTableDlg::clickedSaveBtn()
{
    QString name = chooseSaveFileName(this, QStringLiteral("Save TXT File"), getCurrentDir(),
                                      QStringLiteral("Save table (*.txt)"));
    if (name.isEmpty())
        return;
    if (getExtension(name) != QLatin1String("txt"))
        name += QStringLiteral(".txt");
    QString why;
    if (!saveBytesSafely(name, dataTableText(contents()).toUtf8(), why))
        showWarningMessageBox(QStringLiteral("ERROR: Could not write to TXT file \"%1\".").arg(name), this);
}
