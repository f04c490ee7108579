/*
 * Lists a document's statistical maps and edits the display settings of the highlighted one. The
 * dialog keeps two separate states per row: a mark, which says whether the map is to be drawn, and
 * the highlight, which says whose settings the panel shows. checkControls carries a map's values
 * into the panel, slotVMPSetValues carries them back, and slotUpdateVMR hands the marked rows to
 * the document and redraws. The check boxes "Update values" and "Update VMR" decide whether an
 * edit triggers the last two steps at once. Rebuilding the list drops the highlight, so code that
 * goes on with a map must select its row again.
 */
#include "maps/dialogs/volume_maps_dlg.h"

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/color_chooser.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/string_helpers.h"
#include "maps/fdr_state.h"
#include "maps/dialogs/combine_maps_dlg.h"
#include "maps/dialogs/map_form_parts.h"
#include "maps/dialogs/map_list_icons.h"
#include "maps/map_type.h"
#include "views/slice/cerebrix_zn_view.h"
#include "foundation/dialog_watch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMarkWidth = 19;   // a click at most this far right of the list's edge toggles the mark

// These names go to both addModeChoice and buildGroup, so the mode choice and the FDR group belong
// to one panel.
constexpr FdrPanelNames kFdrNames{"ThresholdWithFDROp", "ThresholdWithStatisticValueOp", "FDRGrpBx", "cVEquals1Op",
                                  "cVCorrectionOp", "qValuesCmBx", "NrOfVoxelsFDREd"};

// Returns the widget it was given, so creating and naming fit into one expression. The callers
// here pass the parent to the widget's constructor and leave the third argument out.
template <class T>
T* named(T* w, const char* name, QWidget* parent = nullptr)
{
    w->setObjectName(QLatin1String(name));
    if (parent)
        w->setParent(parent);
    return w;
}

}  // namespace

// Gives the type text, the degrees of freedom text, and the upper limit and step for the threshold
// boxes. A t map with df1 = 20 yields " t", " 20", 10000 and 0.1. An unknown type yields no value,
// and checkControls then leaves the previous texts and ranges in place.
std::optional<MapTypeDisplay> volumeMapTypeDisplay(int type, int df1, int df2)
{
    const QString none = QStringLiteral(" -");
    auto one = [](int v) { return QStringLiteral(" %1").arg(v); };
    switch (type) {
    case kMapTypeT: return MapTypeDisplay{" t", one(df1), 10000, 0.1};
    case kMapTypeR: return MapTypeDisplay{" r", one(df1), 1, 0.01};
    case kMapTypeCrossCorrelation:
        // A positive df2 turns the label from CC to R and shows df2 instead of df1: (50, 3) gives
        // " R" with " 3", while (50, 0) gives " CC" with " 50".
        return df2 > 0 ? MapTypeDisplay{" R", one(df2), 1, 0.01} : MapTypeDisplay{" CC", one(df1), 1, 0.01};
    case kMapTypeF: return MapTypeDisplay{" F", QStringLiteral(" %1 / %2").arg(df1).arg(df2), 10000, 0.1};
    case kMapTypeZ: return MapTypeDisplay{" z", none, 10000, 0.1};
    case kMapTypePercent: return MapTypeDisplay{" %", none, 10000, 0.2};
    case kMapTypeIcaZ: return MapTypeDisplay{" z_ica", none, 10000, 0.1};
    case kMapTypeThickness: return MapTypeDisplay{" TH", none, 10000, 0.1};
    case kMapTypeChiSquare: return MapTypeDisplay{" X2", none, 10000, 0.1};
    case kMapTypeBeta: return MapTypeDisplay{" b", none, 10000, 0.1};
    case kMapTypeProbability: return MapTypeDisplay{" PM [%]", QStringLiteral(" %1 ").arg(df1), 100, 10};
    case kMapTypeMeanDiffusivity: return MapTypeDisplay{" MD", none, 10000, 0.1};
    case kMapTypeFractionalAnisotropy: return MapTypeDisplay{" FA", none, 10000, 0.1};
    default: return std::nullopt;
    }
}

// Creates the widgets first, because the rest of the constructor connects them. The list stays
// empty until initDlg, which needs the document.
VolumeMapsDlg::VolumeMapsDlg(QWidget* parent)
    : QDialog(parent)
{
    buildForm();
    m_shownMark = mapMarkIcon(true);
    m_notShownMark = mapMarkIcon(false);
    // The order is positive min, positive max, negative min, negative max; paintColorButton,
    // updateMinMaxColorBtns and slotVMPSetValues rely on it.
    colors = {QColor(0, 0, 50), QColor(0, 0, 255), QColor(0, 0, 50), QColor(0, 0, 255)};
    VMPTreeWdg->clear();
    // Mouse events in the list arrive at its viewport, not at the tree widget, so the filter has
    // to sit there.
    VMPTreeWdg->viewport()->installEventFilter(this);

    // clicked is not emitted by setChecked, so checkControls can set the check boxes without
    // starting these slots.
    auto click = [this](auto* w, auto slot) { connect(w, &QAbstractButton::clicked, this, slot); };
    click(OkBtn, &VolumeMapsDlg::slotOk);
    click(CancelBtn, &VolumeMapsDlg::slotCancel);
    click(UpdateVMRBtn, &VolumeMapsDlg::slotUpdateVMR);
    connect(VMPTreeWdg, &QTreeWidget::itemClicked, this, &VolumeMapsDlg::slotClickedVMP);
    click(LoadVMPBtn, &VolumeMapsDlg::slotLoadVMPs);
    click(AddVMPBtn, &VolumeMapsDlg::slotAddVMPs);
    click(SaveVMPBtn, &VolumeMapsDlg::slotSaveVMPs);
    click(DeleteAllBtn, &VolumeMapsDlg::slotVMPDeleteAll);
    click(CombineVMPsBtn, &VolumeMapsDlg::invokeCombineVMPsDlg);
    click(OptionsBtn, &VolumeMapsDlg::callVMPOptionsDlg);
    click(SetValuesBtn, &VolumeMapsDlg::slotVMPSetValues);
    click(ThresholdWithFDROp, &VolumeMapsDlg::slotUpdateThresholdingMode);
    click(ThresholdWithStatisticValueOp, &VolumeMapsDlg::slotUpdateThresholdingMode);
    click(cVEquals1Op, &VolumeMapsDlg::slotUpdateFDRcV);
    click(cVCorrectionOp, &VolumeMapsDlg::slotUpdateFDRcV);
    connect(qValuesCmBx, &QComboBox::activated, this, &VolumeMapsDlg::selectedNewQValue);
    // editingFinished comes when the user presses Enter or leaves the field, so a threshold is not
    // applied at each typed digit. The integer boxes below use valueChanged and act on every
    // change.
    connect(MinStatValueDSpBx, &QDoubleSpinBox::editingFinished, this, &VolumeMapsDlg::slotSetMinThresh);
    connect(MaxStatValueDSpBx, &QDoubleSpinBox::editingFinished, this, &VolumeMapsDlg::slotSetMaxThresh);
    for (QSpinBox* box : {m_VMPClusterSize, m_MinLag, m_MaxLag})
        connect(box, &QSpinBox::valueChanged, this, &VolumeMapsDlg::slotSetSpinBoxValue);
    click(m_EnableVMPClusterSize, &VolumeMapsDlg::slotEnableClusterThreshold);
    click(ShowPosValuesOp, &VolumeMapsDlg::clickedShowPosValues);
    click(ShowNegValuesOp, &VolumeMapsDlg::clickedShowNegValues);
    click(m_ShowSignificance, &VolumeMapsDlg::slotCCShowPvalsVMP);
    click(m_ShowLags, &VolumeMapsDlg::slotCCShowLagsVMP);
    click(m_UseOverlayLUT, &VolumeMapsDlg::slotUseOverlayLUT);
    click(m_UseColorOfVMP, &VolumeMapsDlg::slotUseColorOfVMP);
    click(ColorPosMinBtn, &VolumeMapsDlg::slotChangeColorPosMin);
    click(ColorPosMaxBtn, &VolumeMapsDlg::slotChangeColorPosMax);
    click(ColorNegMinBtn, &VolumeMapsDlg::slotChangeColorNegMin);
    click(ColorNegMaxBtn, &VolumeMapsDlg::slotChangeColorNegMax);
    click(IncludeValuesGreaterMaxOp, &VolumeMapsDlg::slotIncludeValuesGreaterMax);
}

