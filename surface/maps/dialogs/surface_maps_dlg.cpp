/*
 * Runs the modal dialog that lists the current mesh's statistical maps, edits the highlighted one
 * and decides which maps colour the surface. Row numbers in the tree equal indices into the set's
 * maps, and a row carries two separate states: the highlight picks the map being edited, the mark
 * picks the maps being shown. checkControls carries values from a map to the widgets,
 * slotSMPSetValues carries them back, and slotUpdateSRF turns the marks into smpShownMaps and
 * recolours the mesh. Two check boxes decide whether an edit reaches the map, and then the
 * surface, at once. Rebuilding the list drops the highlight, so a caller that needs it sets it
 * again, then refreshes the enabled state and the controls.
 */
#include "surface/maps/dialogs/surface_maps_dlg.h"

#include "app/shell_globals.h"
#include "foundation/color_chooser.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/string_helpers.h"
#include "maps/dialogs/combine_maps_dlg.h"
#include "maps/dialogs/map_list_icons.h"
#include "surface/maps/dialogs/surface_map_options_dlg.h"
#include "surface/maps/surface_map_alignment_files.h"
#include "surface/maps/surface_map_controls.h"
#include "surface/maps/surface_probability_map.h"
#include "surface/maps/surface_map_service.h"
#include "foundation/dialog_watch.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace {

constexpr int kMarkWidth = 19;  // a click at most this far right of the list's edge toggles the mark
// Must match the number of header labels in initDlg and the columns filled in updateSMPList.
constexpr int kColumns = 8;
const QString kSmpFilter = QStringLiteral("Surface statistical maps (*.smp)");

// Shows what the map holds after a check or an FDR computation may have changed it. The blockers
// keep the refresh from looking like user input.
void showThresholds(QDoubleSpinBox* minBox, QDoubleSpinBox* maxBox, const SurfaceMap& map)
{
    const QSignalBlocker a(minBox), b(maxBox);
    minBox->setValue(map.smpThreshMin);
    maxBox->setValue(map.smpThreshMax);
}

}  // namespace

// Edits are wired to clicked and editingFinished, which Qt does not emit for setChecked and
// setValue. Code can therefore fill the controls from a map without running the slots that write
// to the map.
SurfaceMapsDlg::SurfaceMapsDlg(SurfaceMapService& maps, QWidget* parent, const char* name)
    : SurfaceMapsDlgBase(parent, name, true), m_maps(maps), m_UnmarkedIcon(mapMarkIcon(false)),
      m_MarkedIcon(mapMarkIcon(true))
{
    SMPTreeWdg->clear();
    // The FDR panel's rules over the form's widgets.
    m_fdr.useFdr = m_ThresholdWithFDR;
    m_fdr.useStatistic = m_ThresholdWithStatisticValue;
    m_fdr.group = FDRGrpBx;
    m_fdr.cVEquals1 = m_cVEquals1;
    m_fdr.cVCorrection = m_cVCorrection;
    m_fdr.qLabel = label_4;
    m_fdr.qValue = qValueDSpBx;
    m_fdr.countLabel = label_5;
    m_fdr.count = m_NrOfVerticesFDR;
    m_fdr.statisticFields = {MinStatValueDSpBx, MaxStatValueDSpBx};
    connect(OkBtn, &QPushButton::clicked, this, &SurfaceMapsDlg::slotOk);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(CreateSMPBtn, &QPushButton::clicked, this, &SurfaceMapsDlg::slotVMP2SMP);
    connect(UpdateSRFBtn, &QPushButton::clicked, this, &SurfaceMapsDlg::slotUpdateSRF);
    connect(m_UpdateImmediately, &QCheckBox::clicked, this, &SurfaceMapsDlg::updateImmediatelyClicked);
    connect(OptionsBtn, &QPushButton::clicked, this, &SurfaceMapsDlg::callSMPOptionsDlg);
    connect(DeleteAllBtn, &QPushButton::clicked, this, &SurfaceMapsDlg::slotSMPDeleteAll);
    connect(ColorPosMaxBtn, &QToolButton::clicked, this, &SurfaceMapsDlg::slotChangeColorPosMax);
    connect(ColorPosMinBtn, &QToolButton::clicked, this, &SurfaceMapsDlg::slotChangeColorPosMin);
    connect(ColorNegMaxBtn, &QToolButton::clicked, this, &SurfaceMapsDlg::slotChangeColorNegMax);
    connect(ColorNegMinBtn, &QToolButton::clicked, this, &SurfaceMapsDlg::slotChangeColorNegMin);
    connect(m_ThresholdWithFDR, &QRadioButton::clicked, this, &SurfaceMapsDlg::clickedThresholdWithFDR);
    connect(m_ThresholdWithStatisticValue, &QRadioButton::clicked, this,
            &SurfaceMapsDlg::clickedThresholdWithStatisticValue);
    connect(MinStatValueDSpBx, &QDoubleSpinBox::editingFinished, this, &SurfaceMapsDlg::slotSetMinThresh);
    connect(MaxStatValueDSpBx, &QDoubleSpinBox::editingFinished, this, &SurfaceMapsDlg::slotSetMaxThresh);
    connect(m_SMPClusterSize, &QSpinBox::editingFinished, this, &SurfaceMapsDlg::slotSetClusterThresh);
    connect(m_EnableSMPClusterSize, &QCheckBox::clicked, this, &SurfaceMapsDlg::slotRemoveSmallSRFClusters);
    connect(UseOverlayLUTOp, &QRadioButton::clicked, this, &SurfaceMapsDlg::slotUseOverlayLUT);
    connect(UseColorOfSMPOp, &QRadioButton::clicked, this, &SurfaceMapsDlg::slotUseColorOfSMP);
    connect(m_ShowSignificance, &QCheckBox::clicked, this, &SurfaceMapsDlg::slotCCShowPvalsSMP);
    connect(m_ShowLags, &QCheckBox::clicked, this, &SurfaceMapsDlg::slotCCShowLagsSMP);
    connect(m_MinLag, &QSpinBox::editingFinished, this, &SurfaceMapsDlg::slotSetMinLag);
    connect(m_MaxLag, &QSpinBox::editingFinished, this, &SurfaceMapsDlg::slotSetMaxLag);
    connect(m_ShowPosValues, &QCheckBox::clicked, this, &SurfaceMapsDlg::clickedShowPosValues);
    connect(m_ShowNegValues, &QCheckBox::clicked, this, &SurfaceMapsDlg::clickedShowNegValues);
    connect(m_cVEquals1, &QRadioButton::clicked, this, &SurfaceMapsDlg::clickedcVEquals1);
    connect(m_cVCorrection, &QRadioButton::clicked, this, &SurfaceMapsDlg::clickedcVCorrection);
    connect(qValueDSpBx, &QDoubleSpinBox::editingFinished, this, &SurfaceMapsDlg::slotSetQValue);
    connect(SMPTreeWdg, &QTreeWidget::itemClicked, this, &SurfaceMapsDlg::slotClickedSMP);
    connect(LoadSMPBtn, &QPushButton::clicked, this, &SurfaceMapsDlg::slotLoadSMPs);
    connect(AddSMPBtn, &QPushButton::clicked, this, &SurfaceMapsDlg::slotAddSMPs);
    connect(SaveSMPBtn, &QPushButton::clicked, this, &SurfaceMapsDlg::slotSaveSMPs);
    connect(CombineSMPsBtn, &QPushButton::clicked, this, &SurfaceMapsDlg::invokeCombineSMPsDlg);
    connect(BrowseLUTFileBtn, &QToolButton::clicked, this, &SurfaceMapsDlg::browseLUTFile);
    // Both objects need the filter: key presses arrive at the tree itself, mouse presses at its
    // viewport.
    SMPTreeWdg->installEventFilter(this);
    SMPTreeWdg->viewport()->installEventFilter(this);
}

