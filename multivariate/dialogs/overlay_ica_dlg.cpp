/*
 * Lists the independent components of a document, edits their thresholds and colours, and overlays
 * the marked ones. Highlight and mark are separate states: the highlighted row is the one being
 * edited, the marked rows are the ones shown. Sorting can make row numbers and component indexes
 * differ, so rows are turned into indexes through componentOfRow. Values travel from a component
 * into the widgets in showCMPValues and back in setCMPValues, after which slotUpdateVMR hands the
 * marked components to the document and redraws. The optional time course and fingerprint plots
 * follow the same selection.
 */
#include "multivariate/dialogs/overlay_ica_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/form_dialog_base.h"
#include "foundation/path_helpers.h"
#include "glm/glm_publish.h"
#include "maps/dialogs/map_list_icons.h"
#include "maps/dialogs/map_list_rows.h"
#include "maps/map_store_ops.h"
#include "maps/native_maps.h"
#include "plots/plot2d_dlg.h"
#include "plots/simple_time_course_plot_dlg.h"
#include "views/slice/cerebrix_zn_view.h"
#include "foundation/color_chooser.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QIcon swatch(const std::array<int, 3>& c, int w, int h)
{
    QPixmap p(w, h);
    p.fill(QColor(c[0], c[1], c[2]));
    return QIcon(p);
}

std::array<std::array<int, 3>, 4> rgbOf(const std::array<QColor, 4>& c)
{
    std::array<std::array<int, 3>, 4> out{};
    for (size_t i = 0; i < 4; ++i)
        out[i] = {c[i].red(), c[i].green(), c[i].blue()};
    return out;
}

// Channels are clamped because QColor treats values outside 0 to 255 as an invalid colour; 300
// becomes 255 and -5 becomes 0.
std::array<QColor, 4> colorsOfRgb(const std::array<std::array<int, 3>, 4>& rgb)
{
    std::array<QColor, 4> out;
    for (size_t i = 0; i < 4; ++i)
        out[i] = QColor(std::clamp(rgb[i][0], 0, 255), std::clamp(rgb[i][1], 0, 255), std::clamp(rgb[i][2], 0, 255));
    return out;
}

// How the threshold boxes look for one map type: the text beside them, their upper limit and their
// step.
struct TypeLook {
    int type;
    const char* label;
    double maximum;
    double step;
};
// Searched by cmpMapType in showCMPValues. Type 2, for example, limits both thresholds to 1 in
// steps of 0.01. A type that is not listed leaves the label, limit and step of the component shown
// before.
constexpr TypeLook kTypeLooks[] = {{1, " t", 10000, 0.1},    {2, " r", 1, 0.01},      {3, " CC", 1, 0.01},
                                   {4, " F", 10000, 0.05},   {11, " %", 10000, 0.1},  {12, " z_ica", 10000, 0.1},
                                   {13, " TH", 10000, 0.1},  {14, " X2", 10000, 0.1}, {15, " b", 10000, 0.1},
                                   {16, " PM [%]", 100, 10}};

// Returns an empty name when the user cancels. The suffix test ignores case, so "run.ICA" stays as
// it is, while "run" becomes "run.ica" and "run.txt" becomes "run.txt.ica", for opening as well as
// saving.
QString chooseIcaFile(QWidget* parent, bool save)
{
    const QString filter = QObject::tr("Independent Component Files (*.ica)");
    QString name = save ? chooseSaveFileName(parent, QObject::tr("Save ICA File"), getCurrentDir(), filter)
                        : chooseOpenFileName(parent, QObject::tr("Open ICA File"), getCurrentDir(), filter);
    if (!name.isEmpty() && QFileInfo(name).suffix().toLower() != QLatin1String("ica"))
        name += QStringLiteral(".ica");
    return name;
}

} // namespace