// Builds the form in code: the list on top, then the settings groups in two rows, the ranges and
// colours, and two rows of buttons. The object names match the member names.
void VolumeMapsDlg::buildForm()
{
    setObjectName(QStringLiteral("VolumeMapsDlg"));
    setWindowTitle(QStringLiteral(" Volume Maps"));
    resize(584, 524);
    setSizeGripEnabled(true);
    auto* top = new QVBoxLayout(this);
    VMPTreeWdg = named(new QTreeWidget(this), "VMPTreeWdg");
    top->addWidget(VMPTreeWdg, 1);

    auto group = [this](const char* name, const char* title) { return gridGroup(this, name, title); };
    const auto grid = &gridOf;
    const auto label = &groupLabel;
    auto line = [](QGroupBox* g, const char* name) {
        auto* e = named(new QLineEdit(g), name);
        e->setReadOnly(true);
        return e;
    };
    auto check = [](QGroupBox* g, const char* name, const char* text) {
        return named(new QCheckBox(QLatin1String(text), g), name);
    };

    ThresholdingGrpBx = group("ThresholdingGrpBx", "Thresholding");
    m_fdr.addModeChoice(ThresholdingGrpBx, kFdrNames);

    MapInfoGrpBx = group("MapInfoGrpBx", "VMP info");
    MapTypeLbl = label(MapInfoGrpBx, "MapTypeLbl", "Type:");
    m_MapType = line(MapInfoGrpBx, "m_MapType");
    df1Lbl = label(MapInfoGrpBx, "df1Lbl", "DF:");
    m_df = line(MapInfoGrpBx, "m_df");
    grid(MapInfoGrpBx)->addWidget(MapTypeLbl, 0, 0);
    grid(MapInfoGrpBx)->addWidget(m_MapType, 0, 1);
    grid(MapInfoGrpBx)->addWidget(df1Lbl, 1, 0);
    grid(MapInfoGrpBx)->addWidget(m_df, 1, 1);

    // FDRGrpBx is placed in the first settings row further down, so the panel has to be built
    // before that layout.
    m_fdr.buildGroup(this, {kFdrNames, QStringLiteral("False Discovery Rate (FDR)")});

    OverlayValuesGrpBx = group("OverlayValuesGrpBx", "Overlay values");
    ShowPosValuesOp = check(OverlayValuesGrpBx, "ShowPosValuesOp", "Show positive");
    ShowNegValuesOp = check(OverlayValuesGrpBx, "ShowNegValuesOp", "Show negative");
    grid(OverlayValuesGrpBx)->addWidget(ShowPosValuesOp, 0, 0);
    grid(OverlayValuesGrpBx)->addWidget(ShowNegValuesOp, 1, 0);

    ClusterSizeGrpBx = group("ClusterSizeGrpBx", "Cluster threshold");
    m_VMPClusterSize = named(new QSpinBox(ClusterSizeGrpBx), "m_VMPClusterSize");
    m_VMPClusterSize->setRange(0, 100000);
    ThreshmmLbl = label(ClusterSizeGrpBx, "ThreshmmLbl", "voxels");
    m_EnableVMPClusterSize = check(ClusterSizeGrpBx, "m_EnableVMPClusterSize", "Enable");
    grid(ClusterSizeGrpBx)->addWidget(m_VMPClusterSize, 0, 0);
    grid(ClusterSizeGrpBx)->addWidget(ThreshmmLbl, 0, 1);
    grid(ClusterSizeGrpBx)->addWidget(m_EnableVMPClusterSize, 1, 0, 1, 2);

    CCTypeGrpBx = group("CCTypeGrpBx", "CC overlay type");
    m_ShowLags = check(CCTypeGrpBx, "m_ShowLags", "Lag values");
    m_ShowSignificance = check(CCTypeGrpBx, "m_ShowSignificance", "Correlation values");
    grid(CCTypeGrpBx)->addWidget(m_ShowLags, 0, 0);
    grid(CCTypeGrpBx)->addWidget(m_ShowSignificance, 1, 0);

    CCLagRangeGrpBx = group("CCLagRangeGrpBx", "CC lag range");
    MinLagRangeLbl = label(CCLagRangeGrpBx, "MinLagRangeLbl", "Min:");
    m_MinLag = named(new QSpinBox(CCLagRangeGrpBx), "m_MinLag");
    MaxLagRangeLbl = label(CCLagRangeGrpBx, "MaxLagRangeLbl", "Max:");
    m_MaxLag = named(new QSpinBox(CCLagRangeGrpBx), "m_MaxLag");
    // Both lag boxes end at 99; a larger value set from code is cut to that by the spin box.
    m_MinLag->setRange(0, 99);
    m_MaxLag->setRange(0, 99);
    grid(CCLagRangeGrpBx)->addWidget(MinLagRangeLbl, 0, 0);
    grid(CCLagRangeGrpBx)->addWidget(m_MinLag, 0, 1);
    grid(CCLagRangeGrpBx)->addWidget(MaxLagRangeLbl, 1, 0);
    grid(CCLagRangeGrpBx)->addWidget(m_MaxLag, 1, 1);

    auto* rows = new QGridLayout;
    rows->addWidget(ThresholdingGrpBx, 0, 0);
    rows->addWidget(MapInfoGrpBx, 0, 1);
    rows->addWidget(FDRGrpBx, 0, 2);
    rows->addWidget(OverlayValuesGrpBx, 1, 0);
    rows->addWidget(ClusterSizeGrpBx, 1, 1);
    auto* cc = new QHBoxLayout;
    cc->addWidget(CCTypeGrpBx);
    cc->addWidget(CCLagRangeGrpBx);
    rows->addLayout(cc, 1, 2);
    top->addLayout(rows);

    ConfidenceRangeGrpBx = group("ConfidenceRangeGrpBx", "Confidence and color ranges");
    MaxConfLbl = label(ConfidenceRangeGrpBx, "MaxConfLbl", "Max:");
    MaxStatValueDSpBx = named(new QDoubleSpinBox(ConfidenceRangeGrpBx), "MaxStatValueDSpBx");
    MaxStatValueDSpBx->setDecimals(3);
    MaxStatValueDSpBx->setRange(0, 1000);
    MaxStatValueDSpBx->setSingleStep(0.1);
    MinConfLbl = label(ConfidenceRangeGrpBx, "MinConfLbl", "Min:");
    MinStatValueDSpBx = named(new QDoubleSpinBox(ConfidenceRangeGrpBx), "MinStatValueDSpBx");
    MinStatValueDSpBx->setDecimals(3);
    // These ranges are starting values; checkControls replaces them with limits that fit the map
    // type.
    MinStatValueDSpBx->setRange(0, 99.99);
    MinStatValueDSpBx->setSingleStep(1);
    // Gives the FDR panel the two threshold fields, which it handles together with its own mode.
    m_fdr.statisticFields = {MinStatValueDSpBx, MaxStatValueDSpBx};
    auto colorButton = [&](const char* name) {
        auto* b = named(new QToolButton(ConfidenceRangeGrpBx), name);
        b->setToolTip(QStringLiteral("Choose a color"));
        b->setWhatsThis(QStringLiteral("Click to select a color in the color dialog."));
        return b;
    };
    PosColorFromLbl = label(ConfidenceRangeGrpBx, "PosColorFromLbl", "Color   +Min:");
    ColorPosMinBtn = colorButton("ColorPosMinBtn");
    PosColorToLbl = label(ConfidenceRangeGrpBx, "PosColorToLbl", "Color  +Max:");
    ColorPosMaxBtn = colorButton("ColorPosMaxBtn");
    NegColorFromLbl = label(ConfidenceRangeGrpBx, "NegColorFromLbl", "-Min:");
    ColorNegMinBtn = colorButton("ColorNegMinBtn");
    NegColorToLbl = label(ConfidenceRangeGrpBx, "NegColorToLbl", "-Max:");
    ColorNegMaxBtn = colorButton("ColorNegMaxBtn");
    m_UseOverlayLUT = check(ConfidenceRangeGrpBx, "m_UseOverlayLUT", "Use LUT colors");
    m_UseColorOfVMP = check(ConfidenceRangeGrpBx, "m_UseColorOfVMP", "Use VMP colors");
    IncludeValuesGreaterMaxOp = check(ConfidenceRangeGrpBx, "IncludeValuesGreaterMaxOp", "Include values > max value");
    QGridLayout* cr = grid(ConfidenceRangeGrpBx);
    cr->addWidget(MaxConfLbl, 0, 0);
    cr->addWidget(MaxStatValueDSpBx, 0, 1);
    cr->addWidget(PosColorFromLbl, 0, 2);
    cr->addWidget(ColorPosMinBtn, 0, 3);
    cr->addWidget(PosColorToLbl, 0, 4);
    cr->addWidget(ColorPosMaxBtn, 0, 5);
    cr->addWidget(m_UseOverlayLUT, 0, 6);
    cr->addWidget(MinConfLbl, 1, 0);
    cr->addWidget(MinStatValueDSpBx, 1, 1);
    cr->addWidget(NegColorFromLbl, 1, 2);
    cr->addWidget(ColorNegMinBtn, 1, 3);
    cr->addWidget(NegColorToLbl, 1, 4);
    cr->addWidget(ColorNegMaxBtn, 1, 5);
    cr->addWidget(m_UseColorOfVMP, 1, 6);
    cr->addWidget(IncludeValuesGreaterMaxOp, 2, 0, 1, 7);
    top->addWidget(ConfidenceRangeGrpBx);

    line5 = named(new QFrame(this), "line5");
    line5->setFrameShape(QFrame::HLine);
    line5->setFrameShadow(QFrame::Sunken);
    top->addWidget(line5);

    auto button = [this](const char* name, const char* text) {
        auto* b = named(new QPushButton(QLatin1String(text), this), name);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a number
        // field would then press one of them, for example Load.
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    auto buttonCheck = [this](const char* name, const char* text) {
        return named(new QCheckBox(QLatin1String(text), this), name);
    };
    LoadVMPBtn = button("LoadVMPBtn", "Load .VMP...");
    AddVMPBtn = button("AddVMPBtn", "Add .VMP...");
    m_UpdateVMRImmediately = buttonCheck("m_UpdateVMRImmediately", "Update VMR");
    SetValuesBtn = button("SetValuesBtn", "Update Values");
    OptionsBtn = button("OptionsBtn", " Options...");
    OkBtn = button("OkBtn", "&OK");
    OkBtn->setShortcut(QKeySequence(QStringLiteral("Alt+O")));
    SaveVMPBtn = button("SaveVMPBtn", "Save .VMP...");
    CombineVMPsBtn = button("CombineVMPsBtn", " Combine VMPs...");
    m_UpdateImmediately = buttonCheck("m_UpdateImmediately", "Update values");
    DeleteAllBtn = button("DeleteAllBtn", "Delete All");
    UpdateVMRBtn = button("UpdateVMRBtn", "Update VMR");
    CancelBtn = button("CancelBtn", "&Cancel");
    CancelBtn->setShortcut(QKeySequence(QStringLiteral("Alt+C")));
    auto* buttons = new QGridLayout;
    const std::array<QWidget*, 6> first{LoadVMPBtn, AddVMPBtn, m_UpdateVMRImmediately, SetValuesBtn, OptionsBtn, OkBtn};
    const std::array<QWidget*, 6> second{SaveVMPBtn, CombineVMPsBtn, m_UpdateImmediately, DeleteAllBtn, UpdateVMRBtn,
                                         CancelBtn};
    // Position c in both arrays is the column, so the buttons at the same position stand above
    // each other.
    for (int c = 0; c < 6; ++c) {
        buttons->addWidget(first[size_t(c)], 0, c);
        buttons->addWidget(second[size_t(c)], 1, c);
    }
    top->addLayout(buttons);
}

// The stored count and the vector's size can differ, so the smaller one bounds the index: a count
// of 5 with 3 maps gives 3. Without a document it is 0, which is why a nonzero count, or an index
// below it, also proves that doc is set.
int VolumeMapsDlg::mapCount() const
{
    return doc ? std::min<int>(doc->vmpNrOfMaps, int(doc->VMPs.size())) : 0;
}

// Run once doc is set. It builds the rows, marks the maps the document shows at present and
// selects the last row, whose settings then fill the panel.
void VolumeMapsDlg::initDlg()
{
    VMPTreeWdg->setColumnCount(8);
    VMPTreeWdg->setHeaderLabels({"Selection", "Color", "Name", "ThreshMin", "ThreshMax", "ClusterSize", "UseCluster",
                                 "TranspColor"});
    VMPTreeWdg->setAllColumnsShowFocus(true);
    VMPTreeWdg->setItemsExpandable(false);
    VMPTreeWdg->setSortingEnabled(false);
    VMPTreeWdg->setAlternatingRowColors(false);
    VMPTreeWdg->setRootIsDecorated(false);
    VMPTreeWdg->setSelectionMode(QAbstractItemView::SingleSelection);
    updateVMPList(true);
    for (int c = 0; c < 8; ++c)
        VMPTreeWdg->resizeColumnToContents(c);
    if (doc) {
        // The stored count is limited by the list's size, and entries pointing outside the rows
        // are passed over.
        const int shown = std::min<int>(doc->vmpNrOfShownMaps, int(doc->vmpShownMaps.size()));
        for (int k = 0; k < shown; ++k) {
            const int m = doc->vmpShownMaps[size_t(k)];
            if (m >= 0 && m < VMPTreeWdg->topLevelItemCount())
                setMark(VMPTreeWdg->topLevelItem(m), 1);
        }
    }
    // Edits are written to the map at once by default, while redrawing waits for the Update VMR
    // button or OK.
    m_UpdateImmediately->setChecked(true);
    m_UpdateVMRImmediately->setChecked(false);
    const int rows = VMPTreeWdg->topLevelItemCount();
    if (rows > 0) {
        // The row must be current before setVMPFocus, which otherwise disables the controls.
        setIndexAsCurrentVMPItem(rows - 1);
        setVMPFocus();
        checkControls(rows - 1);
    }
}

// The value under UserRole is the real mark that other methods read; the icon just displays it.
// Setting both here keeps them in step.
void VolumeMapsDlg::setMark(QTreeWidgetItem* item, int mark)
{
    item->setData(0, Qt::UserRole, mark);
    item->setIcon(0, mark ? m_shownMark : m_notShownMark);
}

// Rebuilds all rows from the document. With resetMarks the rows start unmarked, otherwise marks
// carry over by row number, and either way no row is highlighted afterwards.
void VolumeMapsDlg::updateVMPList(bool resetMarks)
{
    const int n = mapCount();
    if (n == 0) {
        VMPTreeWdg->clear();
        return;
    }
    // The marks live in the items, so they have to be read before clear() deletes them.
    std::vector<int> marks;
    if (!resetMarks) {
        for (int r = 0; r < VMPTreeWdg->topLevelItemCount(); ++r)
            marks.push_back(VMPTreeWdg->topLevelItem(r)->data(0, Qt::UserRole).toInt());
    }
    VMPTreeWdg->clear();
    QList<QTreeWidgetItem*> items;
    for (int m = 0; m < n; ++m) {
        const VolumeMapAR& map = doc->VMPs[size_t(m)];
        auto* item = new QTreeWidgetItem;
        item->setText(0, QStringLiteral(" %1").arg(m + 1));
        // Rows beyond the saved marks start unmarked: marks {1, 0} with three maps give 1, 0, 0.
        // After a reset the vector is empty and each row gets 0.
        setMark(item, size_t(m) < marks.size() ? marks[size_t(m)] : 0);
        // The swatch shows the positive range: the map's own colours, or entries 9 and 0 of the
        // overlay table for max and min.
        const QColor max = map.vmpUseMapColors ? colorOf(map.vmpColorPosMax)
                                               : QColor(doc->overlayColorR[9], doc->overlayColorG[9], doc->overlayColorB[9]);
        const QColor min = map.vmpUseMapColors ? colorOf(map.vmpColorPosMin)
                                               : QColor(doc->overlayColorR[0], doc->overlayColorG[0], doc->overlayColorB[0]);
        item->setIcon(1, mapSwatchIcon(max, min));
        item->setText(2, map.vmpMapName);
        item->setText(3, strfromfloat(map.vmpThreshMin, 3));
        item->setText(4, strfromfloat(map.vmpThreshMax, 3));
        item->setText(5, QString::number(map.vmpClusterSize));
        item->setText(6, map.vmpClusterCheck ? QStringLiteral("1") : QStringLiteral("0"));
        item->setText(7, strfromfloat(map.vmpOpacity, 2));
        for (int c = 1; c < 8; ++c)
            item->setTextAlignment(c, Qt::AlignHCenter | Qt::AlignVCenter);
        items << item;
    }
    VMPTreeWdg->addTopLevelItems(items);
    // Adding rows may leave one of them current, so the highlight is cleared explicitly and
    // callers find a defined state.
    VMPTreeWdg->setCurrentItem(nullptr);
    VMPTreeWdg->clearSelection();
}

// Asks for the current row only; selectedMap also requires that it is selected and still stands
// for a map. Gives -1 when no row is current.
int VolumeMapsDlg::getIndexOfHighlightedItem() const
{
    QTreeWidgetItem* item = VMPTreeWdg->currentItem();
    return item ? VMPTreeWdg->indexOfTopLevelItem(item) : -1;
}

// The row to write to, or -1. A current item can be unselected, and the list can be longer than
// the document's maps until it is rebuilt; neither case counts as a selection.
int VolumeMapsDlg::selectedMap() const
{
    QTreeWidgetItem* item = VMPTreeWdg->currentItem();
    if (!item || !item->isSelected())
        return -1;
    const int m = VMPTreeWdg->indexOfTopLevelItem(item);
    return m < mapCount() ? m : -1;
}

// An index outside the list finds no item and changes nothing.
void VolumeMapsDlg::setIndexAsCurrentVMPItem(int index)
{
    if (QTreeWidgetItem* item = VMPTreeWdg->topLevelItem(index)) {
        VMPTreeWdg->setCurrentItem(item);
        item->setSelected(true);
    }
}

// Records where the mouse went down or up, because itemClicked tells the row and column but not
// the position. The event is passed on, so the list still handles the click itself.
bool VolumeMapsDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == VMPTreeWdg->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Converted from viewport to tree coordinates, since the mark area is measured from the
        // tree's own left edge.
        m_lastPressX = VMPTreeWdg->viewport()->mapTo(VMPTreeWdg, mouse->position().toPoint()).x();
    }
    return QDialog::eventFilter(watched, event);
}

