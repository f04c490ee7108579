/*
 * Edits a plot's settings on copies, so that cancelling leaves them untouched. init() loads the
 * per-curve settings into working lists and fillFromPlot() the general ones into the widgets;
 * applyToPlot() writes both back. In between, selecting a row shows that curve's values, and each
 * edit goes through storeFlag or storeValue into the lists at the current row. Loading and adding
 * data are only noted as requests, while saving and the data table act on the plot directly.
 */
#include "plots/plot2d_options_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "plots/plot2d_dlg.h"
#include "foundation/modal_dialog_run.h"

#include <QInputDialog>

#include <algorithm>
#include <cmath>

namespace {

int nearestInt(float v)
{
    const double r = std::floor(static_cast<double>(v) + 0.5);
    // Infinite and NaN values become 0, because casting them to int is undefined; finite ones are
    // limited to what an int holds.
    return std::isfinite(r) ? static_cast<int>(std::clamp(r, -1.0e9, 1.0e9)) : 0;
}

}  // namespace

Plot2DOptionsDlgBase::Plot2DOptionsDlgBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : FormDialogBase(parent, modal, flags)
{
    // Creates the widgets, so it must run before the derived constructor sets ranges and connects
    // signals.
    setupUi(this);
    applyObjectName(name);
}

Plot2DOptionsDlg::Plot2DOptionsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : Plot2DOptionsDlgBase(parent, name, modal, flags)
{
    // A spin box cuts setValue to its range, so the ranges must be set before fillFromPlot() runs;
    // a y limit beyond 32000 is shown and applied as 32000.
    m_MinValueSpBx->setRange(-32000, 32000);
    m_MaxValueSpBx->setRange(-32000, 32000);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The check boxes are connected by clicked, which setChecked does not emit. That lets the two
    // mode slots set both boxes without calling each other, and lets the code fill the boxes
    // without storing anything.
    connect(m_OverPlotMode, &QCheckBox::clicked, this, &Plot2DOptionsDlg::slotOverPlotMode);
    connect(m_HorizontalPlotMode, &QCheckBox::clicked, this, &Plot2DOptionsDlg::slotHorizontalPlotMode);
    connect(m_CurvePropertyList, &QListWidget::currentRowChanged, this,
            &Plot2DOptionsDlg::slotItemHighlightedInCurveList);
    connect(m_CurvePropertyList, &QListWidget::itemDoubleClicked, this, &Plot2DOptionsDlg::slotCurveListDoubleClicked);
    connect(m_ShowCurve, &QCheckBox::clicked, this, &Plot2DOptionsDlg::slotClickedShowCurve);
    connect(m_EnableLine, &QCheckBox::clicked, this, &Plot2DOptionsDlg::slotClickedEnableLine);
    connect(m_EnableSymbol, &QCheckBox::clicked, this, &Plot2DOptionsDlg::slotClickedEnableSymbol);
    connect(m_EnableErrorBars, &QCheckBox::clicked, this, &Plot2DOptionsDlg::slotClickedEnableErrorBars);
    // Pairs each spin box with the slot that stores its value. valueChanged also fires when code
    // sets a value, which is why setItemProperties blocks these boxes.
    const struct
    {
        QSpinBox* box;
        void (Plot2DOptionsDlg::*slot)(int);
    } spins[] = {{m_LineColorR, &Plot2DOptionsDlg::slotChangedLineColorR},
                 {m_LineColorG, &Plot2DOptionsDlg::slotChangedLineColorG},
                 {m_LineColorB, &Plot2DOptionsDlg::slotChangedLineColorB},
                 {m_SymbolColorR, &Plot2DOptionsDlg::slotChangedSymbolColorR},
                 {m_SymbolColorG, &Plot2DOptionsDlg::slotChangedSymbolColorG},
                 {m_SymbolColorB, &Plot2DOptionsDlg::slotChangedSymbolColorB},
                 {m_BarsColorR, &Plot2DOptionsDlg::slotChangedBarsColorR},
                 {m_BarsColorG, &Plot2DOptionsDlg::slotChangedBarsColorG},
                 {m_BarsColorB, &Plot2DOptionsDlg::slotChangedBarsColorB},
                 {m_LineSize, &Plot2DOptionsDlg::slotChangedLineSize},
                 {m_SymbolSize, &Plot2DOptionsDlg::slotChangedSymbolSize},
                 {m_BarsSize, &Plot2DOptionsDlg::slotChangedBarsSize}};
    for (const auto& s : spins)
        connect(s.box, &QSpinBox::valueChanged, this, s.slot);
    connect(DataTableBtn, &QPushButton::clicked, this, &Plot2DOptionsDlg::slotShowDataTable);
    connect(LoadDataBtn, &QPushButton::clicked, this, &Plot2DOptionsDlg::slotLoadData);
    connect(AddDataBtn, &QPushButton::clicked, this, &Plot2DOptionsDlg::slotAddData);
    connect(SaveDataBtn, &QPushButton::clicked, this, &Plot2DOptionsDlg::slotSaveData);
}