OverlayICADlg::OverlayICADlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    unmarkedIcon = mapMarkIcon(false).pixmap(16, 16);
    markedIcon = mapMarkIcon(true).pixmap(16, 16);
    // Order of the four entries here and in changeColor: positive minimum, positive maximum,
    // negative minimum, negative maximum. These start values hold until updateMinMaxColorBtns
    // loads the colours of a component.
    editColors = {{{0, 0, 50}, {0, 0, 255}, {0, 0, 50}, {0, 0, 255}}};

    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(LoadICABtn, &QPushButton::clicked, this, &OverlayICADlg::loadICA);
    connect(SaveICABtn, &QPushButton::clicked, this, &OverlayICADlg::saveICA);
    connect(AddICABtn, &QPushButton::clicked, this, &OverlayICADlg::addICA);
    connect(UpdateICOverlayBtn, &QPushButton::clicked, this, &OverlayICADlg::slotUpdateVMR);
    connect(ComponentListTrWdg, &QTreeWidget::itemClicked, this, &OverlayICADlg::slotClickedICView);
    connect(BrowseComponentSpBx, &QSpinBox::valueChanged, this, &OverlayICADlg::selectOneComponent);
    connect(SortByColumnCmBx, &QComboBox::activated, this, &OverlayICADlg::selectedColumnForSorting);
    // The check boxes are connected by clicked, which setChecked does not emit, so showCMPValues
    // can set them without starting an edit. The spin boxes use valueChanged, which setValue does
    // emit, so code that fills them has to block their signals.
    connect(ShowPosValuesOp, &QCheckBox::clicked, this, &OverlayICADlg::clickedShowPositive);
    connect(ShowNegValuesOp, &QCheckBox::clicked, this, &OverlayICADlg::clickedShowNegative);
    connect(InterpolationOp, &QCheckBox::clicked, this, &OverlayICADlg::clickedInterpolate);
    connect(FlipPosNegZValuesBtn, &QPushButton::clicked, this, &OverlayICADlg::flipComponentsValues);
    connect(ICFingerprintBtn, &QPushButton::clicked, this, &OverlayICADlg::slotICFingerprint);
    connect(ShowComponentTCsOp, &QCheckBox::clicked, this, &OverlayICADlg::clickedShowTimeCourses);
    connect(BrowseProtocolBtn, &QToolButton::clicked, this, &OverlayICADlg::clickedBrowseProtocolBtn);
    connect(MinStatValueDSpBx, &QDoubleSpinBox::valueChanged, this, &OverlayICADlg::slotSetFloatSpinBoxValue);
    connect(MaxStatValueDSpBx, &QDoubleSpinBox::valueChanged, this, &OverlayICADlg::slotSetFloatSpinBoxValue);
    connect(ColorPosMinBtn, &QToolButton::clicked, this, &OverlayICADlg::slotChangeColorPosMin);
    connect(ColorPosMaxBtn, &QToolButton::clicked, this, &OverlayICADlg::slotChangeColorPosMax);
    connect(ColorNegMinBtn, &QToolButton::clicked, this, &OverlayICADlg::slotChangeColorNegMin);
    connect(ColorNegMaxBtn, &QToolButton::clicked, this, &OverlayICADlg::slotChangeColorNegMax);
    connect(m_UseColorOfIC, &QCheckBox::clicked, this, &OverlayICADlg::slotUseColorOfIC);
    connect(m_UseOverlayLUT, &QCheckBox::clicked, this, &OverlayICADlg::slotUseOverlayLUT);
    // Lets eventFilter see the Delete and Backspace keys before the list handles them.
    ComponentListTrWdg->installEventFilter(this);
}

OverlayICADlg::~OverlayICADlg() = default;

// Turns a list row into an index into CMPs. Without sorting an empty order is passed; with
// sorting, sortIndex supplies it. The count is the smaller of the announced number of maps and the
// maps really held, so that an index is not taken from a count that runs ahead of the data.
int OverlayICADlg::componentOfRow(int row) const
{
    const int n = doc ? std::min(doc->cmpNrOfMaps, static_cast<int>(doc->CMPs.size())) : 0;
    return ::mapOfRow(row, n, sortColumn != 0 ? sortIndex : std::vector<std::uint32_t>{});
}

// With raw set the result is the list row, otherwise the component index. Use the row for
// selecting and marking, and the index for access to CMPs; the two can differ while the list is
// sorted.
int OverlayICADlg::getIndexOfHighlightedItem(bool raw) const
{
    const int row = currentRow(ComponentListTrWdg);
    return raw ? row : componentOfRow(row);
}

