#pragma once
// The general curve plot window: up to 101 curves of float values, each with
// its own line, symbol and error-bar style, drawn over a common index axis
// (overlaid or one after another) or as a polar profile. Creators fill its
// public members (the Plot2DData record), call init(), size it and show it;
// it deletes itself when closed and emits Plot2DDestroyed() first, so owners
// hold it by QPointer. A left click opens the options dialog, a right click a
// menu with the options and a snapshot.
//
//   auto* plot = new Plot2DDlg(mainWindow);
//   plot->NrOfCurves = 1; plot->NrOfCurveDataPoints[0] = n; plot->totalNrOfDataPoints = n;
//   plot->curveValues = {values};
//   plot->init(); plot->resize(500, 300); plot->show();

#include "plots/plot2d_data.h"
#include "ui_plot2d_dlg.h"

#include <QDialog>

#include <memory>

class QMenu;
class RenderArea;
class DataTableDlg;

class Plot2DDlg : public QDialog, public Plot2DData, public Ui::Plot2DDlg
{
    Q_OBJECT

public:
    explicit Plot2DDlg(QWidget* parent = nullptr);
    ~Plot2DDlg() override;

    void drawCurves();
    void createContextMenu();
    QMenu* currentContextMenu() const { return contextMenu.get(); }
    void savePlotSnapshot(QString fileName);
    // Opens the values as a table window; null when there are no curves.
    DataTableDlg* showDataTable();
    // The plot file: writes the curves; asks for a file and appends its
    // curves; asks for a file and replaces the curves by its curves.
    bool savePlotData(const QString& fileName);
    bool addPlotData();
    bool loadPlotData();

    RenderArea* renderArea = nullptr;

signals:
    void Plot2DDestroyed();

public slots:
    void init();
    void slotShowOptionsDlg();
    void slotSavePlotSnapshot();
    void destroy() {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    std::unique_ptr<QMenu> contextMenu;
};