void Plot2DOptionsDlg::init()
{
    m_ShowSegmentationInfos->setEnabled(segmentationInfosEnabled);
    if (!plotDlg)
        return;
    const Plot2DDlg& p = *plotDlg;
    nrOfCurves = p.usableCurveCount();
    // A flag list shorter than the curve count reads as off for the curves beyond its end.
    const auto flag = [](const std::vector<unsigned char>& list, int c) {
        return c < static_cast<int>(list.size()) && list[c] ? 1 : 0;
    };
    for (QVector<int>* list : {&showCurveFlags, &enableLineFlags, &enableSymbolFlags, &enableErrorBarsFlags,
                               &lineSizes, &symbolSizes, &barsSizes})
        list->resize(nrOfCurves);
    // Three entries per curve in the order red, green, blue: curve c starts at 3 * c.
    for (QVector<int>* list : {&lineColors, &symbolColors, &barsColors})
        list->resize(3 * nrOfCurves);
    // The list's current row follows the first item added; keep the working
    // lists complete before any item exists.
    const QSignalBlocker block(m_CurvePropertyList);
    m_CurvePropertyList->clear();
    curveNameList.clear();
    for (int c = 0; c < nrOfCurves; ++c) {
        // Curves without a name still get an empty entry, so that list rows and curve numbers stay
        // the same.
        const QString name = c < p.curveNames.size() ? p.curveNames[c] : QString();
        curveNameList << name;
        showCurveFlags[c] = flag(p.ShowCurveProperty, c);
        enableLineFlags[c] = flag(p.ShowCurveLine, c);
        enableSymbolFlags[c] = flag(p.ShowCurveSymbol, c);
        enableErrorBarsFlags[c] = flag(p.ShowErrorBars, c);
        const int rgbLine[3] = {p.TimeCourseColorR[c], p.TimeCourseColorG[c], p.TimeCourseColorB[c]};
        const int rgbSymbol[3] = {p.m_SymbolColorR[c], p.m_SymbolColorG[c], p.m_SymbolColorB[c]};
        const int rgbBars[3] = {p.StdDevErrColorR[c], p.StdDevErrColorG[c], p.StdDevErrColorB[c]};
        for (int k = 0; k < 3; ++k) {
            lineColors[3 * c + k] = rgbLine[k];
            symbolColors[3 * c + k] = rgbSymbol[k];
            barsColors[3 * c + k] = rgbBars[k];
        }
        lineSizes[c] = p.TimeCourseThick[c];
        symbolSizes[c] = p.m_SymbolSize[c];
        barsSizes[c] = p.StdDevErrThick[c];
    }
    m_CurvePropertyList->addItems(curveNameList);
    if (nrOfCurves > 0) {
        m_CurvePropertyList->setFocus();
        m_CurvePropertyList->setCurrentRow(0);
        // Called by hand because the list's signals stay blocked until the function returns, so
        // setCurrentRow does not reach the highlight slot.
        setItemProperties(0);
    }
}

void Plot2DOptionsDlg::setItemProperties(int curve)
{
    // Guards the working lists, which hold nrOfCurves entries and would be indexed out of range
    // otherwise.
    if (curve < 0 || curve >= nrOfCurves)
        return;
    // The order is used below: 0 to 2 are the line colours, 3 to 5 the symbol colours and 6 to 8
    // the bar colours, followed by the three sizes.
    const QList<QSpinBox*> boxes = {m_LineColorR,   m_LineColorG,   m_LineColorB, m_SymbolColorR, m_SymbolColorG,
                                    m_SymbolColorB, m_BarsColorR,   m_BarsColorG, m_BarsColorB,   m_LineSize,
                                    m_SymbolSize,   m_BarsSize};
    // Showing a curve's values stores nothing.
    std::vector<QSignalBlocker> blocks;
    // The blockers live until the function returns. Without them each setValue would run a storing
    // slot, and a value cut to a box's range would replace the one in the working list just by
    // selecting the curve.
    blocks.reserve(boxes.size());
    for (QSpinBox* b : boxes)
        blocks.emplace_back(b);
    m_ShowCurve->setChecked(showCurveFlags[curve]);
    m_EnableLine->setChecked(enableLineFlags[curve]);
    m_EnableSymbol->setChecked(enableSymbolFlags[curve]);
    m_EnableErrorBars->setChecked(enableErrorBarsFlags[curve]);
    for (int k = 0; k < 3; ++k) {
        boxes[k]->setValue(lineColors[3 * curve + k]);
        boxes[3 + k]->setValue(symbolColors[3 * curve + k]);
        boxes[6 + k]->setValue(barsColors[3 * curve + k]);
    }
    m_LineSize->setValue(lineSizes[curve]);
    m_SymbolSize->setValue(symbolSizes[curve]);
    m_BarsSize->setValue(barsSizes[curve]);
}

