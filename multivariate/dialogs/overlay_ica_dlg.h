#pragma once
// The components of an anatomical document's ICA set: a list with marks,
// sorting by a measure, browsing, files, and the hand-over of the marked
// components to the anatomical view; the highlighted component's thresholds,
// colours, sign flip, fingerprint and time course.
//
//   auto* dlg = new OverlayICADlg(view);   // one per view, kept until the view goes
//   dlg->doc = doc; dlg->initDlg(); dlg->show();

#include "ui_overlay_ica_dlg.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>

#include <array>
#include <cstdint>
#include <vector>

class CerebrixZnDoc;
class QTreeWidgetItem;
class SimpleTimeCoursePlotDlg;

class OverlayICADlg : public QDialog, public Ui::OverlayICADlg
{
    Q_OBJECT

public:
    explicit OverlayICADlg(QWidget* parent = nullptr);
    ~OverlayICADlg() override;

    CerebrixZnDoc* doc = nullptr;
    QPointer<SimpleTimeCoursePlotDlg> timeCoursePlot;
    QString protocolFileName;
    int sortColumn = 0;
    std::vector<std::uint32_t> sortIndex;   // 1-based component numbers, ascending; empty: no sort
    QPixmap unmarkedIcon;
    QPixmap markedIcon;
    std::array<std::array<int, 3>, 4> editColors{};   // positive min, positive max, negative min, negative max


    int getIndexOfHighlightedItem(bool raw) const;
    void setIndexAsCurrentCMPItem(int row);
    // The component a row shows (the sort applied).
    int componentOfRow(int row) const;
    int markOfRow(int row) const;
    void setRowMark(int row, int mark);
    void updateICListParamColumns();
    void updateICList(bool resetMarks);
    void endSort();
    void showCMPValues(int c);
    void updateMinMaxColorBtns(int c);
    void setCMPValues();
    void checkStatValueThreshMinMax(int c);
    void updateProtocol(const QString& name);
    void showComponentTimeCourse();

public slots:
    void initDlg();
    void loadICA();
    void saveICA();
    void addICA();
    void slotUpdateVMR();
    void selectedColumnForSorting(int index);
    void slotOptions() {}
    void TimeCoursePlotHasBeenDestroyed();

protected slots:
    void slotClickedICView(QTreeWidgetItem* clickedItem, int column);
    void selectOneComponent(int ic);
    void clickedShowPositive();
    void clickedShowNegative();
    void clickedInterpolate();
    void flipComponentsValues();
    void slotICFingerprint();
    void clickedShowTimeCourses();
    void clickedBrowseProtocolBtn();
    void slotSetFloatSpinBoxValue(double);
    void slotChangeColorPosMin();
    void slotChangeColorPosMax();
    void slotChangeColorNegMin();
    void slotChangeColorNegMax();
    void slotUseColorOfIC();
    void slotUseOverlayLUT();
    void clickedTwoSetCoding() {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changeColor(int which, QToolButton* button);
    void chooseColorSource(bool own);
};
