/*
 * Edits the settings of the surface map highlighted in the maps dialog and runs operations on it.
 * Changes take two paths: the slots for thresholds, smoothing, cluster size and alignment act
 * while the dialog is open, whereas name, transparency, type and degrees of freedom are written by
 * the runner after OK. The runner sets the mesh and map index after construction, and the slots
 * check them before touching a map. The result code steers the end: 0 applies nothing further, 2
 * creates a probability map, and any other value applies the fields.
 */
#include "surface/maps/dialogs/surface_map_options_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "preprocessing/worker_pool.h"
#include "surface/alignment/dialogs/subject_to_cba_data_assignment_dlg.h"
#include "surface/maps/dialogs/surface_maps_dlg.h"
#include "surface/maps/surface_maps_from_volume.h"
#include "surface/maps/surface_cluster_threshold.h"
#include "surface/maps/surface_map_alignment.h"
#include "surface/maps/surface_map_controls.h"
#include "surface/maps/surface_map_service.h"
#include "foundation/dialog_watch.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QFileInfo>
#include <QPointer>

#include <array>

namespace {

// The position in this array is the entry index of the map type combo box, so its order must match
// the entries there. Both lookup functions below depend on it.
constexpr std::array<int, 6> kEntryTypes{kSmpTypeT, kSmpTypeR, kSmpTypeLags, kSmpTypeF, kSmpTypeZ, kSmpTypeChiSquare};
constexpr int kMaxMapName = 100;

}  // namespace

// An index outside the table, such as the -1 of a combo box without selection, falls back to the t
// type.
int mapTypeOfOptionsEntry(int entry)
{
    return entry >= 0 && entry < int(kEntryTypes.size()) ? kEntryTypes[size_t(entry)] : kSmpTypeT;
}

// A type missing from the table shows as entry 0. That does not alter the map by itself, since the
// runner writes the type back only when description changes are allowed.
int optionsEntryOfMapType(int type)
{
    for (size_t e = 0; e < kEntryTypes.size(); ++e)
        if (kEntryTypes[e] == type)
            return int(e);
    return 0;
}

SurfaceMapOptionsDlg::SurfaceMapOptionsDlg(SurfaceMapsDlg& mapsDlg, const char* name)
    : SurfaceMapOptionsDlgBase(&mapsDlg, name, true), m_MapsDlg(mapsDlg), m_maps(mapsDlg.maps())
{
    VisualizeIntermediateClusterThresholdingOp->setChecked(true);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_SmoothSMPBtn, &QPushButton::clicked, this, &SurfaceMapOptionsDlg::smoothSMP);
    connect(m_SmoothLagsStandard, &QCheckBox::clicked, this, &SurfaceMapOptionsDlg::smoothLagsStandard);
    connect(m_SmoothLagsCircular, &QCheckBox::clicked, this, &SurfaceMapOptionsDlg::smoothLagsCircular);
    connect(m_TransparencyScalesWithSignificance, &QCheckBox::clicked, this,
            &SurfaceMapOptionsDlg::clickTransparencySignificance);
    connect(m_AllFillColors, &QCheckBox::clicked, this, &SurfaceMapOptionsDlg::clickedAllFillColors);
    connect(CalculateClusterSizeThresholdBtn, &QPushButton::clicked, this,
            &SurfaceMapOptionsDlg::calculateClusterThreshold);
    connect(AllowMapDescriptionChangeOp, &QCheckBox::clicked, this, &SurfaceMapOptionsDlg::enableBasicMapChanges);
    connect(FindBonfThreshOp, &QCheckBox::clicked, this, &SurfaceMapOptionsDlg::findThreshFromBonfP);
    connect(ApplyPThreshBtn, &QPushButton::clicked, this, &SurfaceMapOptionsDlg::applyThreshFromP);
    connect(IncludeValuesGreaterMaxOp, &QCheckBox::clicked, this, &SurfaceMapOptionsDlg::slotIncludeValuesGreaterMax);
    connect(CreateProbabilityMapBtn, &QPushButton::clicked, this, &SurfaceMapOptionsDlg::createProbMap);
    connect(CreateS2SFileBtn, &QPushButton::clicked, this, &SurfaceMapOptionsDlg::callS2SDlg);
    connect(BrowseS2SFileBtn, &QToolButton::clicked, this, &SurfaceMapOptionsDlg::browseS2SFile);
    connect(AlignSMPsUsingSSMsBtn, &QPushButton::clicked, this, &SurfaceMapOptionsDlg::cbAlignSMPs);
    // Alignment needs the sphere-to-sphere mappings.
    const bool alignment = sphereToSphereMappings() != nullptr;
    CreateS2SFileBtn->setEnabled(alignment);
    BrowseS2SFileBtn->setEnabled(alignment);
    AlignSMPsUsingSSMsBtn->setEnabled(alignment);
}

