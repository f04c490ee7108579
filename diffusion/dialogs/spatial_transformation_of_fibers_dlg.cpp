/*
 * Turns the dialog's text boxes into a fibre transformation request, runs it on the view's fibres,
 * and exchanges the same values with TRF files through the document. Apply and OK both go through
 * request() and run(); run() remembers the last request that succeeded, which lets OK skip one
 * already carried out. The column order of the boxes differs from the internal axes, so request()
 * and fillFromView convert with the fibres' coordinate type. The Talairach mapping and the
 * projection into the volume act at once and close the dialog as rejected, so that the boxes are
 * not applied on top.
 */
#include "diffusion/dialogs/spatial_transformation_of_fibers_dlg.h"

#include "diffusion/dialogs/fiber_dialog_values.h"
#include "diffusion/fiber_talairach.h"
#include "document/cerebrix_zn_doc.h"
#include "emeg/fibres/fiber_store.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/string_helpers.h"
#include "surface/view/cxzn_opengl_view.h"
#include "ui_spatial_transformation_of_fibers_dlg.h"

namespace {

std::array<float, 3> numbers(const QLineEdit* x, const QLineEdit* y, const QLineEdit* z)
{
    return {fiberNumberFromText(x->text()), fiberNumberFromText(y->text()), fiberNumberFromText(z->text())};
}

void showValues(const std::array<float, 3>& v, QLineEdit* x, QLineEdit* y, QLineEdit* z)
{
    x->setText(strfromfloat(v[0], 3));
    y->setText(strfromfloat(v[1], 3));
    z->setText(strfromfloat(v[2], 3));
}

}  // namespace

// Compares floats exactly, without a tolerance. That suits values parsed from the same box texts,
// which come out identical as long as neither the texts nor the coordinate type change.
bool FiberTransformRequest::sameAs(const FiberTransformRequest& o) const
{
    return transformation.translation == o.transformation.translation &&
           transformation.rotation == o.transformation.rotation && transformation.scale == o.transformation.scale &&
           newOrigin == o.newOrigin && backward == o.backward;
}