// Splits a click in two: near the left edge it toggles the mark and may redraw, elsewhere it just
// shows the map's settings.
void VolumeMapsDlg::slotClickedVMP(QTreeWidgetItem* item, int)
{
    if (!item || !item->isSelected())
        return;
    const int row = VMPTreeWdg->indexOfTopLevelItem(item);
    if (row < 0)
        return;
    // The limit is inclusive: x = 19 toggles the mark, x = 20 only highlights the row.
    if (m_lastPressX >= 0 && m_lastPressX <= kMarkWidth) {
        setMark(item, item->data(0, Qt::UserRole).toInt() ? 0 : 1);
        setVMPFocus();
        checkControls(row);
        checkImmediateVMRUpdate();
        return;
    }
    setVMPFocus();
    checkControls(row);
}

// The cast gives null for a missing view or another view class, and nothing is drawn then.
void VolumeMapsDlg::redraw()
{
    if (!doc)
        return;
    if (auto* view = qobject_cast<CerebrixZnView*>(doc->View.data()))
        view->slotDocumentChangedUpdate();
}

// Collects the marked rows as the document's shown maps, refreshes the document's current values
// when one map is shown, settles the FDR state and redraws.
void VolumeMapsDlg::slotUpdateVMR()
{
    // Taking the focus makes a threshold field that is being edited lose it and emit
    // editingFinished. With "Update values" on, the typed number thus reaches the map before it is
    // read below.
    UpdateVMRBtn->setFocus();
    if (!doc)
        return;
    std::vector<int> shown;
    for (int r = 0; r < VMPTreeWdg->topLevelItemCount() && r < mapCount(); ++r) {
        if (VMPTreeWdg->topLevelItem(r)->data(0, Qt::UserRole).toInt() == 1)
            shown.push_back(r);
    }
    // The list and its count are replaced together; initDlg reads both to restore the marks.
    doc->vmpShownMaps = shown;
    doc->vmpNrOfShownMaps = int(shown.size());
    if (!shown.empty())
        doc->mapOverlayShown = true;
    // The document has one set of current values, so they are copied only when exactly one map is
    // shown. With none or several they stay as they were.
    if (shown.size() == 1) {
        const VolumeMapAR& m = doc->VMPs[size_t(shown[0])];
        doc->currentThreshMin = m.vmpThreshMin;
        doc->currentThreshMax = m.vmpThreshMax;
        doc->currentDF1 = m.vmpDF1;
        doc->currentDF2 = m.vmpDF2;
        doc->currentClusterSize = m.vmpClusterSize;
        doc->checkConfThreshMinMax();
    }
    // The document's sorted p values are used here for map index 0 alone, so the FDR threshold
    // applies when that map is the only one shown. Showing maps {0, 2}, or just map 1, goes to the
    // other branch and switches FDR off.
    if (doc->fdrEnabled && !doc->fdrPValues.empty() && shown.size() == 1 && shown[0] == 0) {
        const float t = doc->getThresholdFromFDR(doc->fdrQ);
        // The new minimum goes to the map as well as to the current value; the limits are then
        // checked a second time because the minimum has changed since the first check.
        doc->VMPs[0].vmpThreshMin = t;
        doc->currentThreshMin = t;
        doc->checkConfThreshMinMax();
    } else {
        setFdrEnabled(*doc, false);
    }
    redraw();
}