void Plot2DOptionsDlg::fillFromPlot()
{
    if (!plotDlg)
        return;
    const Plot2DDlg& p = *plotDlg;
    m_OverPlotMode->setChecked(p.overPlotMode);
    m_HorizontalPlotMode->setChecked(p.horizontalPlotMode);
    segmentationInfosEnabled = p.segmentationInfosAvailable;
    m_ShowSegmentationInfos->setEnabled(segmentationInfosEnabled);
    m_ShowSegmentationInfos->setChecked(p.showSegmentationInfos);
    m_XAxisSepSteps->setText(QString::number(p.xAxisSepSteps));
    m_YAxisSepSteps->setText(QString::number(p.yAxisSepSteps));
    // The font sizes are cut to whole numbers for display: 7.6 shows as 7, and 7 is what
    // applyToPlot() writes back.
    m_GeneralFontSize->setValue(static_cast<int>(p.generalFontSize));
    m_GeneralLineThickness->setValue(p.generalLineThickness);
    m_TitleFontSize->setText(QString::number(static_cast<int>(p.titleFontSize)));
    m_Title->setText(p.title);
    m_ShowTitle->setChecked(p.showTitle);
    m_ShowXAxis->setChecked(p.showXAxisLabel);
    m_ShowYAxis->setChecked(p.showYAxisLabel);
    m_AxesFontSize->setText(QString::number(static_cast<int>(p.axesFontSize)));
    m_XAxisLabel->setText(p.xAxisLabel);
    m_YAxisLabel->setText(p.yAxisLabel);
    // The limits are edited as whole numbers, rounded to the nearest: 2.5 shows as 3.
    m_MinValueSpBx->setValue(nearestInt(p.yAxisMin));
    m_MaxValueSpBx->setValue(nearestInt(p.yAxisMax));
    m_LockMinMaxValue->setChecked(p.lockYAxisRange);
    m_ShowHorizontalLines->setChecked(p.showHorizontalLines);
    m_BgndColorR->setValue(p.backgroundColorR);
    m_BgndColorG->setValue(p.backgroundColorG);
    m_BgndColorB->setValue(p.backgroundColorB);
    m_TextColorR->setValue(p.textColorR);
    m_TextColorG->setValue(p.textColorG);
    m_TextColorB->setValue(p.textColorB);
}

