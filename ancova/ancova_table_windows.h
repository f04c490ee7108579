#pragma once
// Compute on the ANCOVA table: the statistics its design calls for, the page
// written into the current folder, a new result window (and, for a one-factor
// ANCOVA with one covariate, the scatter plot and its PNG) owned by the main
// window. The ANCOVA dialog passes its design, table name, its own widget,
// its window count and its result note.
//
//   AncovaTableWindows shown = computeANCOVAForTableData(design, tableName, this, resultWindowCount, resultNote);

#include "ancova/ancova_design.h"

#include <QString>

class HTMLInfosDlg;
class QDialog;
class QWidget;

struct AncovaTableWindows {
    HTMLInfosDlg* result = nullptr;    // null: nothing shown
    QDialog* scatterPlot = nullptr;
    QString pagePath;
    QString picturePath;
};

AncovaTableWindows computeANCOVAForTableData(const AncovaDesign& design, const QString& tableName, QWidget* dialog,
                                             int& resultWindowCount, QString& resultNote);
