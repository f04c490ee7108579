/*
 * Drives the two map combination dialogs, one for volume maps and one for surface maps, through
 * the same free functions. Each dialog gathers its widgets in a CombineControls, fills group 1
 * with one entry per map and lets the user move entries between and within the groups. An entry is
 * tied to its map by its text only: when an operation starts, the map indices are read back from
 * the selected entries, together with the value fields. The maps are reached through a
 * MapContainer that is made anew for each fill and each run.
 */
#include "maps/dialogs/combine_maps_dlg.h"

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>

namespace {

// toFloat() expects a decimal point whatever the system locale, so "1,5" also reads as 0.
float fieldValue(const QLineEdit* edit)
{
    return edit->text().trimmed().toFloat();   // no number reads as 0
}

// The number is read even when the box is not ticked; the flag beside it says whether the bound
// was asked for.
ValueBound bound(const QCheckBox* box, const QLineEdit* edit)
{
    return {box->isChecked(), fieldValue(edit)};
}

// A template because the two forms are separate types that share only the names of these fields.
// The bound widgets are named differently in each form and come as arguments: smaller and larger
// for group 1, then for group 2. A swapped pair would still compile, since the types are the same.
template <class Form>
CombineControls controlsOf(Form* f, QCheckBox* s1, QLineEdit* s1v, QCheckBox* l1, QLineEdit* l1v, QCheckBox* s2,
                           QLineEdit* s2v, QCheckBox* l2, QLineEdit* l2v)
{
    CombineControls c;
    c.group1 = f->Group1ListBox;
    c.group2 = f->Group2ListBox;
    c.value = f->MultiplyWithValueEd;
    c.rangeFrom = f->RangeFromEd;
    c.rangeTo = f->RangeToEd;
    c.setTo = f->SetToValueEd;
    c.smaller1 = s1, c.smaller1Value = s1v, c.larger1 = l1, c.larger1Value = l1v;
    c.smaller2 = s2, c.smaller2Value = s2v, c.larger2 = l2, c.larger2Value = l2v;
    // The fields get their start values here, so this belongs in the constructor; a later call
    // would overwrite what the user typed.
    c.value->setText(QStringLiteral("1.0"));
    c.rangeFrom->setText(QStringLiteral("0.0"));
    c.rangeTo->setText(QStringLiteral("0.0"));
    c.setTo->setText(QStringLiteral("0.0"));
    return c;
}

// The connections both dialogs share: list moves and the computing buttons.
template <class Dlg>
void connectCommon(Dlg* d)
{
    // The slots are taken as members of Dlg, so both dialogs must declare them under exactly these
    // names or the template does not compile.
    QObject::connect(d->MoveToGroup2Btn, &QPushButton::clicked, d, &Dlg::clickedMoveToGroup2Btn);
    QObject::connect(d->MoveToGroup1Btn, &QPushButton::clicked, d, &Dlg::clickedMoveToGroup1Btn);
    QObject::connect(d->MoveUpGroup1Btn, &QPushButton::clicked, d, &Dlg::clickedMoveUpInGroup1Btn);
    QObject::connect(d->MoveDownGroup1Btn, &QPushButton::clicked, d, &Dlg::clickedMoveDownInGroup1Btn);
    QObject::connect(d->MoveUpGroup2Btn, &QPushButton::clicked, d, &Dlg::clickedMoveUpInGroup2Btn);
    QObject::connect(d->MoveDownGroup2Btn, &QPushButton::clicked, d, &Dlg::clickedMoveDownInGroup2Btn);
    QObject::connect(d->TLargerZeroBtn, &QPushButton::clicked, d, &Dlg::clickedTTestOneGroup);
    QObject::connect(d->TwoGroupsTTestBtn, &QPushButton::clicked, d, &Dlg::clickedTTestTwoGroups);
    QObject::connect(d->CorrelationBtn, &QPushButton::clicked, d, &Dlg::clickedCorrelationBtn);
    QObject::connect(d->CloseBtn, &QPushButton::clicked, d, &QDialog::reject);
}

}  // namespace