SpatialTransformationOfFibersDlg::SpatialTransformationOfFibersDlg(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::SpatialTransformationOfFibersDlg>())
{
    m_ui->setupUi(this);
    connect(m_ui->ResetBtn, &QPushButton::clicked, this, &SpatialTransformationOfFibersDlg::slotResetTransformationMatrix);
    connect(m_ui->ApplyBtn, &QPushButton::clicked, this, &SpatialTransformationOfFibersDlg::slotApplyTransformation);
    connect(m_ui->ACPC2TALBtn, &QPushButton::clicked, this, &SpatialTransformationOfFibersDlg::slotACPCToTAL);
    connect(m_ui->UnTALBtn, &QPushButton::clicked, this, &SpatialTransformationOfFibersDlg::slotUndoTAL);
    connect(m_ui->ProjectFibersIntoVMRBtn, &QPushButton::clicked, this,
            &SpatialTransformationOfFibersDlg::slotProjectFibersIntoVMR);
    connect(m_ui->LoadTRFBtn, &QPushButton::clicked, this, &SpatialTransformationOfFibersDlg::slotLoadTRF);
    connect(m_ui->SaveTRFBtn, &QPushButton::clicked, this, &SpatialTransformationOfFibersDlg::slotSaveTRF);
    connect(m_ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    // Starts with the five buttons that need a document disabled, until a view with one is set.
    setView(nullptr);
}

SpatialTransformationOfFibersDlg::~SpatialTransformationOfFibersDlg() = default;

void SpatialTransformationOfFibersDlg::setView(CXZNOpenGLView* view)
{
    m_view = view;
    const bool withDoc = view && view->associatedDoc();
    for (QPushButton* b : {m_ui->ACPC2TALBtn, m_ui->UnTALBtn, m_ui->LoadTRFBtn, m_ui->SaveTRFBtn,
                           m_ui->ProjectFibersIntoVMRBtn})
        b->setEnabled(withDoc);
}

void SpatialTransformationOfFibersDlg::fillFromView()
{
    // Comes before the view test, so the transformation rows hold the identity even when there is
    // no view.
    slotResetTransformationMatrix();
    if (!m_view)
        return;
    const FiberStore& store = m_view->fibers();
    const std::array<float, 3> o = fiberAxesToColumns(store.fibersOrigin, store.fiberCoordsType, true);
    // Array index is the column: column X is the box named Z, column Y the one named X, column Z
    // the one named Y. request() reads the boxes in the same order, and the two must change
    // together.
    QLineEdit* origin[3] = {m_ui->OriginZEd, m_ui->OriginXEd, m_ui->OriginYEd};
    QLineEdit* next[3] = {m_ui->NewOriginZEd, m_ui->NewOriginXEd, m_ui->NewOriginYEd};
    for (int i = 0; i < 3; ++i) {
        origin[i]->setText(QString::number(double(o[size_t(i)]), 'g', 6));
        next[i]->setText(QStringLiteral("128"));
    }
}

FiberTransformRequest SpatialTransformationOfFibersDlg::request() const
{
    // The view pointer can be null, and then type 2 is used so that a request can still be built;
    // run() refuses it afterwards.
    const int type = m_view ? m_view->fibers().fiberCoordsType : 2;
    const Ui::SpatialTransformationOfFibersDlg& u = *m_ui;
    FiberTransformRequest r;
    // Columns X, Y, Z hold the boxes named z, x, y.
    r.transformation.translation = fiberColumnsToAxes(numbers(u.m_RealShiftZ, u.m_RealShiftX, u.m_RealShiftY), type);
    r.transformation.rotation = fiberColumnsToAxes(numbers(u.m_RealRotZ, u.m_RealRotX, u.m_RealRotY), type);
    r.transformation.scale = fiberColumnsToAxes(numbers(u.m_RealScaleZ, u.m_RealScaleX, u.m_RealScaleY), type);
    // The new origin is converted with the extra flag set, as the fibre origin is in fillFromView;
    // shift, rotation and scale are converted without it.
    r.newOrigin = fiberColumnsToAxes(numbers(u.NewOriginZEd, u.NewOriginXEd, u.NewOriginYEd), type, true);
    r.backward = u.m_ApplyMatrixBackward->isChecked();
    return r;
}

// Returns true once the fibres were transformed. The rotation order comes from the view's scene,
// where slotLoadTRF may have put the order of a loaded file.
bool SpatialTransformationOfFibersDlg::run(const FiberTransformRequest& r)
{
    if (!m_view)
        return false;
    if (!requestFiberTransformation(m_view->fibers(), r.transformation, r.newOrigin, r.backward,
                                    m_view->scene().rotationOrder))
        return false;
    // Recorded after success only, so a request that failed is tried again by OK.
    m_lastApplied = r;
    m_view->refreshWindow();
    return true;
}

void SpatialTransformationOfFibersDlg::slotApplyTransformation()
{
    // No comparison with the last request here: pressing Apply twice runs the same transformation
    // twice.
    run(request());
}

void SpatialTransformationOfFibersDlg::applyOnAccept()
{
    const FiberTransformRequest r = request();
    // Apply followed by OK with unchanged boxes runs once. Just the latest request is remembered:
    // after applying A and then B, setting the boxes back to A and pressing OK runs A again.
    if (m_lastApplied && m_lastApplied->sameAs(r))
        return;   // Apply already moved the fibres this way
    run(r);
}

// Sets shifts and rotations to 0 and scales to 1, the identity. The new origin and the backward
// option keep their values.
void SpatialTransformationOfFibersDlg::slotResetTransformationMatrix()
{
    const Ui::SpatialTransformationOfFibersDlg& u = *m_ui;
    for (QLineEdit* e : {u.m_RealShiftX, u.m_RealShiftY, u.m_RealShiftZ, u.m_RealRotX, u.m_RealRotY, u.m_RealRotZ})
        e->setText(QStringLiteral("0"));
    for (QLineEdit* e : {u.m_RealScaleX, u.m_RealScaleY, u.m_RealScaleZ})
        e->setText(QStringLiteral("1"));
}

void SpatialTransformationOfFibersDlg::slotLoadTRF()
{
    CerebrixZnDoc* doc = m_view ? m_view->associatedDoc() : nullptr;
    if (!doc)
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("Open TRF File"), getCurrentDir(),
                                            QStringLiteral("3D transformation files (*.trf)"));
    if (name.isEmpty())
        return;
    // The document's own transformation is kept whatever the file holds.
    const TrfTransformation kept = *doc;
    // The document serves as the TRF reader: the call fills its TrfTransformation part, which is
    // copied out as loaded before the saved values go back. Swapping the next two steps would lose
    // what was read.
    const bool read = doc->loadTransformation(name, false, true);
    const TrfTransformation loaded = *doc;
    // The cast to the base restricts the assignment to the transformation part; the rest of the
    // document is untouched.
    static_cast<TrfTransformation&>(*doc) = kept;
    if (!read)
        return;   // boxes and view as they were
    SurfaceScene& scene = m_view->scene();
    SurfaceTransformation& t = scene.storedTransformation;
    // The file's values also become the scene's stored transformation, not just box texts, and its
    // rotation order is what a later Apply uses.
    t.translation = {loaded.translationX, loaded.translationY, loaded.translationZ};
    t.rotation = {loaded.rotationX, loaded.rotationY, loaded.rotationZ};
    // A scale given as field of view is relative to 256, so 256 becomes factor 1 and 128 becomes
    // 0.5. Other files hold plain factors and are divided by 1.
    const float fov = loaded.scaleAsFoV ? 256.0f : 1.0f;
    t.scale = {loaded.scaleX / fov, loaded.scaleY / fov, loaded.scaleZ / fov};
    scene.rotationOrder = loaded.orderOfRotations;
    // The message informs but does not stop the load; the boxes are still filled below.
    if (loaded.transformationType == 1)
        showWarningMessageBox(QStringLiteral("INFO: The loaded transformation parameters are from a FMR-VMR "
                                             "coregistration.\nThese transformations are not possible in the surface "
                                             "module."));
    Ui::SpatialTransformationOfFibersDlg& u = *m_ui;
    // TRF values go to the boxes of the same letter, without the column reordering of request().
    // slotSaveTRF reads them back the same way.
    showValues(t.translation, u.m_RealShiftX, u.m_RealShiftY, u.m_RealShiftZ);
    showValues(t.rotation, u.m_RealRotX, u.m_RealRotY, u.m_RealRotZ);
    showValues(t.scale, u.m_RealScaleX, u.m_RealScaleY, u.m_RealScaleZ);
}