// The two lag boxes act like radio buttons. A click toggles a box before this slot runs, so
// setting it to true again stops the user from unticking the active one and leaving neither
// chosen.
void SurfaceMapOptionsDlg::smoothLagsStandard()
{
    m_SmoothLagsStandard->setChecked(true);
    m_SmoothLagsCircular->setChecked(false);
}

void SurfaceMapOptionsDlg::smoothLagsCircular()
{
    m_SmoothLagsStandard->setChecked(false);
    m_SmoothLagsCircular->setChecked(true);
}

// While transparency follows significance the fixed factor has no effect, so its spin box is
// locked; the runner then stores -1 instead of the factor.
void SurfaceMapOptionsDlg::clickTransparencySignificance()
{
    TransparentColorFactorDSpBx->setEnabled(!m_TransparencyScalesWithSignificance->isChecked());
}

void SurfaceMapOptionsDlg::enableBasicMapChanges()
{
    const bool on = AllowMapDescriptionChangeOp->isChecked();
    ChangeMapTypeCmBx->setEnabled(on);
    ChangeDF1SpBx->setEnabled(on);
    ChangeDF2SpBx->setEnabled(on);
}

// Replaces whatever p value the user typed with the default for the chosen mode. The runner calls
// it as well, so that the text fits the box when the dialog opens.
void SurfaceMapOptionsDlg::findThreshFromBonfP()
{
    PValueForThreshEd->setText(FindBonfThreshOp->isChecked() ? QStringLiteral("0.05") : QStringLiteral("0.00001"));
}

void SurfaceMapOptionsDlg::applyThreshFromP()
{
    SurfaceMapSet* set = m_Mesh ? surfaceMapsOf(*m_Mesh) : nullptr;
    if (m_MapIndex < 0 || !set || m_MapIndex >= set->smpNrOfMaps())
        return;
    SurfaceMap& map = set->maps[size_t(m_MapIndex)];
    bool ok = false;
    const double p = PValueForThreshEd->text().toDouble(&ok);
    // The leading :: is needed because this method hides the free function of the same name. Text
    // that is not a number is passed on as p = 0, and a false result leaves the controls and the
    // surface as they were.
    if (!::applyThreshFromP(map, ok ? p : 0.0, FindBonfThreshOp->isChecked(),
                            m_Mesh->nrOfVertices))
        return;
    m_MapsDlg.checkControls(m_MapIndex);
    m_MapsDlg.slotUpdateSRF();
}

void SurfaceMapOptionsDlg::smoothSMP()
{
    const int n = m_RepeatSmoothN->value();
    // The label holds the map number counted from 1. When no map is shown it is empty, toInt()
    // gives 0 and k becomes -1, which the test below turns away.
    const int k = m_SMPNr->text().toInt() - 1;
    SurfaceMapSet* set = m_Mesh ? surfaceMapsOf(*m_Mesh) : nullptr;
    if (n == 0 || !set || k < 0 || k >= set->smpNrOfMaps())
        return;
    showBusyCursor();
    for (int pass = 0; pass < n; ++pass)
        m_maps.smoothSMP(k, m_SmoothSignificanceValues->isChecked(), m_SmoothLagsStandard->isChecked(),
                         m_SmoothLagsCircular->isChecked());
    hideBusyCursor();
    SurfaceMap& map = set->maps[size_t(k)];
    // The sorted p values belong to the map before smoothing, so the list and its count are
    // dropped together.
    map.smpSortedPValues.clear();
    map.smpNrOfPValues = 0;
    m_MapsDlg.checkControls(k);
    m_MapsDlg.slotUpdateSRF();
}