// Takes over the marks and redraws before closing. Panel values are written only as far as "Update
// values" allows, as slotVMPSetValues is not called here.
void VolumeMapsDlg::slotOk()
{
    slotUpdateVMR();
    accept();
}

// Closes without a redraw. Values written to the maps while the dialog was open stay there.
void VolumeMapsDlg::slotCancel()
{
    reject();
}

// Loads a map file and selects and marks its last map. A file in native resolution belongs to
// another dialog and, if the user agrees, is passed on to it.
void VolumeMapsDlg::slotLoadVMPs()
{
    if (!doc)
        return;
    const QString file = chooseOpenFileName(this, QStringLiteral("Open VMP File"), getCurrentDir(),
                                            QStringLiteral("3D statistical maps (*.vmp)"));
    if (file.isEmpty())
        return;
    // Painting and handling pending events lets the closed file dialog disappear from the screen
    // before the load keeps the thread busy.
    repaint();
    processPendingEvents();
    showBusyCursor();
    const int result = doc->loadVMPs(file);
    hideBusyCursor();
    QDir::setCurrent(selectPath(file));
    // Rebuilt before the result is looked at, so that the rows agree with the document even if the
    // load failed.
    updateVMPList(true);
    if (result == 2) {
        if (showYesNoMessageBox(QStringLiteral("INFO - The file you want to open is a VMP in \"native resolution\", "
                                               "which can be opened withthe respective dialog.\n\n Do you want to open "
                                               "the file in that dialog ?"),
                                this)) {
            // This dialog is closed first. The other one is then requested through a queued call,
            // which runs when control is back in the event loop and not inside this slot.
            reject();
            doc->loadCMPs(file, false);
            if (CerebrixZn* main = cxznMainWnd())
                QMetaObject::invokeMethod(main, "slotOverlayCMPs", Qt::QueuedConnection);
        }
        return;
    }
    const int rows = VMPTreeWdg->topLevelItemCount();
    // Marking and selecting the last row comes before checkControls and the optional redraw, which
    // read the highlight and the marks.
    if (result != 0 && rows > 0) {
        setMark(VMPTreeWdg->topLevelItem(rows - 1), 1);
        setIndexAsCurrentVMPItem(rows - 1);
        for (int c = 0; c < 8; ++c)
            VMPTreeWdg->resizeColumnToContents(c);
        setVMPFocus();
        checkControls(rows - 1);
        checkImmediateVMRUpdate();
    }
}

