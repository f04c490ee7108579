/*
 * Turns one table design into what the user sees: message boxes, a page in the current folder, a
 * result window and, when the run brings curves, a scatter plot with a PNG. The flow follows the
 * run record: its message, computed flag, warning and curves decide how far it goes. The page is
 * written before a window opens and written again once the picture exists, because the picture's
 * name and size go into it. The returned record is filled along the way, so an early return still
 * tells what was shown or written.
 */
#include "ancova/ancova_table_windows.h"

#include "ancova/ancova_table_pages.h"
#include "app/cerebrix_zn.h"
#include "app/html_infos_dlg.h"
#include "app/info_rich_text.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "plots/plotter.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QWidget* mainWindow() { return static_cast<QWidget*>(cxznMainWnd()); }

// The scatter plot window of the one-covariate ANCOVA, shown and left open.
QDialog* showScatterPlot(const std::vector<AncovaScatterCurve>& curves)
{
    // The main window as parent owns the dialog. Closing it only hides it, as no delete-on-close
    // is set, so the returned pointer outlives the user's click.
    auto* window = new QDialog(mainWindow());
    window->setWindowTitle(QStringLiteral("Scatterplot"));
    auto* layout = new QVBoxLayout(window);
    auto* plot = new Plotter(window);
    layout->addWidget(plot);
    for (size_t i = 0; i < curves.size(); ++i) {
        const AncovaScatterCurve& c = curves[i];
        const int id = int(i);
        CurveSettings settings;
        plot->setCurveSettings(id, settings);
        plot->setCurveData(id, CurvePoints(c.points.begin(), c.points.end()));
        // QColor::fromRgb ignores the alpha byte, so 0xFF0000 gives an opaque red although its top
        // byte is zero.
        QColor colour = QColor::fromRgb(QRgb(c.rgb));
        plot->setCurveColor(id, colour);
        plot->setCurveLineThickness(id, c.thickness);
        plot->setCurveDiskRadius(id, c.diskRadius);
        plot->setCurveDrawLine(id, c.line);
        plot->setCurveDrawDisk(id, c.disks ? 1 : 0);
    }
    plot->calculateMinMaxValues();
    window->setModal(false);
    window->show();
    plot->update();
    return window;
}

} // namespace

AncovaTableWindows computeANCOVAForTableData(const AncovaDesign& design, const QString& tableName, QWidget* dialog,
                                             int& resultWindowCount, QString& resultNote)
{
    AncovaTableWindows shown;
    AncovaTableRun run = computeTableStatistics(design, tableName);
    // Handed over before the checks below, so a refused run replaces the caller's earlier note
    // too.
    resultNote = run.note;
    if (!run.message.isEmpty())
        showWarningMessageBox(run.message);
    // An empty message with computed false ends here without a word: the silent refusal.
    if (!run.computed)
        return shown;
    if (!run.warning.isEmpty())
        showWarningMessageBox(run.warning);

    // Taken once, so page, picture and rewritten page share one folder although the current
    // directory is set below. The picture name is appended directly, so the text must end in a
    // separator.
    const QString folder = getCurrentDir();
    QString message;
    if (!writeResultPage(folder, run.fileName, run.page, shown.pagePath, message)) {
        showInfoMessageBox(message);
        return shown;
    }
    if (!run.curves.empty()) {
        shown.scatterPlot = showScatterPlot(run.curves);
        const Plotter* plot = shown.scatterPlot->findChild<Plotter*>();
        const QImage picture = plot ? plot->pixmap : QImage();
        // The PNG is built in memory first: a null image leaves the array empty, no file is made,
        // and the page written above stands.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        const QString pictureName = removeExtension(run.fileName) + QStringLiteral(".png");
        QString why;
        if (!png.isEmpty() && saveBytesSafely(folder + pictureName, png, why)) {
            shown.picturePath = folder + pictureName;
            QDir::setCurrent(getPathFromFullFileName(shown.picturePath));
            run.page = ancovaPage(design, run.ancova, tableName, run.note, pictureName, picture.size());
            if (!writeResultPage(folder, run.fileName, run.page, shown.pagePath, message)) {
                showInfoMessageBox(message);
                return shown;
            }
        }
    }

    auto* window = new HTMLInfosDlg(mainWindow());
    window->setWindowTitle(shown.pagePath);
    window->viewer()->useFile(shown.pagePath);
    QPalette white = window->viewer()->palette();
    white.setBrush(QPalette::Base, QBrush(Qt::white));
    window->viewer()->setPalette(white);
    window->resize(run.windowSize);
    const QPoint origin = dialog ? dialog->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    const QScreen* screen = QGuiApplication::primaryScreen();
    window->move(resultWindowPosition(origin, screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768),
                                      resultWindowCount));
    // Counted only when a result window opens, so a failed run uses up no window position.
    ++resultWindowCount;
    window->show();
    shown.result = window;
    return shown;
}
