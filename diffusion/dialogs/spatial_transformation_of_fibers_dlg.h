#pragma once
// The modal "Spatial Transformation of Fibers" dialog of a 3D view: moves,
// turns and scales all fibres about a new origin (forward or backward), maps
// them between AC-PC and Talairach space with the document's landmarks,
// burns them into the anatomical volume, and keeps the values in TRF files.
// Its X, Y and Z columns show internal z, x and y for fibres in internal
// coordinates. The view's spatialTransformationOfFibers runs it.

#include "emeg/fibres/fiber_selection.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>

class CXZNOpenGLView;
namespace Ui {
class SpatialTransformationOfFibersDlg;
}

// What Apply or OK asks for, in internal x, y, z.
struct FiberTransformRequest
{
    FiberTransformation transformation;
    std::array<float, 3> newOrigin{128, 128, 128};
    bool backward = false;
    bool sameAs(const FiberTransformRequest& o) const;
};

class SpatialTransformationOfFibersDlg : public QDialog
{
    Q_OBJECT

public:
    explicit SpatialTransformationOfFibersDlg(QWidget* parent = nullptr);
    ~SpatialTransformationOfFibersDlg() override;

    // The view served; the Talairach and TRF buttons need its document.
    void setView(CXZNOpenGLView* view);
    Ui::SpatialTransformationOfFibersDlg& form() { return *m_ui; }
    // Identity rows, the view's fibre origin, the new origin 128.
    void fillFromView();
    FiberTransformRequest request() const;
    bool fibersProjected() const { return m_fibersProjected; }
    // OK: the boxes' request unless Apply already ran exactly that one.
    void applyOnAccept();

public slots:
    void slotApplyTransformation();
    void slotResetTransformationMatrix();
    void slotLoadTRF();
    void slotSaveTRF();
    void slotACPCToTAL();
    void slotUndoTAL();
    void slotProjectFibersIntoVMR();

private:
    bool run(const FiberTransformRequest& r);
    void mapTalairach(bool toTalairach);

    std::unique_ptr<Ui::SpatialTransformationOfFibersDlg> m_ui;
    QPointer<CXZNOpenGLView> m_view;
    bool m_fibersProjected = false;
    std::optional<FiberTransformRequest> m_lastApplied;
};
