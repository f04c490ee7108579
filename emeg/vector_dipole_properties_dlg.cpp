/*
 * Edits the records of one table, dipoles or unfolding vectors, directly in place while the dialog
 * is open. The selection box picks a record, whose rounded values fill the other boxes; a change
 * in one of those goes straight into the record and redraws the view. Because edits take effect at
 * once, the run function takes a copy of the table beforehand and reads it back if the dialog is
 * not accepted. It has to set the mode and the view before the first values are shown.
 */
#include "emeg/vector_dipole_properties_dlg.h"

#include "app/cerebrix_zn.h"
#include "emeg/dipole_geometry.h"
#include "emeg/dipole_tables.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/view/cxzn_opengl_view.h"
#include "foundation/dialog_watch.h"

VectorDipolePropertiesDlg::VectorDipolePropertiesDlg(QWidget* parent, const char* name, bool modal,
                                                     Qt::WindowFlags flags)
    : VectorDipolePropertiesDlgBase(parent, name, modal, flags)
{
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    for (QSpinBox* box : {DipolePosXSpBx, DipolePosYSpBx, DipolePosZSpBx, DipoleOriXSpBx, DipoleOriYSpBx,
                          DipoleOriZSpBx, DipoleColorR, DipoleColorG, DipoleColorB})
        connect(box, &QSpinBox::valueChanged, this, &VectorDipolePropertiesDlg::updateValues);
    connect(SelectedDipoleSpBx, &QSpinBox::valueChanged, this, &VectorDipolePropertiesDlg::changedDipole);
    connect(LoadDipolesBtn, &QPushButton::clicked, this, &VectorDipolePropertiesDlg::loadDipoles);
    connect(SaveDipolesBtn, &QPushButton::clicked, this, &VectorDipolePropertiesDlg::saveDipoles);
}

std::vector<DipoleRecord>* VectorDipolePropertiesDlg::table() const
{
    if (!view)
        return nullptr;
    DipoleTables& t = view->dipoleTables();
    return vectorMode ? &t.unfoldingVectors : &t.dipoles;
}

// The box counts from 1 and the table from 0, so 3 selects index 2. Null comes back without a view
// and for an index outside the table, as with an empty one. The pointer holds until the table is
// resized or replaced, so it is fetched anew for each use.
DipoleRecord* VectorDipolePropertiesDlg::selected() const
{
    std::vector<DipoleRecord>* records = table();
    const int k = SelectedDipoleSpBx->value() - 1;
    return records && k >= 0 && k < int(records->size()) ? &(*records)[size_t(k)] : nullptr;
}

void VectorDipolePropertiesDlg::setValues()
{
    const DipoleRecord* d = selected();
    if (!d)
        return;
    const std::pair<QSpinBox*, int> values[] = {
        {DipolePosXSpBx, roundHalfUp(d->position.x)},    {DipolePosYSpBx, roundHalfUp(d->position.y)},
        {DipolePosZSpBx, roundHalfUp(d->position.z)},    {DipoleOriXSpBx, roundHalfUp(d->orientation.x)},
        {DipoleOriYSpBx, roundHalfUp(d->orientation.y)}, {DipoleOriZSpBx, roundHalfUp(d->orientation.z)},
        {DipoleColorR, d->red},                      {DipoleColorG, d->green},
        {DipoleColorB, d->blue}};
    // Set silently, because a change signal would reach updateValues and write the rounded number
    // back: 12.4 is shown as 12 and would become 12.0.
    for (const auto& [box, value] : values)
        setValueSilently(box, value);
}

void VectorDipolePropertiesDlg::updateValues()
{
    DipoleRecord* d = selected();
    if (!d)
        return;
    // Only the edited component changes: the others keep their fractions.
    const QObject* edited = sender();
    // Called from a box's signal, this takes over that one box; called directly, with no sender,
    // it takes them all.
    auto take = [edited](QSpinBox* box, float& field) {
        if (!edited || edited == box)
            field = float(box->value());
    };
    auto takeInt = [edited](QSpinBox* box, int& field) {
        if (!edited || edited == box)
            field = box->value();
    };
    take(DipolePosXSpBx, d->position.x);
    take(DipolePosYSpBx, d->position.y);
    take(DipolePosZSpBx, d->position.z);
    take(DipoleOriXSpBx, d->orientation.x);
    take(DipoleOriYSpBx, d->orientation.y);
    take(DipoleOriZSpBx, d->orientation.z);
    takeInt(DipoleColorR, d->red);
    takeInt(DipoleColorG, d->green);
    takeInt(DipoleColorB, d->blue);
    view->refreshWindow();
}

void VectorDipolePropertiesDlg::changedDipole()
{
    setValues();
}

void VectorDipolePropertiesDlg::showCount()
{
    const int n = table() ? int(table()->size()) : 0;
    NrOfDipolesEd->setText(QString::number(n));
    // Changing the range or value would otherwise trigger changedDipole; the callers run setValues
    // themselves afterwards. An empty table gives the range 1 to 1, where selected() returns null.
    const QSignalBlocker block(SelectedDipoleSpBx);
    SelectedDipoleSpBx->setRange(1, std::max(1, n));
    SelectedDipoleSpBx->setValue(1);
}

