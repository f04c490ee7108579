#pragma once
// The options dialog of the curve plot window: window-wide settings (plot
// mode, grid, fonts, title, colours, ticks, y range, axis labels) and, through
// the curve list, each curve's name, visibility and line, symbol and error-bar
// style; it also saves the plot file and asks for a table, load or append.
// Curve edits go to working lists; the window takes them only on OK.
//
//   Plot2DOptionsDlg dlg(mainWindow, "Plot2DOptionsDlg", true);
//   dlg.plotDlg = window; dlg.init(); dlg.fillFromPlot();
//   if (runDialogOver(dlg, window).accepted()) dlg.applyToPlot();

#include "foundation/form_dialog_base.h"
#include "ui_plot2d_options_dlg_base.h"

#include <QPointer>
#include <QStringList>
#include <QVector>

class Plot2DDlg;
class QListWidgetItem;

class Plot2DOptionsDlgBase : public FormDialogBase, public Ui::Plot2DOptionsDlgBase
{
    Q_OBJECT

public:
    Plot2DOptionsDlgBase(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void retranslateForm() override { retranslateUi(this); }
};

class Plot2DOptionsDlg : public Plot2DOptionsDlgBase
{
    Q_OBJECT

public:
    Plot2DOptionsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                     Qt::WindowFlags flags = Qt::WindowFlags());

    void init();
    void setItemProperties(int curve);
    // Fills the window-wide controls from plotDlg (after init).
    void fillFromPlot();
    // Writes the settings and the working lists back into plotDlg.
    void applyToPlot();

    QPointer<Plot2DDlg> plotDlg;
    int nrOfCurves = 0;
    bool segmentationInfosEnabled = false;
    QVector<int> showCurveFlags, enableLineFlags, enableSymbolFlags, enableErrorBarsFlags;
    QVector<int> lineColors, barsColors, symbolColors;
    QVector<int> lineSizes, symbolSizes, barsSizes;
    QStringList curveNameList;
    bool loadDataRequested = false;
    bool addDataRequested = false;

public slots:
    void slotItemHighlightedInCurveList(int index);
    void slotCurveListDoubleClicked(QListWidgetItem* item);
    void slotClickedShowCurve();
    void slotClickedEnableLine();
    void slotClickedEnableSymbol();
    void slotClickedEnableErrorBars();
    void slotChangedLineColorR(int value);
    void slotChangedLineColorG(int value);
    void slotChangedLineColorB(int value);
    void slotChangedSymbolColorR(int value);
    void slotChangedSymbolColorG(int value);
    void slotChangedSymbolColorB(int value);
    void slotChangedBarsColorR(int value);
    void slotChangedBarsColorG(int value);
    void slotChangedBarsColorB(int value);
    void slotChangedLineSize(int value);
    void slotChangedSymbolSize(int value);
    void slotChangedBarsSize(int value);
    void slotOverPlotMode();
    void slotHorizontalPlotMode();
    void slotLoadData();
    void slotAddData();
    void slotShowDataTable();
    void slotSaveData();

private:
    // The current curve, or -1 while the list has no current item.
    int currentCurve() const;
    void storeFlag(QVector<int>& list, const QCheckBox* box);
    void storeValue(QVector<int>& list, int offset, int stride, int value);
};
