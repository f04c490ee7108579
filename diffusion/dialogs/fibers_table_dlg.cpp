/*
 * Lists the fibre groups of a 3D view and edits the properties of the selected ones, along with
 * display options and FBR files. List rows stand for indices into the store's group vector, so the
 * list has to be refilled when the groups change. Edits reach the selected groups immediately or
 * through the Set button, depending on one option, and a second option decides whether immediate
 * edits redraw. Display modes are shared with the fibre tracking window, which is refreshed after
 * each such change.
 */
#include "diffusion/dialogs/fibers_table_dlg.h"

#include "app/cerebrix_zn.h"
#include "diffusion/dialogs/fiber_dialog_values.h"
#include "diffusion/dialogs/fiber_tracking_dlg.h"
#include "emeg/fibres/fiber_store.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/string_helpers.h"
#include "surface/view/cxzn_opengl_view.h"
#include "ui_fibers_table_dlg.h"

#include <QFileInfo>

FibersTableDlg::FibersTableDlg(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::FibersTableDlg>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FibersTableDlg"));
    Ui::FibersTableDlg& u = *m_ui;
    u.FibersLsWdg->setSelectionMode(QAbstractItemView::ExtendedSelection);
    u.SetPropertiesImmediatelyOp->setChecked(true);
    u.UpdateDisplayImmediatelyOp->setChecked(true);
    u.AnimateFiberOp->hide();
    u.HighlightFibersBtn->hide();
    // itemPressed follows the mouse press on an item, so properties are shown for user selection
    // and not while the list is being filled.
    connect(u.FibersLsWdg, &QListWidget::itemPressed, this, &FibersTableDlg::slotSelectionChanged);
    connect(u.FiberVisibleOp, &QCheckBox::clicked, this, &FibersTableDlg::changeFiberVisibility);
    // editingFinished comes on Enter or loss of focus, so half-typed numbers are not applied.
    connect(u.FiberColorREd, &QLineEdit::editingFinished, this, &FibersTableDlg::changeFiberGroupColorR);
    connect(u.FiberColorGEd, &QLineEdit::editingFinished, this, &FibersTableDlg::changeFiberGroupColorG);
    connect(u.FiberColorBEd, &QLineEdit::editingFinished, this, &FibersTableDlg::changeFiberGroupColorB);
    connect(u.FiberThicknessEd, &QLineEdit::editingFinished, this, &FibersTableDlg::changeFiberGroupThickness);
    connect(u.SetPropertiesBtn, &QPushButton::clicked, this, &FibersTableDlg::slotSetPropertiesOfSelectedFibers);
    connect(u.UpdateDisplayBtn, &QPushButton::clicked, this, &FibersTableDlg::slotUpdateDisplay);
    connect(u.FibersAsLinesOp, &QRadioButton::clicked, this, &FibersTableDlg::showFibersAsLines);
    connect(u.FibersAsTubesOp, &QRadioButton::clicked, this, &FibersTableDlg::showFibersAsTubes);
    connect(u.ShowFibersOp, &QCheckBox::clicked, this, &FibersTableDlg::showFibers);
    connect(u.UseFiberGroupsColorOp, &QRadioButton::clicked, this, &FibersTableDlg::useFiberGroupsColors);
    connect(u.UseElementsColorOp, &QRadioButton::clicked, this, &FibersTableDlg::useFiberElementsColors);
    connect(u.LoadFBRBtn, &QPushButton::clicked, this, &FibersTableDlg::slotLoadFibers);
    connect(u.SaveFBRBtn, &QPushButton::clicked, this, &FibersTableDlg::slotSaveFibers);
    connect(u.DeleteAllFibersBtn, &QPushButton::clicked, this, &FibersTableDlg::deleteAllFibers);
    connect(u.OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

FibersTableDlg::~FibersTableDlg() = default;

// Opening does not adopt the store's display state but resets it: fibres visible, drawn as lines,
// in group colours. Widgets and store are set side by side because setChecked does not trigger the
// clicked slots.
void FibersTableDlg::initDlg()
{
    if (!m_view)
        return;
    FiberStore& store = m_view->fibers();
    Ui::FibersTableDlg& u = *m_ui;
    store.fibersVisible = true;
    u.ShowFibersOp->setChecked(true);
    store.fiberDisplayMode = 1;
    u.FibersAsLinesOp->setChecked(true);
    u.FibersAsTubesOp->setChecked(false);
    store.fiberColorMode = 1;
    u.UseFiberGroupsColorOp->setChecked(true);
    u.UseElementsColorOp->setChecked(false);
    displayChanged(true);
    fillFibersList();
}

// Rows follow the vector's order, which makes row r the group with index r. The list is cleared
// before the view is tested, so no old names remain when there is no view.
void FibersTableDlg::fillFibersList()
{
    QListWidget* list = m_ui->FibersLsWdg;
    list->clear();
    if (!m_view)
        return;
    for (const FiberGroup& g : m_view->fibers().fiberGroups)
        list->addItem(QString::fromLatin1(g.name));
}

int FibersTableDlg::numSelectedFibers() const
{
    return int(m_ui->FibersLsWdg->selectedItems().size());
}

// The list is a snapshot, so rows are limited by the store's present count too: 5 rows over 3
// groups can yield only 0, 1 and 2. The callers index the group vector with these rows without
// another check.
std::vector<int> FibersTableDlg::selectedRows() const
{
    std::vector<int> rows;
    if (!m_view)
        return rows;
    const QListWidget* list = m_ui->FibersLsWdg;
    const int groups = m_view->fibers().nrOfFiberGroups();
    for (int r = 0; r < list->count() && r < groups; ++r)
        if (list->item(r)->isSelected())
            rows.push_back(r);
    return rows;
}

void FibersTableDlg::slotSelectionChanged(QListWidgetItem*)
{
    // The current row is -1 when the list has no current item.
    const int row = m_ui->FibersLsWdg->currentRow();
    if (row >= 0)
        showProperties(row);
}

// Values are shown only for exactly one selected group. Otherwise the fields are emptied, which
// slotSetPropertiesOfSelectedFibers reads as "leave unchanged", so a mixed selection does not take
// over one group's colour or thickness.
void FibersTableDlg::showProperties(int row)
{
    if (!m_view)
        return;
    Ui::FibersTableDlg& u = *m_ui;
    const std::vector<FiberGroup>& groups = m_view->fibers().fiberGroups;
    if (numSelectedFibers() != 1 || row < 0 || row >= int(groups.size())) {
        u.FiberVisibleOp->setChecked(true);
        u.AnimateFiberOp->setChecked(false);
        for (QLineEdit* e : {u.FiberColorREd, u.FiberColorGEd, u.FiberColorBEd, u.FiberThicknessEd})
            e->clear();
        return;
    }
    const FiberGroup& g = groups[size_t(row)];
    u.FiberVisibleOp->setChecked(g.visible != 0);
    // A negative animate value means that the group is not animated; 0 and above tick the box.
    u.AnimateFiberOp->setChecked(g.animate >= 0);
    u.FiberColorREd->setText(QString::number(g.color.r));
    u.FiberColorGEd->setText(QString::number(g.color.g));
    u.FiberColorBEd->setText(QString::number(g.color.b));
    u.FiberThicknessEd->setText(strfromfloat(g.thickness, 6));
}

// Does nothing unless immediate setting is on; the box's state then waits for the Set button.
void FibersTableDlg::changeFiberVisibility()
{
    if (!m_view || !m_ui->SetPropertiesImmediatelyOp->isChecked())
        return;
    std::vector<FiberGroup>& groups = m_view->fibers().fiberGroups;
    for (int r : selectedRows())
        groups[size_t(r)].visible = m_ui->FiberVisibleOp->isChecked() ? 1 : 0;
    if (m_ui->UpdateDisplayImmediatelyOp->isChecked()) {
        // Only the tube cache is marked stale here, whereas slotUpdateDisplay invalidates the
        // store as a whole.
        m_view->fibers().fiberTubesValid = false;
        m_view->refreshWindow();
    }
}

// The channel must be 0, 1 or 2 (red, green, blue), as it indexes the edit fields. The other two
// channels keep each group's own values, so groups of different colours can share a new red alone.
void FibersTableDlg::changeColor(int channel)
{
    if (!m_view || !m_ui->SetPropertiesImmediatelyOp->isChecked())
        return;
    const QLineEdit* edits[3] = {m_ui->FiberColorREd, m_ui->FiberColorGEd, m_ui->FiberColorBEd};
    // The parser limits to 0..255 before the cast, so "300" gives 255 and not the wrapped value
    // 44.
    const auto value = std::uint8_t(fiberColorFromText(edits[channel]->text()));
    std::vector<FiberGroup>& groups = m_view->fibers().fiberGroups;
    for (int r : selectedRows()) {
        ColorRGB& c = groups[size_t(r)].color;
        (channel == 0 ? c.r : channel == 1 ? c.g : c.b) = value;
    }
    if (m_ui->UpdateDisplayImmediatelyOp->isChecked())
        slotUpdateDisplay();
}

void FibersTableDlg::changeFiberGroupColorR()
{
    changeColor(0);
}

void FibersTableDlg::changeFiberGroupColorG()
{
    changeColor(1);
}

void FibersTableDlg::changeFiberGroupColorB()
{
    changeColor(2);
}

void FibersTableDlg::changeFiberGroupThickness()
{
    if (!m_view || !m_ui->SetPropertiesImmediatelyOp->isChecked())
        return;
    const float thickness = fiberThicknessFromText(m_ui->FiberThicknessEd->text());
    std::vector<FiberGroup>& groups = m_view->fibers().fiberGroups;
    for (int r : selectedRows())
        groups[size_t(r)].thickness = thickness;
    if (m_ui->UpdateDisplayImmediatelyOp->isChecked())
        slotUpdateDisplay();
}

// Applies all fields to every selected group, whatever the immediate options say. It does not
// redraw; that is left to slotUpdateDisplay.
void FibersTableDlg::slotSetPropertiesOfSelectedFibers()
{
    if (!m_view)
        return;
    showBusyCursor();
    Ui::FibersTableDlg& u = *m_ui;
    std::vector<FiberGroup>& groups = m_view->fibers().fiberGroups;
    // The same limits as the immediate edits: no wrapped colours, no negative tubes.
    const QLineEdit* edits[3] = {u.FiberColorREd, u.FiberColorGEd, u.FiberColorBEd};
    for (int r : selectedRows()) {
        FiberGroup& g = groups[size_t(r)];
        g.visible = u.FiberVisibleOp->isChecked() ? 1 : 0;
        // Animating starts at 0 and forces the group visible, with the visibility box following;
        // otherwise -1 turns animation off.
        if (u.AnimateFiberOp->isChecked()) {
            g.animate = 0;
            g.visible = 1;
            u.FiberVisibleOp->setChecked(true);
        } else {
            g.animate = -1;
        }
        // Pointers in the same order as the edit fields let one loop treat the three channels,
        // skipping empty ones.
        std::uint8_t* channels[3] = {&g.color.r, &g.color.g, &g.color.b};
        for (int k = 0; k < 3; ++k)
            if (!edits[k]->text().isEmpty())
                *channels[k] = std::uint8_t(fiberColorFromText(edits[k]->text()));
        if (!u.FiberThicknessEd->text().isEmpty())
            g.thickness = fiberThicknessFromText(u.FiberThicknessEd->text());
    }
    hideBusyCursor();
}

void FibersTableDlg::slotUpdateDisplay()
{
    if (!m_view)
        return;
    m_view->fibers().invalidate();
    m_view->refreshWindow();
}

// Requires a view, tested by the callers. Pass true when the geometry or colours must be rebuilt,
// false when a redraw is enough.
void FibersTableDlg::displayChanged(bool caches)
{
    if (caches)
        m_view->fibers().invalidate();
    m_view->refreshWindow();
    // The tracking window shows the same modes, so it reads its view's store again. Its prepareDlg
    // does not write back, so the two dialogs cannot trigger each other.
    if (CerebrixZn* main = cxznMainWnd(); main && main->fiberTrackingDlg)
        main->fiberTrackingDlg->prepareDlg();
}

void FibersTableDlg::showFibers()
{
    if (!m_view)
        return;
    m_view->fibers().fibersVisible = m_ui->ShowFibersOp->isChecked();
    displayChanged(false);
}

void FibersTableDlg::showFibersAsLines()
{
    if (!m_view)
        return;
    switchFiberDisplayPair(m_ui->FibersAsLinesOp, m_ui->FibersAsTubesOp, m_view->fibers().fiberDisplayMode, 1, 2);
    displayChanged(true);
}

void FibersTableDlg::showFibersAsTubes()
{
    if (!m_view)
        return;
    switchFiberDisplayPair(m_ui->FibersAsTubesOp, m_ui->FibersAsLinesOp, m_view->fibers().fiberDisplayMode, 2, 1);
    displayChanged(true);
}

void FibersTableDlg::useFiberGroupsColors()
{
    if (!m_view)
        return;
    switchFiberDisplayPair(m_ui->UseFiberGroupsColorOp, m_ui->UseElementsColorOp, m_view->fibers().fiberColorMode, 1,
                           2);
    displayChanged(true);
}

void FibersTableDlg::useFiberElementsColors()
{
    if (!m_view)
        return;
    switchFiberDisplayPair(m_ui->UseElementsColorOp, m_ui->UseFiberGroupsColorOp, m_view->fibers().fiberColorMode, 2,
                           1);
    displayChanged(true);
}

// The list is rebuilt after loading so that rows and group indices match again. A cancelled file
// dialog returns an empty name and changes nothing.
void FibersTableDlg::slotLoadFibers()
{
    if (!m_view)
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("Open FBR File"), getCurrentDir(),
                                            QStringLiteral("Fiber files (*.fbr)"));
    if (name.isEmpty())
        return;
    m_view->loadFibers(name);
    fillFibersList();
}

void FibersTableDlg::slotSaveFibers()
{
    if (!m_view)
        return;
    enteringModalDlg();
    QString name = chooseSaveFileName(this, QStringLiteral("Save FBR File"), getCurrentDir(),
                                      QStringLiteral("Fiber files (*.fbr)"));
    // Comes before the test for an empty name, so that cancelling also ends the modal bracket
    // opened above.
    leavingModalDlg();
    if (name.isEmpty())
        return;
    // The test ignores case and appends instead of replacing: "a.FBR" stays, "a.txt" becomes
    // "a.txt.fbr".
    if (QFileInfo(name).suffix().toLower() != QLatin1String("fbr"))
        name += QStringLiteral(".fbr");
    m_view->saveFibers(name);
}

void FibersTableDlg::deleteAllFibers()
{
    if (!m_view)
        return;
    m_view->freeFibers();
    // Closes the dialog, as its rows no longer have groups behind them; the list is not refilled
    // here.
    reject();
}