void SurfaceMapOptionsDlg::slotIncludeValuesGreaterMax()
{
    SurfaceMapSet* set = m_Mesh ? surfaceMapsOf(*m_Mesh) : nullptr;
    if (m_MapIndex < 0 || !set || m_MapIndex >= set->smpNrOfMaps())
        return;
    // Written straight into the map, so cancelling the dialog does not undo it.
    set->maps[size_t(m_MapIndex)].smpIncludeGreaterMax = IncludeValuesGreaterMaxOp->isChecked() ? 1 : 0;
    m_MapsDlg.checkImmediateValueUpdate(false);
    m_MapsDlg.slotUpdateSRF();
}

void SurfaceMapOptionsDlg::createProbMap()
{
    // A code of its own, apart from the 0 of reject() and the 1 of accept(). The runner reads it
    // and creates the map after this dialog has been deleted.
    done(2);
}

void SurfaceMapOptionsDlg::calculateClusterThreshold()
{
    const int m = m_SMPNr->text().toInt() - 1;
    if (!m_Mesh || m < 0 || m >= nrOfSurfaceMaps(*m_Mesh))
        return;  // no map shown in the dialog
    m_maps.smpShowPositive = true;
    m_maps.smpShowNegative = false;
    // The map becomes the only shown one, in the list as on the mesh, so redraws keep it.
    m_MapsDlg.markOnly(m);
    // At least one worker is requested even if the scene's setting is 0 or less. The options hold
    // just a pointer to the pool, so it must live until the estimate returns.
    WorkerPool pool(std::max(1, m_maps.scene().workerThreads));
    ClusterThresholdOptions o;
    o.iterations = NrOfItsForClusterSizeEstimationSpBx->value();
    o.pool = &pool;
    o.visualize = VisualizeIntermediateClusterThresholdingOp->isChecked();
    o.log = [](const QString& line) { appendLogLine(line); };
    bool logShown = false;
    // Captures locals by reference, which holds because the options do not leave this function.
    // The log tab is brought up on the first call alone, so a user who switches tabs later is not
    // pulled back.
    o.progress = [&](int, int) {
        if (!logShown) {
            showLogTab();
            logShown = true;
        }
        if (o.visualize) {
            m_MapsDlg.checkControls(m);
            m_MapsDlg.slotUpdateSRF();
        }
        // The estimate runs inside this slot, so pending events are handled here to let the window
        // repaint.
        processPendingEvents();
    };
    showBusyCursor();
    const ClusterThresholdResult r = estimateSurfaceClusterThreshold(*m_Mesh, m, o);
    hideBusyCursor();
    // Refreshes the list and surface whatever the status, since the estimate may have ended early.
    m_MapsDlg.checkControls(m);
    m_MapsDlg.slotUpdateSRF();
    if (r.status != ClusterThresholdResult::Status::Done) {
        if (!r.message.isEmpty())
            showInfoMessageBox(r.message);
        return;
    }
    // Closes with 0 on purpose: the runner then leaves the map as the estimate made it and does
    // not write the dialog's older field values over it.
    reject();
}

void SurfaceMapOptionsDlg::callS2SDlg()
{
    if (!m_Mesh)
        return;
    // The subject IDs are taken from the map names, so the assignment table cannot be filled
    // unless the names follow the pattern given in the message.
    const QStringList subjects = getSubjectIDsFromSMPNames(*m_Mesh);
    if (subjects.isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO - Could not retrieve subject ID's from map names.\n\n"
                                          "Rename maps as \"Subject <ID>: <Name>\" and try again."),
                           this);
        return;
    }
    // The table edits the mesh's alignment record: it closes with the view,
    // its choosers too.
    const DialogWatch watch(viewOfScene(m_maps.scene()));
    const QPointer<SubjectToCBADataAssignmentDlg> dlg = new SubjectToCBADataAssignmentDlg(this);
    dlg->setObjectName(QStringLiteral("SubjectToCBADataAssignmentDlg"));
    dlg->m_Mesh = m_Mesh;
    dlg->initTableFromSubjectIDs(subjects);
    const bool accepted = runDialogOver(*dlg, watch).accepted();
    // The file name is taken over only if the table was accepted, its dialog still exists and the
    // view has not let go.
    if (dlg && accepted && !watch.viewLetGo())
        S2SFileEd->setText(dlg->m_S2SFileName);
    delete dlg.data();
}