void SpatialTransformationOfFibersDlg::slotSaveTRF()
{
    CerebrixZnDoc* doc = m_view ? m_view->associatedDoc() : nullptr;
    if (!doc)
        return;
    QString name = chooseSaveFileName(this, QStringLiteral("Save TRF File"), getCurrentDir(),
                                      QStringLiteral("3D transformation files (*.trf)"));
    if (name.isEmpty())
        return;
    // The extension is appended, not exchanged: "shift" becomes "shift.trf" and "shift.txt"
    // becomes "shift.txt.trf".
    if (getExtension(name) != QLatin1String("trf"))
        name += QStringLiteral(".trf");
    // Saving borrows the document as loading does: its own values are set aside, the boxes' values
    // are written through it, and its own are put back whether or not the file was saved.
    const TrfTransformation kept = *doc;
    const Ui::SpatialTransformationOfFibersDlg& u = *m_ui;
    const auto t = numbers(u.m_RealShiftX, u.m_RealShiftY, u.m_RealShiftZ);
    const auto r = numbers(u.m_RealRotX, u.m_RealRotY, u.m_RealRotZ);
    const auto s = numbers(u.m_RealScaleX, u.m_RealScaleY, u.m_RealScaleZ);
    doc->translationX = t[0], doc->translationY = t[1], doc->translationZ = t[2];
    doc->rotationX = r[0], doc->rotationY = r[1], doc->rotationZ = r[2];
    doc->scaleX = s[0], doc->scaleY = s[1], doc->scaleZ = s[2];
    doc->orderOfRotations = m_view->scene().rotationOrder;
    doc->transformationType = 2;
    // The boxes hold plain factors, so a file loaded with a field of view of 256 is shown as 1 and
    // saved as 1.
    doc->scaleAsFoV = false;
    doc->saveTransformation(name, false, true);
    static_cast<TrfTransformation&>(*doc) = kept;
}

// Both directions share this path. On failure the reason is shown and the dialog stays open; on
// success it closes through reject(), so the result does not ask for the boxes' transformation as
// well.
void SpatialTransformationOfFibersDlg::mapTalairach(bool toTalairach)
{
    CerebrixZnDoc* doc = m_view ? m_view->associatedDoc() : nullptr;
    if (!doc)
        return;
    QString why;
    FiberStore& store = m_view->fibers();
    const bool mapped = toTalairach ? fibersAcpcToTalairach(store, doc->landmarks(), why)
                                    : fibersTalairachToAcpc(store, doc->landmarks(), why);
    if (!mapped) {
        showWarningMessageBox(why);   // fibres unchanged; the dialog stays
        return;
    }
    reject();
}

void SpatialTransformationOfFibersDlg::slotACPCToTAL()
{
    mapTalairach(true);
}

void SpatialTransformationOfFibersDlg::slotUndoTAL()
{
    mapTalairach(false);
}

void SpatialTransformationOfFibersDlg::slotProjectFibersIntoVMR()
{
    if (!m_view || !m_view->associatedDoc())
        return;
    m_view->projectFibersIntoVMR();
    // Since this closes as rejected, just like Cancel, the flag is how the caller can tell the two
    // apart through fibersProjected().
    m_fibersProjected = true;
    reject();
}