// Clearing also takes away the "New Item" row of the form. The index m goes into the text of the
// entry, from which selectedMaps() gets it back wherever the entry has been moved since. Entries
// moved to group 2 earlier return to group 1.
void fillCombineLists(const CombineControls& c, MapContainer& maps)
{
    const QString noun = maps.traits().noun;
    c.group1->clear();
    c.group1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int m = 0; m < maps.count(); ++m)
        c.group1->addItem(mapListEntry(noun, m, maps.name(m)));
    c.group2->clear();
    c.group2->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

// Works in three passes: collect the selected rows, append copies of their texts to the other
// list, then delete the originals. With rows 1 and 3 of A B C D selected, B and D are appended in
// that order and A C stay. Only the text travels, and the copies arrive unselected.
void moveSelectedEntries(QListWidget* from, QListWidget* to)
{
    std::vector<int> rows;
    for (int r = 0; r < from->count(); ++r) {
        if (from->item(r)->isSelected())
            rows.push_back(r);
    }
    for (int r : rows)
        to->addItem(from->item(r)->text());
    // From the bottom up, because taking row 1 first would turn row 3 into row 2. takeItem() gives
    // up ownership, so the item has to be deleted here.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        delete from->takeItem(*it);
}

namespace {

// Up (step -1) or down (+1): each selected entry goes from its row at the
// start to the next row over (the first row up goes to the end, the last
// down to the top); visited from the top for Up, from the bottom for Down.
void moveSelectedEntriesBy(QListWidget* list, int step)
{
    // With B and C selected in A B C D, Up goes through B A C D to B C A D, and Down goes through
    // A B D C to A D B C. Visiting in the other order would let one selected entry push the next
    // out of its place.
    const int n = list->count();
    std::vector<std::pair<int, QListWidgetItem*>> rows;
    for (int r = 0; r < n; ++r) {
        if (list->item(r)->isSelected())
            rows.emplace_back(r, list->item(r));
    }
    if (rows.empty())
        return;
    if (step > 0)
        std::reverse(rows.begin(), rows.end());
    for (auto [r, item] : rows) {
        // The row is looked up again because earlier moves may have shifted the item, while the
        // target counts from its row at the start. takeItem() does not delete the item, so the
        // pointer stays good.
        list->takeItem(list->row(item));
        int target = r + step;
        // The list is one item short at this point, so count() is the place after the last one: Up
        // on A in A B C gives B C A.
        if (target < 0)
            target = list->count();
        else if (target >= n)
            target = 0;
        list->insertItem(std::min(target, list->count()), item);
    }
    // An item taken out of the list loses its selection, so it is set again; repeated clicks then
    // keep moving the same entries.
    list->clearSelection();
    for (auto [r, item] : rows)
        item->setSelected(true);
    // NoUpdate leaves the selection just restored as it is; the plain call would reduce it to this
    // one item. The current item is the last one visited: the lowest selected entry for Up, the
    // topmost for Down.
    list->setCurrentItem(rows.back().second, QItemSelectionModel::NoUpdate);
}

}  // namespace

void moveSelectedEntriesUp(QListWidget* list)
{
    moveSelectedEntriesBy(list, -1);
}

void moveSelectedEntriesDown(QListWidget* list)
{
    moveSelectedEntriesBy(list, +1);
}

// The result follows the rows of the list, not the map numbers: if the rows show maps 2 and 0 and
// both are selected, it is {2, 0}. Moving entries up or down therefore changes the order in which
// the maps are handed on. Entries whose text gives no index are passed over.
std::vector<int> selectedMaps(QListWidget* list, const QString& noun)
{
    std::vector<int> out;
    for (int r = 0; r < list->count(); ++r) {
        if (!list->item(r)->isSelected())
            continue;
        const int m = mapIndexOfEntry(list->item(r)->text(), noun);
        if (m >= 0)
            out.push_back(m);
    }
    return out;
}

// Takes in all fields whatever the operation; nothing is kept from one run to the next.
CombineInputs readCombineInputs(const CombineControls& c)
{
    CombineInputs in;
    in.value = fieldValue(c.value);
    in.rangeFrom = fieldValue(c.rangeFrom);
    in.rangeTo = fieldValue(c.rangeTo);
    in.setTo = fieldValue(c.setTo);
    in.group1.below = bound(c.smaller1, c.smaller1Value);
    in.group1.above = bound(c.larger1, c.larger1Value);
    in.group2.below = bound(c.smaller2, c.smaller2Value);
    in.group2.above = bound(c.larger2, c.larger2Value);
    return in;
}