void OverlayICADlg::setIndexAsCurrentCMPItem(int row)
{
    selectRow(ComponentListTrWdg, row);
}

int OverlayICADlg::markOfRow(int row) const
{
    return rowMark(ComponentListTrWdg, row);
}

void OverlayICADlg::setRowMark(int row, int mark)
{
    // A row outside the list gives no item and is ignored. The leading :: is needed, as the member
    // of the same name hides the free function.
    if (QTreeWidgetItem* item = ComponentListTrWdg->topLevelItem(row))
        ::setRowMark(item, mark, QIcon(markedIcon), QIcon(unmarkedIcon));
}

void OverlayICADlg::initDlg()
{
    ComponentListTrWdg->setColumnCount(3);
    ComponentListTrWdg->setHeaderLabels({tr("Selection"), tr("Color"), tr("Component Name")});
    // The columns come before the rows, and this call also ends any sorting when there is a
    // document. Rows and component indexes are therefore equal below, where the shown maps of the
    // document are used directly as rows.
    updateICListParamColumns();
    updateICList(true);
    for (int c = 0; c < 8; ++c)
        ComponentListTrWdg->resizeColumnToContents(c);
    if (!doc)
        return;
    if (doc->cmpNrOfMaps > 0 && doc->cmpProtocolFileName.size() > 1)
        updateProtocol(doc->cmpProtocolFileName);
    const std::vector<int> shown = shownMapsBelow(*doc, ComponentListTrWdg->topLevelItemCount());
    for (const int r : shown)
        setRowMark(r, 1);
    // The last of the shown components becomes the highlighted one, and its values fill the
    // widgets.
    if (!shown.empty()) {
        setIndexAsCurrentCMPItem(shown.back());
        showCMPValues(getIndexOfHighlightedItem(false));
    }
}

// Sets up one column for each parameter in the half-open range from cmpShowParamsFrom to
// cmpShowParamsTo, after the three fixed columns. With 2 and 5 and enough parameters, the names 2,
// 3 and 4 are added and the list has 6 columns. Sorting ends because a sort column counts from the
// start of this range.
void OverlayICADlg::updateICListParamColumns()
{
    if (!doc)
        return;
    const int from = doc->cmpShowParamsFrom;
    const int to = std::min(doc->cmpShowParamsTo, doc->cmpNrOfComponentParams);
    QStringList headers = {tr("Selection"), tr("Color"), tr("Component Name")};
    QStringList params;
    for (int p = std::max(0, from); p < to && p < doc->cmpComponentParamNames.size(); ++p)
        params << doc->cmpComponentParamNames[p];
    showParamColumns(ComponentListTrWdg, SortByColumnCmBx, 3 + std::max(0, doc->cmpShowParamsTo - from), headers,
                     params);
    endSort();
}

// Rebuilds the rows in the current sort order. Pass true whenever the order or the set of
// components has changed: marks are kept by row, so old ones would land on other components.
void OverlayICADlg::updateICList(bool resetMarks)
{
    const int n = doc ? std::min(doc->cmpNrOfMaps, static_cast<int>(doc->CMPs.size())) : 0;
    // Called before the test for an empty list, so that the old rows are also dealt with when no
    // components are left.
    const std::vector<int> marks = clearMapList(ComponentListTrWdg, n, !resetMarks);
    if (n == 0)
        return;
    auto swatchOf = [this](const VolumeMapNR& map) {
        QColor max, min;
        if (map.cmpUseMapColors) {
            max = colorOf(map.cmpColorPosMax);
            min = colorOf(map.cmpColorPosMin);
        } else {
            // Without colours of its own, a component shows entries 9 and 0 of the document's
            // overlay table as its maximum and minimum.
            max = QColor(doc->overlayColorR[9], doc->overlayColorG[9], doc->overlayColorB[9]);
            min = QColor(doc->overlayColorR[0], doc->overlayColorG[0], doc->overlayColorB[0]);
        }
        return mapSwatchIcon(max, min);
    };
    ComponentListTrWdg->addTopLevelItems(mapListItems(*doc, n, marks, QIcon(markedIcon), QIcon(unmarkedIcon),
                                                      [this](int r) { return componentOfRow(r); }, swatchOf));
}