SurfaceMapsDlg::~SurfaceMapsDlg() = default;

// Asked after a nested file or colour dialog returns and before the maps are touched, because the
// view may have gone away while that dialog was open.
bool SurfaceMapsDlg::viewLetGo() const
{
    return dialogLetGoOfView(this);
}

// Looked up afresh on each call, so it follows the service's current mesh. Null when there is no
// mesh or the mesh has no map set.
SurfaceMapSet* SurfaceMapsDlg::mapSet()
{
    SurfaceMesh* mesh = m_maps.currentMesh();
    return mesh ? surfaceMapsOf(*mesh) : nullptr;
}

// Points into the set's vector, so the pointer must not be kept across anything that adds or
// removes maps. Null when no row is highlighted or the row has no map.
SurfaceMap* SurfaceMapsDlg::selectedMap()
{
    SurfaceMapSet* set = mapSet();
    const int index = getIndexOfHighlightedItem();
    return set && index >= 0 && index < set->smpNrOfMaps() ? &set->maps[size_t(index)] : nullptr;
}

// The mark lives in the item's user data and the icon just pictures it. A row that doesn't exist
// counts as unmarked.
bool SurfaceMapsDlg::isMarked(int row) const
{
    const QTreeWidgetItem* item = SMPTreeWdg->topLevelItem(row);
    return item && item->data(0, Qt::UserRole).toInt() != 0;
}

// Changes icon and data together; setting one alone would make the list show something other than
// what slotUpdateSRF collects.
void SurfaceMapsDlg::setMark(QTreeWidgetItem* item, bool marked)
{
    item->setIcon(0, marked ? m_MarkedIcon : m_UnmarkedIcon);
    item->setData(0, Qt::UserRole, marked ? 1 : 0);
}

// An index outside the list clears all marks.
void SurfaceMapsDlg::markOnly(int index)
{
    for (int i = 0; i < SMPTreeWdg->topLevelItemCount(); ++i)
        setMark(SMPTreeWdg->topLevelItem(i), i == index);
}

void SurfaceMapsDlg::resizeColumns()
{
    for (int c = 0; c < kColumns; ++c)
        SMPTreeWdg->resizeColumnToContents(c);
}

// ---- Opening and the list ----

void SurfaceMapsDlg::initDlg()
{
    updateDlgTitle();
    SMPTreeWdg->setColumnCount(kColumns);
    SMPTreeWdg->setHeaderLabels({QStringLiteral("Selection"), QStringLiteral("Color"), QStringLiteral("Name"),
                                 QStringLiteral("ThreshMin"), QStringLiteral("ThreshMax"),
                                 QStringLiteral("ClusterSize"), QStringLiteral("UseCluster"),
                                 QStringLiteral("TranspColor")});
    SMPTreeWdg->setAllColumnsShowFocus(true);
    SMPTreeWdg->setItemsExpandable(false);
    SMPTreeWdg->setSortingEnabled(false);
    SMPTreeWdg->setAlternatingRowColors(false);
    SMPTreeWdg->setRootIsDecorated(false);
    // Builds the rows without marks; the marks are then restored from the set's shown maps, so
    // this has to come first.
    updateSMPList(true);
    resizeColumns();
    setSMPFocus();

    const int rows = SMPTreeWdg->topLevelItemCount();
    if (const SurfaceMapSet* set = mapSet()) {
        // Marks each shown map and highlights the last one. With three rows and shown = {0, 2},
        // rows 0 and 2 get marks and row 2 fills the controls. Indices beyond the list are
        // skipped.
        const std::vector<int>& shown = set->smpShownMaps;
        for (size_t k = 0; k < shown.size(); ++k) {
            const int index = shown[k];
            if (index < 0 || index >= rows)
                continue;
            setMark(SMPTreeWdg->topLevelItem(index), true);
            if (k + 1 == shown.size()) {
                setIndexAsCurrentSMPItem(index);
                setSMPFocus();
                checkControls(index);
            }
        }
        // With nothing shown, the last map is highlighted for editing but stays unmarked, so
        // opening the dialog doesn't put it on the surface.
        if (rows > 0 && shown.empty()) {
            setIndexAsCurrentSMPItem(rows - 1);
            setSMPFocus();
            checkControls(rows - 1);
        }
    }
    m_UpdateImmediately->setChecked(true);
    const SurfaceMesh* mesh = m_maps.currentMesh();
    // Recolouring at each edit starts switched on just for meshes up to this size: 81999 vertices
    // turn it on, 82000 leave it off until the user ticks it.
    m_UpdateSRFImmediately->setChecked(mesh && mesh->nrOfVertices <= 81999);
}

