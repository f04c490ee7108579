/*
 * Fills a table from the document's row-major matrix and scales its cells. The caller sets doc and
 * the predictor names first, then initDlg sizes the table, fills it and connects the controls.
 * Zoom and stretch both end in adjustZoomedTable, which derives column widths from the row height.
 * The current zoom is not stored: it is read back from the table through referenceRowHeight.
 * Drawing mode lives in the radio buttons, which the fill reads.
 */
#include "glm/dialogs/design_matrix_dlg.h"

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "glm/design_matrix_view.h"
#include "plots/matrix_plotter.h"
#include "ui_design_matrix_dlg.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

DesignMatrixDlg::DesignMatrixDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::DesignMatrixDlg>())
{
    ui->setupUi(this);
    resize(1024, 768);
    ui->DesignMatrixTblWdg->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 220)"));
    ui->AddPredictorBtn->hide();
}

DesignMatrixDlg::~DesignMatrixDlg() = default;

int DesignMatrixDlg::rows() const
{
    if (!doc || doc->NrOfPredictors <= 0)
        return 0;
    // Never past the values the document holds.
    const auto held = std::int64_t(doc->GLMDesignMatrix.size()) / doc->NrOfPredictors;
    // The division drops an incomplete last row: 1000 values with 4 predictors hold 250 rows, so a
    // document that states 300 time points still gets 250.
    return int(std::min<std::int64_t>(doc->glmNrOfTimePoints, held));
}

int DesignMatrixDlg::columns() const
{
    // doc is a QPointer and turns null when the document is destroyed, so the table then counts 0
    // columns instead of reading a dead object.
    return doc ? std::max(doc->NrOfPredictors, 0) : 0;
}

int DesignMatrixDlg::referenceRowHeight() const
{
    // The second row; a one-row matrix has only the first.
    const int n = ui->DesignMatrixTblWdg->rowCount();
    return n > 1 ? ui->DesignMatrixTblWdg->rowHeight(1) : (n == 1 ? ui->DesignMatrixTblWdg->rowHeight(0) : 0);
}

// Call it once: a second call would connect the buttons again, and one click would then zoom
// twice. The table gets its size before the labels and the fill, as both go by its row and column
// counts.
void DesignMatrixDlg::initDlg()
{
    ui->DesignMatrixTblWdg->setRowCount(rows());
    ui->DesignMatrixTblWdg->setColumnCount(columns());
    setHorizontalHeader();
    useGraphicalDrawingMode();
    // Set before the connections below, so this does not run newHorizontalStretchFactor.
    ui->HorzVsVertHeaderScaleSpBx->setValue(columnStretch);
    // The defaults are taken here, before the opening zoom changes the heights. With firstZoom
    // off, recordDefaultsOnce leaves them alone on later zooms.
    firstZoom = false;
    defaultRowHeight = referenceRowHeight();
    defaultColumnWidth = ui->DesignMatrixTblWdg->columnCount() > 1 ? ui->DesignMatrixTblWdg->columnWidth(1) : 0;
    adjustZoomedTable(openingRowHeight(referenceRowHeight()));

    connect(ui->OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->ZoomOutBtn, &QPushButton::clicked, this, &DesignMatrixDlg::zoomOut);
    connect(ui->ZoomInBtn, &QPushButton::clicked, this, &DesignMatrixDlg::zoomIn);
    connect(ui->GraphicalDrawingOp, &QRadioButton::clicked, this, &DesignMatrixDlg::useGraphicalDrawingMode);
    connect(ui->NumericalDrawingOp, &QRadioButton::clicked, this, &DesignMatrixDlg::useNumericalDrawingMode);
    connect(ui->HorzVsVertHeaderScaleSpBx, &QSpinBox::valueChanged, this, &DesignMatrixDlg::newHorizontalStretchFactor);
    connect(ui->DrawMatrixBtn, &QPushButton::clicked, this, &DesignMatrixDlg::plotDesignMatrix);
}

void DesignMatrixDlg::setHorizontalHeader()
{
    QStringList labels;
    const int c = ui->DesignMatrixTblWdg->columnCount();
    // A count of 0 in nrOfPredictorNames turns the names off altogether. Otherwise columns past
    // the list are numbered: two names for three columns leave the last as "Predictor 3".
    for (int i = 0; i < c; ++i)
        labels << (nrOfPredictorNames > 0 && i < predictorNames.size() ? predictorNames[i]
                                                                       : QStringLiteral("Predictor %1").arg(i + 1));
    ui->DesignMatrixTblWdg->setHorizontalHeaderLabels(labels);
}

void DesignMatrixDlg::useGraphicalDrawingMode()
{
    // The buttons are set before the fill, which reads them to choose between text and grey.
    // setChecked does not emit clicked, so the slots do not call each other.
    ui->GraphicalDrawingOp->setChecked(true);
    ui->NumericalDrawingOp->setChecked(false);
    ui->DesignMatrixTblWdg->setShowGrid(false);
    fillGridWithMultiGLMDesignMatrix();
}

void DesignMatrixDlg::useNumericalDrawingMode()
{
    ui->GraphicalDrawingOp->setChecked(false);
    ui->NumericalDrawingOp->setChecked(true);
    ui->DesignMatrixTblWdg->setShowGrid(true);
    fillGridWithMultiGLMDesignMatrix();
}