// Like loading, but through addVMPs and without selecting a row.
void VolumeMapsDlg::slotAddVMPs()
{
    if (!doc)
        return;
    const QString file = chooseOpenFileName(this, QStringLiteral("Open VMP File"), getCurrentDir(),
                                            QStringLiteral("3D statistical maps (*.vmp)"));
    if (file.isEmpty())
        return;
    showBusyCursor();
    const int result = doc->addVMPs(file);
    hideBusyCursor();
    QDir::setCurrent(selectPath(file));
    updateVMPList(true);
    if (result == 1) {
        for (int c = 0; c < 8; ++c)
            VMPTreeWdg->resizeColumnToContents(c);
        // The rebuilt list has no highlighted row, so this call disables the map controls until
        // the user picks one.
        setVMPFocus();
    }
}

void VolumeMapsDlg::slotSaveVMPs()
{
    if (!doc)
        return;
    enteringModalDlg();
    QString file = chooseSaveFileName(this, QStringLiteral("Save VMP File"), getCurrentDir(),
                                      QStringLiteral("3D statistical maps (*.vmp)"));
    // Called before the test for an empty name, so that entering and leaving stay paired when the
    // user cancels.
    leavingModalDlg();
    if (file.isEmpty())
        return;
    // The suffix is compared without regard to case: "a.VMP" is kept, "a" becomes "a.vmp" and
    // "a.txt" becomes "a.txt.vmp".
    if (QFileInfo(file).suffix().toLower() != QLatin1String("vmp"))
        file += QStringLiteral(".vmp");
    showBusyCursor();
    doc->saveVMPs(file);
    hideBusyCursor();
    QDir::setCurrent(selectPath(file));
}