// Loads the map's own table if its file exists, else the document's table, into the service's
// shared lut. The index must be valid and a set must exist, as neither is checked here.
void SurfaceMapsDlg::putMapTableInView(int index)
{
    const SurfaceMap& map = mapSet()->maps[size_t(index)];
    if (map.smpLUTName != kSmpDefaultLut && QFileInfo::exists(map.smpLUTName))
        m_maps.loadLUT(map.smpLUTName);
    else if (m_maps.document())
        m_maps.lut = m_maps.documentTable();
}

// Rebuilds all rows from the set. With resetMarks false the marks are carried over by row number,
// which is right only while maps have been neither added, removed nor reordered. The highlight is
// lost either way, so callers set it again.
void SurfaceMapsDlg::updateSMPList(bool resetMarks)
{
    SurfaceMapSet* set = mapSet();
    if (!set || set->maps.empty()) {
        SMPTreeWdg->clear();
        return;
    }
    // Has to be read before the clear below, which destroys the items that hold the marks.
    std::vector<char> marks;
    if (!resetMarks)
        for (int i = 0; i < SMPTreeWdg->topLevelItemCount(); ++i)
            marks.push_back(isMarked(i) ? 1 : 0);
    SMPTreeWdg->clear();
    for (int i = 0; i < set->smpNrOfMaps(); ++i) {
        const SurfaceMap& map = set->maps[size_t(i)];
        auto* item = new QTreeWidgetItem(SMPTreeWdg);
        item->setText(0, QStringLiteral(" %1").arg(i + 1));
        item->setText(2, map.smpMapName);
        item->setText(3, strfromfloat(map.smpThreshMin, 3));
        item->setText(4, strfromfloat(map.smpThreshMax, 3));
        item->setText(5, QString::number(map.smpClusterSize));
        item->setText(6, map.smpClusterCheck ? QStringLiteral("1") : QStringLiteral("0"));
        item->setText(7, strfromfloat(map.smpTransparency, 2));
        QColor upper, lower;
        if (map.smpUseOwnColors) {
            upper = colorOf(map.smpColorPosMax);
            lower = colorOf(map.smpColorPosMin);
        } else {
            // The swatch needs the map's table, so the shared lut is replaced on the way. Entries
            // 9 and 0 are the ones updateMinMaxColorBtns uses for the positive maximum and
            // minimum.
            putMapTableInView(i);
            upper = QColor(m_maps.lut.r[9], m_maps.lut.g[9], m_maps.lut.b[9]);
            lower = QColor(m_maps.lut.r[0], m_maps.lut.g[0], m_maps.lut.b[0]);
        }
        item->setIcon(1, mapSwatchIcon(upper, lower));
        setMark(item, !resetMarks && size_t(i) < marks.size() && marks[size_t(i)]);
    }
}

void SurfaceMapsDlg::updateDlgTitle()
{
    const SurfaceMapSet* set = mapSet();
    if (!m_maps.currentMesh())
        return;
    const QString name = set ? getFileNameFromFullFileName(set->smpFileName) : QString();
    setWindowTitle(name.isEmpty() ? QStringLiteral(" Surface Maps") : QStringLiteral(" Surface Maps - [%1]").arg(name));
}

// Enables or disables the controls by whether a row is highlighted, so it belongs after any change
// of the highlight.
void SurfaceMapsDlg::setSMPFocus()
{
    const bool selected = getIndexOfHighlightedItem() >= 0;
    const bool fdr = m_ThresholdWithFDR->isChecked();
    m_EnableSMPClusterSize->setEnabled(selected);
    m_SMPClusterSize->setEnabled(selected);
    if (selected)
        m_fdr.enableForMode(fdr);
    else
        m_fdr.disableForNoMap();
    UseColorOfSMPOp->setEnabled(selected);
    UseOverlayLUTOp->setEnabled(selected);
    // The lag controls are only switched off here. Switching them on depends on the map's type and
    // is left to checkControls.
    if (!selected) {
        m_MinLag->setEnabled(false);
        m_MaxLag->setEnabled(false);
        m_ShowSignificance->setEnabled(false);
        m_ShowLags->setEnabled(false);
    }
}

// An index without a row leaves the present highlight as it is.
void SurfaceMapsDlg::setIndexAsCurrentSMPItem(int index)
{
    if (QTreeWidgetItem* item = SMPTreeWdg->topLevelItem(index)) {
        SMPTreeWdg->setCurrentItem(item);
        item->setSelected(true);
    }
}

// A tree can have a current item that isn't selected, so both are tested. Returns -1 when nothing
// is highlighted, a value the callers test for.
int SurfaceMapsDlg::getIndexOfHighlightedItem() const
{
    QTreeWidgetItem* item = SMPTreeWdg->currentItem();
    if (!item || !item->isSelected())
        return -1;
    return SMPTreeWdg->indexOfTopLevelItem(item);
}