void DesignMatrixDlg::fillGridWithMultiGLMDesignMatrix()
{
    const int nRows = std::min(rows(), ui->DesignMatrixTblWdg->rowCount());
    const int nCols = std::min(columns(), ui->DesignMatrixTblWdg->columnCount());
    if (nRows <= 0 || nCols <= 0)
        return;
    showBusyCursor();
    const bool numerical = ui->NumericalDrawingOp->isChecked();
    const float* x = doc->GLMDesignMatrix.data();
    // Updates stay off during the fill, so the table does not repaint for single cells.
    ui->DesignMatrixTblWdg->setUpdatesEnabled(false);
    for (int r = 0; r < nRows; ++r) {
        for (int c = 0; c < nCols; ++c) {
            // Values lie row by row: with 4 predictors, row 2 and column 1 (both from 0) is value
            // 9.
            const float value = x[std::size_t(r) * std::size_t(doc->NrOfPredictors) + std::size_t(c)];
            // A new item per cell drops the text or background of the other mode; setItem takes
            // ownership and deletes the item it replaces.
            auto* item = new QTableWidgetItem;
            if (numerical) {
                item->setText(designCellText(value));
            } else {
                const int g = designGreyLevel(value);
                item->setBackground(QColor(g, g, g, 255));
            }
            ui->DesignMatrixTblWdg->setItem(r, c, item);
        }
    }
    ui->DesignMatrixTblWdg->setUpdatesEnabled(true);
    hideBusyCursor();
}

// Sets all rows to one height and all columns to that height times columnStretch, so 20 pixels
// with a stretch of 5 gives columns of 100. Rows too low for headers also force the grey mode.
// That refills the cells but does not come back here, so there is no recursion.
void DesignMatrixDlg::adjustZoomedTable(int CurrentRowHeight)
{
    const int h = CurrentRowHeight;
    QTableWidget* table = ui->DesignMatrixTblWdg;
    if (!rowHeightShowsHeaders(h)) {
        if (ui->NumericalDrawingOp->isChecked())
            useGraphicalDrawingMode();
        // Labels are cleared or rebuilt only when the height crosses the limit; headersShown
        // remembers which side the table is on.
        if (headersShown) {
            for (int r = 0; r < table->rowCount(); ++r)
                table->setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
            for (int c = 0; c < table->columnCount(); ++c)
                if (QTableWidgetItem* item = table->horizontalHeaderItem(c))
                    item->setText(QString());
            headersShown = false;
            table->verticalHeader()->hide();
            table->horizontalHeader()->hide();
        }
    } else if (!headersShown) {
        table->verticalHeader()->show();
        table->horizontalHeader()->show();
        for (int r = 0; r < table->rowCount(); ++r)
            table->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(r + 1)));
        setHorizontalHeader();
        headersShown = true;
    }
    // Below the header's own minimum the rows would not shrink.
    table->verticalHeader()->setMinimumSectionSize(1);
    table->horizontalHeader()->setMinimumSectionSize(1);
    for (int r = 0; r < table->rowCount(); ++r)
        table->setRowHeight(r, h);
    for (int c = 0; c < table->columnCount(); ++c)
        table->setColumnWidth(c, h * columnStretch);
}

void DesignMatrixDlg::recordDefaultsOnce()
{
    if (!firstZoom)
        return;
    defaultRowHeight = referenceRowHeight();
    defaultColumnWidth = ui->DesignMatrixTblWdg->columnCount() > 1 ? ui->DesignMatrixTblWdg->columnWidth(1) : 0;
    firstZoom = false;
}

void DesignMatrixDlg::zoomOut()
{
    recordDefaultsOnce();
    const int h = referenceRowHeight();
    // When the helper returns the current height, the table is left as it is.
    if (zoomedOutRowHeight(h) != h)
        adjustZoomedTable(zoomedOutRowHeight(h));
}

void DesignMatrixDlg::zoomIn()
{
    recordDefaultsOnce();
    const int h = referenceRowHeight();
    if (zoomedInRowHeight(h, defaultRowHeight) != h)
        adjustZoomedTable(zoomedInRowHeight(h, defaultRowHeight));
}

void DesignMatrixDlg::newHorizontalStretchFactor()
{
    columnStretch = ui->HorzVsVertHeaderScaleSpBx->value();
    // The row height stays and only the widths follow: at 20 pixels, going from 5 to 3 narrows the
    // columns from 100 to 60.
    adjustZoomedTable(referenceRowHeight());
}

void DesignMatrixDlg::plotDesignMatrix()
{
    const int nRows = rows();
    const int nCols = columns();
    // rows() passes on a negative time point count, which must not become a huge vector size.
    // Without a document the count is 0 and the loop below never touches doc.
    std::vector<float*> rowPointers(std::size_t(std::max(nRows, 0)));
    for (int r = 0; r < nRows; ++r)
        rowPointers[std::size_t(r)] = doc->GLMDesignMatrix.data() + std::size_t(r) * std::size_t(nCols);
    auto* plotter = new MatrixPlotter;
    plotter->setMatrix(rowPointers.data(), nRows, nCols);
    plotter->setLUTFile(QStringLiteral("grey.olt"));
    // Parented to the main window, not to this dialog, so the plot is not destroyed along with it.
    // It is shown without blocking and frees itself on close; the layout hands the plotter to the
    // window.
    auto* window = new QDialog(cxznMainWnd());
    window->setObjectName(QStringLiteral("DesignMatrixPlotDlg"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(plotter);
    window->setWindowTitle(QStringLiteral("Design Matrix"));
    window->move(50, 20);
    window->show();
}
