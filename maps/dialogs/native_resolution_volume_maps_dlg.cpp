/*
 * Lists the native resolution maps of one document and lets the user mark, sort, load, save,
 * threshold, color, smooth and overlay them. mapOfRow turns a list row into an index for
 * doc->CMPs; the panel slots write to that map, and showCMPValues fills the widgets from it. Marks
 * and highlight are separate: the marked rows are what slotUpdateVMR hands to the document as
 * shown maps and draws, while the highlighted row is the map the panel edits. doc has to be set
 * before initDlg for the list to be filled.
 */
#include "maps/dialogs/native_resolution_volume_maps_dlg.h"

#include "app/cerebrix_zn.h"
#include "app/settings_globals.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_closing.h"
#include "document/unsaved_document_results.h"
#include "foundation/color_chooser.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "maps/fdr_state.h"
#include "maps/dialogs/combine_maps_dlg.h"
#include "maps/dialogs/map_list_icons.h"
#include "maps/dialogs/map_list_rows.h"
#include "maps/map_store_ops.h"
#include "maps/map_type.h"
#include "maps/native_maps.h"
#include "plots/simple_time_course_plot_dlg.h"
#include "views/slice/cerebrix_zn_view.h"
#include "foundation/dialog_watch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSizeGrip>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMarkWidth = 19;   // a click at most this far right of the list's edge toggles the mark

constexpr FdrPanelNames kFdrNames{"ThresholdWithFDROp", "ThresholdWithStatisticValueOp", "FDRGrpBx", "cVEquals1Op",
                                  "cVCorrectionOp", "qValuesCmBx", "NrOfVoxelsFDREd"};

// Sets the object name and hands back the same pointer with its own type, so a widget can be
// created, named, assigned to its member and added to a layout in one expression.
template <class T>
T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QGroupBox* group(const char* name, const QString& title)
{
    auto* g = named(new QGroupBox(title), name);
    g->setFlat(true);
    return g;
}

QPushButton* button(const char* name, const QString& text)
{
    auto* b = named(new QPushButton(text), name);
    // A push button inside a QDialog is auto-default unless told otherwise, and Return pressed in
    // a spin box or line edit could then also click one of the buttons, such as Load.
    b->setAutoDefault(false);
    return b;
}

QDoubleSpinBox* thresholdBox(const char* name)
{
    auto* b = named(new QDoubleSpinBox, name);
    b->setDecimals(3);
    b->setSingleStep(0.1);
    // QDoubleSpinBox ends at 99.99 by default and clips larger values, hence the wide range at the
    // start. showCMPValues sets maximum and step again to suit the type of the map it shows.
    b->setRange(0.0, 10000.0);
    return b;
}

}  // namespace

// The start values are set before connectForm, so none of them can run a slot at a time when the
// caller has had no chance to set doc.
NativeResolutionVolumeMapsDlg::NativeResolutionVolumeMapsDlg(QWidget* parent)
    : QDialog(parent)
{
    buildForm();
    setWindowFlags(windowFlags() | Qt::Tool);
    // Closing the dialog also deletes it, so it has to be created with new, and a slot that calls
    // reject should not go on using the dialog as if it stayed open.
    setAttribute(Qt::WA_DeleteOnClose);
    m_unmarkedIcon = mapMarkIcon(false);
    m_markedIcon = mapMarkIcon(true);
    ComponentListTrWdg->clear();
    // The order is positive min, positive max, negative min, negative max. paintColorButtons and
    // the indices passed to changeColor depend on it.
    colors = {QColor(0, 0, 50), QColor(0, 0, 255), QColor(0, 0, 50), QColor(0, 0, 255)};
    PValueForThreshEd->setText(QStringLiteral("0.00001"));
    SingleMapSelectionModeOp->setChecked(true);
    ApplyImmediatelyAfterSelectionOp->setChecked(true);
    connectForm();
    // Key presses arrive at the list itself but mouse presses at its viewport, and eventFilter
    // handles both, so it is installed on the two objects.
    ComponentListTrWdg->installEventFilter(this);
    ComponentListTrWdg->viewport()->installEventFilter(this);
}

NativeResolutionVolumeMapsDlg::~NativeResolutionVolumeMapsDlg() = default;