void SurfaceMapOptionsDlg::browseS2SFile()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Select S2S File"), getCurrentDir(),
                                            QStringLiteral("Subject ID to SSM assignment files (*.s2s)"));
    if (!file.isEmpty())
        S2SFileEd->setText(file);
}

void SurfaceMapOptionsDlg::cbAlignSMPs()
{
    SphereToSphereMappings* mappings = sphereToSphereMappings();
    if (!mappings || !m_Mesh || nrOfSurfaceMaps(*m_Mesh) == 0)
        return;
    showBusyCursor();
    const SurfaceMapAlignment a = alignSurfaceMapsToSpheres(*m_Mesh, S2SFileEd->text(), *mappings);
    hideBusyCursor();
    // An empty message ends the attempt silently. In either case the dialog stays open, so another
    // S2S file can be tried.
    if (!a.aligned) {
        if (!a.message.isEmpty()) {
            if (a.warning)
                showWarningMessageBox(a.message);
            else
                showInfoMessageBox(a.message);
        }
        return;
    }
    showBusyCursor();
    // The aligned maps are saved under the name the alignment proposes. If saving fails the dialog
    // stays open; if it works, closing with 0 keeps the runner from applying the fields to the
    // maps.
    const bool saved = m_maps.saveSMPs(a.outputName);
    hideBusyCursor();
    if (saved)
        reject();
}