// Imports maps through loadAnalyzeMaps, where any nonzero result counts as success. The list is
// rebuilt in both cases.
void VolumeMapsDlg::slotLoadAnalyzeMaps()
{
    if (!doc)
        return;
    const QString file = chooseOpenFileName(this, QStringLiteral("Open HDR File"), getCurrentDir(),
                                            QStringLiteral("Statistical maps ( t, F...) in ANALYZE format (*.hdr)"));
    if (file.isEmpty())
        return;
    const bool ok = doc->loadAnalyzeMaps(file) != 0;
    updateVMPList(true);
    if (ok)
        setVMPFocus();
}

// With the rows gone, setVMPFocus finds no map and disables the controls, and the redraw removes
// the overlay. slotUpdateVMR is not needed, as the shown list is already empty.
void VolumeMapsDlg::slotVMPDeleteAll()
{
    if (!doc)
        return;
    if (!doc->freeVMPMemory())   // empties the shown list too
        return;   // the user kept the maps
    updateVMPList(true);
    setVMPFocus();
    redraw();
}

void VolumeMapsDlg::invokeCombineVMPsDlg()
{
    if (!doc)
        return;
    CombineVMPsDlg dlg(this, nullptr, false, Qt::WindowFlags());
    dlg.doc = doc;
    dlg.nativeResolution = false;
    dlg.fillG1List();
    const DialogRun run = runDialogOver(dlg, doc.data());
    // holderGone is tested first, so that the list is not touched when the run reports its holder
    // gone. A result of 2 is the one that calls for a rebuilt list.
    if (!run.holderGone && run.result == 2)
        updateVMPList(true);
}

// Opens the options for the highlighted map and passes this dialog along as the link, so that
// smoothing can refresh the panel and the picture while the options are open.
void VolumeMapsDlg::callVMPOptionsDlg()
{
    if (VMPTreeWdg->topLevelItemCount() == 0) {
        showInfoMessageBox(QStringLiteral("INFO: No VMP available !"));
        return;
    }
    const int map = getIndexOfHighlightedItem();
    if (map < 0 || map >= mapCount()) {
        showInfoMessageBox(QStringLiteral("INFO: No VMP selected !"));
        return;
    }
    if (!callVolumeMapOptionsFor(this, *doc, map, this))
        return;
    // The accepted options, such as name and transparency, also appear in the list, which
    // slotVMPSetValues rebuilds. That path does nothing while "Update values" is off, so the box
    // is switched on for the call and then put back.
    const bool was = m_UpdateImmediately->isChecked();
    m_UpdateImmediately->setChecked(true);
    checkImmediateValueUpdate(true);
    m_UpdateImmediately->setChecked(was);
}

// ---- the settings panel ----

void VolumeMapsDlg::checkControls(int i)
{
    // Fills the panel from map i. An invalid index leaves the panel unchanged.
    if (!doc || i < 0 || i >= mapCount())
        return;
    VolumeMapAR& m = doc->VMPs[size_t(i)];
    // Immediate updating is off while the fields are filled, since a half-filled panel written
    // back would mix this map's values with those of the previous one. The state is restored at
    // the end.
    const bool immediate = m_UpdateImmediately->isChecked();
    m_UpdateImmediately->setChecked(false);
    // Filling writes nothing back: the change signals of the spin boxes are held.
    const QSignalBlocker b1(m_VMPClusterSize), b2(m_MinLag), b3(m_MaxLag), b4(MinStatValueDSpBx),
        b5(MaxStatValueDSpBx), b6(qValuesCmBx);

    // Without a table of FDR levels the map cannot be in FDR mode, so a leftover flag and index
    // are cleared in the map itself before the panel reads them.
    const int rows = FdrPanel::levelCount(m.vmpFDRTable);
    if (rows == 0) {
        m.vmpUseFDR = false;
        m.vmpFDRLevelIndex = -1;
    }
    m_fdr.offerFdr(rows > 0);
    m_fdr.showMode(m.vmpFDRLevelIndex >= 0 && m.vmpUseFDR);
    // A stored index is cut to the last row: 7 with 5 rows gives 4. With no stored index the
    // second row is proposed, or the first if it is the only one; an empty table gives -1.
    m_fdr.fillLevels(m.vmpFDRTable, m.vmpFDRLevelIndex >= 0 ? std::min(m.vmpFDRLevelIndex, rows - 1)
                                                            : std::min(1, rows - 1));
    m_fdr.setcVIsOne(true);
    NrOfVoxelsFDREd->setText(QString::number(m.vmpFDRNrOfPValues));

    if (const auto display = volumeMapTypeDisplay(m.vmpMapType, m.vmpDF1, m.vmpDF2)) {
        m_MapType->setText(display->typeText);
        m_df->setText(display->dfText);
        // The range must be set before the values, because a spin box cuts a value to its present
        // range. Going from an r map to a t map with threshold 8, the old limit of 1 would turn
        // the 8 into 1.
        for (QDoubleSpinBox* box : {MinStatValueDSpBx, MaxStatValueDSpBx}) {
            box->setRange(0.0, display->maximum);
            box->setSingleStep(display->step);
        }
    }
    MinStatValueDSpBx->setValue(m.vmpThreshMin);
    MaxStatValueDSpBx->setValue(m.vmpThreshMax);
    m_VMPClusterSize->setValue(m.vmpClusterSize);
    m_EnableVMPClusterSize->setChecked(m.vmpClusterCheck);
    // The stored code is 0 for neither sign, 1 for positive, 2 for negative and 3 for both.
    ShowPosValuesOp->setChecked(m.vmpShowPosNeg == 1 || m.vmpShowPosNeg == 3);
    ShowNegValuesOp->setChecked(m.vmpShowPosNeg == 2 || m.vmpShowPosNeg == 3);
    // Set before updateMinMaxColorBtns, which takes the colour source from this check box and not
    // from the map.
    m_UseColorOfVMP->setChecked(m.vmpUseMapColors);
    m_UseOverlayLUT->setChecked(!m.vmpUseMapColors);
    setColorButtonsRaised(m.vmpUseMapColors);
    updateMinMaxColorBtns(i);
    IncludeValuesGreaterMaxOp->setChecked(m.vmpIncludeValuesGreaterMax != 0);
    m_ShowSignificance->setChecked(m.vmpCCOverlay != 0);
    m_ShowLags->setChecked(m.vmpCCOverlay == 0);
    const bool lags = m.vmpMapType == kMapTypeCrossCorrelation;
    if (lags) {
        ConfidenceRangeGrpBx->setTitle(QStringLiteral("MaxCrossCorr range"));
        m_MinLag->setValue(0);
        // Lags count from 0, so a map with 8 lags shows 0 to 7; a lag count of 0 gives 0 and not
        // -1.
        m_MaxLag->setValue(std::max(0, m.vmpNrOfLags - 1));
    } else {
        ConfidenceRangeGrpBx->setTitle(m.vmpMapType == kMapTypeR ? QStringLiteral("Correlation range")
                                                         : QStringLiteral("Confidence range"));
        m_MinLag->setValue(0);
        m_MaxLag->setValue(0);
    }
    // The lag controls have a meaning for cross-correlation maps only.
    for (QWidget* w : std::initializer_list<QWidget*>{m_MinLag, m_MaxLag, m_ShowSignificance, m_ShowLags})
        w->setEnabled(lags);
    if (immediate)
        m_UpdateImmediately->setChecked(true);
}

