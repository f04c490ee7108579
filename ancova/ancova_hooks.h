#pragma once
// How the region analyses open the ANCOVA dialog on their tables: the VOI
// analysis window and the patch values pass their window, the dialog's object
// name ("ROI ANCOVADlg", "POI ANCOVADlg"), the table name ("VOI: name",
// "POI: name") and the filled design. The dialog opens modally on its Table
// page, Cancel hidden, OK reading "Close". Unset while the dialog is not built.
//
//   if (const auto& open = ancovaTableHook()) open(this, "ROI ANCOVADlg", "VOI: " + name, design);

#include "ancova/ancova_design.h"

#include <QString>

#include <functional>

class QWidget;

using AncovaTableHook =
    std::function<void(QWidget* parent, const QString& objectName, const QString& tableName, const AncovaDesign& design)>;

void setAncovaTableHook(AncovaTableHook hook);
const AncovaTableHook& ancovaTableHook();

// The design of a table of per-subject values: one within factor "Within
// Factor 1" whose levels are the value columns, the other slots at their
// defaults. Subjects x values, subject-major.
AncovaDesign tableDesignFor(const QStringList& subjectNames, const QStringList& valueNames,
                            const QVector<float>& values);
