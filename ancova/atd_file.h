#pragma once
// The ANCOVA table file (".atd"): one row per subject with its name, its
// dependent values, its group numbers and its covariate values, under a
// header row with the column names.
//
//   AtdTable t = atdTableFromDesign(design);
//   QString why;
//   if (!writeAtdFile(path, t, why)) showWarningMessageBox(why);
//
// Layout: "FileVersion:          2", an empty line, the four counts (keys
// padded to 22), an empty line, the header row ("Subjects" in quotes filled
// to the longest subject name + 3, then each quoted header right-aligned in
// 12), then per subject its quoted name filled likewise, the values ("%g",
// right-aligned in 12), the group cells (in 5), the covariate cells (in 12)
// and eleven blanks before the line end.

#include "ancova/ancova_design.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

struct AtdTable {
    int nrOfDataColumns = 0;                 // D
    int nrOfGroupingColumns = 0;             // B
    int nrOfCovariateColumns = 0;            // C
    QStringList subjectNames;                // S names
    QStringList columnHeaders;               // D + B + C headers after the subject column
    QVector<float> dependentData;            // S x D, subject after subject
    QStringList groupingCells;               // S x B cell texts ("" is written as 0)
    QStringList covariateCells;              // S x C cell texts ("" is written as 0)
};

// The table the ANCOVA dialog shows of a design: its column headers, subject
// names ("Subject n" when they do not fit the count), dependent matrix, group
// numbers and covariate values as the table's cell texts.
AtdTable atdTableFromDesign(const AncovaDesign& design);

// False with the reason when the counts and the lists do not agree.
bool checkAtdTable(const AtdTable& table, QString& why);

// The message refusing a name that holds a double quote (every later field
// of a table file would be misread); empty when no name holds one.
QString quotedNameProblem(const QStringList& names);

// The file's bytes (Latin-1, "\n" line ends); empty when the table is refused.
QByteArray atdFileBytes(const AtdTable& table);

// Writes the file safely (the old file stays on failure). False with the
// reason for a refused table or a failed write.
bool writeAtdFile(const QString& path, const AtdTable& table, QString& why);