// Returns 0 when there is no current mesh, when the dialog is cancelled and when the view goes
// away; otherwise the dialog's own result code.
int runSurfaceMapOptionsDlg(SurfaceMapsDlg& mapsDlg)
{
    SurfaceMapService& maps = mapsDlg.maps();
    const int k = mapsDlg.getIndexOfHighlightedItem();
    SurfaceMesh* mesh = maps.currentMesh();
    if (!mesh)
        return 0;
    const QPointer<SurfaceMapOptionsDlg> dlg = new SurfaceMapOptionsDlg(mapsDlg, "SurfaceMapOptionsDlg");
    const DialogWatch watch(viewOfScene(maps.scene()), dlg);
    dlg->m_Mesh = mesh;
    SurfaceMapSet* set = surfaceMapsOf(*mesh);
    if (k < 0 || !set || k >= set->smpNrOfMaps()) {
        // Without a highlighted map the dialog still opens for the general options. The cleared
        // number makes the slots that read it return early, and the groups that need a map are
        // disabled.
        dlg->m_SMPNr->clear();
        dlg->m_SMPName->clear();
        for (QWidget* w : {static_cast<QWidget*>(dlg->SMPIDGrpBx), static_cast<QWidget*>(dlg->TransparencyGrpBx),
                           static_cast<QWidget*>(dlg->SmoothSMPGrpBx), static_cast<QWidget*>(dlg->UseMaxThreshGrpBx),
                           static_cast<QWidget*>(dlg->AllowMapDescriptionChangeOp)})
            w->setEnabled(false);
    } else {
        const SurfaceMap& map = set->maps[size_t(k)];
        // Shown counting from 1, while the slots subtract 1 again: k = 2 appears as "3" and is
        // read back as 2.
        dlg->m_SMPNr->setText(QString::number(k + 1));
        dlg->m_SMPName->setText(map.smpMapName);
        // -1 marks transparency that scales with significance. Comparing floats exactly works here
        // because the marker is stored as the very same constant after OK.
        if (map.smpTransparency == -1.0f) {
            dlg->TransparentColorFactorDSpBx->setValue(1.0);
            dlg->TransparentColorFactorDSpBx->setEnabled(false);
            dlg->m_TransparencyScalesWithSignificance->setChecked(true);
        } else {
            dlg->TransparentColorFactorDSpBx->setValue(map.smpTransparency);
        }
        dlg->m_SmoothLagsCircular->setChecked(false);
        dlg->m_SmoothLagsStandard->setChecked(true);
        dlg->m_SmoothSignificanceValues->setChecked(true);
        // Lag smoothing makes sense for lag maps alone. For other types both lag boxes are off and
        // locked, and the significance box stays ticked and locked, so smoothing acts on the map
        // values.
        if (map.smpType != kSmpTypeLags) {
            dlg->m_SmoothLagsStandard->setChecked(false);
            dlg->m_SmoothLagsStandard->setEnabled(false);
            dlg->m_SmoothLagsCircular->setEnabled(false);
            dlg->m_SmoothSignificanceValues->setEnabled(false);
        }
        dlg->m_RepeatSmoothN->setValue(5);
        dlg->ChangeMapTypeCmBx->setCurrentIndex(optionsEntryOfMapType(map.smpType));
        dlg->ChangeDF1SpBx->setValue(map.smpDF1);
        dlg->ChangeDF2SpBx->setValue(map.smpDF2);
        dlg->m_MapIndex = k;
        dlg->IncludeValuesGreaterMaxOp->setChecked(map.smpIncludeGreaterMax != 0);
    }
    dlg->m_OverdrawSMPMode->setChecked(maps.smpOverdrawMode);
    dlg->m_SampleMaximumValue->setChecked(maps.smpSampleMaximumValue);
    dlg->findThreshFromBonfP();

    enteringModalDlg();
    const int result = runDialogOver(*dlg, watch).result;
    leavingModalDlg();
    // Must come before any use of mesh, maps or the dialog's widgets below.
    if (watch.viewLetGo() || !dlg) {   // the maps and the mesh went with the view
        delete dlg.data();
        return 0;
    }
    // Slots may have changed maps before the cancel, so the title is refreshed here too.
    if (result == 0) {
        delete dlg;
        mapsDlg.updateDlgTitle();
        return result;
    }
    if (result == 2) {
        // Read before the delete, because the widget is gone when the probability map is created.
        const bool remove = dlg->RemoveSubjectsSMPsOp->isChecked();
        delete dlg;
        mapsDlg.createProbabilityMap(remove, false);
        mapsDlg.updateDlgTitle();
        return result;
    }
    // These three options do not belong to a single map, so they are applied even when none was
    // highlighted.
    mapsDlg.m_CreateSMPFromSignificantVMPVoxels = dlg->CreateSMPFromSignificantVMPVoxelsOp->isChecked();
    maps.smpOverdrawMode = dlg->m_OverdrawSMPMode->isChecked();
    maps.smpSampleMaximumValue = dlg->m_SampleMaximumValue->isChecked();
    // Slots that ran in the dialog may have changed the mesh's maps, so the set is fetched again
    // and k is checked against its present size.
    set = surfaceMapsOf(*mesh);
    if (k >= 0 && set && k < set->smpNrOfMaps()) {
        SurfaceMap& map = set->maps[size_t(k)];
        // Characters outside Latin-1 are lost in the conversion. Since Latin-1 uses one byte per
        // character, cutting to 100 limits the bytes as well as the characters.
        map.smpMapName = QString::fromLatin1(dlg->m_SMPName->text().toLatin1()).left(kMaxMapName);
        map.smpTransparency = dlg->m_TransparencyScalesWithSignificance->isChecked()
                                  ? -1.0f
                                  : float(dlg->TransparentColorFactorDSpBx->value());
        // Type and degrees of freedom decide how the map's values are read, so they change only if
        // the user has unlocked them.
        if (dlg->AllowMapDescriptionChangeOp->isChecked()) {
            map.smpType = mapTypeOfOptionsEntry(dlg->ChangeMapTypeCmBx->currentIndex());
            map.smpDF1 = dlg->ChangeDF1SpBx->value();
            map.smpDF2 = dlg->ChangeDF2SpBx->value();
        }
        mapsDlg.checkControls(k);
    }
    delete dlg;
    // The box is switched on for a moment so that the update below goes through even when the user
    // has turned immediate updates off. The user's setting is put back right after.
    const bool immediate = mapsDlg.m_UpdateImmediately->isChecked();
    mapsDlg.m_UpdateImmediately->setChecked(true);
    mapsDlg.checkImmediateValueUpdate(true);
    mapsDlg.m_UpdateImmediately->setChecked(immediate);
    mapsDlg.updateDlgTitle();
    return result;
}