void SurfaceMapsDlg::slotClickedSMP(QTreeWidgetItem* item, int)
{
    const int row = SMPTreeWdg->indexOfTopLevelItem(item);
    if (row < 0 || !item->isSelected())
        return;
    // Uses the position that eventFilter stored at the button press, which comes before this click
    // signal. A press at x = 19 toggles the mark, one at x = 20 just highlights the row.
    const bool toggle = m_lastPressX <= kMarkWidth;
    if (toggle)
        setMark(item, !isMarked(row));
    setSMPFocus();
    checkControls(row);
    // A mark changes which maps are shown, not their values, so the surface is refreshed without
    // writing the controls back to the map.
    if (toggle)
        checkImmediateSRFUpdate();
}

bool SurfaceMapsDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SMPTreeWdg->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Converted from viewport to tree coordinates, so the distance is measured from the
        // widget's own left edge and does not depend on horizontal scrolling.
        m_lastPressX = SMPTreeWdg->viewport()->mapTo(SMPTreeWdg, mouse->position().toPoint()).x();
    }
    if (watched == SMPTreeWdg && event->type() == QEvent::KeyPress && m_maps.currentMesh() && SMPTreeWdg->hasFocus()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QTreeWidgetItem* item = SMPTreeWdg->currentItem();
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && item) {
            // The row number must be taken before the item is deleted, since it is also the index
            // of the map to remove. The rebuild afterwards renumbers the rows and clears the
            // marks.
            const int index = SMPTreeWdg->indexOfTopLevelItem(item);
            delete item;
            m_maps.deleteSMP(index);
            updateSMPList(true);
            return true;
        }
    }
    return SurfaceMapsDlgBase::eventFilter(watched, event);
}

// ---- Controls and the map ----

void SurfaceMapsDlg::setFdrRadio(bool useFdr)
{
    m_fdr.showMode(useFdr);
}

// Fills the controls from the map at index; an invalid index changes none of the map's fields.
// Call it after the highlight has been set, as the slots that write back go by the highlight.
void SurfaceMapsDlg::checkControls(int index)
{
    const bool immediate = m_UpdateImmediately->isChecked();
    // While this is off, checkImmediateValueUpdate returns at once, so a slot triggered during the
    // filling can't write half-filled controls into the map. The user's setting is put back at the
    // end, so an early return in between would lose it.
    m_UpdateImmediately->setChecked(false);
    SurfaceMapSet* set = mapSet();
    if (set && index >= 0 && index < set->smpNrOfMaps()) {
        SurfaceMap& map = set->maps[size_t(index)];
        // Without p values the statistic-value mode turns q and the c(V) choice off; the
        // FDR radio stays, a click on it computes the p values.
        const bool hasP = !map.smpSortedPValues.empty() && map.smpNrOfPValues > 0;
        // Keeps the count in step with the p values, so the panel shows 0 when none are stored.
        if (!hasP)
            map.smpNrOfPValues = 0;
        // A map flagged for FDR but without p values is shown in statistic-value mode; its flag is
        // not changed here.
        setFdrRadio(map.smpThreshFromFDR && hasP);
        {
            const QSignalBlocker b(qValueDSpBx);
            qValueDSpBx->setValue(map.smpFDRQ);
        }
        m_fdr.setcVIsOne(map.smpFDRcVIsOne);
        m_NrOfVerticesFDR->setText(QString::number(map.smpNrOfPValues));

        const SurfaceMapTypeLabels labels = surfaceMapTypeLabels(map);
        if (labels.known) {
            // The range has to be set before the values are shown, because a spin box clamps a
            // value to its current maximum. A threshold of 12 would turn into 10 if the previous
            // map's type had a maximum of 10.
            MinStatValueDSpBx->setMaximum(labels.maximum);
            MaxStatValueDSpBx->setMaximum(labels.maximum);
            MinStatValueDSpBx->setSingleStep(labels.step);
            MaxStatValueDSpBx->setSingleStep(labels.step);
            m_MapType->setText(labels.typeText);
            m_df->setText(labels.dfText);
        }
        showThresholds(MinStatValueDSpBx, MaxStatValueDSpBx, map);
        {
            const QSignalBlocker b(m_SMPClusterSize);
            m_SMPClusterSize->setValue(map.smpClusterSize);
        }
        m_EnableSMPClusterSize->setChecked(map.smpClusterCheck != 0);
        m_ShowPosValues->setChecked(m_maps.smpShowPositive);
        m_ShowNegValues->setChecked(m_maps.smpShowNegative);

        const bool own = map.smpUseOwnColors != 0;
        // The radio buttons must be right before updateMinMaxColorBtns runs, as it reads them to
        // choose between the map's colours and the table's.
        UseColorOfSMPOp->setChecked(own);
        UseOverlayLUTOp->setChecked(!own);
        for (QToolButton* b : {ColorPosMinBtn, ColorPosMaxBtn, ColorNegMinBtn, ColorNegMaxBtn})
            b->setAutoRaise(!own);
        LUTFileEd->setToolTip(map.smpLUTName);
        // The default name is shown as it stands; for a file the field shows the bare name and the
        // tooltip the full path.
        LUTFileEd->setText(map.smpLUTName == kSmpDefaultLut ? map.smpLUTName
                                                            : getFileNameFromFullFileName(map.smpLUTName));
        updateMinMaxColorBtns(index);
        m_ShowLags->setChecked(map.smpCCShowValues == 0);
        m_ShowSignificance->setChecked(map.smpCCShowValues != 0);

        const bool lags = map.smpType == kSmpTypeLags;
        if (lags)
            CCLagRangeGrpBx->setTitle(QStringLiteral("Lag range, N=%1").arg(map.smpNrOfLags));
        ConfidenceRangeGrpBx->setTitle(labels.rangeTitle);
        m_MinLag->setEnabled(lags);
        m_MaxLag->setEnabled(lags);
        {
            const QSignalBlocker a(m_MinLag), b(m_MaxLag);
            // Maps of other types show 0 in both fields, which are disabled for them.
            m_MinLag->setValue(lags ? map.smpMinLag : 0);
            m_MaxLag->setValue(lags ? map.smpMaxLag : 0);
        }
        m_ShowSignificance->setEnabled(lags);
        m_ShowLags->setEnabled(lags);
    }
    m_UpdateImmediately->setChecked(immediate);
}

