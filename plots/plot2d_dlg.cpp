/*
 * Shows the curves in a window that is itself the data record, so drawing, options, table and file
 * functions all work on the same values. A paint event draws the record into the render area's
 * pixmap, and a snapshot saves that pixmap. A left click opens the options dialog and a right
 * click the menu. Changes to the record become visible with the next update().
 */
#include "plots/plot2d_dlg.h"

#include "app/cerebrix_zn.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "plots/data_table_dlg.h"
#include "plots/data_table_text.h"
#include "plots/plot2d_drawing.h"
#include "plots/plot2d_options_dlg.h"
#include "plots/plot_file.h"
#include "plots/render_area.h"
#include "foundation/dialog_watch.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidgetItem>

Plot2DDlg::Plot2DDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    // The window frees itself on closing, so it must be created with new, and holders should watch
    // it through a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    renderArea = new RenderArea(nullptr);
    // The layout gives the render area its parent, so the dialog deletes it.
    vboxLayout->insertWidget(0, renderArea);
    PlotReplacementLbl->hide();
}

Plot2DDlg::~Plot2DDlg()
{
    // The signal goes out before the data is dropped, so directly connected receivers still find
    // the curves.
    emit Plot2DDestroyed();
    freeDataMemory();
}

void Plot2DDlg::init()
{
    // The title and NrOfCurves must be set before this call; curve names belong after it.
    setWindowTitle(plotWindowTitle);
    initCurves();
    // Drops an existing menu; the next right click builds a new one.
    contextMenu.reset();
}

void Plot2DDlg::drawCurves()
{
    drawPlot2D(renderArea->pixmap, renderArea->size(), *this, QApplication::font());
}

void Plot2DDlg::paintEvent(QPaintEvent*)
{
    drawCurves();
}

void Plot2DDlg::mousePressEvent(QMouseEvent* event)
{
    // Clicks beside the drawing are ignored.
    if (!renderArea->geometry().contains(event->position().toPoint()))
        return;
    if (event->button() == Qt::LeftButton) {
        slotShowOptionsDlg();
    } else if (event->button() == Qt::RightButton) {
        if (!contextMenu)
            createContextMenu();
        contextMenu->exec(event->globalPosition().toPoint());
        update();
    }
}

void Plot2DDlg::closeEvent(QCloseEvent* event)
{
    // The base handler is left out on purpose: it would call reject(), which here leads back to
    // close().
    event->accept();
}

void Plot2DDlg::reject()
{
    // Escape arrives here and so takes the same way out as the window's close button.
    close();
}

void Plot2DDlg::createContextMenu()
{
    contextMenu = std::make_unique<QMenu>(this);
    contextMenu->addAction(QStringLiteral("Show options dialog..."), this, &Plot2DDlg::slotShowOptionsDlg);
    contextMenu->addSeparator();
    contextMenu->addAction(QStringLiteral("Save snapshot of plot"), this, &Plot2DDlg::slotSavePlotSnapshot);
}

void Plot2DDlg::slotShowOptionsDlg()
{
    // The parent is the main window, not this plot, so the dialog survives the plot's end and has
    // to be deleted by hand on both paths below.
    auto* dlg = new Plot2DOptionsDlg(cxznMainWnd(), "Plot2DOptionsDlg", true);
    dlg->plotDlg = this;
    dlg->init();
    dlg->fillFromPlot();
    const QPointer<Plot2DOptionsDlg> guard(dlg);
    const DialogRun run = runDialogOver(*dlg, this);
    // If the plot is gone, no member may be touched any more, hence the return before update().
    // Deleting a null guard does nothing.
    if (run.holderGone || !guard) {   // the plot went meanwhile
        delete guard.data();
        return;
    }
    if (run.result == QDialog::Accepted && dlg->plotDlg) {
        // The settings are applied before any file is read, so they cannot overwrite what the file
        // brings in. With both requests set, adding runs before loading.
        dlg->applyToPlot();
        if (dlg->addDataRequested)
            addPlotData();
        if (dlg->loadDataRequested)
            loadPlotData();
    }
    delete dlg;
    update();
}

void Plot2DDlg::slotSavePlotSnapshot()
{
    savePlotSnapshot(QString());
}

void Plot2DDlg::savePlotSnapshot(QString fileName)
{
    const CerebrixZn* main = cxznMainWnd();
    const QString format = (main ? main->defaultSavePixmapFormat : QStringLiteral("PNG")).toLower();
    // A quality of -1 selects Qt's default for the format.
    const int quality = main ? main->saveBitmapQuality : -1;
    if (fileName.isEmpty()) {
        enteringModalDlg();
        fileName = chooseSaveFileName(this, QStringLiteral("Save Bitmap File"), getCurrentDir() + "plot-snapshot",
                                      QStringLiteral("Bitmaps (*.") + format + QStringLiteral(")"));
        // Called before the check for an empty name, so that cancelling also ends the modal state.
        leavingModalDlg();
        if (fileName.isEmpty())
            return;
    }
    // The extension is appended, not replaced: with format png, "plot.jpg" becomes "plot.jpg.png".
    // The overwrite question follows, because only then is the final name known.
    if (getExtension(fileName) != format)
        fileName += QLatin1Char('.') + format;
    if (!checkOverwrite(fileName))
        return;
    // The picture is encoded in memory first; if that fails, the file on disk is not touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString why;
    if (!renderArea->pixmap.save(&buffer, format.toUpper().toLatin1().constData(), quality) ||
        !saveBytesSafely(fileName, bytes, why))
        showWarningMessageBox(QStringLiteral("ERROR: Could not save the plot snapshot \"%1\".").arg(fileName), this);
}

DataTableDlg* Plot2DDlg::showDataTable()
{
    const DataTableContents t = plot2DTableContents(*this);
    // Without a usable curve there are no columns, and the caller gets null instead of an empty
    // window.
    if (t.columnTitles.isEmpty())
        return nullptr;
    auto* table = new DataTableDlg(cxznMainWnd());
    table->setObjectName(QStringLiteral("DataTableDlg"));
    // The returned table deletes itself on closing, so the caller must not delete it or rely on
    // the plain pointer for long.
    table->setAttribute(Qt::WA_DeleteOnClose);
    // The counts have to be set before the cells, since the widget takes items only inside its
    // current size. It then owns them.
    table->TableWdg->setRowCount(static_cast<int>(t.cells.size()));
    table->TableWdg->setColumnCount(static_cast<int>(t.columnTitles.size()));
    for (int r = 0; r < static_cast<int>(t.cells.size()); ++r)
        for (int c = 0; c < t.cells[r].size(); ++c)
            table->TableWdg->setItem(r, c, new QTableWidgetItem(t.cells[r][c]));
    table->setDlgsTableHeaderLabels(t.columnTitles);
    table->show();
    return table;
}

bool Plot2DDlg::savePlotData(const QString& fileName)
{
    return savePlotDataToFile(*this, fileName);
}

bool Plot2DDlg::addPlotData()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Select DAT File"), getCurrentDir(),
                                            QStringLiteral("Plot settings and values (*.dat)"));
    // A cancelled file dialog gives an empty name and false, and the curves stay as they are.
    return !name.isEmpty() && addPlotDataFromFile(*this, name);
}

bool Plot2DDlg::loadPlotData()
{
    // The file is chosen and read before the curves shown are replaced.
    const QString name = chooseOpenFileName(this, QStringLiteral("Select DAT File"), getCurrentDir(),
                                            QStringLiteral("Plot settings and values (*.dat)"));
    return !name.isEmpty() && loadPlotDataFromFile(*this, name);
}
