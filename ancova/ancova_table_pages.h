#pragma once
// The HTML result pages of the table statistics (Latin-1 bytes, numbers in C
// locale), their file names, the placement of their windows, and the dispatch
// from the design's counts to the computation.
//
//   AncovaTableRun run = computeTableStatistics(design, tableName);
//   if (!run.message.isEmpty()) showWarningMessageBox(run.message);
//   else if (run.computed) { write run.page to getCurrentDir() + run.fileName; show it at run.windowSize }

#include "ancova/ancova_table_stats.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

QByteArray tTestPage(const AncovaTTestResult& r, const QString& tableName, const QString& note);
QByteArray oneWayAnovaPage(const AncovaDesign& d, const AncovaOneWayResult& r, const QString& tableName,
                           const QString& note);
QByteArray repeatedAnovaPage(const AncovaDesign& d, const AncovaRepeatedResult& r, const QString& tableName,
                             const QString& note);
QByteArray mixedAnovaPage(const AncovaDesign& d, const AncovaRepeatedResult& r, const QString& tableName,
                          const QString& note);
// `pictureName` (file name without folder) empty: no picture paragraph.
QByteArray ancovaPage(const AncovaDesign& d, const AncovaCovarianceResult& r, const QString& tableName,
                      const QString& note, const QString& pictureName = QString(), QSize pictureSize = QSize());
QByteArray correlationPage(const AncovaDesign& d, const AncovaCorrelationResult& r, const QString& tableName,
                           const QString& note);

// "ANCOVA.html", or "ANCOVA_" + the table name (':' dropped, every character
// but A-Z, a-z, 0-9, '_' and '-' made '_') + ".html".
QString ancovaReportFileName(const QString& tableName);

// Position of the next result window: 200 pixels left of the dialog's global
// origin (kept within 50 .. w - 50), 50 + 50 per window already opened from
// the top (at most h - 50); negative coordinates become 0.
QPoint resultWindowPosition(QPoint dialogOrigin, const QRect& screen, int resultWindowCount);

// Writes a page (or its picture) into `folder` (ending with '/') by a safe
// replace; false with the write-protection message when it cannot.
bool writeResultPage(const QString& folder, const QString& fileName, const QByteArray& page, QString& path,
                     QString& message);

// One press of Compute: the computation the design's counts call for.
struct AncovaTableRun {
    bool computed = false;     // a page is ready
    QString message;           // refusal to show (empty: silent)
    QString warning;           // shown, and the page still written
    QString note;              // the result note after the run
    QString fileName;          // page file in the current folder
    QString title;             // computation (for the log)
    QSize windowSize;
    QByteArray page;
    // One-factor ANCOVA with one covariate: the scatter plot and the result it
    // belongs to; the page is to be rebuilt with the picture paragraph.
    std::vector<AncovaScatterCurve> curves;
    AncovaCovarianceResult ancova;
};
AncovaTableRun computeTableStatistics(const AncovaDesign& d, const QString& tableName);