void SurfaceMapsDlg::checkStatValueThreshMinMax(int index)
{
    SurfaceMapSet* set = mapSet();
    if (set && index >= 0 && index < set->smpNrOfMaps())
        checkMapControlThresholds(set->maps[size_t(index)]);
}

void SurfaceMapsDlg::checkLagValues(int index)
{
    SurfaceMapSet* set = mapSet();
    // The scope operator is needed because the member of the same name hides the free function.
    if (set && index >= 0 && index < set->smpNrOfMaps())
        ::checkLagValues(set->maps[size_t(index)]);
}

// Writes the controls into the highlighted map, the reverse of checkControls. It stores all of
// them, whichever one was edited, so they must already show this map.
void SurfaceMapsDlg::slotSMPSetValues()
{
    SurfaceMapSet* set = mapSet();
    if (!set || set->maps.empty())
        return;
    const int index = getIndexOfHighlightedItem();
    if (index < 0) {
        // Reached when the immediate-update box is ticked with no row highlighted;
        // checkImmediateValueUpdate tests for that case before calling.
        showQtMessageBox(QStringLiteral("ERROR: No entry selected in SMP list.\n\nFirst click on \"SMP Nr.\" in the "
                                        "SMP list, change values and then click this button."),
                         this);
        return;
    }
    SurfaceMap& map = set->maps[size_t(index)];
    map.smpThreshMin = float(MinStatValueDSpBx->value());
    map.smpThreshMax = float(MaxStatValueDSpBx->value());
    checkStatValueThreshMinMax(index);
    // Shown again in case the check adjusted what was typed.
    showThresholds(MinStatValueDSpBx, MaxStatValueDSpBx, map);
    map.smpClusterSize = m_SMPClusterSize->value();
    map.smpClusterCheck = m_EnableSMPClusterSize->isChecked() ? 1 : 0;
    map.smpUseOwnColors = UseColorOfSMPOp->isChecked() ? 1 : 0;
    // Colours are stored only in own-colour mode. With a table in use the buttons hold table
    // colours, and storing those would overwrite the map's own.
    if (map.smpUseOwnColors) {
        map.smpColorPosMin = m_PosMinColor;
        map.smpColorPosMax = m_PosMaxColor;
        map.smpColorNegMin = m_NegMinColor;
        map.smpColorNegMax = m_NegMaxColor;
    }
    map.smpCCShowValues = m_ShowSignificance->isChecked() ? 1 : 0;
    // Just the list is rebuilt, not the vector of maps, so the map reference stays valid for the
    // lines below. Marks are kept and the highlight is set again by index.
    updateSMPList(false);
    setIndexAsCurrentSMPItem(index);
    setSMPFocus();
    map.smpMinLag = m_MinLag->value();
    map.smpMaxLag = m_MaxLag->value();
    checkLagValues(index);
    {
        const QSignalBlocker a(m_MinLag), b(m_MaxLag);
        m_MinLag->setValue(map.smpMinLag);
        m_MaxLag->setValue(map.smpMaxLag);
    }
    // These two belong to the service, not to the map, so they apply whichever map is highlighted.
    m_maps.smpShowPositive = m_ShowPosValues->isChecked();
    m_maps.smpShowNegative = m_ShowNegValues->isChecked();
}

// Common end of the edit slots. Nothing happens unless immediate update is on and a row is
// highlighted. Callers that go on to slotUpdateSRF themselves pass false, which avoids recolouring
// twice.
void SurfaceMapsDlg::checkImmediateValueUpdate(bool alsoRecolour)
{
    if (!m_UpdateImmediately->isChecked() || getIndexOfHighlightedItem() < 0)
        return;
    slotSMPSetValues();
    if (alsoRecolour)
        checkImmediateSRFUpdate();
}

void SurfaceMapsDlg::checkImmediateSRFUpdate()
{
    if (m_UpdateSRFImmediately->isChecked())
        slotUpdateSRF();
}

// Switching the box on applies whatever was typed while it was off; switching it off does nothing.
void SurfaceMapsDlg::updateImmediatelyClicked()
{
    if (m_UpdateImmediately->isChecked())
        slotSMPSetValues();
}

void SurfaceMapsDlg::slotUpdateSRF()
{
    // Taking the focus from a spin box makes it emit editingFinished, so a value still being typed
    // can reach the map before the recolouring. With immediate update off, that slot stores
    // nothing.
    UpdateSRFBtn->setFocus();
    SurfaceMesh* mesh = m_maps.currentMesh();
    if (!mesh)
        return;
    // Marked rows become map indices in ascending order: marks on rows 0 and 2 give {0, 2}. With
    // no marks an empty list is stored, which clears the earlier choice.
    std::vector<int> shown;
    for (int i = 0; i < SMPTreeWdg->topLevelItemCount(); ++i)
        if (isMarked(i))
            shown.push_back(i);
    if (SurfaceMapSet* set = surfaceMapsOf(*mesh))
        set->smpShownMaps = std::move(shown);
    m_maps.updateDisplayOfSMPsAndSHMs();
}