// Builds the four tabs and the button row in code and leaves every connection to connectForm,
// which must run after it because it uses the widget pointers set here.
void NativeResolutionVolumeMapsDlg::buildForm()
{
    setObjectName(QStringLiteral("NativeResolutionVolumeMapsDlg"));
    setWindowTitle(QStringLiteral(" Volume Maps"));
    resize(586, 325);
    setSizeGripEnabled(true);

    CMPsTabWidget = named(new QTabWidget, "CMPsTabWidget");

    // Browse.
    auto* browse = named(new QWidget, "BrowseTab");
    auto* bl = new QGridLayout(browse);
    ComponentListTrWdg = named(new QTreeWidget, "ComponentListTrWdg");
    ComponentListTrWdg->setSelectionMode(QAbstractItemView::SingleSelection);
    bl->addWidget(ComponentListTrWdg, 0, 0, 4, 1);
    auto* browseGrp = group("BrowseComponentsGrpBx", QStringLiteral("Browse maps"));
    auto* bgl = new QHBoxLayout(browseGrp);
    bgl->addWidget(named(new QLabel(QStringLiteral("Map:")), "BrowseComponentNLbl"));
    BrowseComponentSpBx = named(new QSpinBox, "BrowseComponentSpBx");
    BrowseComponentSpBx->setRange(0, 999999);
    BrowseComponentSpBx->setValue(1);
    bgl->addWidget(BrowseComponentSpBx);
    bl->addWidget(browseGrp, 0, 1);
    auto* overlayGrp = group("OverlayValuesGrpBx", QStringLiteral("Overlay values"));
    auto* ol = new QVBoxLayout(overlayGrp);
    ol->addWidget(ShowPosValuesOp = named(new QCheckBox(QStringLiteral("Positive")), "ShowPosValuesOp"));
    ol->addWidget(ShowNegValuesOp = named(new QCheckBox(QStringLiteral("Negative")), "ShowNegValuesOp"));
    bl->addWidget(overlayGrp, 1, 1);
    auto* hiresGrp = group("CreateVMPOptionsGrpBx", QStringLiteral("Hires VMP creation"));
    (new QVBoxLayout(hiresGrp))
        ->addWidget(InterpolationOp = named(new QCheckBox(QStringLiteral("Interpolate")), "InterpolationOp"));
    bl->addWidget(hiresGrp, 2, 1);
    auto* minGrp = group("MinThresholdGrpBx", QStringLiteral("Threshold"));
    auto* ml = new QHBoxLayout(minGrp);
    ml->addWidget(named(new QLabel(QStringLiteral("Min:")), "MinThreshLbl"));
    ml->addWidget(ThreshDSpBx = thresholdBox("ThreshDSpBx"));
    bl->addWidget(minGrp, 3, 1);
    CMPsTabWidget->addTab(browse, QStringLiteral("Browse"));

    // Statistics.
    auto* stats = named(new QWidget, "StatisticsTab");
    auto* sl = new QGridLayout(stats);
    auto* thrGrp = group("ThresholdingGrpBx", QStringLiteral("Thresholding"));
    new QVBoxLayout(thrGrp);
    m_fdr.addModeChoice(thrGrp, kFdrNames);
    sl->addWidget(thrGrp, 0, 0);
    m_fdr.buildGroup(nullptr, {kFdrNames, QStringLiteral("False Discovery Rate (FDR)"), true, false, true});
    sl->addWidget(m_fdr.group, 1, 0, 2, 1);
    auto* infoGrp = group("MapInfoGrpBx", QStringLiteral("Map info"));
    auto* il = new QHBoxLayout(infoGrp);
    il->addWidget(named(new QLabel(QStringLiteral("Type:")), "MapTypeLbl"));
    il->addWidget(MapTypeEd = named(new QLineEdit, "MapTypeEd"));
    MapTypeEd->setReadOnly(true);
    sl->addWidget(infoGrp, 0, 1);
    auto* dofGrp = group("DOFGrpBx", QStringLiteral("Degrees of freedom"));
    auto* dl = new QHBoxLayout(dofGrp);
    dl->addWidget(named(new QLabel(QStringLiteral("DF 1:")), "df1Lbl"));
    dl->addWidget(DoF1Ed = named(new QLineEdit, "DoF1Ed"));
    dl->addWidget(named(new QLabel(QStringLiteral("DF 2:")), "df2Lbl"));
    dl->addWidget(DoF2Ed = named(new QLineEdit, "DoF2Ed"));
    DoF1Ed->setReadOnly(true);
    DoF2Ed->setReadOnly(true);
    sl->addWidget(dofGrp, 1, 1);
    auto* clusterGrp = group("ClusterSizeGrpBx", QStringLiteral("Cluster threshold"));
    auto* cl = new QHBoxLayout(clusterGrp);
    cl->addWidget(EnableCMPClusterSizeOp = named(new QCheckBox(QStringLiteral("Enable")), "EnableCMPClusterSizeOp"));
    cl->addWidget(CMPClusterSizeSpBx = named(new QSpinBox, "CMPClusterSizeSpBx"));
    CMPClusterSizeSpBx->setRange(0, 100000);
    cl->addWidget(named(new QLabel(QStringLiteral("voxels")), "ThreshmmLbl"));
    sl->addWidget(clusterGrp, 2, 1);
    auto* ccGrp = group("CCTypeGrpBx", QStringLiteral("CC overlay type"));
    auto* ccl = new QVBoxLayout(ccGrp);
    ccl->addWidget(ShowLagsOp = named(new QRadioButton(QStringLiteral("Lag values")), "ShowLagsOp"));
    ccl->addWidget(ShowSignificanceOp =
                       named(new QRadioButton(QStringLiteral("Correlation values")), "ShowSignificanceOp"));
    sl->addWidget(ccGrp, 3, 0);
    auto* lagGrp = group("CCLagRangeGrpBx", QStringLiteral("CC lag range"));
    auto* ll = new QHBoxLayout(lagGrp);
    ll->addWidget(named(new QLabel(QStringLiteral("Max:")), "MaxLagRangeLbl"));
    ll->addWidget(MaxLagSpBx = named(new QSpinBox, "MaxLagSpBx"));
    ll->addWidget(named(new QLabel(QStringLiteral("Min:")), "MinLagRangeLbl"));
    ll->addWidget(MinLagSpBx = named(new QSpinBox, "MinLagSpBx"));
    sl->addWidget(lagGrp, 3, 1);
    ConfidenceRangeGrpBx = group("ConfidenceRangeGrpBx", QStringLiteral("Value and color ranges"));
    auto* rl = new QGridLayout(ConfidenceRangeGrpBx);
    rl->addWidget(named(new QLabel(QStringLiteral("Max:")), "MaxStatValLbl"), 0, 0);
    rl->addWidget(MaxStatValueDSpBx = thresholdBox("MaxStatValueDSpBx"), 0, 1);
    rl->addWidget(named(new QLabel(QStringLiteral("Min:")), "MinStatValLbl"), 1, 0);
    rl->addWidget(MinStatValueDSpBx = thresholdBox("MinStatValueDSpBx"), 1, 1);
    // This has to wait until all three boxes exist: ThreshDSpBx was built with the Browse tab, the
    // other two just above. Assigned earlier, the list would hold pointers that are not set yet.
    m_fdr.statisticFields = {MinStatValueDSpBx, MaxStatValueDSpBx, ThreshDSpBx};
    auto colorButton = [](const char* name) {
        auto* b = named(new QToolButton, name);
        b->setToolTip(QStringLiteral("Choose a color"));
        b->setWhatsThis(QStringLiteral("Click to select a color in the color dialog."));
        return b;
    };
    rl->addWidget(named(new QLabel(QStringLiteral("Color  +Max:")), "PosColorToLbl"), 0, 2);
    rl->addWidget(ColorPosMaxBtn = colorButton("ColorPosMaxBtn"), 0, 3);
    rl->addWidget(named(new QLabel(QStringLiteral("-Max:")), "NegColorToLbl"), 0, 4);
    rl->addWidget(ColorNegMaxBtn = colorButton("ColorNegMaxBtn"), 0, 5);
    rl->addWidget(named(new QLabel(QStringLiteral("Color   +Min:")), "PosColorFromLbl"), 1, 2);
    rl->addWidget(ColorPosMinBtn = colorButton("ColorPosMinBtn"), 1, 3);
    rl->addWidget(named(new QLabel(QStringLiteral("-Min:")), "NegColorFromLbl"), 1, 4);
    rl->addWidget(ColorNegMinBtn = colorButton("ColorNegMinBtn"), 1, 5);
    rl->addWidget(UseColorOfCMPOp = named(new QCheckBox(QStringLiteral("Use CMP colors")), "UseColorOfCMPOp"), 2, 0,
                  1, 2);
    rl->addWidget(IncludeValuesGreaterMaxOp =
                      named(new QCheckBox(QStringLiteral("Include vals > max")), "IncludeValuesGreaterMaxOp"),
                  2, 2, 1, 4);
    rl->addWidget(UseOverlayLUTOp = named(new QCheckBox(QStringLiteral("Use LUT:")), "UseOverlayLUTOp"), 3, 0, 1, 2);
    rl->addWidget(LUTFileEd = named(new QLineEdit, "LUTFileEd"), 3, 2, 1, 3);
    LUTFileEd->setReadOnly(true);
    rl->addWidget(BrowseLUTFileBtn = named(new QToolButton, "BrowseLUTFileBtn"), 3, 5);
    BrowseLUTFileBtn->setText(QStringLiteral("..."));
    sl->addWidget(ConfidenceRangeGrpBx, 0, 2, 4, 1);
    CMPsTabWidget->addTab(stats, QStringLiteral("Statistics"));

    // Map Options.
    auto* options = named(new QWidget, "MapOptionsTab");
    auto* mol = new QGridLayout(options);
    auto* typeGrp = group("ChangeMapTypeGrpBx", QStringLiteral("Change basic map properties (!)"));
    auto* tgl = new QGridLayout(typeGrp);
    tgl->addWidget(AllowMapDescriptionChangeOp =
                       named(new QCheckBox(QStringLiteral("Allow changes")), "AllowMapDescriptionChangeOp"),
                   0, 0, 1, 2);
    tgl->addWidget(named(new QLabel(QStringLiteral("Type:")), "ChangeMapTypeLbl"), 1, 0);
    tgl->addWidget(ChangeMapTypeCmBx = named(new QComboBox, "ChangeMapTypeCmBx"), 1, 1);
    // The position of an entry has a meaning: changedMapType passes it to mapTypeOfEntry, and
    // showCMPValues selects an entry by the typeEntry number. Reordering the texts alone would
    // give maps the wrong type.
    ChangeMapTypeCmBx->addItems({" t", " r", "CC", " F", " z", "X2"});
    tgl->addWidget(named(new QLabel(QStringLiteral("DF 1:")), "ChangeDF1Lbl"), 2, 0);
    tgl->addWidget(ChangeDF1SpBx = named(new QSpinBox, "ChangeDF1SpBx"), 2, 1);
    tgl->addWidget(named(new QLabel(QStringLiteral("DF 2:")), "ChangeDF2Lbl"), 3, 0);
    tgl->addWidget(ChangeDF2SpBx = named(new QSpinBox, "ChangeDF2SpBx"), 3, 1);
    // A QSpinBox ends at 99 by default, so without a wider range 250 degrees of freedom would be
    // shown as 99.
    ChangeDF1SpBx->setRange(0, 1000000);
    ChangeDF2SpBx->setRange(0, 1000000);
    // The three fields start disabled, in step with the unchecked AllowMapDescriptionChangeOp;
    // enableBasicMapChanges switches them together.
    ChangeMapTypeCmBx->setEnabled(false);
    ChangeDF1SpBx->setEnabled(false);
    ChangeDF2SpBx->setEnabled(false);
    mol->addWidget(typeGrp, 0, 0);
    auto* pGrp = group("ThresholdUsingPGrpBx", QStringLiteral("Threshold using p value"));
    auto* pl = new QGridLayout(pGrp);
    pl->addWidget(FindBonfThreshOp = named(new QCheckBox(QStringLiteral("Bonferroni")), "FindBonfThreshOp"), 0, 0, 1, 2);
    pl->addWidget(named(new QLabel(QStringLiteral("P value:")), "PValueForThreshLbl"), 1, 0);
    pl->addWidget(PValueForThreshEd = named(new QLineEdit, "PValueForThreshEd"), 1, 1);
    pl->addWidget(ApplyPThreshBtn = button("ApplyPThreshBtn", QStringLiteral("Apply")), 2, 1);
    mol->addWidget(pGrp, 0, 1);
    auto* allGrp = group("ApplyThreshToAllMapsGrpBx", QStringLiteral("Apply threshold to all maps"));
    auto* al = new QGridLayout(allGrp);
    auto allBox = [](const char* name) {
        auto* b = named(new QDoubleSpinBox, name);
        b->setDecimals(4);
        b->setSingleStep(0.2);
        b->setRange(0.0, 100.0);
        return b;
    };
    al->addWidget(named(new QLabel(QStringLiteral("Min:")), "MinStatValAllMapsLbl"), 0, 0);
    al->addWidget(MinStatValueAllMapsDSpBx = allBox("MinStatValueAllMapsDSpBx"), 0, 1);
    al->addWidget(named(new QLabel(QStringLiteral("Max:")), "MaxStatValAllMapsLbl"), 1, 0);
    al->addWidget(MaxStatValueAllMapsDSpBx = allBox("MaxStatValueAllMapsDSpBx"), 1, 1);
    al->addWidget(ApplyThreshToAllMapsBtn = button("ApplyThreshToAllMapsBtn", QStringLiteral("Apply")), 2, 1);
    mol->addWidget(allGrp, 0, 2);
    auto* smoothGrp = group("SmoothVMPGrpBx", QStringLiteral("Smooth map with Gaussian kernel"));
    auto* sgl = new QGridLayout(smoothGrp);
    sgl->addWidget(named(new QLabel(QStringLiteral("FWHM:")), "FWHMLbl"), 0, 0);
    sgl->addWidget(FWHMDSpBx = named(new QDoubleSpinBox, "FWHMDSpBx"), 0, 1);
    FWHMDSpBx->setDecimals(1);
    FWHMDSpBx->setMinimum(0.1);
    FWHMDSpBx->setValue(3.0);
    sgl->addWidget(named(new QLabel(QStringLiteral("Repeat value:")), "RepeatValueLbl"), 0, 2);
    sgl->addWidget(RepeatSmoothNSpBx = named(new QSpinBox, "RepeatSmoothNSpBx"), 0, 3);
    RepeatSmoothNSpBx->setMinimum(1);
    sgl->addWidget(KeepBordersOp = named(new QCheckBox(QStringLiteral("Keep borders")), "KeepBordersOp"), 1, 0, 1, 2);
    sgl->addWidget(IncludeVoxelsLargerCurrentThreshOp =
                       named(new QCheckBox(QStringLiteral("Only voxels with value greater current threshold")),
                             "IncludeVoxelsLargerCurrentThreshOp"),
                   1, 2, 1, 3);
    sgl->addWidget(SmoothSignificanceValuesOp =
                       named(new QCheckBox(QStringLiteral("Significance")), "SmoothSignificanceValuesOp"),
                   2, 0);
    SmoothSignificanceValuesOp->setChecked(true);
    sgl->addWidget(SmoothLagsStandardOp = named(new QCheckBox(QStringLiteral("Lags")), "SmoothLagsStandardOp"), 2, 1);
    sgl->addWidget(SmoothLagsCircularOp =
                       named(new QCheckBox(QStringLiteral("Lags circular")), "SmoothLagsCircularOp"),
                   2, 2);
    sgl->addWidget(SmoothBtn = button("SmoothBtn", QStringLiteral("Smooth")), 2, 4);
    mol->addWidget(smoothGrp, 1, 0, 1, 2);
    auto* pmGrp = group("ProbabilityMapGrpBx", QStringLiteral("Probabilistic map"));
    auto* pml = new QVBoxLayout(pmGrp);
    pml->addWidget(RemoveSourceMapsOp =
                       named(new QCheckBox(QStringLiteral("Remove source maps")), "RemoveSourceMapsOp"));
    pml->addWidget(CreateProbabilityMapBtn = button("CreateProbabilityMapBtn", QStringLiteral("Create")));
    mol->addWidget(pmGrp, 1, 2);
    CMPsTabWidget->addTab(options, QStringLiteral("Map Options"));

    // Advanced.
    auto* advanced = named(new QWidget, "AdvancedTab");
    auto* avl = new QGridLayout(advanced);
    auto* modeGrp = group("MapSelectionModeGrpBx", QStringLiteral("Map selection mode"));
    auto* mdl = new QVBoxLayout(modeGrp);
    mdl->addWidget(SingleMapSelectionModeOp =
                       named(new QRadioButton(QStringLiteral("Single selection")), "SingleMapSelectionModeOp"));
    mdl->addWidget(MultipleMapSelectionModeOp =
                       named(new QRadioButton(QStringLiteral("Multiple selections")), "MultipleMapSelectionModeOp"));
    mdl->addWidget(ApplyImmediatelyAfterSelectionOp =
                       named(new QCheckBox(QStringLiteral("Apply immediately")), "ApplyImmediatelyAfterSelectionOp"));
    avl->addWidget(modeGrp, 0, 0);
    auto* tcGrp = group("TimeCourseGrpBx", QStringLiteral("Associated time course data"));
    auto* tcl = new QGridLayout(tcGrp);
    tcl->addWidget(ShowComponentTCsOp =
                       named(new QCheckBox(QStringLiteral("Show time course of selected map")), "ShowComponentTCsOp"),
                   0, 0, 1, 3);
    tcl->addWidget(named(new QLabel(QStringLiteral("Protocol:")), "ProtocolLbl"), 1, 0);
    tcl->addWidget(ProtocolEd = named(new QLineEdit, "ProtocolEd"), 1, 1);
    tcl->addWidget(BrowseProtocolBtn = named(new QToolButton, "BrowseProtocolBtn"), 1, 2);
    BrowseProtocolBtn->setText(QStringLiteral("..."));
    avl->addWidget(tcGrp, 0, 1);
    auto* sortGrp = group("SortComponentsGrpBx", QStringLiteral("Sorting option"));
    auto* sol = new QHBoxLayout(sortGrp);
    sol->addWidget(named(new QLabel(QStringLiteral("Column:")), "SortByColumnLbl"));
    sol->addWidget(SortByColumnCmBx = named(new QComboBox, "SortByColumnCmBx"));
    avl->addWidget(sortGrp, 1, 0);
    auto* hiresVmpGrp = group("HiresVMPsGrpBx", QStringLiteral("Upsampled VMPs (anatomical resolution)"));
    (new QVBoxLayout(hiresVmpGrp))->addWidget(ShowArVMPsBtn = button("ShowArVMPsBtn", QStringLiteral(" Hires VMPs...")));
    avl->addWidget(hiresVmpGrp, 1, 1);
    auto* combineGrp = group("CombineVMPsGrpBx", QStringLiteral("Combine maps, perform simple statistics"));
    (new QVBoxLayout(combineGrp))
        ->addWidget(CombineVMPsBtn = button("CombineVMPsBtn", QStringLiteral(" Combine Maps...")));
    avl->addWidget(combineGrp, 2, 0);
    auto* ancovaGrp = group("EnterANCOVAGrpBx", QStringLiteral("Analyze series of maps with ANCOVA"));
    (new QVBoxLayout(ancovaGrp))->addWidget(ANCOVABtn = button("ANCOVABtn", QStringLiteral(" ANCOVA...")));
    avl->addWidget(ancovaGrp, 2, 1);
    CMPsTabWidget->addTab(advanced, QStringLiteral("Advanced"));
    CMPsTabWidget->setCurrentIndex(0);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LoadDataBtn = button("LoadDataBtn", QStringLiteral(" Load...")));
    buttons->addWidget(SaveDataBtn = button("SaveDataBtn", QStringLiteral(" Save...")));
    SaveDataBtn->setToolTip(QStringLiteral(" Save current ICA data to disk "));
    buttons->addWidget(AddDataBtn = button("AddDataBtn", QStringLiteral(" Add...")));
    buttons->addStretch();
    buttons->addWidget(DeleteAllBtn = button("DeleteAllBtn", QStringLiteral("Delete All")));
    buttons->addWidget(UpdateICOverlayBtn = button("UpdateICOverlayBtn", QStringLiteral("&Update VMR")));
    buttons->addWidget(CloseBtn = button("CloseBtn", QStringLiteral("&Close")));

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(16, 22, 16, 10);
    top->setSpacing(6);
    top->addWidget(CMPsTabWidget);
    top->addLayout(buttons);
    // The layout is activated first so that the minimum size hint taken next accounts for the tabs
    // and the button row added above.
    top->activate();
    setMinimumSize(minimumSizeHint());
    setMaximumSize(32000, 32000);
}