// The counterpart of init() and fillFromPlot(); both must have run before it, since it writes
// every widget and working list back, edited or not.
void Plot2DOptionsDlg::applyToPlot()
{
    if (!plotDlg)
        return;
    Plot2DDlg& p = *plotDlg;
    p.backgroundColorR = m_BgndColorR->value();
    p.backgroundColorG = m_BgndColorG->value();
    p.backgroundColorB = m_BgndColorB->value();
    p.textColorR = m_TextColorR->value();
    p.textColorG = m_TextColorG->value();
    p.textColorB = m_TextColorB->value();
    p.overPlotMode = m_OverPlotMode->isChecked();
    p.horizontalPlotMode = m_HorizontalPlotMode->isChecked();
    // Without segmentation data the box is disabled, and the plot keeps the setting it has.
    if (segmentationInfosEnabled)
        p.showSegmentationInfos = m_ShowSegmentationInfos->isChecked();
    p.xAxisSepSteps = m_XAxisSepSteps->text().toInt();  // no number reads as 0
    p.yAxisSepSteps = m_YAxisSepSteps->text().toInt();
    p.generalFontSize = static_cast<float>(m_GeneralFontSize->value());
    p.generalLineThickness = m_GeneralLineThickness->value();
    // Text that is no number gives size 0, which plot2DFontPointSize raises to its minimum of 4.
    p.titleFontSize = static_cast<float>(m_TitleFontSize->text().toInt());
    p.title = m_Title->text();
    p.showTitle = m_ShowTitle->isChecked();
    p.showXAxisLabel = m_ShowXAxis->isChecked();
    p.showYAxisLabel = m_ShowYAxis->isChecked();
    p.axesFontSize = m_AxesFontSize->text().toFloat();
    p.xAxisLabel = m_XAxisLabel->text();
    p.yAxisLabel = m_YAxisLabel->text();
    // Stored even without the lock, but plot2DYRange uses the limits only when the lock is set and
    // the maximum is above the minimum; otherwise the next drawing replaces them.
    p.yAxisMin = static_cast<float>(m_MinValueSpBx->value());
    p.yAxisMax = static_cast<float>(m_MaxValueSpBx->value());
    p.lockYAxisRange = m_LockMinMaxValue->isChecked();
    p.showHorizontalLines = m_ShowHorizontalLines->isChecked();

    // The plot's curve count may differ from the one init() saw; the smaller count keeps both the
    // working lists and the plot's arrays within bounds.
    const int n = std::min(nrOfCurves, p.usableCurveCount());
    p.curveNames = curveNameList.mid(0, n);
    if (static_cast<int>(p.ShowSelectedCurves.size()) < n)
        p.ShowSelectedCurves.resize(n);
    // The lists may be shorter than the curve count, as init() allows too. They are only ever
    // lengthened here, so the writes below stay inside them.
    for (auto* list : {&p.ShowCurveProperty, &p.ShowCurveLine, &p.ShowCurveSymbol, &p.ShowErrorBars})
        if (static_cast<int>(list->size()) < n)
            list->resize(n, 0);
    // Packs the numbers of the shown curves at the front, in rising order: flags 1, 0, 1 give 0,
    // 2. Entries behind them keep their old content.
    int shown = 0;
    for (int c = 0; c < n; ++c)
        if (showCurveFlags[c])
            p.ShowSelectedCurves[shown++] = c;
    for (int c = 0; c < n; ++c) {
        p.ShowCurveProperty[c] = showCurveFlags[c] != 0;
        p.ShowCurveLine[c] = enableLineFlags[c] != 0;
        p.ShowCurveSymbol[c] = enableSymbolFlags[c] != 0;
        p.ShowErrorBars[c] = enableErrorBarsFlags[c] != 0;
        p.TimeCourseColorR[c] = lineColors[3 * c];
        p.TimeCourseColorG[c] = lineColors[3 * c + 1];
        p.TimeCourseColorB[c] = lineColors[3 * c + 2];
        p.m_SymbolColorR[c] = symbolColors[3 * c];
        p.m_SymbolColorG[c] = symbolColors[3 * c + 1];
        p.m_SymbolColorB[c] = symbolColors[3 * c + 2];
        p.StdDevErrColorR[c] = barsColors[3 * c];
        p.StdDevErrColorG[c] = barsColors[3 * c + 1];
        p.StdDevErrColorB[c] = barsColors[3 * c + 2];
        p.TimeCourseThick[c] = lineSizes[c];
        p.m_SymbolSize[c] = symbolSizes[c];
        p.StdDevErrThick[c] = barsSizes[c];
    }
}

int Plot2DOptionsDlg::currentCurve() const
{
    const int row = m_CurvePropertyList->currentRow();
    // Gives -1 when no row is selected, which the storing slots take as nothing to do.
    return row >= 0 && row < nrOfCurves ? row : -1;
}

void Plot2DOptionsDlg::slotItemHighlightedInCurveList(int index)
{
    // The list reports row -1 when it has no current item.
    if (index != -1)
        setItemProperties(index);
}

void Plot2DOptionsDlg::slotCurveListDoubleClicked(QListWidgetItem*)
{
    const int c = currentCurve();
    if (c < 0)
        return;
    InputRequest request;
    request.title = kCerebrixTitle;
    request.label = QStringLiteral("Enter a new curve name");
    request.text = curveNameList[c];
    // This call and leavingModalDlg() bracket the input box. The closing call comes before the
    // answer is looked at, so that cancelling cannot skip it.
    enteringModalDlg();
    const std::optional<QVariant> answer = runInputBoxOver(this, request);
    leavingModalDlg();
    const QString name = answer ? answer->toString() : QString();
    // Cancelling and confirming an empty text both keep the old name.
    if (name.isEmpty())
        return;
    // The name is kept twice: applyToPlot() takes it from curveNameList, while the list item is
    // only what the user sees.
    curveNameList[c] = name;
    m_CurvePropertyList->item(c)->setText(name);
}

// Stores into the curve selected at the time of the click; without a selection the click has no
// effect on the lists.
void Plot2DOptionsDlg::storeFlag(QVector<int>& list, const QCheckBox* box)
{
    const int c = currentCurve();
    if (c >= 0)
        list[c] = box->isChecked() ? 1 : 0;
}