// Returns to the natural order, in which row and component index agree. Setting the combo box here
// does not call selectedColumnForSorting, since activated is emitted only for a choice by the
// user. The rows themselves stay until updateICList runs.
void OverlayICADlg::endSort()
{
    sortColumn = 0;
    sortIndex.clear();
    if (SortByColumnCmBx->count() > 0)
        SortByColumnCmBx->setCurrentIndex(0);
}

void OverlayICADlg::selectedColumnForSorting(int index)
{
    const int n = doc ? std::min(doc->cmpNrOfMaps, static_cast<int>(doc->CMPs.size())) : 0;
    if (index <= 0 || n < 1) {
        endSort();
    } else {
        // Item 0 of the combo box means unsorted, so item 1 is the first parameter shown. With
        // cmpShowParamsFrom at 2, item 3 sorts by parameter 4.
        sortIndex = ascendingParamOrder(*doc, doc->cmpShowParamsFrom + index - 1, n);
        sortColumn = index;
    }
    updateICList(true);
}

void OverlayICADlg::slotClickedICView(QTreeWidgetItem* clickedItem, int)
{
    if (!clickedItem)
        return;
    const int row = ComponentListTrWdg->indexOfTopLevelItem(clickedItem);
    const int c = componentOfRow(row);
    // In this mode a click makes the row the only marked one and applies it at once. A click on a
    // row that was already marked leaves nothing marked, which clears the overlay.
    if (SingleSelectAndApplyClick->isChecked()) {
        showCMPValues(c);
        if (auto* view = doc ? qobject_cast<CerebrixZnView*>(doc->View.data()) : nullptr; view && view->icFingerprintPlot)
            slotICFingerprint();
        // Read before the loop, which removes the marks from all rows.
        const bool wasMarked = markOfRow(row) == 1;
        for (int r = 0; r < ComponentListTrWdg->topLevelItemCount(); ++r)
            setRowMark(r, 0);
        if (!wasMarked)
            setRowMark(row, 1);
        slotUpdateVMR();
        // The box counts rows from 1. An ordinary setValue would emit valueChanged and run
        // selectOneComponent, which would mark the row again after a click that had just unmarked
        // it.
        setValueSilently(BrowseComponentSpBx, row + 1);
    } else {
        // Outside single selection, only a click within the first 19 pixels from the left edge of
        // the list toggles the mark. A click further right just shows the component's values. The
        // overlay is not redrawn here.
        const int x = QCursor::pos().x() - ComponentListTrWdg->mapToGlobal(QPoint(0, 0)).x();
        if (x <= 19)
            setRowMark(row, markOfRow(row) ? 0 : 1);
        showCMPValues(c);
    }
}

// The number is a row counted from 1 in the present sort order, not a component index.
void OverlayICADlg::selectOneComponent(int ic)
{
    const int rows = ComponentListTrWdg->topLevelItemCount();
    if (ic == 0) {
        setRowMark(0, 0);
        slotUpdateVMR();
        return;
    }
    // Stepping past the end is taken back: with 20 rows, 21 becomes 20 again, and marks and
    // overlay stay as they are.
    if (ic > rows) {
        setValueSilently(BrowseComponentSpBx, ic - 1);
        return;
    }
    for (int r = 0; r < rows; ++r)
        setRowMark(r, r == ic - 1 ? 1 : 0);
    setIndexAsCurrentCMPItem(ic - 1);
    // Handles waiting events, so that the new highlight can be painted before the overlay is
    // computed.
    QApplication::processEvents();
    showCMPValues(getIndexOfHighlightedItem(false));
    if (auto* view = doc ? qobject_cast<CerebrixZnView*>(doc->View.data()) : nullptr; view && view->icFingerprintPlot)
        slotICFingerprint();
    slotUpdateVMR();
}