// Most controls are connected through clicked, activated or editingFinished, which setChecked,
// setCurrentIndex and setValue do not emit, so showCMPValues can fill the panel without running
// their slots. The exceptions are BrowseComponentSpBx, ChangeMapTypeCmBx and the two ChangeDF
// boxes, whose signals also follow changes made by code. Code that sets one of these has to block
// its signals unless the slot is meant to run.
void NativeResolutionVolumeMapsDlg::connectForm()
{
    auto click = [this](QAbstractButton* b, auto slot) { connect(b, &QAbstractButton::clicked, this, slot); };
    using D = NativeResolutionVolumeMapsDlg;
    connect(ComponentListTrWdg, &QTreeWidget::itemClicked, this, &D::slotClickedICView);
    connect(ComponentListTrWdg, &QTreeWidget::itemDoubleClicked, this, &D::slotDoubleClickedICView);
    connect(ComponentListTrWdg, &QTreeWidget::itemChanged, this, &D::slotItemChanged);
    connect(BrowseComponentSpBx, &QSpinBox::valueChanged, this, &D::selectOneComponent);
    click(CreateProbabilityMapBtn, &D::createProbabilityMap);
    click(ShowComponentTCsOp, &D::clickedShowTimeCourses);
    click(BrowseProtocolBtn, &D::clickedBrowseProtocolBtn);
    connect(SortByColumnCmBx, &QComboBox::activated, this, &D::selectedColumnForSorting);
    click(CombineVMPsBtn, &D::invokeCombineVMPsDlg);
    click(ANCOVABtn, &D::invokeANCOVADlg);
    click(LoadDataBtn, &D::loadData);
    click(SaveDataBtn, &D::saveData);
    click(AddDataBtn, &D::addData);
    click(DeleteAllBtn, &D::deleteAllCMPs);
    click(UpdateICOverlayBtn, &D::slotUpdateVMR);
    click(CloseBtn, &D::reject);

    // These controls can share one slot because setCMPValues reads the whole panel rather than the
    // control that changed. The casts give the braced list a single element type, which the loop
    // needs.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(ShowPosValuesOp), static_cast<QAbstractButton*>(ShowNegValuesOp),
                               static_cast<QAbstractButton*>(InterpolationOp),
                               static_cast<QAbstractButton*>(EnableCMPClusterSizeOp),
                               static_cast<QAbstractButton*>(ShowLagsOp), static_cast<QAbstractButton*>(ShowSignificanceOp)})
        click(b, &D::changedPanelValue);
    for (QSpinBox* b : {CMPClusterSizeSpBx, MinLagSpBx, MaxLagSpBx})
        connect(b, &QSpinBox::editingFinished, this, &D::changedPanelValue);
    connect(ThreshDSpBx, &QDoubleSpinBox::editingFinished, this, &D::slotSetMinThresh2);
    connect(MinStatValueDSpBx, &QDoubleSpinBox::editingFinished, this, &D::slotSetMinThresh);
    connect(MaxStatValueDSpBx, &QDoubleSpinBox::editingFinished, this, &D::slotSetMaxThresh);
    click(ThresholdWithFDROp, &D::slotUpdateThresholdingMode);
    click(ThresholdWithStatisticValueOp, &D::slotUpdateThresholdingMode);
    click(cVCorrectionOp, &D::slotUpdateFDRcV);
    click(cVEquals1Op, &D::slotUpdateFDRcV);
    connect(qValuesCmBx, &QComboBox::activated, this, &D::selectedNewQValue);
    // The numbers are indices into colors: 0 positive min, 1 positive max, 2 negative min, 3
    // negative max.
    click(ColorPosMinBtn, [this] { changeColor(0); });
    click(ColorPosMaxBtn, [this] { changeColor(1); });
    click(ColorNegMinBtn, [this] { changeColor(2); });
    click(ColorNegMaxBtn, [this] { changeColor(3); });
    click(UseColorOfCMPOp, &D::slotUseColorOfCMP);
    click(UseOverlayLUTOp, &D::slotUseOverlayLUT);
    click(BrowseLUTFileBtn, &D::browseLUTFile);
    click(IncludeValuesGreaterMaxOp, &D::slotIncludeValuesGreaterMax);
    click(AllowMapDescriptionChangeOp, &D::enableBasicMapChanges);
    connect(ChangeMapTypeCmBx, &QComboBox::currentIndexChanged, this, &D::changedMapType);
    connect(ChangeDF1SpBx, &QSpinBox::valueChanged, this, &D::changedDF1);
    connect(ChangeDF2SpBx, &QSpinBox::valueChanged, this, &D::changedDF2);
    click(FindBonfThreshOp, &D::findThreshFromBonfP);
    click(ApplyPThreshBtn, &D::applyThreshFromP);
    click(ApplyThreshToAllMapsBtn, &D::setThresholdForAllMaps);
    // The two lag boxes act like a pair of radio buttons. A click on a box that is already checked
    // would uncheck it, so it is checked again here, and the other one is cleared.
    click(SmoothLagsStandardOp, [this] {
        SmoothLagsStandardOp->setChecked(true);
        SmoothLagsCircularOp->setChecked(false);
    });
    click(SmoothLagsCircularOp, [this] {
        SmoothLagsCircularOp->setChecked(true);
        SmoothLagsStandardOp->setChecked(false);
    });
    click(SmoothBtn, &D::smoothMap);
    click(SingleMapSelectionModeOp, [this] { BrowseComponentSpBx->setEnabled(true); });
    click(MultipleMapSelectionModeOp, [this] { BrowseComponentSpBx->setEnabled(false); });
    click(ShowArVMPsBtn, &D::slotShowArVMPs);
    CerebrixZn* main = cxznMainWnd();
    // The ANCOVA dialog is reached through a callback of the main window, so the button is enabled
    // only when both the window and the callback exist.
    ANCOVABtn->setEnabled(main && main->callANCOVADlg);
}