// The container has to use the same noun and map numbering as the one that filled the lists, since
// the entries name their maps by these alone. After maps are added or removed the lists need a new
// fill.
bool runCombineOperation(const CombineControls& c, MapContainer& maps, CombineOp op)
{
    const QString noun = maps.traits().noun;
    return MapCombiner(maps, NrOfWorkerThreads).run(op, selectedMaps(c.group1, noun), selectedMaps(c.group2, noun),
                                 readCombineInputs(c));
}

// ---- volume maps ----

CombineVMPsDlg::CombineVMPsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CombineVMPsDlgBase(parent, name, modal, flags)
{
    // The base constructor has already built the widgets, so their pointers can be kept. The lists
    // hold only the placeholder until fillG1List() is called.
    m_controls = controlsOf(this, VMP1ValueSmallerThenOp, VMP1SmallerThenValueEd, VMP1ValueLargerThenOp,
                            VMP1LargerThenValueEd, VMP2ValueSmallerThenOp, VMP2SmallerThenValueEd,
                            VMP2ValueLargerThenOp, VMP2LargerThenValueEd);
    connectCommon(this);
    connect(AddValueBtn, &QPushButton::clicked, this, &CombineVMPsDlg::clickedAddValueToSelectedVMPs);
    connect(MultiplyWithScalarBtn, &QPushButton::clicked, this, &CombineVMPsDlg::clickedMultiplySelectedVMPsWithValue);
    connect(SetRangeToValueBtn, &QPushButton::clicked, this, &CombineVMPsDlg::clickedSetRangeToValueForSelectedVMPs);
    connect(SumVMPsBtn, &QPushButton::clicked, this, &CombineVMPsDlg::clickedSumSelectedVMPs);
    connect(AvgVMPsBtn, &QPushButton::clicked, this, &CombineVMPsDlg::clickedAverageSelectedVMPs);
    connect(MultiplyVMPsBtn, &QPushButton::clicked, this, &CombineVMPsDlg::clickedMultiplySelectedVMPs);
    connect(SubtractTwoVMPsBtn, &QPushButton::clicked, this, &CombineVMPsDlg::clickedVMP1MinusVMP2);
}

// Without a document both lists end up empty, with no placeholder either. The container is made
// with the same nativeResolution as in run(), so an index means the same map in both.
void CombineVMPsDlg::fillG1List()
{
    if (!doc) {
        Group1ListBox->clear();
        Group2ListBox->clear();
        return;
    }
    VolumeStoreMaps maps(*doc, nativeResolution);
    fillCombineLists(m_controls, maps);
}

// A move deletes the entry from its old list, so after a fill each map stands in one group at a
// time.
void CombineVMPsDlg::clickedMoveToGroup2Btn() { moveSelectedEntries(Group1ListBox, Group2ListBox); }
void CombineVMPsDlg::clickedMoveToGroup1Btn() { moveSelectedEntries(Group2ListBox, Group1ListBox); }
void CombineVMPsDlg::clickedMoveUpInGroup1Btn() { moveSelectedEntriesUp(Group1ListBox); }
void CombineVMPsDlg::clickedMoveDownInGroup1Btn() { moveSelectedEntriesDown(Group1ListBox); }
void CombineVMPsDlg::clickedMoveUpInGroup2Btn() { moveSelectedEntriesUp(Group2ListBox); }
void CombineVMPsDlg::clickedMoveDownInGroup2Btn() { moveSelectedEntriesDown(Group2ListBox); }

void CombineVMPsDlg::modifyVMPValues(bool add, bool)
{
    run(add ? CombineOp::AddValue : CombineOp::MultiplyValue);
}

// Sum comes before average, and neither flag means product: (true, true) sums, (false, false)
// multiplies the maps.
void CombineVMPsDlg::combineSelectedVMPs(bool sum, bool average, bool)
{
    run(sum ? CombineOp::Sum : average ? CombineOp::Average : CombineOp::Product);
}

void CombineVMPsDlg::run(CombineOp op)
{
    if (!doc)
        return;
    VolumeStoreMaps maps(*doc, nativeResolution);
    // Code 2 is neither Accepted (1) nor Rejected (0), so the opener can tell a finished operation
    // from Close. When the operation returns false the dialog stays open with its selection and
    // values.
    if (runCombineOperation(m_controls, maps, op))
        done(2);
}

