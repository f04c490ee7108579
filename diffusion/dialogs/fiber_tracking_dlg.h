#pragma once
// The modeless "Fiber Tracking And Rendering" tool window of a 3D view: the
// tracking parameters, the fibre display options and the next fibre group.
// One serves the application (the main window keeps it); it is a child of
// the 3D view that made it and writes that view's fibre store. While it is
// open, every pick in the 3D view and every cross point of the slice view is
// tracked at once (CXZNOpenGLView::callTrackFibersDlg).
//
//   view->callTrackFibersDlg();   // opens and arms; the next call tracks

#include <QColor>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class CerebrixZnDoc;
class CXZNOpenGLView;
class QAbstractButton;
class QCloseEvent;
struct FiberTrackingSettings;
namespace Ui {
class FiberTrackingDlg;
}

// What runs one tracking call; tests replace it with a recorder.
using FiberTracker = std::function<void(CerebrixZnDoc& doc, const FiberTrackingSettings& settings, int voiIndex,
                                        const unsigned char* mask, int dimX, int dimY, int dimZ)>;
FiberTracker& fiberTracker();
// The document's trackFibers with the settings' values.
void runFiberTracking(CerebrixZnDoc& doc, const FiberTrackingSettings& settings, int voiIndex,
                      const unsigned char* mask = nullptr, int dimX = -1, int dimY = -1, int dimZ = -1);

// Two radio buttons that act as one switch: the partner takes the other state
// and the field the value of whichever is now checked.
void switchFiberDisplayPair(QAbstractButton* clicked, QAbstractButton* partner, int& field, int clickedValue,
                            int partnerValue);

class FiberTrackingDlg : public QDialog
{
    Q_OBJECT

public:
    explicit FiberTrackingDlg(QWidget* parent = nullptr);
    ~FiberTrackingDlg() override;

    void setView(CXZNOpenGLView* view, CerebrixZnDoc* doc);
    CXZNOpenGLView* view() const { return m_view; }
    Ui::FiberTrackingDlg& form() { return *m_ui; }
    // The widgets' tracking values, as the view stores them.
    FiberTrackingSettings settings() const;
    QString fiberGroupName() const;

public slots:
    void prepareDlg();
    void changeTrackingStepSize(double value);
    void changeTrackingInertia(double value);
    void changeTrackingSeedRange(double value);
    void changeTrackingSeedDensity(int value);
    void changeTrackingFAThreshold(double value);
    void changeTrackingProjectionThreshold(double value);
    void changeTrackingAngleThreshold(int value);
    void changedTrilinearInterpolation();
    void showFibers();
    void showFibersAsLines();
    void showFibersAsTubes();
    void useFiberGroupsColors();
    void useFiberElementsColors();
    void changeDefaultTubeThickness(double value);
    void startNewFiberGroup();
    void changedDefaultFiberGroupColor();
    void deleteAllFibers();
    void slotClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Both display caches stale, then a redraw.
    void displayChanged();

    std::unique_ptr<Ui::FiberTrackingDlg> m_ui;
    QPointer<CXZNOpenGLView> m_view;
    QPointer<CerebrixZnDoc> m_doc;
    QColor m_color;
};