// ---- list ----

int NativeResolutionVolumeMapsDlg::mapCount() const
{
    // Taking the smaller of the counter and the stored maps keeps an index below mapCount() valid
    // for CMPs even if the two disagree: a counter of 5 with 3 stored maps gives 3. Without a
    // document the result is 0, which lets callers use it as their only check before a loop.
    return doc ? std::min<int>(doc->cmpNrOfMaps, int(doc->CMPs.size())) : 0;
}

int NativeResolutionVolumeMapsDlg::mapOfRow(int row) const
{
    // The leading :: is needed because the member hides the free function of the same name. While
    // sortChoice is 0 an empty order is passed, so a leftover sortOrder has no effect.
    return ::mapOfRow(row, mapCount(), sortChoice != 0 ? sortOrder : std::vector<std::uint32_t>{});
}

void NativeResolutionVolumeMapsDlg::setMark(QTreeWidgetItem* item, int mark)
{
    setRowMark(item, mark, m_markedIcon, m_unmarkedIcon);
}

// After this call rows and maps have the same numbers. Setting the combo box by code does not emit
// activated, so selectedColumnForSorting does not run and the caller has to refill the list
// itself.
void NativeResolutionVolumeMapsDlg::resetSortToMapOrder()
{
    sortChoice = 0;
    sortOrder.clear();
    SortByColumnCmBx->setCurrentIndex(0);
}

void NativeResolutionVolumeMapsDlg::updateDlgTitle()
{
    if (doc)
        setWindowTitle(nativeMapsTitle(doc->cmpFileName));
}

// Sets up the list for the current document and restores the marks from the maps the document
// already shows. The columns are settled before the rows are filled, because
// updateICListParamColumns also returns the list to map order.
void NativeResolutionVolumeMapsDlg::initDlg()
{
    updateDlgTitle();
    ComponentListTrWdg->setColumnCount(3);
    ComponentListTrWdg->setHeaderLabels({"Selection", "Color", "Map Name"});
    ComponentListTrWdg->setAllColumnsShowFocus(true);
    ComponentListTrWdg->setItemsExpandable(false);
    ComponentListTrWdg->setSortingEnabled(false);
    ComponentListTrWdg->setAlternatingRowColors(false);
    ComponentListTrWdg->setRootIsDecorated(false);
    updateICListParamColumns();
    updateICList(true);
    for (int c = 0; c < 3; ++c)
        ComponentListTrWdg->resizeColumnToContents(c);
    if (!doc)
        return;
    if (mapCount() > 0 && doc->cmpProtocolFileName.size() > 1)
        updateProtocol(doc->cmpProtocolFileName);
    // Map numbers can serve as row numbers here because the sort order has just been reset. The
    // last shown map becomes the highlighted one, and the panel opens with its values.
    const std::vector<int> shown = shownMapsBelow(*doc, ComponentListTrWdg->topLevelItemCount());
    for (const int r : shown)
        setMark(ComponentListTrWdg->topLevelItem(r), 1);
    if (!shown.empty()) {
        setIndexAsCurrentCMPItem(shown.back());
        showCMPValues(mapOfRow(shown.back()));
    }
}

void NativeResolutionVolumeMapsDlg::updateICListParamColumns()
{
    if (!doc)
        return;
    // The parameter columns run from "from" up to but not including "to", cut to the parameters
    // and names that exist. With cmpShowParamsFrom 0, cmpShowParamsTo 4 and only two names, two
    // columns are added to the three fixed ones, five in all.
    const int from = std::max(0, doc->cmpShowParamsFrom);
    const int to = std::min<int>(doc->cmpShowParamsTo, std::min<int>(doc->cmpNrOfComponentParams,
                                                                     int(doc->cmpComponentParamNames.size())));
    QStringList labels{"Selection", "Color", "Map Name"};
    QStringList params;
    for (int p = from; p < to; ++p)
        params << doc->cmpComponentParamNames[p];
    showParamColumns(ComponentListTrWdg, SortByColumnCmBx, 3 + int(params.size()), labels, params);
    // A sort chosen earlier referred to the previous set of columns, so it is dropped with them.
    resetSortToMapOrder();
}

// Rebuilds all rows in the current sort order. With resetMarks false the marks found by
// clearMapList are put back on the new rows, which suits changes to values or colors; true is for
// cases where maps or their order changed. The old items go away, so a caller that still needs the
// highlighted row has to read it first and select it again.
void NativeResolutionVolumeMapsDlg::updateICList(bool resetMarks)
{
    const int n = mapCount();
    const QSignalBlocker block(ComponentListTrWdg);   // names set here are not renames
    const std::vector<int> marks = clearMapList(ComponentListTrWdg, n, !resetMarks);
    if (n == 0)
        return;
    // Picks the two colors for a row's icon: the map's own colors if it uses them, otherwise
    // entries 9 and 0 of its lookup table. A table named "<default>" or one whose file is missing
    // falls back to the overlay colors of the document. The choice passes through the mapLUTColor
    // arrays of the document, so building the list overwrites them.
    auto swatchOf = [this](const VolumeMapNR& map) {
        QColor max;
        QColor min;
        if (map.cmpUseMapColors) {
            max = colorOf(map.cmpColorPosMax);
            min = colorOf(map.cmpColorPosMin);
        } else {
            if (map.cmpLUTFileName != QLatin1String("<default>") && QFileInfo::exists(map.cmpLUTFileName)) {
                doc->loadOverlayLUT(map.cmpLUTFileName, true);
            } else {
                doc->mapLUTColorR = doc->overlayColorR;
                doc->mapLUTColorG = doc->overlayColorG;
                doc->mapLUTColorB = doc->overlayColorB;
            }
            max = QColor(doc->mapLUTColorR[9], doc->mapLUTColorG[9], doc->mapLUTColorB[9]);
            min = QColor(doc->mapLUTColorR[0], doc->mapLUTColorG[0], doc->mapLUTColorB[0]);
        }
        return mapSwatchIcon(max, min);
    };
    ComponentListTrWdg->addTopLevelItems(mapListItems(*doc, n, marks, m_markedIcon, m_unmarkedIcon,
                                                      [this](int r) { return mapOfRow(r); }, swatchOf));
}

// Entry 0 stands for map order and entry 1 for the first parameter column shown. Marks are dropped
// in either case, since they are kept by row and the rows now hold other maps.
void NativeResolutionVolumeMapsDlg::selectedColumnForSorting(int index)
{
    sortChoice = index;
    if (index <= 0) {
        sortChoice = 0;
        sortOrder.clear();
        updateICList(true);
        return;
    }
    const int n = mapCount();
    if (n == 0)
        return;
    // The combo box counts only the shown columns, so the parameter index is shifted by the first
    // one shown: with cmpShowParamsFrom 2, entry 1 sorts by parameter 2 and entry 3 by parameter
    // 4.
    sortOrder = ascendingParamOrder(*doc, doc->cmpShowParamsFrom + index - 1, n);
    updateICList(true);
}