// Enables or disables the map controls depending on whether a map is selected. With a map, the lag
// controls are left alone here because checkControls decides on them by map type; without one,
// they are disabled too.
void VolumeMapsDlg::setVMPFocus()
{
    if (selectedMap() >= 0) {
        m_EnableVMPClusterSize->setEnabled(true);
        m_VMPClusterSize->setEnabled(true);
        m_fdr.enableForMode(ThresholdWithFDROp->isChecked());
        m_UseColorOfVMP->setEnabled(true);
        m_UseOverlayLUT->setEnabled(true);
        return;
    }
    m_fdr.disableForNoMap();
    for (QWidget* w : std::initializer_list<QWidget*>{m_EnableVMPClusterSize, m_VMPClusterSize, m_UseColorOfVMP,
                                                      m_UseOverlayLUT, m_MinLag, m_MaxLag, m_ShowSignificance,
                                                      m_ShowLags})
        w->setEnabled(false);
}

// Lets the document correct the map's two thresholds. The index is passed on unchecked, so callers
// test it first.
void VolumeMapsDlg::checkStatValueThreshMinMax(int map)
{
    if (doc)
        doc->checkStatValueThreshMinMaxArVMP(map);
}

void VolumeMapsDlg::checkLagValues(int map)
{
    if (!doc || map < 0 || map >= mapCount())
        return;
    VolumeMapAR& m = doc->VMPs[size_t(map)];
    m.vmpLagMin = std::max(m.vmpLagMin, 0);
    // A map without lags keeps 0..0 rather than -1..-1.
    m.vmpLagMax = std::min(std::max(m.vmpLagMax, m.vmpLagMin), std::max(m.vmpNrOfLags - 1, 0));
    // Needed after the upper limit has been cut: in the 9..10 case max is 7 by now while min is
    // still 9.
    m.vmpLagMin = std::min(m.vmpLagMin, m.vmpLagMax);
}

// Writes the whole panel to the selected map, shows the corrected values in the fields and
// rebuilds the list. It does not redraw; that is up to checkImmediateValueUpdate or the user.
void VolumeMapsDlg::slotVMPSetValues()
{
    if (mapCount() == 0)
        return;
    const int i = selectedMap();
    if (i < 0) {
        showInfoMessageBox(QStringLiteral("ERROR: No entry selected in VMP list.\n\nFirst click on \"VMP Nr.\" in the "
                                          "VMP list, then change values, and then click this button."));
        return;
    }
    VolumeMapAR& m = doc->VMPs[size_t(i)];
    // The fields hold three decimals, so that is the precision stored: an FDR threshold of 2.34567
    // shown in the field is written as 2.346.
    m.vmpThreshMin = float(MinStatValueDSpBx->value());
    m.vmpThreshMax = float(MaxStatValueDSpBx->value());
    checkStatValueThreshMinMax(i);
    {
        // The check may have changed the thresholds, so the fields are set to what the map now
        // holds.
        const QSignalBlocker b1(MinStatValueDSpBx), b2(MaxStatValueDSpBx);
        MinStatValueDSpBx->setValue(m.vmpThreshMin);
        MaxStatValueDSpBx->setValue(m.vmpThreshMax);
    }
    m.vmpIncludeValuesGreaterMax = IncludeValuesGreaterMaxOp->isChecked() ? 1 : 0;
    m.vmpClusterSize = m_VMPClusterSize->value();
    m.vmpClusterCheck = m_EnableVMPClusterSize->isChecked();
    m.vmpUseMapColors = m_UseColorOfVMP->isChecked();
    // With table colours active, the colors array holds overlay table entries. Storing those would
    // overwrite the map's own colours, so they are written only when the map uses its own.
    if (m.vmpUseMapColors) {
        m.vmpColorPosMin = mapColorOf(colors[0]);
        m.vmpColorPosMax = mapColorOf(colors[1]);
        m.vmpColorNegMin = mapColorOf(colors[2]);
        m.vmpColorNegMax = mapColorOf(colors[3]);
    }
    const bool significance = m_ShowSignificance->isChecked();
    m.vmpCCOverlay = significance ? 1 : 0;
    doc->ccShowCorrelationValues = significance;
    // Marks are kept, but the highlight is lost in the rebuild; the next two calls restore the row
    // and its controls.
    updateVMPList(false);
    setIndexAsCurrentVMPItem(i);
    setVMPFocus();
    VolumeMapAR& again = doc->VMPs[size_t(i)];
    again.vmpLagMin = m_MinLag->value();
    again.vmpLagMax = m_MaxLag->value();
    checkLagValues(i);
    {
        // These boxes react to valueChanged, so without the blockers a corrected lag would start
        // this method again from within itself.
        const QSignalBlocker b1(m_MinLag), b2(m_MaxLag);
        m_MinLag->setValue(again.vmpLagMin);
        m_MaxLag->setValue(again.vmpLagMax);
    }
    const bool pos = ShowPosValuesOp->isChecked(), neg = ShowNegValuesOp->isChecked();
    doc->sliceMapShowPositive = pos;
    doc->sliceMapShowNegative = neg;
    // Both signs give 3, positive alone 1, negative alone 2 and neither 0, the code checkControls
    // reads back.
    again.vmpShowPosNeg = pos && neg ? 3 : pos ? 1 : neg ? 2 : 0;
}

// Common end of the edit slots: writes the panel if "Update values" is on and a map is selected,
// then redraws if asked to and if "Update VMR" is on too. The selection test keeps the message of
// slotVMPSetValues from popping up on edits without a map.
void VolumeMapsDlg::checkImmediateValueUpdate(bool alsoRedraw)
{
    if (!m_UpdateImmediately->isChecked() || selectedMap() < 0)
        return;
    slotVMPSetValues();
    if (alsoRedraw)
        checkImmediateVMRUpdate();
}

void VolumeMapsDlg::checkImmediateVMRUpdate()
{
    if (m_UpdateVMRImmediately->isChecked())
        slotUpdateVMR();
}

// The edit slots from here on ignore what the signal carries, as the whole panel is read again in
// any case.
void VolumeMapsDlg::slotSetMinThresh() { checkImmediateValueUpdate(true); }
void VolumeMapsDlg::slotSetMaxThresh() { checkImmediateValueUpdate(true); }
void VolumeMapsDlg::slotSetSpinBoxValue(int) { checkImmediateValueUpdate(true); }
void VolumeMapsDlg::slotSetFloatSpinBoxValue(double) { checkImmediateValueUpdate(true); }
void VolumeMapsDlg::slotEnableClusterThreshold() { checkImmediateValueUpdate(true); }
void VolumeMapsDlg::clickedShowPosValues() { checkImmediateValueUpdate(true); }
void VolumeMapsDlg::clickedShowNegValues() { checkImmediateValueUpdate(true); }

