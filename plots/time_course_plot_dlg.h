#pragma once
// The time-course plot window: the mean time course of a region (rectangle
// of a functional slice, cluster of a VTC, patch of an MTC) against the
// protocol, with a reference time course and its correlation, percent axes,
// study switching, event-related averages, region GLM and exports. Creators
// fill the public record (TimeCoursePlotData), list the window in the
// document's TimeCourseWindows, show it and draw it; it deletes itself when
// closed and then removes its regions and renumbers the other windows.
//
//   auto* w = new TimeCoursePlotDlg(view);
//   w->document = doc; w->sourceKind = kTimeCourseSourceSlices;
//   w->addCurve(curve);                 // first curve fills the window
//   w->registerWithDocument();          // colours, list, protocol, caption
//   w->show(); w->updateRenderArea(true);

#include "plots/time_course_plot_data.h"
#include "protocols/averaging_front_ends.h"
#include "ui_time_course_plot_dlg.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QMenu;
class Plot2DDlg;
class RenderArea;
class ROIDetailsDlg;

class TimeCoursePlotDlg : public QDialog, public Ui::TimeCoursePlotDlg, public TimeCoursePlotData
{
    Q_OBJECT

public:
    explicit TimeCoursePlotDlg(QWidget* parent = nullptr);
    ~TimeCoursePlotDlg() override;

    // ---- Filling (creators) ----
    // Adds a region curve: the first refills the window, later ones need the
    // same length ("ERROR: RTCs have different number of time points!").
    // Updates the curve selector, the average box and the plot.
    bool addCurve(const TimeCourseRegionCurve& curve);
    // Lists the window in its document (colours by the windows already
    // listed), takes the reference file, study list, protocol and caption.
    void registerWithDocument();

    void setPlotROIColor(int scheme) { TimeCoursePlotData::setPlotROIColor(scheme); }
    void checkShowProtocol();
    void updateDlgCaption();

    // ---- Time courses of the plot ----
    void checkMultiVTCSpinBox();
    void updateSSMOptions();
    void getTimeCourseFromVTC();
    void getTimeCourseFromMTC();
    bool loadTimeCoursesOfRuns();
    void freeTimeCoursesOfRunsData();
    void freeSSMData();
    bool switchGLMVTC(const QString& vtcFile, bool redraw);
    bool switchGLMMTC(const QString& mtcFile, const QString& ssmFile, bool redraw);

    // ---- Protocol, averages, reference, region GLM ----
    void setProtocol();
    void setProtocolFromMesh(SurfaceMesh* mesh);
    void updateAVGPlot();
    void checkAVGPlot();
    void freeAVGData();
    bool computeCorrOfROITCWithRef();
    void saveDocDesignAndGLMVars();
    void restoreDocDesignAndGLMVars();

    // ---- Drawing ----
    void drawTimeCourse(bool onlyIfResized);
    void updateRenderArea(bool updateScreen);
    void repaintRenderArea();

    // ---- Saving ----
    // Empty name: asks for one. False when nothing was written.
    bool savePlotSnapshot(const QString& fileName);
    bool saveTCsAsRTCFile(const QString& fileName);
    bool saveTCsAsTXTFile(const QString& fileName);
    // The region report text (empty for mesh windows).
    QString roiDetailsText() const;

    // The region's mean time course of one run (FMR, VTC or MTC run of an
    // averaging definition) with the run's TR; false after its own message.
    bool regionTimeCourseOfRun(int run, const QString& file, AveragingRun& out);

    RenderArea* renderArea = nullptr;
    PlotAveragingRecord averaging;             // definition and runs of the averaging
    QPointer<Plot2DDlg> avgPlot;               // the average's curve plot window
    QPointer<ROIDetailsDlg> lastROIDetailsDlg; // the last report opened
    QMenu* currentContextMenu() const { return contextMenu.get(); }

public slots:
    void relaxFixedSizeLayout();
    void slotUpdatePlot();
    void slotUpdateAsFirstPlot();
    void clearPlot();
    void showProtocol();
    void showGrid();
    void slotToggleOptions();
    void slotDefineROI();
    void slotDefinePOI();
    void slotShowROIDetails();
    void slotSavePlotSnapshot();
    void slotInvokeROIGLMDlg();
    void slotSetEAVGFile();
    void slotEnableAVG();
    void slotSelectGLMVTC(int study);
    void slotSelectGLMVTCInComboBox(int index);
    void Plot2DHasBeenDestroyed();
    void slotToggleConditions();
    void slotSetRefTCFile();
    void slotEnableRefTC();
    void slotSaveTCsAsRTCFile();
    void slotSaveTCsAsTXTFile();
    void slotCallOptionsDlg();
    void slotUseSSMFile();
    void init();
    void destroy() {}

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void initVars() {}
    void buildContextMenu();
    bool pointerOverCanvas(const QPoint& windowPos) const;
    void selectConditionAt(int canvasX);
    void removeRegionsFromDocument();
    void leaveWindowLists();
    void setSpin(class QSpinBox* spin, int value);
    bool readAVGIntoWindow(Plot2DDlg& plot);
    bool averageIntoPlot(Plot2DDlg& plot);
    void copyDefinitionIntoFields();

    std::unique_ptr<QMenu> contextMenu;
};

// The document's open time-course windows, in the order they were made.
QList<TimeCoursePlotDlg*> openTimeCourseWindows(const CerebrixZnDoc& doc);