// Does two jobs: it remembers where the mouse went down, which the itemClicked signal does not
// tell, and it makes Delete and Backspace remove the highlighted map.
bool NativeResolutionVolumeMapsDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ComponentListTrWdg->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The position is converted from the viewport to the list, because kMarkWidth is measured
        // from the edge of the list.
        m_lastPressX = ComponentListTrWdg->viewport()->mapTo(ComponentListTrWdg, mouse->position().toPoint()).x();
    }
    if (watched == ComponentListTrWdg && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && doc) {
            const int row = getIndexOfHighlightedItem(true);
            const int m = mapOfRow(row);
            // The key is still consumed when no map is highlighted, so the list does not act on it
            // either.
            if (m < 0)
                return true;
            // The shown list loses the map and later maps move down, so the
            // overlay and the threshold keys stay on the maps they showed.
            std::vector<int> shown(doc->cmpShownMaps.begin(),
                                   doc->cmpShownMaps.begin() +
                                       std::min<int>(doc->cmpNrOfShownMaps, int(doc->cmpShownMaps.size())));
            // With maps 1, 3 and 4 shown, deleting map 3 leaves 1 and 3, the latter being the
            // former map 4. The list was copied before deleteCMP so that it still holds the old
            // numbers at this point.
            shown = shownMapsAfterDelete(shown, m);
            doc->deleteCMP(m);
            resetSortToMapOrder();
            updateICList(true);
            // The sort order was reset above, so a map number is also its row. A number without a
            // row is passed over.
            for (const int s : shown)
                if (QTreeWidgetItem* item = ComponentListTrWdg->topLevelItem(s))
                    setMark(item, 1);
            slotUpdateVMR();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// In single mode a click toggles the clicked row and clears the others, so at most one row stays
// marked. In multiple mode only a click in the mark area toggles, and a click further right just
// shows the values of the map. A click that leaves the item unselected is ignored.
void NativeResolutionVolumeMapsDlg::slotClickedICView(QTreeWidgetItem* clickedItem, int)
{
    if (!clickedItem || !clickedItem->isSelected())
        return;
    const int row = ComponentListTrWdg->indexOfTopLevelItem(clickedItem);
    const int m = mapOfRow(row);
    if (m < 0)
        return;
    if (SingleMapSelectionModeOp->isChecked()) {
        showCMPValues(m);
        // Read before the loop clears all marks; afterwards it could no longer be told whether
        // this click should mark the row or unmark it.
        const int was = rowMark(ComponentListTrWdg, row);
        for (int r = 0; r < ComponentListTrWdg->topLevelItemCount(); ++r)
            setMark(ComponentListTrWdg->topLevelItem(r), 0);
        if (!was)
            setMark(clickedItem, 1);
        if (ApplyImmediatelyAfterSelectionOp->isChecked())
            slotUpdateVMR();
        // Without the blocker the new value would run selectOneComponent, which marks the row
        // again even when this click has just unmarked it. The box counts from 1, so row 0 is
        // shown as 1.
        const QSignalBlocker block(BrowseComponentSpBx);
        BrowseComponentSpBx->setValue(row + 1);
        return;
    }
    // m_lastPressX comes from eventFilter, which sees the press before the click is reported. A
    // press at 19 still toggles the mark, one at 20 does not.
    if (m_lastPressX > kMarkWidth) {
        showCMPValues(m);
        return;
    }
    setMark(clickedItem, rowMark(ComponentListTrWdg, row) ? 0 : 1);
    showCMPValues(m);
    if (ApplyImmediatelyAfterSelectionOp->isChecked())
        slotUpdateVMR();
}

// Called with the value of the spin box, which counts rows in their current order from 1, not map
// numbers. It makes that row the only marked and highlighted one, then shows its values and
// redraws at once, whether or not immediate apply is checked.
void NativeResolutionVolumeMapsDlg::selectOneComponent(int ic)
{
    const int r = ic - 1;
    const int rows = ComponentListTrWdg->topLevelItemCount();
    if (r < 0) {
        if (rows > 0)
            setMark(ComponentListTrWdg->topLevelItem(0), 0);
        slotUpdateVMR();
        return;
    }
    // One step past the end is taken back: in a list of five rows a step to 6 gives r = 5, and 5
    // is put back in the box. The blocker keeps this correction from selecting the row again.
    if (r >= rows) {
        const QSignalBlocker block(BrowseComponentSpBx);
        BrowseComponentSpBx->setValue(r);
        return;
    }
    for (int k = 0; k < rows; ++k)
        setMark(ComponentListTrWdg->topLevelItem(k), k == r ? 1 : 0);
    setIndexAsCurrentCMPItem(r);
    processPendingEvents();
    showCMPValues(mapOfRow(r));
    slotUpdateVMR();
}

// Only the map name in column 2 can be edited. The item is made editable just long enough to open
// the editor, so other ways of starting an edit, such as a key press, do not work on it.
void NativeResolutionVolumeMapsDlg::slotDoubleClickedICView(QTreeWidgetItem* clickedItem, int column)
{
    if (!clickedItem || column != 2)
        return;
    // setFlags makes the list emit itemChanged, which slotItemChanged would take for a new name.
    // The blocker is gone again by the time the user finishes typing, so the real change gets
    // through.
    const QSignalBlocker block(ComponentListTrWdg);
    clickedItem->setFlags(clickedItem->flags() | Qt::ItemIsEditable);
    ComponentListTrWdg->editItem(clickedItem, 2);
    clickedItem->setFlags(clickedItem->flags() & ~Qt::ItemIsEditable);
}

void NativeResolutionVolumeMapsDlg::slotItemChanged(QTreeWidgetItem* item, int column)
{
    // Changes in the other columns, such as those holding the mark and the color icon, are no new
    // names and are left alone.
    if (!item || column != 2 || !doc)
        return;
    const int m = mapOfRow(ComponentListTrWdg->indexOfTopLevelItem(item));
    if (m < 0)
        return;
    // The name is cut to 100 characters and reduced to Latin-1, so characters outside that set are
    // lost in the stored name.
    doc->CMPs[size_t(m)].cmpMapName = QString::fromLatin1(item->text(2).left(100).toLatin1());
}

// ---- time course and protocol ----

void NativeResolutionVolumeMapsDlg::clickedShowTimeCourses()
{
    // The box works as a switch: an existing plot is deleted, otherwise a new one is opened. The
    // plot belongs to the view of the document rather than to this dialog, so it can go away by
    // itself, and timeCoursePlot has to be tested before it is used.
    if (timeCoursePlot) {
        delete timeCoursePlot.data();   // its destruction unchecks the box
        timeCoursePlot = nullptr;
        return;
    }
    if (!doc)
        return;
    auto* plot = newMapTimeCoursePlot(qobject_cast<QWidget*>(doc->View.data()), doc->cmpNrOfTimePoints);
    timeCoursePlot = plot;
    // Connected before the plot is shown, so that the box is unchecked however the plot comes to
    // be destroyed.
    connect(plot, &SimpleTimeCoursePlotDlg::TimeCoursePlotDestroyed, this,
            &NativeResolutionVolumeMapsDlg::TimeCoursePlotHasBeenDestroyed);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int desktopHeight = screen ? screen->availableGeometry().height() : 0;
    plot->move(timeCourseWindowPlace(frameGeometry(), plot->frameGeometry().height(), desktopHeight));
    plot->show();
    // A protocol may have been chosen while no plot was open; updateProtocol kept its name, and
    // the new plot gets it here.
    if (!protocolFile.isEmpty())
        plot->loadStimulationProtocol(protocolFile);
    showComponentTimeCourse();
}

void NativeResolutionVolumeMapsDlg::showComponentTimeCourse()
{
    // The marked row decides which course is plotted, not the highlighted one. The row goes
    // through mapOfRow, so a sorted list still plots the right map.
    if (doc)
        plotMapTimeCourse(timeCoursePlot, *doc, mapOfRow(soleMarkedRow(ComponentListTrWdg)));
}

void NativeResolutionVolumeMapsDlg::updateProtocol(const QString& fileName)
{
    // The name is kept as well as shown, since a plot opened later has to load the same protocol.
    protocolFile = fileName;
    showProtocol(ProtocolEd, timeCoursePlot, fileName);
}

void NativeResolutionVolumeMapsDlg::clickedBrowseProtocolBtn()
{
    const QString file = chooseProtocolFile(this);
    if (!file.isEmpty())
        updateProtocol(file);
}

void NativeResolutionVolumeMapsDlg::TimeCoursePlotHasBeenDestroyed()
{
    timeCoursePlot = nullptr;
    ShowComponentTCsOp->setChecked(false);
}

// ---- files ----

void NativeResolutionVolumeMapsDlg::loadData()
{
    // Replaces the maps of the document with those of a file and refills the dialog. The result
    // decides how it goes on: 0 ends after the refill, 2 closes this dialog in favor of the other
    // map dialog, and any other value selects the first map.
    if (!doc)
        return;
    // Taken before the chooser and the load's question, looked at after each:
    // the document's window may close under them.
    const QPointer<NativeResolutionVolumeMapsDlg> self(this);
    const QPointer<CerebrixZnDoc> document(doc);
    const QString file = chooseOpenFileName(this, nativeMapsFileCaption(fileKind, false), getCurrentDir(),
                                            nativeMapsFileFilter(fileKind));
    if (file.isEmpty() || !self || !staysOpen(document))
        return;
    resetSortToMapOrder();
    showBusyCursor();
    const int result = document->loadCMPs(file, false);
    hideBusyCursor();
    if (!self || !staysOpen(document))
        return;
    QDir::setCurrent(selectPath(file));
    // Done before the result is looked at, so columns and rows match what the document holds now,
    // even when the load reports 0.
    updateICListParamColumns();
    updateICList(true);
    if (result == 0)
        return;
    if (result == 2) {
        reject();
        // The call is queued, so the other dialog is opened from the event loop after this slot
        // has returned, not from inside a dialog that is closing.
        if (CerebrixZn* main = cxznMainWnd())
            QMetaObject::invokeMethod(main, "slotOverlayMaps", Qt::QueuedConnection);
        return;
    }
    if (ComponentListTrWdg->topLevelItemCount() > 0) {
        // The sort order was reset before the load, so row 0 is map 0 and the two can be used side
        // by side here.
        setMark(ComponentListTrWdg->topLevelItem(0), 1);
        setIndexAsCurrentCMPItem(0);
        for (int c = 0; c < ComponentListTrWdg->columnCount(); ++c)
            ComponentListTrWdg->resizeColumnToContents(c);
        showCMPValues(0);
        {
            // Without the blocker a change to 1 would run selectOneComponent, which would draw the
            // overlay once more than the call below.
            const QSignalBlocker block(BrowseComponentSpBx);
            BrowseComponentSpBx->setValue(1);
        }
        slotUpdateVMR();
    }
    if (doc->cmpProtocolFileName.size() > 1)
        updateProtocol(doc->cmpProtocolFileName);
    ShowComponentTCsOp->setChecked(false);
    ShowComponentTCsOp->setEnabled(doc->cmpNrOfTimePoints > 0);
    updateDlgTitle();
}

// Adds the maps of a file to those already loaded. The new maps have no place in an existing sort
// order, so the list goes back to map order and is filled anew with its marks cleared.
void NativeResolutionVolumeMapsDlg::addData()
{
    if (!doc)
        return;
    const QPointer<NativeResolutionVolumeMapsDlg> self(this);
    const QPointer<CerebrixZnDoc> document(doc);
    const QString file = chooseOpenFileName(this, nativeMapsFileCaption(fileKind, false), getCurrentDir(),
                                            nativeMapsFileFilter(fileKind));
    // An empty name means the chooser was cancelled. The two pointers are tested after it because
    // the chooser runs its own event loop, in which the dialog or the document may have been
    // closed.
    if (file.isEmpty() || !self || !staysOpen(document))
        return;
    showBusyCursor();
    doc->addCMPs(file, false);
    hideBusyCursor();
    QDir::setCurrent(selectPath(file));
    resetSortToMapOrder();
    updateICList(true);
    updateDlgTitle();
}

void NativeResolutionVolumeMapsDlg::saveData()
{
    if (!doc)
        return;
    const QPointer<NativeResolutionVolumeMapsDlg> self(this);
    const QPointer<CerebrixZnDoc> document(doc);
    enteringModalDlg();
    const QString file = chooseSaveFileName(this, nativeMapsFileCaption(fileKind, true), getCurrentDir(),
                                            nativeMapsFileFilter(fileKind));
    // Has to match enteringModalDlg above on every path, so it comes before the check that may
    // leave the function.
    leavingModalDlg();
    if (file.isEmpty() || !self || !staysOpen(document))
        return;
    // The extension is settled from fileKind, so the document gets a name that fits the kind
    // offered in the chooser.
    doc->saveCMPs(withFileKindExtension(file, fileKind));
    updateDlgTitle();
}

// ---- probability map, combination, ANCOVA ----

void NativeResolutionVolumeMapsDlg::createProbabilityMap()
{
    // Adds a map computed from the existing ones and shows it as the only overlay. Nothing is
    // changed if there are no maps, if the user declines to drop the source maps, or if
    // addProbabilityMap returns a negative index.
    if (!doc)
        return;
    if (mapCount() == 0) {
        showInfoMessageBox(QStringLiteral("INFO - No maps available!"));
        return;
    }
    // Removing the source maps asks first, as every drop of the maps does.
    const bool removeSources = RemoveSourceMapsOp->isChecked();
    if (removeSources && !mayReplaceDocumentMaps(doc, DocumentMaps::NativeResolution))
        return;
    const int m = addProbabilityMap(static_cast<MapStoreNR&>(*doc), removeSources, NrOfWorkerThreads);
    if (m < 0)
        return;
    CMPsTabWidget->setCurrentIndex(0);
    // The array has one slot for each map, but only the first cmpNrOfShownMaps entries count. With
    // four maps and m = 3 it becomes 3, 0, 0, 0 with a count of 1, and the zeros do not mean map
    // 0.
    doc->cmpShownMaps.assign(size_t(doc->cmpNrOfMaps), 0);
    doc->cmpShownMaps[0] = m;
    doc->cmpNrOfShownMaps = 1;
    doc->mapOverlayShown = true;
    showBusyCursor();
    doc->showSelectedComponents(InterpolationOp->isChecked());
    hideBusyCursor();
    doc->emitVolumeMapsChangedSignal();
}

void NativeResolutionVolumeMapsDlg::invokeCombineVMPsDlg()
{
    // The combine dialog works on the same document, and its result 2 is the one after which the
    // list is filled again.
    if (!doc)
        return;
    auto* dlg = new CombineVMPsDlg(this, nullptr, false, Qt::WindowFlags());
    dlg->doc = doc;
    dlg->nativeResolution = true;
    dlg->fillG1List();
    // If the document goes while the dialog runs, this window and its child dialog may be gone
    // too. The guard then turns null and deleting it does nothing; if the dialog still exists, it
    // is deleted. No member of this object may be used on that path.
    const QPointer<CombineVMPsDlg> guard(dlg);
    const DialogRun run = runDialogOver(*dlg, doc);
    if (run.holderGone) {   // this window's document went
        delete guard.data();
        return;
    }
    if (run.result == 2) {
        resetSortToMapOrder();
        updateICList(true);
        CMPsTabWidget->setCurrentIndex(0);
    }
    delete dlg;
}

void NativeResolutionVolumeMapsDlg::invokeANCOVADlg()
{
    if (!doc)
        return;
    // The checks run from the cheapest to the most specific, and each ends with its own message:
    // no maps, fewer than four maps, and names from which no conditions can be worked out. The
    // dialog stays open in these cases, so the user can load maps or edit the names.
    const int n = mapCount();
    if (n == 0) {
        showInfoMessageBox(QStringLiteral("INFO - No native resolution volume map data available! You must first "
                                          "compute or load volume maps before using VMP-ANCOVA."));
        return;
    }
    if (n < 4) {
        showInfoMessageBox(
            QStringLiteral("INFO - Not enough maps! A minimum of four maps must be available to use this function."));
        return;
    }
    QStringList names;
    for (int m = 0; m < n; ++m)
        names << doc->CMPs[size_t(m)].cmpMapName;
    if (!ancovaConditionCount(names)) {
        showInfoMessageBox(QStringLiteral("ERROR - Can not assign maps to subject's conditions!\nPlease edit map names "
                                          "or load appropriate VMP file before using VMP-ANCOVA."));
        return;
    }
    // The main window is fetched before reject, which also schedules the deletion of this dialog.
    // Everything after reject uses only this local pointer.
    CerebrixZn* main = cxznMainWnd();
    reject();
    if (main && main->callANCOVADlg)
        main->callANCOVADlg(2);
}

// ---- settings panel ----

int NativeResolutionVolumeMapsDlg::getIndexOfHighlightedItem(bool rowOnly) const
{
    // The row is needed to select an item again, the map index to reach its data; the two differ
    // once the list is sorted. Callers take a negative result as no map.
    const int row = currentRow(ComponentListTrWdg);
    return rowOnly ? row : mapOfRow(row);
}

void NativeResolutionVolumeMapsDlg::setIndexAsCurrentCMPItem(int row)
{
    selectRow(ComponentListTrWdg, row);
}

// Puts the thresholds back in the boxes after they were checked, so the user sees what was stored
// rather than what was typed. The lower one appears twice, on the Browse and on the Statistics
// tab. The caller must pass a valid map, as nothing is checked here.
void NativeResolutionVolumeMapsDlg::showThresholds(int map)
{
    const VolumeMapNR& m = doc->CMPs[size_t(map)];
    const QSignalBlocker b1(MinStatValueDSpBx), b2(MaxStatValueDSpBx), b3(ThreshDSpBx);
    MinStatValueDSpBx->setValue(m.cmpThreshMin);
    MaxStatValueDSpBx->setValue(m.cmpThreshMax);
    ThreshDSpBx->setValue(m.cmpThreshMin);
}

// Fills the whole panel from one map. It takes a map index, not a row, and ignores one that is out
// of range. The slots that change a type, a degree of freedom or a p value threshold store first
// and then call this, so that everything that depends on the new value is shown afresh.
void NativeResolutionVolumeMapsDlg::showCMPValues(int map)
{
    if (!doc || map < 0 || map >= mapCount())
        return;
    VolumeMapNR& m = doc->CMPs[size_t(map)];
    const QSignalBlocker b1(MinStatValueDSpBx), b2(MaxStatValueDSpBx), b3(ThreshDSpBx);

    const int rows = FdrPanel::levelCount(m.cmpFDRTable);
    // A map without FDR levels cannot use FDR, so a leftover flag or row is cleared in the map
    // itself. Showing a map can therefore change it, which is why m is not const.
    if (rows == 0) {
        m.cmpUseFDR = false;
        m.cmpFDRLevelIndex = -1;
    }
    m_fdr.offerFdr(rows > 0);
    // FDR mode needs both a chosen row and the flag: row 2 with the flag off is shown as statistic
    // mode, and the row is still remembered for the list of levels.
    m_fdr.showMode(m.cmpFDRLevelIndex >= 0 && m.cmpUseFDR);
    // Without a chosen row the first one is preselected; nothing is stored.
    m_fdr.fillLevels(m.cmpFDRTable, m.cmpFDRLevelIndex >= 0 && m.cmpFDRLevelIndex < rows ? m.cmpFDRLevelIndex : 0);
    m_fdr.setcVIsOne(true);
    NrOfVoxelsFDREd->setText(QString::number(m.cmpFDRNrOfPValues));

    if (const auto display = nativeMapTypeDisplay(m.cmpMapType, m.cmpDF1, m.cmpDF2)) {
        // The maximum has to be set before the values further down, because a spin box clips what
        // it is given: with a maximum of 1 still in place, a threshold of 8 would be shown as 1.
        for (QDoubleSpinBox* b : {ThreshDSpBx, MinStatValueDSpBx, MaxStatValueDSpBx}) {
            b->setMaximum(display->maximum);
            b->setSingleStep(display->step);
        }
        MapTypeEd->setText(display->typeText);
        DoF1Ed->setText(display->df1Text);
        DoF2Ed->setText(display->df2Text);
        if (display->typeEntry >= 0) {
            // Without the blocker a new entry would run changedMapType, which stores a type, turns
            // FDR off, calls this method again and redraws, all just from showing another map.
            const QSignalBlocker b(ChangeMapTypeCmBx);
            ChangeMapTypeCmBx->setCurrentIndex(display->typeEntry);
        }
    }
    {
        // The same holds for these boxes: changedDF1 and changedDF2 would store the value and call
        // this method again before it has finished.
        const QSignalBlocker d1(ChangeDF1SpBx), d2(ChangeDF2SpBx);
        ChangeDF1SpBx->setValue(m.cmpDF1);
        ChangeDF2SpBx->setValue(m.cmpDF2);
    }
    MinStatValueDSpBx->setValue(m.cmpThreshMin);
    ThreshDSpBx->setValue(m.cmpThreshMin);
    MinStatValueAllMapsDSpBx->setValue(m.cmpThreshMin);
    MaxStatValueDSpBx->setValue(m.cmpThreshMax);
    MaxStatValueAllMapsDSpBx->setValue(m.cmpThreshMax);
    CMPClusterSizeSpBx->setValue(m.cmpClusterSize);
    EnableCMPClusterSizeOp->setChecked(m.cmpClusterCheck);

    SmoothLagsCircularOp->setChecked(false);
    SmoothLagsStandardOp->setChecked(true);
    SmoothSignificanceValuesOp->setChecked(true);
    if (m.cmpMapType != kMapTypeCrossCorrelation) {
        SmoothLagsStandardOp->setChecked(false);
        SmoothLagsStandardOp->setEnabled(false);
        SmoothLagsCircularOp->setEnabled(false);
        SmoothSignificanceValuesOp->setEnabled(false);
    }

    ShowPosValuesOp->setChecked(doc->cmpShowPositive);
    ShowNegValuesOp->setChecked(doc->cmpShowNegative);
    // cmpShowPosNeg holds 1 for positive values only, 2 for negative only and 3 for both, so 3
    // checks both boxes.
    ShowPosValuesOp->setChecked(m.cmpShowPosNeg == 1 || m.cmpShowPosNeg == 3);
    ShowNegValuesOp->setChecked(m.cmpShowPosNeg == 2 || m.cmpShowPosNeg == 3);
    InterpolationOp->setChecked(doc->cmpInterpolate);

    // The two boxes are opposites, so exactly one of them is checked. This has to come before
    // updateMinMaxColorBtns, which looks at UseColorOfCMPOp to decide where the button colors come
    // from.
    UseColorOfCMPOp->setChecked(m.cmpUseMapColors);
    UseOverlayLUTOp->setChecked(!m.cmpUseMapColors);
    for (QToolButton* b : {ColorPosMinBtn, ColorPosMaxBtn, ColorNegMinBtn, ColorNegMaxBtn})
        b->setAutoRaise(!m.cmpUseMapColors);
    LUTFileEd->setToolTip(m.cmpLUTFileName);
    // The box shows the bare file name and the tool tip the full path; "<default>" is a marker
    // rather than a path and is shown as it is.
    LUTFileEd->setText(m.cmpLUTFileName == QLatin1String("<default>") ? m.cmpLUTFileName
                                                                       : getFileNameFromFullFileName(m.cmpLUTFileName));
    updateMinMaxColorBtns(map);
    IncludeValuesGreaterMaxOp->setChecked(m.cmpIncludeValuesGreaterMax != 0);
    ShowLagsOp->setChecked(m.cmpCCOverlay == 0);
    ShowSignificanceOp->setChecked(m.cmpCCOverlay != 0);

    const bool cc = m.cmpMapType == kMapTypeCrossCorrelation;
    ConfidenceRangeGrpBx->setTitle(cc                          ? QStringLiteral("MaxCrossCorr range")
                                   : m.cmpMapType == kMapTypeR ? QStringLiteral("Correlation range")
                                                               : QStringLiteral("Confidence range"));
    MinLagSpBx->setEnabled(cc);
    MaxLagSpBx->setEnabled(cc);
    // A cross correlation map starts with all its lags, so 11 lags give 0 to 10. Other types have
    // no lags and get 0 in both boxes, which are disabled for them.
    MinLagSpBx->setValue(0);
    MaxLagSpBx->setValue(cc ? m.cmpNrOfLags - 1 : 0);
    ShowLagsOp->setEnabled(cc);
    ShowSignificanceOp->setEnabled(cc);
}

void NativeResolutionVolumeMapsDlg::checkStatValueThreshMinMax(int map)
{
    if (doc)
        doc->checkStatValueThreshMinMaxNrVMP(map);
}

// Writes the panel to the highlighted map, the reverse of showCMPValues. Values that can be out of
// range are stored, corrected by the check functions and then shown again. It does not redraw; the
// callers decide on that.
void NativeResolutionVolumeMapsDlg::setCMPValues()
{
    const int map = getIndexOfHighlightedItem(false);
    if (!doc || mapCount() == 0 || map < 0)
        return;
    VolumeMapNR& m = doc->CMPs[size_t(map)];
    m.cmpThreshMin = float(MinStatValueDSpBx->value());
    m.cmpThreshMax = float(MaxStatValueDSpBx->value());
    checkStatValueThreshMinMax(map);
    showThresholds(map);
    // The color array holds lookup table colors while the box is unchecked, and storing those
    // would overwrite the map's own colors.
    if (UseColorOfCMPOp->isChecked())
        setOwnMapColors(m, colors);
    // Rebuilding the list discards the highlighted item, so its row is noted first and selected
    // again afterwards. Otherwise the next change in the panel would find no map to work on.
    const int row = getIndexOfHighlightedItem(true);
    updateICList(false);
    setIndexAsCurrentCMPItem(row);
    keepOverlayOptions(*doc, InterpolationOp->isChecked(), ShowPosValuesOp->isChecked(), ShowNegValuesOp->isChecked());
    m.cmpShowPosNeg = shownSignsCode(ShowPosValuesOp->isChecked(), ShowNegValuesOp->isChecked());
    m.cmpCCOverlay = ShowSignificanceOp->isChecked() ? 1 : 0;
    m.cmpLagMin = MinLagSpBx->value();
    m.cmpLagMax = MaxLagSpBx->value();
    checkLagValues(map);
    {
        // clampLagRange may have changed the stored lags, so they are read back from the map into
        // the boxes.
        const QSignalBlocker l1(MinLagSpBx), l2(MaxLagSpBx);
        MinLagSpBx->setValue(m.cmpLagMin);
        MaxLagSpBx->setValue(m.cmpLagMax);
    }
    m.cmpClusterCheck = EnableCMPClusterSizeOp->isChecked();
    // The box allows 0, but the smallest size stored is 1.
    m.cmpClusterSize = std::max(1, CMPClusterSizeSpBx->value());
}

void NativeResolutionVolumeMapsDlg::checkLagValues(int map)
{
    // Called after the lags are stored, since clampLagRange works on the map and not on the boxes.
    if (doc && map >= 0 && map < mapCount())
        clampLagRange(doc->CMPs[size_t(map)]);
}

void NativeResolutionVolumeMapsDlg::redrawIfImmediate()
{
    // Drawing can take time, so the panel slots leave it out when immediate apply is off; the
    // Update VMR button then does it on request.
    if (ApplyImmediatelyAfterSelectionOp->isChecked())
        slotUpdateVMR();
}

void NativeResolutionVolumeMapsDlg::changedPanelValue()
{
    setCMPValues();
    redrawIfImmediate();
}

// Common path of the three threshold boxes. The value is stored, the pair of limits is checked by
// the document, and the boxes are set from the result, which may differ from the number entered.
void NativeResolutionVolumeMapsDlg::setThreshold(bool lower, double value)
{
    const int map = getIndexOfHighlightedItem(false);
    if (!doc || mapCount() == 0 || map < 0)
        return;
    VolumeMapNR& m = doc->CMPs[size_t(map)];
    (lower ? m.cmpThreshMin : m.cmpThreshMax) = float(value);
    checkStatValueThreshMinMax(map);
    showThresholds(map);
    redrawIfImmediate();
}

void NativeResolutionVolumeMapsDlg::slotSetMinThresh()
{
    setThreshold(true, MinStatValueDSpBx->value());
}

void NativeResolutionVolumeMapsDlg::slotSetMinThresh2()
{
    // This is the box on the Browse tab. It sets the same lower threshold as the one on the
    // Statistics tab, and showThresholds brings the two into line.
    setThreshold(true, ThreshDSpBx->value());
}

void NativeResolutionVolumeMapsDlg::slotSetMaxThresh()
{
    setThreshold(false, MaxStatValueDSpBx->value());
}

// Turns the p value into a lower threshold for the highlighted map and redraws even if immediate
// apply is off, since the user pressed a button for it.
void NativeResolutionVolumeMapsDlg::applyThreshFromP()
{
    const int map = getIndexOfHighlightedItem(false);
    if (!doc || mapCount() == 0 || map < 0)
        return;
    bool ok = false;
    const double p = PValueForThreshEd->text().toDouble(&ok);
    VolumeMapNR& m = doc->CMPs[size_t(map)];
    // Text that is not a number is passed on as p = 0. If no threshold comes back, the map stays
    // as it was.
    const auto threshold = thresholdFromP(ok ? p : 0.0, m, FindBonfThreshOp->isChecked(), cmpGridVoxels(*doc));
    if (!threshold)
        return;
    m.cmpThreshMin = *threshold;
    checkStatValueThreshMinMax(map);
    // The threshold now comes from the p value and no longer from an FDR level, so FDR goes off
    // before showCMPValues reads the flag to choose the mode shown.
    m.cmpUseFDR = false;
    showCMPValues(map);
    slotUpdateVMR();
}

void NativeResolutionVolumeMapsDlg::findThreshFromBonfP()
{
    // This only puts a usual starting value in the field, 0.05 with Bonferroni and 0.00001
    // without, replacing whatever was typed. The map changes only when Apply is pressed.
    PValueForThreshEd->setText(FindBonfThreshOp->isChecked() ? QStringLiteral("0.05") : QStringLiteral("0.00001"));
}

// Switching to FDR applies the selected q row through slotUpdateFDRcV, which sets the flag and
// redraws. Switching back only clears the flag: the lower threshold keeps the value that the FDR
// level gave it.
void NativeResolutionVolumeMapsDlg::slotUpdateThresholdingMode()
{
    const int map = getIndexOfHighlightedItem(false);
    // The tests stand in this order because the last one reads the map and needs a document and a
    // valid index.
    const bool hasTable = doc && map >= 0 && map < mapCount() && !doc->CMPs[size_t(map)].cmpFDRTable.empty();
    const bool fdr = m_fdr.settleMode(hasTable);
    m_fdr.enableForMode(fdr);
    if (fdr) {
        slotUpdateFDRcV();
        return;
    }
    if (doc && map >= 0 && map < mapCount())
        doc->CMPs[size_t(map)].cmpUseFDR = false;
    redrawIfImmediate();
}

void NativeResolutionVolumeMapsDlg::slotUpdateFDRcV()
{
    // Applies the current q row again after a change of mode or of the cV buttons, since the row
    // itself has not changed and the combo box sends no signal. An empty combo box has index -1
    // and is skipped.
    if (qValuesCmBx->currentIndex() >= 0)
        selectedNewQValue(qValuesCmBx->currentIndex());
}

void NativeResolutionVolumeMapsDlg::selectedNewQValue(int index)
{
    const int map = getIndexOfHighlightedItem(false);
    if (!doc || mapCount() == 0 || map < 0 || index < 0)
        return;
    VolumeMapNR& m = doc->CMPs[size_t(map)];
    // A row that yields no threshold leaves both the map and its FDR flag unchanged.
    const auto threshold = m_fdr.levelThreshold(m.cmpFDRTable, index);
    if (!threshold)
        return;
    m.cmpFDRLevelIndex = index;
    m.cmpThreshMin = *threshold;
    checkStatValueThreshMinMax(map);
    showThresholds(map);
    // The flag is set only after the threshold has been stored and checked, and before the redraw,
    // because slotUpdateVMR passes it on to the document.
    m.cmpUseFDR = true;
    redrawIfImmediate();
}

// Loads colors from the source that UseColorOfCMPOp selects and paints the buttons, without
// changing the map. For a map with its own lookup table file the table is loaded into the document
// first; with "<default>" or a missing file the overlay colors of the document are used.
void NativeResolutionVolumeMapsDlg::updateMinMaxColorBtns(int map)
{
    if (!doc || map < 0 || map >= mapCount())
        return;
    const VolumeMapNR& m = doc->CMPs[size_t(map)];
    if (UseColorOfCMPOp->isChecked()) {
        colors = ownMapColors(m);
    } else {
        const bool own = m.cmpLUTFileName != QLatin1String("<default>") && QFileInfo::exists(m.cmpLUTFileName);
        if (own)
            doc->loadOverlayLUT(m.cmpLUTFileName, true);
        const auto& r = own ? doc->mapLUTColorR : doc->overlayColorR;
        const auto& g = own ? doc->mapLUTColorG : doc->overlayColorG;
        const auto& b = own ? doc->mapLUTColorB : doc->overlayColorB;
        colors = tableMapColors(r, g, b);
    }
    paintColorButtons();
}

void NativeResolutionVolumeMapsDlg::paintColorButtons()
{
    // The buttons stand in the same order as the entries of colors, so a single index serves both.
    QToolButton* buttons[] = {ColorPosMinBtn, ColorPosMaxBtn, ColorNegMinBtn, ColorNegMaxBtn};
    for (int w = 0; w < 4; ++w)
        buttons[w]->setIcon(colorSwatch(colors[size_t(w)]));
}

void NativeResolutionVolumeMapsDlg::changeColor(int which)
{
    // While a lookup table is in use the buttons only display its colors, so a click on one has no
    // effect.
    if (!UseColorOfCMPOp->isChecked())
        return;
    QColor current = colors[size_t(which)];
    current.setAlpha(255);
    const QColor c = chooseColor(this, current);
    // An invalid color means that the color dialog was cancelled.
    if (!c.isValid())
        return;
    colors[size_t(which)] = QColor(c.red(), c.green(), c.blue());
    paintColorButtons();
    // setCMPValues copies colors into the map and rebuilds the list, so the row icon takes on the
    // new color as well.
    setCMPValues();
    redrawIfImmediate();
}

void NativeResolutionVolumeMapsDlg::slotUseColorOfCMP()
{
    // setChecked does not emit clicked, so the method that does the work has to be called
    // directly.
    UseOverlayLUTOp->setChecked(!UseColorOfCMPOp->isChecked());
    slotUseOverlayLUT();
}

void NativeResolutionVolumeMapsDlg::slotUseOverlayLUT()
{
    // Only a direct click on the LUT box may drive the other one. When the call comes through
    // slotUseColorOfCMP the sender is the other box, which already has its new state.
    if (sender() == UseOverlayLUTOp)
        UseColorOfCMPOp->setChecked(!UseOverlayLUTOp->isChecked());
    const bool lut = !UseColorOfCMPOp->isChecked();
    for (QToolButton* b : {ColorPosMinBtn, ColorPosMaxBtn, ColorNegMinBtn, ColorNegMaxBtn})
        b->setAutoRaise(lut);
    const int map = getIndexOfHighlightedItem(false);
    if (doc && map >= 0 && map < mapCount()) {
        // This has to come before setCMPValues. When the map goes back to its own colors, colors
        // still holds those of the lookup table, and setCMPValues would store them over the map's
        // own.
        updateMinMaxColorBtns(map);
        doc->CMPs[size_t(map)].cmpUseMapColors = !lut;
    }
    setCMPValues();
    redrawIfImmediate();
}

void NativeResolutionVolumeMapsDlg::browseLUTFile()
{
    const int map = getIndexOfHighlightedItem(false);
    if (!doc || mapCount() == 0 || map < 0)
        return;
    const QString file = chooseOpenFileName(this, QStringLiteral("Open OLT File"),
                                            combinePathAndFileName(PathToCerebrix, QStringLiteral("MapLUTs")),
                                            QStringLiteral("Overlay-Look-Up table (*.olt)"));
    // A path longer than 398 characters is turned down in the same way as a cancelled chooser,
    // without a message.
    if (file.isEmpty() || file.size() > 398)
        return;
    VolumeMapNR& m = doc->CMPs[size_t(map)];
    // The path goes through the local 8-bit encoding and back, so characters which that encoding
    // lacks are lost in the stored name.
    m.cmpLUTFileName = QString::fromLocal8Bit(file.toLocal8Bit());
    LUTFileEd->setToolTip(file);
    LUTFileEd->setText(getFileNameFromFullFileName(file));
    // Set before the list is rebuilt, because the row icon takes its colors from the table only
    // while the map does not use its own.
    m.cmpUseMapColors = false;
    updateICList(false);
    showCMPValues(map);
    slotUpdateVMR();
}

void NativeResolutionVolumeMapsDlg::slotIncludeValuesGreaterMax()
{
    const int map = getIndexOfHighlightedItem(false);
    if (!doc || mapCount() == 0 || map < 0)
        return;
    // The option belongs to the single map, not to the document, so other marked maps keep their
    // own setting.
    doc->CMPs[size_t(map)].cmpIncludeValuesGreaterMax = IncludeValuesGreaterMaxOp->isChecked() ? 1 : 0;
    redrawIfImmediate();
}

void NativeResolutionVolumeMapsDlg::enableBasicMapChanges()
{
    const bool on = AllowMapDescriptionChangeOp->isChecked();
    // This only opens or closes the fields. Values changed while they were open stay in the map
    // when the box is unchecked again.
    ChangeMapTypeCmBx->setEnabled(on);
    ChangeDF1SpBx->setEnabled(on);
    ChangeDF2SpBx->setEnabled(on);
}

// Runs only for a choice by the user, since showCMPValues blocks the signal when it selects an
// entry. FDR is turned off, and the panel is filled again because title, ranges and lag controls
// depend on the type.
void NativeResolutionVolumeMapsDlg::changedMapType(int newIndex)
{
    const int map = getIndexOfHighlightedItem(false);
    if (newIndex < 0 || !doc || mapCount() == 0 || map < 0)
        return;
    VolumeMapNR& m = doc->CMPs[size_t(map)];
    m.cmpMapType = mapTypeOfEntry(newIndex);
    m.cmpUseFDR = false;
    showCMPValues(map);
    slotUpdateVMR();
}

// Stores the number and refreshes the panel, whose read-only fields and ranges may depend on it.
// The overlay is not redrawn from here.
void NativeResolutionVolumeMapsDlg::changedDF1(int newDf)
{
    const int map = getIndexOfHighlightedItem(false);
    if (!doc || mapCount() == 0 || map < 0)
        return;
    doc->CMPs[size_t(map)].cmpDF1 = newDf;
    showCMPValues(map);
}

void NativeResolutionVolumeMapsDlg::changedDF2(int newDf)
{
    const int map = getIndexOfHighlightedItem(false);
    if (!doc || mapCount() == 0 || map < 0)
        return;
    doc->CMPs[size_t(map)].cmpDF2 = newDf;
    showCMPValues(map);
}

void NativeResolutionVolumeMapsDlg::setThresholdForAllMaps()
{
    if (!doc || mapCount() == 0)
        return;
    // Both limits are read once before the loop, because showCMPValues writes to these same two
    // boxes on every pass.
    const auto lo = float(MinStatValueAllMapsDSpBx->value());
    const auto hi = float(MaxStatValueAllMapsDSpBx->value());
    for (int m = 0; m < mapCount(); ++m) {
        doc->CMPs[size_t(m)].cmpThreshMin = lo;
        doc->CMPs[size_t(m)].cmpThreshMax = hi;
        showCMPValues(m);
    }
    slotUpdateVMR();
}

// Smooths the highlighted map in place, as many times as the repeat value says, each pass working
// on the result of the one before. The loaded values are overwritten in the document.
void NativeResolutionVolumeMapsDlg::smoothMap()
{
    const int map = getIndexOfHighlightedItem(false);
    if (!doc || mapCount() == 0 || map < 0 || RepeatSmoothNSpBx->value() < 1)
        return;
    // 1 stands for plain lag smoothing, 2 for circular and 0 for leaving the lags alone, as when
    // neither box is checked. The significance box is passed on inverted, so a checked box gives
    // false.
    const int lagMode = SmoothLagsStandardOp->isChecked() ? 1 : SmoothLagsCircularOp->isChecked() ? 2 : 0;
    showBusyCursor();
    for (int k = 0; k < RepeatSmoothNSpBx->value(); ++k)
        doc->smoothGaussianNrVMP(map, float(FWHMDSpBx->value()), lagMode, !SmoothSignificanceValuesOp->isChecked(),
                                 KeepBordersOp->isChecked(), IncludeVoxelsLargerCurrentThreshOp->isChecked());
    hideBusyCursor();
    VolumeMapNR& m = doc->CMPs[size_t(map)];
    // The FDR levels belonged to the values before smoothing, so they are dropped along with the
    // entries of the combo box. showCMPValues then finds no levels and clears the FDR flag and row
    // of the map.
    m.cmpFDRTable.clear();
    m.cmpFDRNrOfLevels = 0;
    m.cmpFDRLevelIndex = 0;
    qValuesCmBx->clear();
    m_fdr.enableForMode(false);
    showCMPValues(map);
    slotUpdateVMR();
}

// Every redraw of the overlay for the marked rows goes through here. The marks become the shown
// maps of the document; with none marked the overlay is cleared, otherwise the FDR state and the
// display options are passed on and the maps are drawn.
void NativeResolutionVolumeMapsDlg::slotUpdateVMR()
{
    // Taking the focus away from a spin box that is still being edited makes it emit
    // editingFinished, so the number typed is stored before the maps are drawn.
    UpdateICOverlayBtn->setFocus();
    if (!doc)
        return;
    const std::vector<int> shown = markedMaps(ComponentListTrWdg, [this](int r) { return mapOfRow(r); });
    doc->cmpShownMaps = shown;
    // The array is filled up to one entry for each map, and the count alone tells which entries
    // are meant. With five maps and maps 1 and 3 marked it holds 1, 3, 0, 0, 0 with a count of 2.
    doc->cmpShownMaps.resize(std::max(shown.size(), size_t(std::max(0, doc->cmpNrOfMaps))), 0);
    doc->cmpNrOfShownMaps = int(shown.size());
    if (shown.empty()) {
        clearMapOverlay(*doc);
        return;
    }
    doc->mapOverlayShown = true;
    const VolumeMapNR& first = doc->CMPs[size_t(shown[0])];
    // The document has one FDR state for the whole overlay, and the first shown map decides it.
    setFdrEnabled(*doc, first.cmpFDRLevelIndex >= 0 && first.cmpUseFDR);
    // A time course belongs to one map, so the plot is left as it is while several maps are shown.
    if (shown.size() == 1)
        showComponentTimeCourse();
    overlayShownMaps(*doc, InterpolationOp->isChecked(), ShowPosValuesOp->isChecked(), ShowNegValuesOp->isChecked());
    // The focus goes back to the list, where the arrow keys move the highlight and eventFilter
    // waits for Delete.
    ComponentListTrWdg->setFocus();
}

void NativeResolutionVolumeMapsDlg::deleteAllCMPs()
{
    if (!doc)
        return;
    if (!doc->freeCMPsMemory())
        return;   // the user kept the maps
    // The list is emptied first, so slotUpdateVMR finds no marked row and clears the overlay of
    // the maps that are gone.
    updateICList(true);
    slotUpdateVMR();
}

void NativeResolutionVolumeMapsDlg::slotShowArVMPs()
{
    if (CerebrixZn* main = cxznMainWnd())
        main->slotOverlayMaps();
}
