/*
 * Shows and edits the head landmarks of the followed 3D view, which owns the data; the dialog
 * holds only text and tick marks. A picked vertex goes into the vertex fields, and ticking a Set
 * box copies those fields into a landmark. Slots that change landmarks then refill the fields from
 * the view and redraw it, so the dialog shows what the view really holds. Without a view, these
 * slots and the refill return at once.
 */
#include "emeg/fiducials_dlg.h"

#include "emeg/dipole_tables.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/view/cxzn_opengl_view.h"

namespace {

// Six significant digits: 12.345678 becomes 12.3457. The Set boxes read this text back, so a
// landmark set from a picked vertex has the rounded value.
QString number(float v)
{
    return QString::number(double(v), 'g', 6);
}

// The fields are narrower than most numbers: the start (the leading digits)
// stays in view, not the end that setText would scroll to.
void showText(QLineEdit* field, const QString& text)
{
    field->setText(text);
    field->setCursorPosition(0);
}

}  // namespace

FiducialsDlg::FiducialsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : FiducialsDlgBase(parent, name, modal, flags)
{
    // Brings the layout up to date first, since the size hint on the next line is taken from it.
    layout()->activate();
    setFixedSize(minimumSizeHint());
    // setFixedSize has pinned the minimum and the maximum alike. Raising the maximum again leaves
    // the hint as the lower limit and lets the dialog grow, in width only up to 250.
    setMaximumSize(32000, 32000);
    setMaximumWidth(250);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(FitFiducialsBtn, &QPushButton::clicked, this, &FiducialsDlg::fitFiducials);
    connect(SetNasionOption, &QCheckBox::clicked, this, &FiducialsDlg::setNasion);
    connect(SetLeftPreauricularOption, &QCheckBox::clicked, this, &FiducialsDlg::setLeftPreauricularPoint);
    connect(SetRightPreauricularOption, &QCheckBox::clicked, this, &FiducialsDlg::setRightPreauricularPoint);
    connect(ResetBtn, &QPushButton::clicked, this, &FiducialsDlg::resetFiducials);
    connect(LoadMeshFiducialsBtn, &QPushButton::clicked, this, &FiducialsDlg::loadMeshFiducials);
    connect(SaveMeshFiducialsBtn, &QPushButton::clicked, this, &FiducialsDlg::saveMeshFiducials);
}

void FiducialsDlg::updateDlgVars()
{
    if (!view)
        return;
    const HeadFiducials& f = view->dipoleTables().fiducials;
    // One row per landmark, tying its fields and Set box together so that the loop treats all
    // three alike.
    const struct {
        Fiducial which;
        QLineEdit *x, *y, *z;
        QCheckBox* set;
    } rows[] = {
        {Fiducial::Nasion, NasionXEd, NasionYEd, NasionZEd, SetNasionOption},
        {Fiducial::LeftPreauricular, LeftPreauricularXEd, LeftPreauricularYEd, LeftPreauricularZEd,
         SetLeftPreauricularOption},
        {Fiducial::RightPreauricular, RightPreauricularXEd, RightPreauricularYEd, RightPreauricularZEd,
         SetRightPreauricularOption},
    };
    for (const auto& r : rows) {
        // A cleared landmark still has its old coordinates, so the flag decides whether the fields
        // show them or stay empty.
        const bool defined = f.isDefined(r.which);
        const C3dVector& p = f.point(r.which);
        showText(r.x, defined ? number(p.x) : QString());
        showText(r.y, defined ? number(p.y) : QString());
        showText(r.z, defined ? number(p.z) : QString());
        // setChecked emits no clicked signal, so refilling the boxes does not run the Set slots
        // again.
        r.set->setChecked(defined);
    }
}

// Needs no view. The text put here is what a Set box takes when it is ticked next.
void FiducialsDlg::showSelectedVertex(const C3dVector& p)
{
    showText(VertexXEd, number(p.x));
    showText(VertexYEd, number(p.y));
    showText(VertexZEd, number(p.z));
}

void FiducialsDlg::fitFiducials()
{
    if (!view)
        return;
    view->fitFiducials();
    // The dialog closes whatever came of the fit.
    close();
}

namespace {

// A Set box: ticked takes the selected-vertex fields (text that is no number gives 0), unticked clears.
void applySetBox(CXZNOpenGLView& view, Fiducial which, bool ticked, const FiducialsDlg& dlg)
{
    HeadFiducials& f = view.dipoleTables().fiducials;
    // The point comes from the text, so typed coordinates work as well as picked ones. Ticking a
    // box again takes what the vertex fields hold at that moment, not the coordinates the landmark
    // had before.
    if (ticked)
        f.set(which, C3dVector(dlg.VertexXEd->text().toFloat(), dlg.VertexYEd->text().toFloat(),
                               dlg.VertexZEd->text().toFloat()));
    else
        f.clear(which);
}

}  // namespace

void FiducialsDlg::setNasion()
{
    if (!view)
        return;
    // The click has already toggled the box, so isChecked gives the state the user wants.
    applySetBox(*view, Fiducial::Nasion, SetNasionOption->isChecked(), *this);
    updateDlgVars();
    view->refreshWindow();
}

void FiducialsDlg::setLeftPreauricularPoint()
{
    if (!view)
        return;
    applySetBox(*view, Fiducial::LeftPreauricular, SetLeftPreauricularOption->isChecked(), *this);
    updateDlgVars();
    view->refreshWindow();
}

void FiducialsDlg::setRightPreauricularPoint()
{
    if (!view)
        return;
    applySetBox(*view, Fiducial::RightPreauricular, SetRightPreauricularOption->isChecked(), *this);
    updateDlgVars();
    view->refreshWindow();
}

void FiducialsDlg::resetFiducials()
{
    if (!view)
        return;
    view->dipoleTables().fiducials.reset();
    updateDlgVars();
    view->refreshWindow();
}

void FiducialsDlg::loadMeshFiducials()
{
    if (!view)
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("Open FDP File"), getCurrentDir(),
                                            QStringLiteral("Mesh fiducial points (*.fdp)"));
    if (name.isEmpty())
        return;
    (void)view->loadMeshFiducialPoints(name);
    // Runs whether or not the load succeeded, so the fields match the view in either case.
    updateDlgVars();
    view->refreshWindow();
}

void FiducialsDlg::saveMeshFiducials()
{
    if (!view)
        return;
    enteringModalDlg();
    const QString name = chooseSaveFileName(this, QStringLiteral("Save FDP File"), getCurrentDir(),
                                            QStringLiteral("Mesh fiducial points (*.fdp)"));
    // Called before the test for an empty name, so that a cancelled choice also ends the modal
    // state begun above.
    leavingModalDlg();
    // A cancel has to be caught here, because fdpSaveName would turn the empty name into ".fdp".
    if (name.isEmpty())
        return;
    (void)view->saveMeshFiducialPoints(fdpSaveName(name));
}