// Does not test for a selected map, so slotVMPSetValues shows its message if there is none.
void VolumeMapsDlg::slotSetEditValue(QString)
{
    if (m_UpdateImmediately->isChecked())
        slotVMPSetValues();
}

// Switches the highlighted map between FDR levels and a plain statistic value. Going to FDR
// applies the listed level at once; going back clears the flag and leaves the threshold where it
// was.
void VolumeMapsDlg::slotUpdateThresholdingMode()
{
    const int h = getIndexOfHighlightedItem();
    // The argument is false only if a valid map is highlighted and its FDR table is empty.
    // settleMode returns the mode that really holds, which is used from here on.
    const bool fdr = m_fdr.settleMode(!(h >= 0 && h < mapCount() && doc->VMPs[size_t(h)].vmpFDRTable.empty()));
    m_fdr.enableForMode(fdr);
    if (fdr) {
        slotUpdateFDRcV();
        return;
    }
    if (h >= 0 && h < mapCount())
        doc->VMPs[size_t(h)].vmpUseFDR = false;
}

// The threshold depends on the level and on the c(V) choice, so the current level is applied
// again. An empty level list has index -1 and is skipped.
void VolumeMapsDlg::slotUpdateFDRcV()
{
    if (qValuesCmBx->currentIndex() >= 0)
        selectedNewQValue(qValuesCmBx->currentIndex());
}

// Turns row k of the map's FDR table into its minimum threshold, then sends it through the same
// check and write-back as a typed value.
void VolumeMapsDlg::selectedNewQValue(int k)
{
    const int h = getIndexOfHighlightedItem();
    if (mapCount() == 0 || h < 0 || h >= mapCount())
        return;
    VolumeMapAR& m = doc->VMPs[size_t(h)];
    const auto threshold = m_fdr.levelThreshold(m.vmpFDRTable, k);
    // No threshold for this row: the map keeps its old minimum, level and mode.
    if (!threshold)
        return;
    m.vmpThreshMin = *threshold;
    m.vmpFDRLevelIndex = k;
    checkStatValueThreshMinMax(h);
    {
        // The fields must show the new threshold before the write-back below, because
        // slotVMPSetValues reads them and would otherwise restore the old one.
        const QSignalBlocker b1(MinStatValueDSpBx), b2(MaxStatValueDSpBx);
        MinStatValueDSpBx->setValue(m.vmpThreshMin);
        MaxStatValueDSpBx->setValue(m.vmpThreshMax);
    }
    m.vmpUseFDR = true;
    checkImmediateValueUpdate(true);
}

// Loads the four working colours from the map or from the overlay table and repaints the buttons.
// The check box decides, so a switch shows before it is stored in the map.
void VolumeMapsDlg::updateMinMaxColorBtns(int i)
{
    if (!doc || i < 0 || i >= mapCount())
        return;
    const VolumeMapAR& m = doc->VMPs[size_t(i)];
    if (m_UseColorOfVMP->isChecked()) {
        colors = {colorOf(m.vmpColorPosMin), colorOf(m.vmpColorPosMax), colorOf(m.vmpColorNegMin),
                  colorOf(m.vmpColorNegMax)};
    } else {
        auto entry = [&](int e) { return QColor(doc->overlayColorR[size_t(e)], doc->overlayColorG[size_t(e)],
                                                doc->overlayColorB[size_t(e)]); };
        // The positive range uses table entries 0 to 9 and the negative range 10 to 19; the
        // buttons show the ends of each.
        colors = {entry(0), entry(9), entry(10), entry(19)};
    }
    for (int w = 0; w < 4; ++w)
        paintColorButton(w);
}

// The index runs from 0 to 3 in the order of the colors array; the local button list has to keep
// that order.
void VolumeMapsDlg::paintColorButton(int which)
{
    QToolButton* buttons[] = {ColorPosMinBtn, ColorPosMaxBtn, ColorNegMinBtn, ColorNegMaxBtn};
    buttons[which]->setIcon(colorSwatch(colors[size_t(which)]));
    buttons[which]->setIconSize(QSize(22, 14));
}

// Auto-raise flattens a tool button until the mouse is over it. The buttons are therefore flat
// while table colours are in use, when changeColor ignores clicks.
void VolumeMapsDlg::setColorButtonsRaised(bool raised)
{
    for (QToolButton* b : {ColorPosMinBtn, ColorPosMaxBtn, ColorNegMinBtn, ColorNegMaxBtn})
        b->setAutoRaise(!raised);
}

// The two colour boxes exclude each other: clearing one checks the other, so one source is in use
// after each click.
void VolumeMapsDlg::slotUseColorOfVMP()
{
    m_UseOverlayLUT->setChecked(!m_UseColorOfVMP->isChecked());
    setColorButtonsRaised(m_UseColorOfVMP->isChecked());
    // The working colours are reloaded before the write-back. Otherwise, on a switch to the map's
    // colours, slotVMPSetValues would store the table colours still held in the array as the map's
    // own.
    updateMinMaxColorBtns(getIndexOfHighlightedItem());
    checkImmediateValueUpdate(true);
}

void VolumeMapsDlg::slotUseOverlayLUT()
{
    m_UseColorOfVMP->setChecked(!m_UseOverlayLUT->isChecked());
    setColorButtonsRaised(m_UseColorOfVMP->isChecked());
    updateMinMaxColorBtns(getIndexOfHighlightedItem());
    checkImmediateValueUpdate(true);
}

// Changes one of the map's four colours. Table colours are not edited here, so the click has no
// effect while they are in use.
void VolumeMapsDlg::changeColor(int which)
{
    if (!m_UseColorOfVMP->isChecked())
        return;
    const QColor c = chooseColor(this, colors[size_t(which)]);
    if (!c.isValid())
        return;
    // The array is updated first, as both the button and the write-back take the colour from it.
    colors[size_t(which)] = c;
    paintColorButton(which);
    checkImmediateValueUpdate(true);
}

// Works as a pair with slotCCShowLagsVMP. The clicked box is set again because a click on a
// checked one has just cleared it.
void VolumeMapsDlg::slotCCShowPvalsVMP()
{
    m_ShowSignificance->setChecked(true);
    m_ShowLags->setChecked(false);
    checkImmediateValueUpdate(true);
}

void VolumeMapsDlg::slotCCShowLagsVMP()
{
    m_ShowLags->setChecked(true);
    m_ShowSignificance->setChecked(false);
    checkImmediateValueUpdate(true);
}

// Unlike the other settings, this one is stored and drawn at once, even with both update boxes
// off.
void VolumeMapsDlg::slotIncludeValuesGreaterMax()
{
    const int h = getIndexOfHighlightedItem();
    if (h < 0 || h >= mapCount())
        return;
    doc->VMPs[size_t(h)].vmpIncludeValuesGreaterMax = IncludeValuesGreaterMaxOp->isChecked() ? 1 : 0;
    // Called without a redraw, since slotUpdateVMR follows anyway and the picture would otherwise
    // be drawn twice.
    checkImmediateValueUpdate(false);
    slotUpdateVMR();
}
