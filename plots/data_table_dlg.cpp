/*
 * Shows a table of texts in a dialog, saves it as a text file and can move a document's cross to
 * the peak in the selected row. setContents() and contents() convert between the widget and
 * DataTableContents, and saving goes through contents(), so the file holds what the widget shows
 * at that moment.
 */
#include "plots/data_table_dlg.h"
#include "foundation/regular_file.h"

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "roi/voi_analysis_tables.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QHeaderView>
#include <QTableWidgetItem>

DataTableDlg::DataTableDlg(QWidget* parent) : QDialog(parent)
{
    // Must come first: it creates the buttons and the table used below.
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
    // A cell or header that was never set has no item; it is read as an empty text.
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

void DataTableDlg::setContents(const DataTableContents& table)
{
    hasRowLabels = table.hasRowLabels;
    // clear() removes items and headers but keeps the dimensions, so both counts are set
    // afterwards.
    TableWdg->clear();
    TableWdg->setRowCount(int(table.cells.size()));
    TableWdg->setColumnCount(int(table.columnTitles.size()));
    for (int r = 0; r < int(table.cells.size()); ++r) {
        const QStringList& row = table.cells[size_t(r)];
        // The column titles decide the width: with 3 titles, a row of 5 texts loses its last 2,
        // and a shorter row leaves cells without an item. The widget takes ownership of the items.
        for (int c = 0; c < int(row.size()) && c < TableWdg->columnCount(); ++c)
            TableWdg->setItem(r, c, new QTableWidgetItem(row[c]));
    }
    if (!table.rowTitles.isEmpty())
        TableWdg->setVerticalHeaderLabels(table.rowTitles);
    // Comes last because the labels need existing columns and the resize measures the filled
    // cells.
    setDlgsTableHeaderLabels(table.columnTitles);
}

void DataTableDlg::showClustersPeakVoxel()
{
    CerebrixZn* main = cxznMainWnd();
    // The cross moves only when the document the main window reports is the one this table belongs
    // to.
    if (!doc || main == nullptr || main->checkDocIsVMR() != doc.data())
        return;
    const int row = TableWdg->currentRow();
    if (row < 0 || TableWdg->columnCount() < 3)
        return;
    // The first three columns must hold whole numbers. An absent item or a text such as "12.5"
    // leaves ok false and ends the call before the cross is touched.
    std::array<int, 3> talairach{};
    for (int a = 0; a < 3; ++a) {
        const QTableWidgetItem* item = TableWdg->item(row, a);
        bool ok = false;
        talairach[size_t(a)] = item ? item->text().trimmed().toInt(&ok) : 0;
        if (!ok)
            return;
    }
    const std::array<float, 3> cross = peakCrossPointOf(*doc, talairach);
    doc->CrossX = cross[0];
    doc->CrossY = cross[1];
    doc->CrossZ = cross[2];
    // The view reads the document, so the cross is set before the update; another kind of view is
    // left alone.
    if (auto* view = qobject_cast<CerebrixZnView*>(doc->getCerebrixView()))
        view->slotDocumentChangedUpdate();
}

void DataTableDlg::clickedSaveBtn()
{
    QString name = chooseSaveFileName(this, QStringLiteral("Save TXT File"), getCurrentDir(),
                                      QStringLiteral("Save table (*.txt)"));
    if (name.isEmpty())
        return;
    // "peaks" becomes "peaks.txt", and "peaks.csv" becomes "peaks.csv.txt": a different extension
    // is kept, not replaced.
    if (getExtension(name) != QLatin1String("txt"))
        name += QStringLiteral(".txt");
    QString why;
    if (!saveBytesSafely(name, dataTableText(contents()).toUtf8(), why))
        showWarningMessageBox(withOpenReason(QStringLiteral("ERROR: Could not write to TXT file \"%1\".").arg(name), name, why),
                              this);
}