void VectorDipolePropertiesDlg::loadDipoles()
{
    if (!view)
        return;
    const QString name = vectorMode ? chooseOpenFileName(this, QStringLiteral("Load UVC File"), getCurrentDir(),
                                                         QStringLiteral("Unfolding vector files (*.uvc)"))
                                    : chooseOpenFileName(this, QStringLiteral("Open DPL File"), getCurrentDir(),
                                                         QStringLiteral("Dipole files (*.dpl)"));
    if (name.isEmpty())
        return;
    // The view's readers show their own messages on failure, so the dialog just keeps its present
    // values.
    const bool read = vectorMode ? view->readUnfoldingVectorFile(name) : view->readDipoleFile(name);
    if (!read)
        return;
    showCount();
    setValues();
    view->refreshWindow();
}

void VectorDipolePropertiesDlg::saveDipoles()
{
    if (!view)
        return;
    enteringModalDlg();
    QString name = vectorMode ? chooseSaveFileName(this, QStringLiteral("Save UVC File"), getCurrentDir(),
                                                   QStringLiteral("Unfolding vector files (*.uvc)"))
                              : chooseSaveFileName(this, QStringLiteral("Save DPL File"), getCurrentDir(),
                                                   QStringLiteral("Dipole files (*.dpl)"));
    leavingModalDlg();
    if (name.isEmpty()) {
        view->refreshWindow();
        return;
    }
    const QString extension = vectorMode ? QStringLiteral("uvc") : QStringLiteral("dpl");
    // "a.DPL" is kept as it is, while "a.txt" becomes "a.txt.dpl": the extension is added, not
    // exchanged.
    if (getExtension(name).toLower() != extension)
        name += QLatin1Char('.') + extension;
    if (vectorMode)
        view->writeUnfoldingVectorFile(name);
    else
        view->writeDipoleFile(name);
}

void runVectorDipolePropertiesDlg(CXZNOpenGLView& view, bool vectorMode)
{
    auto* dlg = new VectorDipolePropertiesDlg(cxznMainWnd(), "VectorDipolePropertiesDlg", true);
    if (vectorMode) {
        dlg->setWindowTitle(QStringLiteral(" Unfolding Vector Properties"));
        dlg->VectorInfoGrpBx->setTitle(QStringLiteral("Unfolding vector properties"));
        dlg->NrOfVectorsLbl->setText(QStringLiteral("Nr of vectors:"));
        dlg->SelectedDipoleLbl->setText(QStringLiteral("Selected vector:"));
    } else {
        dlg->setWindowTitle(QStringLiteral(" Dipole Properties"));
        dlg->VectorInfoGrpBx->setTitle(QStringLiteral("Dipole properties"));
        dlg->NrOfVectorsLbl->setText(QStringLiteral("Nr of dipoles:"));
        dlg->SelectedDipoleLbl->setText(QStringLiteral("Selected dipole:"));
    }
    dlg->adjustSize();
    dlg->vectorMode = vectorMode;
    dlg->view = &view;
    // The view may be destroyed while the dialog runs, so it must not be touched afterwards until
    // this pointer has been checked.
    const QPointer<CXZNOpenGLView> guard(&view);
    // The dialog goes with its view (or with all its meshes): a table that is
    // gone is neither shown nor loaded or saved.
    bool letGo = false;
    // A negative index means that all meshes go. Using dlg as the context ends the connection with
    // the dialog, so the captured letGo is not written after this function returns.
    QObject::connect(&view, &CXZNOpenGLView::meshGoingAway, dlg, [dlg, &letGo](int meshIndex) {
        if (meshIndex < 0) {
            letGo = true;
            dlg->reject();
        }
    });
    dlg->showCount();
    dlg->setValues();
    // The undo copy; without a mesh there is nothing to copy or restore.
    QByteArray copy;
    QString why;
    const DipoleFileKind kind = vectorMode ? DipoleFileKind::UnfoldingVectors : DipoleFileKind::Dipoles;
    const bool copied = view.dipoleTables().write(kind, QString(), &copy, why);
    // The dialog may be deleted along with its parent during the run; the pointer is then null and
    // the delete below does nothing.
    const QPointer<QDialog> open(dlg);
    const DialogRun run = runDialogOver(*dlg, &view);
    const int result = run.result;
    delete open.data();
    if (!guard || letGo || run.holderGone)   // nothing to restore into
        return;
    if (result != QDialog::Accepted) {
        // An undo copy that could not be written is not read back. Restoring dipoles goes through
        // readDipoleFile, so it also moves the slices to the active dipole and repaints the balls.
        if (copied) {
            if (vectorMode)
                view.readUnfoldingVectorFile(QString(), &copy);
            else
                view.readDipoleFile(QString(), &copy);
        }
        return;
    }
    if (!vectorMode)
        return;
    // The regions hold ten directions and colours: later vectors have none.
    SurfaceScene& scene = view.scene();
    const std::vector<DipoleRecord>& vectors = view.dipoleTables().unfoldingVectors;
    // The loop stops at the shorter of the table and the number of regions.
    for (size_t k = 0; k < vectors.size() && k < size_t(kUnfoldingRegions); ++k) {
        // The y part changes its sign on the way back to the region: an orientation of (0.6, 0.8)
        // is stored as (0.6, -0.8), and z is dropped.
        scene.morphing.regionVectors[k] = {vectors[k].orientation.x, -vectors[k].orientation.y};
        scene.paint.setConcave(int(k), vectors[k].red, vectors[k].green, vectors[k].blue);
    }
}