// ---- surface maps ----

CombineSMPsDlg::CombineSMPsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CombineSMPsDlgBase(parent, name, modal, flags)
{
    // The bound widgets follow the order controlsOf() expects: smaller and larger for group 1,
    // then for group 2.
    m_controls = controlsOf(this, SMP1ValueSmallerThenOp, SMP1SmallerThenValueEd, SMP1ValueLargerThenOp,
                            SMP1LargerThenValueEd, SMP2ValueSmallerThenOp, SMP2SmallerThenValueEd,
                            SMP2ValueLargerThenOp, SMP2LargerThenValueEd);
    connectCommon(this);
    connect(AddValueBtn, &QPushButton::clicked, this, &CombineSMPsDlg::clickedAddValueToSelectedSMPs);
    connect(MultiplyWithScalarBtn, &QPushButton::clicked, this, &CombineSMPsDlg::clickedMultiplySelectedSMPsWithValue);
    connect(SetRangeToValueBtn, &QPushButton::clicked, this, &CombineSMPsDlg::clickedSetRangeToValueForSelectedSMPs);
    connect(SumSMPsBtn, &QPushButton::clicked, this, &CombineSMPsDlg::clickedSumSelectedSMPs);
    connect(AvgSMPsBtn, &QPushButton::clicked, this, &CombineSMPsDlg::clickedAverageSelectedSMPs);
    connect(MultiplySMPsBtn, &QPushButton::clicked, this, &CombineSMPsDlg::clickedMultiplySelectedSMPs);
    connect(SubtractTwoSMPsBtn, &QPushButton::clicked, this, &CombineSMPsDlg::clickedSMP1MinusSMP2);
}

void CombineSMPsDlg::fillG1List()
{
    // The current mesh is asked for on each call and not kept. The entries number the maps of the
    // mesh that is current now, so a change of mesh calls for a new fill before the next run.
    SurfaceMesh* mesh = scene ? scene->current() : nullptr;
    if (!mesh) {
        Group1ListBox->clear();
        Group2ListBox->clear();
        return;
    }
    SurfaceMeshMaps maps(*mesh);
    fillCombineLists(m_controls, maps);
}

void CombineSMPsDlg::clickedMoveToGroup2Btn() { moveSelectedEntries(Group1ListBox, Group2ListBox); }
void CombineSMPsDlg::clickedMoveToGroup1Btn() { moveSelectedEntries(Group2ListBox, Group1ListBox); }
void CombineSMPsDlg::clickedMoveUpInGroup1Btn() { moveSelectedEntriesUp(Group1ListBox); }
void CombineSMPsDlg::clickedMoveDownInGroup1Btn() { moveSelectedEntriesDown(Group1ListBox); }
void CombineSMPsDlg::clickedMoveUpInGroup2Btn() { moveSelectedEntriesUp(Group2ListBox); }
void CombineSMPsDlg::clickedMoveDownInGroup2Btn() { moveSelectedEntriesDown(Group2ListBox); }

void CombineSMPsDlg::modifySMPValues(bool add, bool)
{
    run(add ? CombineOp::AddValue : CombineOp::MultiplyValue);
}

// The flags rank as in the volume dialog: sum, then average, else product.
void CombineSMPsDlg::combineSelectedSMPs(bool sum, bool average, bool)
{
    run(sum ? CombineOp::Sum : average ? CombineOp::Average : CombineOp::Product);
}

void CombineSMPsDlg::run(CombineOp op)
{
    SurfaceMesh* mesh = scene ? scene->current() : nullptr;
    if (!mesh) {
        // The maps need a mesh; with none every operation has too few maps.
        SurfaceMesh none;
        SurfaceMeshMaps empty(none);
        // The result is dropped and done() is not reached, so the dialog stays open. The volume
        // dialog differs here: without a document it returns before running anything.
        runCombineOperation(m_controls, empty, op);
        return;
    }
    SurfaceMeshMaps maps(*mesh);
    // Closes with the same code 2 as the volume dialog, and only after the operation has returned
    // true.
    if (runCombineOperation(m_controls, maps, op))
        done(2);
}