void SurfaceMapsDlg::slotOk()
{
    // Recolours even when immediate surface updates are off, so the marks are applied before the
    // dialog closes.
    slotUpdateSRF();
    accept();
}

// These slots don't pass on which control changed; each one has all controls written to the map.
void SurfaceMapsDlg::slotSetMinThresh() { checkImmediateValueUpdate(true); }
void SurfaceMapsDlg::slotSetMaxThresh() { checkImmediateValueUpdate(true); }
void SurfaceMapsDlg::slotSetClusterThresh() { checkImmediateValueUpdate(true); }
void SurfaceMapsDlg::slotRemoveSmallSRFClusters() { checkImmediateValueUpdate(true); }
void SurfaceMapsDlg::slotSetMinLag() { checkImmediateValueUpdate(true); }
void SurfaceMapsDlg::slotSetMaxLag() { checkImmediateValueUpdate(true); }
void SurfaceMapsDlg::clickedShowPosValues() { checkImmediateValueUpdate(true); }
void SurfaceMapsDlg::clickedShowNegValues() { checkImmediateValueUpdate(true); }

// ---- FDR ----

bool SurfaceMapsDlg::checkFDRPvalues()
{
    const SurfaceMap* map = selectedMap();
    return map && !map->smpSortedPValues.empty() && map->smpNrOfPValues > 0;
}

// Returns whether FDR mode can stand. Missing p values count as true with the thresholds
// unchanged, and a type without a p conversion gives false. If no vertex survives, the user is
// told but the thresholds are still shown and the mode stays.
bool SurfaceMapsDlg::recomputeFDRThreshFromPValues()
{
    SurfaceMap* selected = selectedMap();
    if (!selected)
        return false;
    SurfaceMap& map = *selected;
    switch (::recomputeFDRThreshFromPValues(map)) {
    case FdrThresholdOutcome::NoPValues:
        return true;
    case FdrThresholdOutcome::NoConversion:
        // No p conversion for this type: the threshold stays as typed.
        showInfoMessageBox(kFdrNoConversionMessage);
        return false;
    case FdrThresholdOutcome::NoneSurvives:
        showInfoMessageBox(kFdrNoneSurvivesMessage);
        break;
    case FdrThresholdOutcome::Applied:
        break;
    }
    // Must come before the callers' checkImmediateValueUpdate, which reads these fields back into
    // the map. Old numbers left in them would overwrite the new thresholds.
    showThresholds(MinStatValueDSpBx, MaxStatValueDSpBx, map);
    return true;
}

void SurfaceMapsDlg::disableFDRFlagOfCurrentSMP()
{
    if (SurfaceMap* map = selectedMap())
        map->smpThreshFromFDR = 0;
}

void SurfaceMapsDlg::clickedThresholdWithFDR()
{
    SurfaceMapSet* set = mapSet();
    const int index = getIndexOfHighlightedItem();
    if (!set || index < 0 || index >= set->smpNrOfMaps()) {
        // The click has already switched the radio button, so each failing path has to set the
        // panel back to statistic-value mode.
        setFdrRadio(false);
        return;
    }
    // P values are computed at the first need and reused afterwards, as this can take long enough
    // to call for a busy cursor.
    if (!checkFDRPvalues()) {
        showBusyCursor();
        const bool ok = m_maps.recomputeSortedPValuesForFDR(index);
        hideBusyCursor();
        if (!ok) {
            setFdrRadio(false);
            return;
        }
        m_NrOfVerticesFDR->setText(QString::number(set->maps[size_t(index)].smpNrOfPValues));
    }
    if (!recomputeFDRThreshFromPValues()) {
        setFdrRadio(false);
        return;
    }
    setFdrRadio(true);
    checkImmediateValueUpdate(false);
    slotUpdateSRF();
}

void SurfaceMapsDlg::clickedThresholdWithStatisticValue()
{
    // Only the flag is cleared; the thresholds last shown stay as the starting point for typing.
    disableFDRFlagOfCurrentSMP();
    setFdrRadio(false);
    checkImmediateValueUpdate(false);
    slotUpdateSRF();
}

void SurfaceMapsDlg::slotSetQValue()
{
    SurfaceMap* map = selectedMap();
    if (!map)
        return;
    // Stored in either mode, so a q set in statistic-value mode is used when FDR is chosen later.
    // Values are kept within 0 to 1: 1.2 would become 1.
    map->smpFDRQ = float(std::clamp(qValueDSpBx->value(), 0.0, 1.0));
    refreshFdrThreshold();
}

void SurfaceMapsDlg::setCVIsOne(bool one)
{
    // The panel follows the click even without a map; the rest needs a highlighted one.
    m_fdr.setcVIsOne(one);
    SurfaceMap* map = selectedMap();
    if (!map)
        return;
    map->smpFDRcVIsOne = one ? 1 : 0;
    refreshFdrThreshold();
}

void SurfaceMapsDlg::refreshFdrThreshold()
{
    // In statistic-value mode the thresholds are the user's and stay untouched. The surface is
    // also left alone when the recomputation fails.
    if (m_ThresholdWithFDR->isChecked() && recomputeFDRThreshFromPValues()) {
        checkImmediateValueUpdate(false);
        slotUpdateSRF();
    }
}

void SurfaceMapsDlg::clickedcVEquals1() { setCVIsOne(true); }
void SurfaceMapsDlg::clickedcVCorrection() { setCVIsOne(false); }

// ---- Colours ----