bool OverlayICADlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ComponentListTrWdg && event->type() == QEvent::KeyPress && doc) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && ComponentListTrWdg->hasFocus() &&
            ComponentListTrWdg->currentItem()) {
            // The key deletes the highlighted component, whether it is marked or not. Later
            // indexes can shift after that, so the sort order and the marks are dropped with the
            // rebuild.
            const int c = getIndexOfHighlightedItem(false);
            if (c >= 0)
                doc->deleteCMP(c);
            endSort();
            updateICList(true);
            // The key counts as handled, so the list does not act on it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void OverlayICADlg::loadICA()
{
    const QString name = chooseIcaFile(this, false);
    if (name.isEmpty() || !doc)
        return;
    // The old sort order belongs to the components about to be replaced. With it gone, row 0 is
    // component 0, which the calls below rely on.
    endSort();
    showBusyCursor();
    doc->loadCMPs(name, true);
    hideBusyCursor();
    QDir::setCurrent(getPathFromFullFileName(name));
    updateICListParamColumns();
    updateICList(true);
    if (ComponentListTrWdg->topLevelItemCount() > 0) {
        setRowMark(0, 1);
        setIndexAsCurrentCMPItem(0);
        for (int c = 0; c < ComponentListTrWdg->columnCount(); ++c)
            ComponentListTrWdg->resizeColumnToContents(c);
        showCMPValues(0);
        setValueSilently(BrowseComponentSpBx, 1);
        slotUpdateVMR();
    }
    if (doc->cmpProtocolFileName.size() > 1)
        updateProtocol(doc->cmpProtocolFileName);
    // setChecked does not emit clicked, so this changes the box without calling
    // clickedShowTimeCourses. The box can be used only if the file brought time points.
    ShowComponentTCsOp->setChecked(false);
    ShowComponentTCsOp->setEnabled(doc->cmpNrOfTimePoints > 0);
}

void OverlayICADlg::addICA()
{
    const QString name =
        chooseOpenFileName(this, tr("Open ICA File"), getCurrentDir(), tr("Independent Component Files (*.ica)"));
    if (name.isEmpty() || !doc)
        return;
    showBusyCursor();
    doc->addCMPs(name, false);
    hideBusyCursor();
    QDir::setCurrent(getPathFromFullFileName(name));
    // The sort order was made for the earlier number of components, so it ends before the list is
    // rebuilt.
    endSort();
    updateICList(true);
}

void OverlayICADlg::saveICA()
{
    const QString name = chooseIcaFile(this, true);
    if (!name.isEmpty() && doc)
        doc->saveCMPs(name);
}

// Applies the marks. Rows become component indexes first, because the document stores indexes and
// knows nothing of the order of the list. With nothing marked the overlay is cleared and the
// method ends there.
void OverlayICADlg::slotUpdateVMR()
{
    UpdateICOverlayBtn->setFocus();
    if (!doc)
        return;
    const std::vector<int> shown = markedMaps(ComponentListTrWdg, [this](int r) { return componentOfRow(r); });
    doc->cmpShownMaps = shown;
    doc->cmpNrOfShownMaps = static_cast<int>(shown.size());
    if (shown.empty()) {
        clearMapOverlay(*doc);
        return;
    }
    doc->mapOverlayShown = true;
    setFdrEnabled(*doc, false);
    // A time course belongs to one component, so the plot is refreshed only when exactly one is
    // shown.
    if (shown.size() == 1)
        showComponentTimeCourse();
    overlayShownMaps(*doc, InterpolationOp->isChecked(), ShowPosValuesOp->isChecked(), ShowNegValuesOp->isChecked());
    // Gives the focus back to the list, which eventFilter requires before it accepts the Delete
    // key.
    ComponentListTrWdg->setFocus();
}

// Fills the widgets from component c; an index out of range changes nothing.
void OverlayICADlg::showCMPValues(int c)
{
    if (!doc || c < 0 || static_cast<size_t>(c) >= doc->CMPs.size())
        return;
    const VolumeMapNR& map = doc->CMPs[static_cast<size_t>(c)];
    {
        // Changing the limit or the value would otherwise emit valueChanged and run setCMPValues,
        // which would write half-loaded widget values into the highlighted component.
        const QSignalBlocker a(MinStatValueDSpBx);
        const QSignalBlocker b(MaxStatValueDSpBx);
        for (const TypeLook& look : kTypeLooks)
            if (look.type == map.cmpMapType) {
                m_MapType->setText(QLatin1String(look.label));
                for (QDoubleSpinBox* s : {MinStatValueDSpBx, MaxStatValueDSpBx}) {
                    s->setMaximum(look.maximum);
                    s->setSingleStep(look.step);
                }
            }
        // The values follow the new limits, because a spin box cuts a value to its range. After a
        // type with limit 1, a threshold of 8 would be stored as 1 if it were set first.
        MinStatValueDSpBx->setValue(map.cmpThreshMin);
        MaxStatValueDSpBx->setValue(map.cmpThreshMax);
    }
    ShowPosValuesOp->setChecked(doc->cmpShowPositive);
    ShowNegValuesOp->setChecked(doc->cmpShowNegative);
    InterpolationOp->setChecked(doc->cmpInterpolate);
    m_UseColorOfIC->setChecked(map.cmpUseMapColors);
    m_UseOverlayLUT->setChecked(!map.cmpUseMapColors);
    for (QToolButton* b : {ColorPosMinBtn, ColorPosMaxBtn, ColorNegMinBtn, ColorNegMaxBtn})
        b->setAutoRaise(!map.cmpUseMapColors);
    // Comes after the check boxes are set, since it reads m_UseColorOfIC to choose the colours.
    updateMinMaxColorBtns(c);
}

void OverlayICADlg::updateMinMaxColorBtns(int c)
{
    if (!doc || c < 0 || static_cast<size_t>(c) >= doc->CMPs.size())
        return;
    const VolumeMapNR& map = doc->CMPs[static_cast<size_t>(c)];
    // In table mode editColors holds the table's colours for display only; setCMPValues copies
    // them into a component only when own colours are in use.
    editColors = rgbOf(m_UseColorOfIC->isChecked()
                           ? ownMapColors(map)
                           : tableMapColors(doc->overlayColorR, doc->overlayColorG, doc->overlayColorB));
    ColorPosMinBtn->setIcon(swatch(editColors[0], 22, 14));
    ColorPosMaxBtn->setIcon(swatch(editColors[1], 22, 14));
    ColorNegMinBtn->setIcon(swatch(editColors[2], 22, 14));
    ColorNegMaxBtn->setIcon(swatch(editColors[3], 22, 14));
}

void OverlayICADlg::checkStatValueThreshMinMax(int c)
{
    if (doc)
        doc->checkStatValueThreshMinMaxNrVMP(c);
}

// Writes the widgets into the highlighted component and rebuilds the list, so that its swatch
// follows. It does not redraw the overlay; callers add slotUpdateVMR for that.
void OverlayICADlg::setCMPValues()
{
    const int c = getIndexOfHighlightedItem(false);
    if (!doc || doc->cmpNrOfMaps < 1 || c < 0 || static_cast<size_t>(c) >= doc->CMPs.size())
        return;
    VolumeMapNR& map = doc->CMPs[static_cast<size_t>(c)];
    map.cmpThreshMin = static_cast<float>(MinStatValueDSpBx->value());
    map.cmpThreshMax = static_cast<float>(MaxStatValueDSpBx->value());
    // The check works on the stored thresholds and may change them, so they are read back into the
    // boxes below. The signals are blocked there, or this method would call itself.
    checkStatValueThreshMinMax(c);
    {
        const QSignalBlocker a(MinStatValueDSpBx);
        const QSignalBlocker b(MaxStatValueDSpBx);
        MinStatValueDSpBx->setValue(map.cmpThreshMin);
        MaxStatValueDSpBx->setValue(map.cmpThreshMax);
    }
    if (m_UseColorOfIC->isChecked())
        setOwnMapColors(map, colorsOfRgb(editColors));
    // The row is noted before the rebuild replaces the list items, and highlighted again
    // afterwards. Marks are kept, as neither the order nor the number of components has changed.
    const int row = getIndexOfHighlightedItem(true);
    updateICList(false);
    setIndexAsCurrentCMPItem(row);
    keepOverlayOptions(*doc, InterpolationOp->isChecked(), ShowPosValuesOp->isChecked(), ShowNegValuesOp->isChecked());
    map.cmpShowPosNeg = shownSignsCode(ShowPosValuesOp->isChecked(), ShowNegValuesOp->isChecked());
}

void OverlayICADlg::slotSetFloatSpinBoxValue(double)
{
    setCMPValues();
    // Outside single selection a new threshold is stored, but the overlay waits for the update
    // button or another action that redraws.
    if (SingleSelectAndApplyClick->isChecked())
        slotUpdateVMR();
}

void OverlayICADlg::clickedShowPositive()
{
    setCMPValues();
    slotUpdateVMR();
}

void OverlayICADlg::clickedShowNegative()
{
    setCMPValues();
    slotUpdateVMR();
}

void OverlayICADlg::clickedInterpolate()
{
    setCMPValues();
    slotUpdateVMR();
}

// The index selects the entry of editColors that belongs to the button. Nothing happens while the
// table colours are in use or when the colour dialog is cancelled, which yields an invalid colour.
void OverlayICADlg::changeColor(int which, QToolButton* button)
{
    if (!m_UseColorOfIC->isChecked())
        return;
    const auto& c = editColors[static_cast<size_t>(which)];
    const QColor chosen = chooseColor(this, QColor(c[0], c[1], c[2]));
    if (!chosen.isValid())
        return;
    editColors[static_cast<size_t>(which)] = {chosen.red(), chosen.green(), chosen.blue()};
    button->setIcon(swatch(editColors[static_cast<size_t>(which)], 22, 14));
    setCMPValues();
    slotUpdateVMR();
}

void OverlayICADlg::slotChangeColorPosMin()
{
    changeColor(0, ColorPosMinBtn);
}

void OverlayICADlg::slotChangeColorPosMax()
{
    changeColor(1, ColorPosMaxBtn);
}

void OverlayICADlg::slotChangeColorNegMin()
{
    changeColor(2, ColorNegMinBtn);
}

void OverlayICADlg::slotChangeColorNegMax()
{
    changeColor(3, ColorNegMaxBtn);
}

// Keeps the two check boxes opposite to each other, whichever was clicked, and stores the choice
// in the highlighted component.
void OverlayICADlg::chooseColorSource(bool own)
{
    m_UseColorOfIC->setChecked(own);
    m_UseOverlayLUT->setChecked(!own);
    for (QToolButton* b : {ColorPosMinBtn, ColorPosMaxBtn, ColorNegMinBtn, ColorNegMaxBtn})
        b->setAutoRaise(!own);
    const int c = getIndexOfHighlightedItem(false);
    if (doc && c >= 0 && static_cast<size_t>(c) < doc->CMPs.size()) {
        // Must run before setCMPValues. On a switch to own colours, editColors still holds the
        // table's colours, and setCMPValues would write those over the component's own.
        updateMinMaxColorBtns(c);
        doc->CMPs[static_cast<size_t>(c)].cmpUseMapColors = own;
    }
    setCMPValues();
    slotUpdateVMR();
}

void OverlayICADlg::slotUseColorOfIC()
{
    chooseColorSource(m_UseColorOfIC->isChecked());
}

void OverlayICADlg::slotUseOverlayLUT()
{
    // Inverted, because unchecking the table box means choosing the component's own colours.
    chooseColorSource(!m_UseOverlayLUT->isChecked());
}

// Changes the sign of the sole marked component's map in memory: 3.2 becomes -3.2 and moves to the
// colours of negative values. A second flip restores the values.
void OverlayICADlg::flipComponentsValues()
{
    const int row = soleMarkedRow(ComponentListTrWdg);
    if (row < 0 || !doc) {
        showInfoMessageBox(tr("INFO - At present this function requires that exactly one component is \"plus\" selected."),
                           this);
        return;
    }
    const int c = componentOfRow(row);
    if (c < 0 || static_cast<size_t>(c) >= doc->CMPs.size())
        return;
    VolumeMapNR& map = doc->CMPs[static_cast<size_t>(c)];
    const size_t cells = static_cast<size_t>(std::max<std::int64_t>(0, cmpGridVoxels(*doc)));
    for (size_t i = 0; i < std::min(cells, map.cmpData.size()); ++i)
        map.cmpData[i] = -map.cmpData[i];
    slotUpdateVMR();
    // The time courses are negated too, so that they still match the map. slotUpdateVMR above has
    // already drawn the course with its old sign, hence the second drawing.
    if (doc->cmpNrOfTimePoints > 0) {
        for (float& v : map.cmpTimeCourses)
            v = -v;
        showComponentTimeCourse();
    }
}

void OverlayICADlg::slotICFingerprint()
{
    const int c = getIndexOfHighlightedItem(false);
    if (!doc || c < 0 || static_cast<size_t>(c) >= doc->CMPs.size())
        return;
    auto* view = qobject_cast<CerebrixZnView*>(doc->View.data());
    if (!view)
        return;
    const int from = doc->cmpFingerprintParamsFrom;
    const int n = std::max(0, doc->cmpFingerprintParamsTo - from);
    const auto& params = doc->CMPs[static_cast<size_t>(c)].cmpComponentParams;
    // Places without a parameter stay 0. With a range from 5 to 16 and 10 parameters, 11 values
    // are passed, of which the first 5 are filled.
    std::vector<float> values(static_cast<size_t>(n), 0.0f);
    for (int k = 0; k < n; ++k)
        if (from + k >= 0 && static_cast<size_t>(from + k) < params.size())
            values[static_cast<size_t>(k)] = params[static_cast<size_t>(from + k)];
    if (!view->icFingerprintPlot) {
        view->createICFingerprintPlot(n);
        view->updateICFingerprintPlot(0, n, values.data());
        if (QWidget* plot = view->icFingerprintPlot) {
            // Only a new plot is sized and placed: a square with the shorter side of the dialog,
            // to its right beyond the frame. Later calls change the values and leave the plot
            // where the user put it.
            const int side = std::min(width(), height());
            plot->resize(side, side);
            const int frame = frameGeometry().width() - geometry().width();
            plot->move(mapToGlobal(QPoint(width() + frame, 0)));
            plot->show();
        }
    } else {
        view->updateICFingerprintPlot(0, n, values.data());
        view->icFingerprintPlot->update();
    }
}

void OverlayICADlg::clickedShowTimeCourses()
{
    if (!doc || doc->cmpNrOfTimePoints < 1)
        return;
    // The click toggles: an open plot is deleted, otherwise a new one is made.
    if (timeCoursePlot) {
        delete timeCoursePlot.data();
        timeCoursePlot = nullptr;
        return;
    }
    auto* plot = newMapTimeCoursePlot(qobject_cast<QWidget*>(doc->View.data()), doc->cmpNrOfTimePoints);
    timeCoursePlot = plot;
    connect(plot, &SimpleTimeCoursePlotDlg::TimeCoursePlotDestroyed, this, &OverlayICADlg::TimeCoursePlotHasBeenDestroyed);
    // The qualifier is needed, because the new local x already hides the method x() in its own
    // initialiser.
    const int x = std::max(0, this->x());
    int y = this->y() + frameGeometry().height();
    if (y < 1)
        y = 0;
    // The plot goes below the dialog and is moved up by as much as it would pass the screen
    // height. With y at 700, a plot height of 300 and a screen height of 900, over is 99 and y
    // becomes 601.
    const int desktop = screen() ? screen()->availableGeometry().height() : 0;
    const int over = y + plot->frameGeometry().height() - 1 - desktop;
    if (desktop > 0 && over > 0)
        y -= over;
    plot->move(x, y);
    plot->show();
    plot->loadStimulationProtocol(protocolFileName);
    showComponentTimeCourse();
}

// Runs when the plot reports its end, so that the pointer and the check box do not go on claiming
// an open plot.
void OverlayICADlg::TimeCoursePlotHasBeenDestroyed()
{
    timeCoursePlot = nullptr;
    ShowComponentTCsOp->setChecked(false);
}

void OverlayICADlg::showComponentTimeCourse()
{
    if (doc)
        plotMapTimeCourse(timeCoursePlot, *doc, componentOfRow(soleMarkedRow(ComponentListTrWdg)));
}

void OverlayICADlg::clickedBrowseProtocolBtn()
{
    const QString name = chooseProtocolFile(this);
    if (!name.isEmpty())
        updateProtocol(name);
}

// The name is kept even when no plot is open; clickedShowTimeCourses loads it into the next one.
void OverlayICADlg::updateProtocol(const QString& name)
{
    protocolFileName = name;
    showProtocol(ProtocolEd, timeCoursePlot, name);
}
