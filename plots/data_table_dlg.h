#pragma once
// The general data table window: the creator fills the table widget directly
// (counts, one item per cell, column titles through setDlgsTableHeaderLabels,
// row titles through the vertical header) and shows it; "Save..." writes the
// table as aligned text.
//
//   auto* table = new DataTableDlg(mainWindow);
//   table->TableWdg->setRowCount(n); table->TableWdg->setColumnCount(2);
//   table->setDlgsTableHeaderLabels({"A", "Value2"});
//   table->show();

#include "plots/data_table_text.h"
#include "ui_data_table_dlg.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class CerebrixZnDoc;

class DataTableDlg : public QDialog, public Ui::DataTableDlg
{
    Q_OBJECT

public:
    explicit DataTableDlg(QWidget* parent = nullptr);

    void setDlgsTableHeaderLabels(const QStringList& labels);
    // What the table widget shows, as values.
    DataTableContents contents() const;
    // Fills the table widget with the values (counts, cells, both titles) and
    // the row-label flag, then fits the columns to their contents.
    void setContents(const DataTableContents& table);

    // The anatomical document of a cluster peak table.
    QPointer<CerebrixZnDoc> doc;
    bool hasRowLabels = false;

public slots:
    void clickedSaveBtn();
    // With the linked document the current anatomical one: the cross moves to
    // the Talairach X, Y, Z in the first three cells of the current row.
    void showClustersPeakVoxel();
};