void SurfaceMapsDlg::updateMinMaxColorBtns(int index)
{
    SurfaceMapSet* set = mapSet();
    if (!set || set->maps.empty() || index < 0 || index >= set->smpNrOfMaps())
        return;
    const SurfaceMap& map = set->maps[size_t(index)];
    // Goes by the radio button, not by the map's flag, because the slots that switch the mode call
    // this before the new mode is stored.
    if (UseColorOfSMPOp->isChecked()) {
        m_PosMinColor = map.smpColorPosMin;
        m_PosMaxColor = map.smpColorPosMax;
        m_NegMinColor = map.smpColorNegMin;
        m_NegMaxColor = map.smpColorNegMax;
    } else {
        // A copy, so the buttons keep their colours when the shared lut is loaded for another map.
        SurfaceOverlayTable t;
        if (map.smpLUTName != kSmpDefaultLut && QFileInfo::exists(map.smpLUTName)) {
            m_maps.loadLUT(map.smpLUTName);
            t = m_maps.lut;
        } else {
            t = m_maps.documentTable();
        }
        const auto entry = [&t](int k) { return MapColor{t.r[size_t(k)], t.g[size_t(k)], t.b[size_t(k)]}; };
        // Entries 0 to 9 run from the positive minimum to the positive maximum, 10 to 19 do the
        // same for negative values; only the four ends are shown.
        m_PosMinColor = entry(0);
        m_PosMaxColor = entry(9);
        m_NegMinColor = entry(10);
        m_NegMaxColor = entry(19);
    }
    showColorSwatch(ColorPosMinBtn, colorOf(m_PosMinColor));
    showColorSwatch(ColorPosMaxBtn, colorOf(m_PosMaxColor));
    showColorSwatch(ColorNegMinBtn, colorOf(m_NegMinColor));
    showColorSwatch(ColorNegMaxBtn, colorOf(m_NegMaxColor));
}

void SurfaceMapsDlg::slotUseColorOfSMP()
{
    UseColorOfSMPOp->setChecked(true);
    UseOverlayLUTOp->setChecked(false);
    for (QToolButton* b : {ColorPosMinBtn, ColorPosMaxBtn, ColorNegMinBtn, ColorNegMaxBtn})
        b->setAutoRaise(false);
    // Reloads the four colours from the map before they are written back. Without it the table
    // colours still held by the buttons would be stored as the map's own.
    updateMinMaxColorBtns(getIndexOfHighlightedItem());
    checkImmediateValueUpdate(true);
}

void SurfaceMapsDlg::slotUseOverlayLUT()
{
    UseOverlayLUTOp->setChecked(true);
    UseColorOfSMPOp->setChecked(false);
    for (QToolButton* b : {ColorPosMinBtn, ColorPosMaxBtn, ColorNegMinBtn, ColorNegMaxBtn})
        b->setAutoRaise(true);
    updateMinMaxColorBtns(getIndexOfHighlightedItem());
    checkImmediateValueUpdate(true);
}

// The colour is a reference to one of the four members. It must be set before the update at the
// end, which copies those members into the map. Without own colours the click is ignored, as table
// colours can't be edited here.
void SurfaceMapsDlg::changeColor(QToolButton* button, MapColor& color)
{
    if (!UseColorOfSMPOp->isChecked())
        return;
    const QColor chosen = chooseColor(this, colorOf(color));
    if (!chosen.isValid() || viewLetGo())
        return;
    showColorSwatch(button, chosen);
    color = mapColorOf(chosen);
    checkImmediateValueUpdate(true);
}

void SurfaceMapsDlg::slotChangeColorPosMin() { changeColor(ColorPosMinBtn, m_PosMinColor); }
void SurfaceMapsDlg::slotChangeColorPosMax() { changeColor(ColorPosMaxBtn, m_PosMaxColor); }
void SurfaceMapsDlg::slotChangeColorNegMin() { changeColor(ColorNegMinBtn, m_NegMinColor); }
void SurfaceMapsDlg::slotChangeColorNegMax() { changeColor(ColorNegMaxBtn, m_NegMaxColor); }

void SurfaceMapsDlg::browseLUTFile()
{
    SurfaceMapSet* set = mapSet();
    const int index = getIndexOfHighlightedItem();
    if (!set || index < 0 || index >= set->smpNrOfMaps())
        return;
    const QString file = chooseOpenFileName(this, QStringLiteral("Open OLT File"),
                                            combinePathAndFileName(PathToCerebrix, QStringLiteral("MapLUTs")),
                                            QStringLiteral("Overlay-Look-Up table (*.olt)"));
    // Paths longer than 398 characters are ignored without a message, as is a cancelled choice.
    if (file.isEmpty() || file.size() > 398 || viewLetGo())
        return;
    SurfaceMap& map = set->maps[size_t(index)];
    map.smpLUTName = file;
    LUTFileEd->setToolTip(file);
    LUTFileEd->setText(getFileNameFromFullFileName(file));
    // Choosing a table switches the map from its own colours to the table. This is set before
    // checkControls, which derives the radio buttons and swatches from it.
    map.smpUseOwnColors = 0;
    setSMPFocus();
    checkControls(index);
    slotUpdateSRF();
}

void SurfaceMapsDlg::slotCCShowPvalsSMP()
{
    // The two check boxes act as a radio pair: clicking the one that is already on would uncheck
    // it, so it is set again and the other is cleared.
    m_ShowSignificance->setChecked(true);
    m_ShowLags->setChecked(false);
    checkImmediateValueUpdate(true);
}

void SurfaceMapsDlg::slotCCShowLagsSMP()
{
    m_ShowLags->setChecked(true);
    m_ShowSignificance->setChecked(false);
    checkImmediateValueUpdate(true);
}

// ---- Files and list actions ----