// Finds the entry as stride * curve + offset. Green of curve 2 has stride 3 and offset 1, hence
// index 7; sizes use stride 1 and offset 0, so the index is the curve itself.
void Plot2DOptionsDlg::storeValue(QVector<int>& list, int offset, int stride, int value)
{
    const int c = currentCurve();
    if (c >= 0)
        list[stride * c + offset] = value;
}

void Plot2DOptionsDlg::slotClickedShowCurve() { storeFlag(showCurveFlags, m_ShowCurve); }
void Plot2DOptionsDlg::slotClickedEnableLine() { storeFlag(enableLineFlags, m_EnableLine); }
void Plot2DOptionsDlg::slotClickedEnableSymbol() { storeFlag(enableSymbolFlags, m_EnableSymbol); }
void Plot2DOptionsDlg::slotClickedEnableErrorBars() { storeFlag(enableErrorBarsFlags, m_EnableErrorBars); }
// The offsets 0, 1 and 2 stand for red, green and blue and must match the order in which init()
// fills the lists and applyToPlot() reads them.
void Plot2DOptionsDlg::slotChangedLineColorR(int v) { storeValue(lineColors, 0, 3, v); }
void Plot2DOptionsDlg::slotChangedLineColorG(int v) { storeValue(lineColors, 1, 3, v); }
void Plot2DOptionsDlg::slotChangedLineColorB(int v) { storeValue(lineColors, 2, 3, v); }
void Plot2DOptionsDlg::slotChangedSymbolColorR(int v) { storeValue(symbolColors, 0, 3, v); }
void Plot2DOptionsDlg::slotChangedSymbolColorG(int v) { storeValue(symbolColors, 1, 3, v); }
void Plot2DOptionsDlg::slotChangedSymbolColorB(int v) { storeValue(symbolColors, 2, 3, v); }
void Plot2DOptionsDlg::slotChangedBarsColorR(int v) { storeValue(barsColors, 0, 3, v); }
void Plot2DOptionsDlg::slotChangedBarsColorG(int v) { storeValue(barsColors, 1, 3, v); }
void Plot2DOptionsDlg::slotChangedBarsColorB(int v) { storeValue(barsColors, 2, 3, v); }
void Plot2DOptionsDlg::slotChangedLineSize(int v) { storeValue(lineSizes, 0, 1, v); }
void Plot2DOptionsDlg::slotChangedSymbolSize(int v) { storeValue(symbolSizes, 0, 1, v); }
void Plot2DOptionsDlg::slotChangedBarsSize(int v) { storeValue(barsSizes, 0, 1, v); }

void Plot2DOptionsDlg::slotOverPlotMode()
{
    // The two mode boxes act as a pair of which exactly one is on. Clicking a box that is already
    // checked unchecks it, so it is set again here instead of leaving both off.
    m_OverPlotMode->setChecked(true);
    m_HorizontalPlotMode->setChecked(false);
}

void Plot2DOptionsDlg::slotHorizontalPlotMode()
{
    m_OverPlotMode->setChecked(false);
    m_HorizontalPlotMode->setChecked(true);
}

void Plot2DOptionsDlg::slotLoadData()
{
    // Nothing is loaded here: the dialog notes the request and closes as accepted, and whoever ran
    // it has to look at the flag afterwards.
    loadDataRequested = true;
    accept();
}

void Plot2DOptionsDlg::slotAddData()
{
    addDataRequested = true;
    accept();
}

void Plot2DOptionsDlg::slotShowDataTable()
{
    // The table is opened from the plot's own data, and the dialog closes as accepted whether or
    // not a plot is attached.
    if (plotDlg)
        plotDlg->showDataTable();
    accept();
}

void Plot2DOptionsDlg::slotSaveData()
{
    QString name = chooseSaveFileName(this, QStringLiteral("Save DAT File"), getCurrentDir(),
                                      QStringLiteral("Plot values (*.dat)"));
    // An empty name means the file choice was cancelled. The plot is checked after the file dialog
    // has returned, directly before it is used.
    if (name.isEmpty() || !plotDlg)
        return;
    // Any other extension is kept and extended: run.txt becomes run.txt.dat.
    if (getExtension(name) != QLatin1String("dat"))
        name += QStringLiteral(".dat");
    // Writes the plot as it stands, without edits that applyToPlot() has not yet transferred.
    // Unlike the load and add slots, this one leaves the dialog open.
    plotDlg->savePlotData(name);
}