void SurfaceMapsDlg::slotLoadSMPs()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Open SMP File"), getCurrentDir(), kSmpFilter);
    if (file.isEmpty() || viewLetGo())
        return;
    const bool ok = m_maps.loadSMPs(file);
    // Done even if loading failed, so the next file dialog starts in the same folder.
    QDir::setCurrent(selectPath(file));
    updateSMPList(true);
    const int rows = SMPTreeWdg->topLevelItemCount();
    if (ok && rows > 0) {
        // The last map loaded is both marked and highlighted, so it appears on the surface and in
        // the controls.
        setMark(SMPTreeWdg->topLevelItem(rows - 1), true);
        setIndexAsCurrentSMPItem(rows - 1);
        resizeColumns();
        setSMPFocus();
        checkControls(rows - 1);
        checkImmediateSRFUpdate();
    }
    if (ok)
        updateDlgTitle();
}

void SurfaceMapsDlg::slotAddSMPs()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Open SMP File"), getCurrentDir(), kSmpFilter);
    if (file.isEmpty() || viewLetGo())
        return;
    const bool ok = m_maps.addSMPs(file);
    QDir::setCurrent(selectPath(file));
    // The rebuild drops marks and highlight, and no added map is selected; the user picks which to
    // show.
    updateSMPList(true);
    if (ok) {
        resizeColumns();
        setSMPFocus();
        updateDlgTitle();
    }
}

void SurfaceMapsDlg::slotSaveSMPs()
{
    QString file = chooseSaveFileName(this, QStringLiteral("Save SMP File"), getCurrentDir(), kSmpFilter);
    if (file.isEmpty() || viewLetGo())
        return;
    // The comparison ignores case and looks at the last suffix: "run.SMP" stays as it is, "run.v2"
    // becomes "run.v2.smp".
    if (QFileInfo(file).suffix().toLower() != QStringLiteral("smp"))
        file += QStringLiteral(".smp");
    showBusyCursor();
    m_maps.saveSMPs(file);
    hideBusyCursor();
    QDir::setCurrent(selectPath(file));
    updateDlgTitle();
}

void SurfaceMapsDlg::slotSMPDeleteAll()
{
    SurfaceMesh* mesh = m_maps.currentMesh();
    // Nothing else is touched when there were no maps to free.
    if (!mesh || !freeSMPMemory(*mesh))
        return;
    if (!m_maps.hasUndoColors())
        m_maps.slotSaveMeshColorsForUndo();
    else
        m_maps.undoMeshColors(false);
    updateSMPList(true);
    setSMPFocus();
    m_maps.updateCurrentMesh();
}

void SurfaceMapsDlg::slotVMP2SMP()
{
    SurfaceMesh* mesh = m_maps.currentMesh();
    if (!mesh)
        return;
    const int before = nrOfSurfaceMaps(*mesh);
    m_maps.createSMPfromVMP(m_CreateSMPFromSignificantVMPVoxels);
    const int after = nrOfSurfaceMaps(*mesh);
    if (after == 0)
        return;
    updateSMPList(true);
    // New maps sit behind the existing ones, so the counts before and after give their rows. With
    // 2 before and 4 after, rows 2 and 3 are marked and row 3 ends up highlighted.
    for (int i = before; i < after; ++i) {
        setMark(SMPTreeWdg->topLevelItem(i), true);
        setIndexAsCurrentSMPItem(i);
    }
    resizeColumns();
    setSMPFocus();
    checkControls(getIndexOfHighlightedItem());
    slotUpdateSRF();
}

void SurfaceMapsDlg::invokeCombineSMPsDlg()
{
    // The guarded pointer turns null if the dialog is destroyed while it runs, and deleting null
    // does nothing.
    const QPointer<CombineSMPsDlg> dlg = new CombineSMPsDlg(this);
    const DialogWatch watch(viewOfScene(m_maps.scene()), dlg);
    dlg->scene = &m_maps.scene();
    dlg->fillG1List();
    enteringModalDlg();
    const int result = runDialogOver(*dlg, watch).result;
    leavingModalDlg();
    delete dlg.data();
    // Result 2 is the one that calls for a new list; it is skipped if the view has gone in the
    // meantime.
    if (result == 2 && !viewLetGo())
        updateSMPList(true);
}

void SurfaceMapsDlg::callSMPOptionsDlg()
{
    runSurfaceMapOptionsDlg(*this);
}

void SurfaceMapsDlg::createProbabilityMap(bool removeSourceMaps, bool)
{
    SurfaceMesh* mesh = m_maps.currentMesh();
    if (!mesh)
        return;
    const int j = createSurfaceProbabilityMap(*mesh, removeSourceMaps);
    if (j < 0) {
        // Only -1 gets a message; other negative results end quietly.
        if (j == -1)
            showInfoMessageBox(kNoMapsAvailableMessage);
        return;
    }
    // A probability has no negative side, so just positive values are shown. Set before
    // checkControls, which copies both switches into the check boxes, from where later edits write
    // them back.
    m_maps.smpShowPositive = true;
    m_maps.smpShowNegative = false;
    updateSMPList(true);
    // Leaves the new map as the only marked one, so slotUpdateSRF shows it alone.
    markOnly(j);
    setIndexAsCurrentSMPItem(j);
    setSMPFocus();
    checkControls(j);
    slotUpdateSRF();
}

// Opens the dialog modally and returns once it is closed; without a current mesh it doesn't open
// at all.
void runSurfaceMapsDlg(SurfaceMapService& maps, QWidget* parent)
{
    if (!maps.currentMesh())
        return;
    installFileSphereToSphereMappings();
    const QPointer<SurfaceMapsDlg> dlg = new SurfaceMapsDlg(maps, parent, "SurfaceMapsDlg");
    const DialogWatch watch(viewOfScene(maps.scene()), dlg);
    // Has to follow construction and precede the run, since the constructor wires the widgets but
    // leaves the list empty.
    dlg->initDlg();
    enteringModalDlg();
    (void)runDialogOver(*dlg, watch);
    leavingModalDlg();
    delete dlg.data();
}
