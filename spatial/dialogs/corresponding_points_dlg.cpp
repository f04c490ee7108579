/*
 * Edits the document's table of corresponding points through two table widgets, a spin box and a
 * row of buttons. The buttons copy cross positions into the current slot or move the crosses back
 * to a stored one; updateTables then rewrites the cells from the document, and redraw emits its
 * documentChanged signal. The document owns the points and the current slot, counted from 0, while
 * the widgets own the number of rows and the spin box counts from 1. A document has to be bound
 * with setDocument before the slots act on points. Opening the window turns corresponding-points
 * mode on, and closing or deleting it turns the mode off again.
 */
#include "spatial/dialogs/corresponding_points_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/color_chooser.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "spatial/cps_file.h"
#include "spatial/corresponding_points_edit.h"
#include "spatial/dialogs/volume_tools_access.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPixmap>
#include <QScreen>
#include <QTableWidgetItem>

#include <cmath>

namespace {

constexpr const char* kCpsFilter = "Corresponding points files (*.cps)";

// Six significant digits without trailing zeros: 128 is shown as 128 and 127.45678 as 127.457.
QString cellText(float v)
{
    return QString::number(double(v), 'g', 6);
}

// A row that is not shown gets empty items, so text from an earlier fill disappears. The table
// takes ownership of each new item and deletes the one it replaces.
void setRowCells(QTableWidget* table, int row, bool shown, float x, float y, float z)
{
    const float values[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        auto* item = new QTableWidgetItem(shown ? cellText(values[c]) : QString());
        table->setItem(row, c, item);
    }
}

void setupTable(QTableWidget* table)
{
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
    for (int c = 0; c < 3; ++c)
        table->setColumnWidth(c, 75);
    // rows() reads its count from the widget, so three is the starting row count until addRow or
    // loadPoints changes it.
    table->setRowCount(3);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->selectRow(0);
}

// setPoint and showTargetPoint both derive the lower row's slice shift from this, so adding it on
// storing and subtracting it on showing cancel out while the display state is the same. Either
// alignment mode sets the last flag.
LowerRowGeometry geometryOf(const CerebrixZnDoc& d)
{
    return {d.ResolutionX, d.ResolutionY, d.DimZ, d.SecondaryDimZ, d.showTargetVolume,
            d.vmrVmrAlignmentMode || d.fmrVmrAlignmentMode};
}

}   // namespace

// Grey also stands in when the document's view is not a slice view or when i lies outside its
// colour list.
QColor pointPairColor(const CerebrixZnDoc* doc, int i)
{
    const auto* view = doc ? qobject_cast<const CerebrixZnView*>(doc->View.data()) : nullptr;
    if (!view || i < 0 || i >= int(view->matchingPointColours.size()))
        return QColor(Qt::gray);
    return QColor(view->matchingPointColours[size_t(i)]);
}

void placeBesideDocumentWindow(QWidget* dlg, const CerebrixZnDoc* doc)
{
    const auto* view = doc ? qobject_cast<const QWidget*>(doc->View.data()) : nullptr;
    const QWidget* frame = view ? view->parentWidget() : nullptr;
    if (!frame)
        return;
    const QRect r(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. A window at (100, 50)
    // of 800 x 600 has right 899 and bottom 649, so a dialog 200 high goes to (900, 450).
    QPoint at(r.right() + 1, r.bottom() + 1 - dlg->frameGeometry().height());
    if (const QScreen* screen = frame->screen()) {
        // Pixels by which the dialog passes the right edge: at x 900 with width 300 on a screen
        // whose right() is 1099, this is 900 + 300 - 1099 - 1 = 100, and the dialog moves left to
        // 800.
        const int overlap = at.x() + dlg->frameGeometry().width() - screen->availableGeometry().right() - 1;
        if (overlap > 0)
            at.rx() -= overlap;
    }
    dlg->move(at);
}

CorrespondingPointsDlg::CorrespondingPointsDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setupTable(SourcePointsTableWdg);
    setupTable(TargetPointsTableWdg);
    using D = CorrespondingPointsDlg;
    connect(SetSourcePointBtn, &QPushButton::clicked, this, &D::setSourcePoint);
    connect(SetTargetPoint, &QPushButton::clicked, this, &D::setTargetPoint);
    connect(ShowSourcePointBtn, &QPushButton::clicked, this, &D::showSourcePoint);
    connect(ShowTargetPointBtn, &QPushButton::clicked, this, &D::showTargetPoint);
    connect(ShowPointPair, &QPushButton::clicked, this, &D::showPointPair);
    // This also fires when code changes the value, through setValue or a narrowed range, so the
    // document's current slot follows the box in those cases too.
    connect(CurrentPointSpBx, &QSpinBox::valueChanged, this, &D::changedCurrentPoint);
    connect(AddRowBtn, &QPushButton::clicked, this, &D::addRow);
    connect(ClearTablesBtn, &QPushButton::clicked, this, &D::clearTables);
    connect(LoadPointsBtn, &QPushButton::clicked, this, &D::loadPoints);
    connect(SavePointsBtn, &QPushButton::clicked, this, &D::savePoints);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
}

// Covers deletion without a preceding close. destroy() is this class's own slot, which hides
// QWidget::destroy().
CorrespondingPointsDlg::~CorrespondingPointsDlg()
{
    destroy();
}

// Only binds the document; the caller refills the widgets with updateTables. The pointer becomes
// null when the document is deleted, and the slots then leave the points alone.
void CorrespondingPointsDlg::setDocument(CerebrixZnDoc* doc)
{
    m_doc = doc;
}

// The source table speaks for both: setupTable, addRow and loadPoints give the two tables the same
// number of rows.
int CorrespondingPointsDlg::rows() const
{
    return SourcePointsTableWdg->rowCount();
}

void CorrespondingPointsDlg::redraw()
{
    if (m_doc)
        emit m_doc->documentChanged();
}

void CorrespondingPointsDlg::showCurrentPairColor()
{
    PointColorBtn->setIcon(
        colorSwatch(pointPairColor(m_doc, m_doc ? m_doc->CorrespondingPoints.currentCorrespondingPoint : 0)));
}

void CorrespondingPointsDlg::selectCurrentRow()
{
    const int row = m_doc ? m_doc->CorrespondingPoints.currentCorrespondingPoint : 0;
    for (QTableWidget* t : {SourcePointsTableWdg, TargetPointsTableWdg}) {
        t->clearSelection();
        t->selectRow(row);
    }
}

// Needs a bound document, which the callers check first. The inner maximum keeps the range at 1 to
// 1 when no slot can be chosen yet.
void CorrespondingPointsDlg::setSpinRange()
{
    // A value pushed into range makes that slot current through changedCurrentPoint.
    CurrentPointSpBx->setRange(1, std::max(1, currentPointMaximum(m_doc->CorrespondingPoints, rows())));
}

// Stores the cross of the upper or lower row in the table. The casts cut off the fraction, so
// 127.9 is stored as 127, and the target slice gets the lower row's shift added.
void CorrespondingPointsDlg::setPoint(bool target)
{
    if (!m_doc)
        return;
    CerebrixZnDoc& d = *m_doc;
    CorrespondingPointsTable& t = d.CorrespondingPoints;
    const bool grew =
        target ? setCorrespondingPoint(t, PointSide::Target, int(d.secondCrossX), int(d.secondCrossY),
                                       int(d.secondCrossZ) + lowerRowSliceShift(geometryOf(d)), rows())
               : setCorrespondingPoint(t, PointSide::Source, int(d.CrossX), int(d.CrossY), int(d.CrossZ), rows());
    if (grew) {
        NrOfDefinedPointsLbl->setText(QStringLiteral("/%1").arg(t.nrOfCorrespondingPoints));
        // Read before setSpinRange, because a clamped spin box value would overwrite the field
        // through changedCurrentPoint. Slot 2 is then set as box value 3, which the slot handler
        // turns back into 2.
        const int current = t.currentCorrespondingPoint;
        setSpinRange();
        CurrentPointSpBx->setValue(current + 1);
    }
    showCurrentPairColor();
    // Needed even when the table did not grow, since an existing slot may have been overwritten.
    updateTables();
    redraw();
}

void CorrespondingPointsDlg::setSourcePoint() { setPoint(false); }
void CorrespondingPointsDlg::setTargetPoint() { setPoint(true); }

void CorrespondingPointsDlg::showSourcePoint()
{
    if (!m_doc)
        return;
    const CorrespondingPointsTable& t = m_doc->CorrespondingPoints;
    const auto i = size_t(std::clamp(t.currentCorrespondingPoint, 0, CorrespondingPointsTable::kCapacity - 1));
    // An x of -1 marks a slot without a point; the cross then stays where it is.
    if (t.sourceX[i] == -1.0f)
        return;
    m_doc->CrossX = t.sourceX[i];
    m_doc->CrossY = t.sourceY[i];
    m_doc->CrossZ = t.sourceZ[i];
    redraw();
}

void CorrespondingPointsDlg::showTargetPoint()
{
    if (!m_doc)
        return;
    const CorrespondingPointsTable& t = m_doc->CorrespondingPoints;
    const auto i = size_t(std::clamp(t.currentCorrespondingPoint, 0, CorrespondingPointsTable::kCapacity - 1));
    if (t.targetX[i] == -1.0f)
        return;
    m_doc->secondCrossX = t.targetX[i];
    m_doc->secondCrossY = t.targetY[i];
    // Undoes the shift added in setPoint: with a shift of 10, a cross on slice 40 is stored as 50
    // and returns to 40. The shift is computed anew from the present display state.
    m_doc->secondCrossZ = t.targetZ[i] - float(lowerRowSliceShift(geometryOf(*m_doc)));
    redraw();
}

void CorrespondingPointsDlg::showPointPair()
{
    if (!m_doc)
        return;
    const CorrespondingPointsTable& t = m_doc->CorrespondingPoints;
    const auto i = size_t(std::clamp(t.currentCorrespondingPoint, 0, CorrespondingPointsTable::kCapacity - 1));
    // Both halves must exist, otherwise neither cross moves. The two calls below would each test
    // only their own side.
    if (t.sourceX[i] == -1.0f || t.targetX[i] == -1.0f)
        return;
    showSourcePoint();
    showTargetPoint();
}

void CorrespondingPointsDlg::changedCurrentPoint()
{
    if (!m_doc)
        return;
    // The box counts from 1 and the table from 0, so value 1 selects slot 0; the clamp keeps the
    // index inside the arrays.
    m_doc->CorrespondingPoints.currentCorrespondingPoint =
        std::clamp(CurrentPointSpBx->value() - 1, 0, CorrespondingPointsTable::kCapacity - 1);
    showCurrentPairColor();
    selectCurrentRow();
}

void CorrespondingPointsDlg::addRow()
{
    SourcePointsTableWdg->setRowCount(rows() + 1);
    // rows() already returns the enlarged source count here, so no further + 1: from three rows,
    // both tables end at four.
    TargetPointsTableWdg->setRowCount(rows());
    if (!m_doc)
        return;
    afterRowAdded(m_doc->CorrespondingPoints, rows());
    const QSignalBlocker block(CurrentPointSpBx);   // the value and the selection stay as they are
    setSpinRange();
}

void CorrespondingPointsDlg::clearTables()
{
    if (!m_doc)
        return;
    // Empties the document's table only; the widgets keep their rows, and updateTables rewrites
    // the cells.
    clearCorrespondingPoints(m_doc->CorrespondingPoints);
    NrOfDefinedPointsLbl->setText(QStringLiteral("/0"));
    updateTables();
    redraw();
}

void CorrespondingPointsDlg::updateTables()
{
    if (!m_doc)
        return;
    const CorrespondingPointsTable& t = m_doc->CorrespondingPoints;
    NrOfDefinedPointsLbl->setText(QStringLiteral("/%1").arg(t.nrOfCorrespondingPoints));
    setSpinRange();
    // Rows up to and including this index are shown, because the row after the complete pairs may
    // hold a single source or target point. With two complete pairs, rows 0 and 1 are full, row 2
    // may be half filled and later rows stay blank.
    const int count = completePointPairs(t);
    for (int r = 0; r < rows(); ++r) {
        const bool slot = r <= count && r < CorrespondingPointsTable::kCapacity;
        // The coordinates are read even for blank rows, so those rows use index 0 to stay within
        // the arrays; the values are not displayed.
        const auto k = size_t(slot ? r : 0);
        setRowCells(SourcePointsTableWdg, r, slot && t.sourceX[k] != -1.0f, t.sourceX[k], t.sourceY[k],
                    t.sourceZ[k]);
        setRowCells(TargetPointsTableWdg, r, slot && t.targetX[k] != -1.0f, t.targetX[k], t.targetY[k],
                    t.targetZ[k]);
    }
}

void CorrespondingPointsDlg::loadPoints()
{
    if (!m_doc)
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("OPen CPS File"), getCurrentDir(),
                                            QString::fromLatin1(kCpsFilter));
    if (name.isEmpty())
        return;
    CpsFileRecord rec;
    if (!loadCorrespondingPointsFile(name, m_doc->CorrespondingPoints, rec))
        return;
    const int n = m_doc->CorrespondingPoints.nrOfCorrespondingPoints;
    // The row counts come first, since updateTables fills just the rows that exist.
    SourcePointsTableWdg->setRowCount(tableRowsForCount(n));
    TargetPointsTableWdg->setRowCount(tableRowsForCount(n));
    updateTables();
    if (rec.hasOrientation) {
        m_doc->sourceToSAGMatrix = rec.sourceToSAGMatrix;
        processPendingEvents();
        // A file with the document's own method and an identity matrix needs no question. The
        // file's matrix has already been stored above, whatever the answer is.
        if (rec.createFMR3DMethod != m_doc->createFMR3DMethod || !m_doc->sourceToSAGMatrix.isIdentity())
            offerFileOrientation(rec.createFMR3DMethod, rec.sourceToSAGMatrix);
    }
    redraw();
}

void CorrespondingPointsDlg::offerFileOrientation(int method, const C3dMatrix& matrix)
{
    if (!showYesNoMessageBox(QStringLiteral("INFO: The functional volume was transformed last time prior to defining "
                                            "corresponding points.\n\nShall Cerebrix ZN recreate the appropriate "
                                            "orientation of the FMR (AMR) volume ?"),
                             this))
        return;
    VolumeToolsAccess* tools = volumeToolsAccess();
    // The rebuild needs a loaded secondary volume and volume tools that are working on this same
    // document.
    if (m_doc->SecondaryVMRData.empty() || !tools || !tools->document || tools->document() != m_doc)
        return;
    m_doc->createFMR3DMethod = method;
    // Written back after the rebuild, so the rotation below uses the file's matrix whatever the
    // rebuild leaves in the document's field.
    const C3dMatrix kept = matrix;
    (void)m_doc->createFMROrDMRVolumeAndAlignWithVMR(false, false);
    m_doc->sourceToSAGMatrix = kept;
    m_doc->correspondingPointsMode = true;
    if (tools->showTargetVMR)
        tools->showTargetVMR();
    // The rebuild's return value is discarded, so the volume is tested again before its data
    // pointer is used.
    if (m_doc->SecondaryVMRData.empty())
        return;
    showBusyCursor();
    m_doc->apply90DegreesTRFMatrix(m_doc->sourceToSAGMatrix, m_doc->SecondaryVMRData.data(), m_doc->ResolutionX,
                                   m_doc->ResolutionY, m_doc->SecondaryDimZ);
    hideBusyCursor();
}

// The method and matrix are written along with the points; loadPoints compares them with the
// document to decide whether to offer a rebuild.
void CorrespondingPointsDlg::savePoints()
{
    if (!m_doc)
        return;
    const QString chosen = chooseSaveFileName(this, QStringLiteral("Save CPS File"), getCurrentDir(),
                                              QString::fromLatin1(kCpsFilter));
    if (chosen.isEmpty())
        return;
    (void)saveCorrespondingPointsFile(cpsSaveName(chosen), m_doc->CorrespondingPoints, m_doc->createFMR3DMethod,
                                      m_doc->sourceToSAGMatrix);
}

void CorrespondingPointsDlg::closeEvent(QCloseEvent* event)
{
    // The window disappears before destroy() switches the display back. The object itself is kept,
    // so the opener can show it again.
    hide();
    destroy();
    event->accept();
}

void CorrespondingPointsDlg::showEvent(QShowEvent* event)
{
    // Arms destroy() again, so each showing of the window can end the mode once.
    m_ended = false;
    QDialog::showEvent(event);
}

void CorrespondingPointsDlg::destroy()
{
    // Closing and then deleting the window hands the display back once only.
    if (!m_doc || m_ended)
        return;
    // Set before the callback and the signal below, so a nested call returns at once. The mode is
    // cleared first as well, so showTransformedVMR already finds it off.
    m_ended = true;
    m_doc->correspondingPointsMode = false;
    if (VolumeToolsAccess* tools = volumeToolsAccess(); tools && tools->showTransformedVMR)
        tools->showTransformedVMR();
    redraw();
}

CorrespondingPointsDlg* openCorrespondingPointsDlg(QWidget* mainWindow, QPointer<CorrespondingPointsDlg>& holder,
                                                   CerebrixZnDoc& doc)
{
    VolumeToolsAccess* tools = volumeToolsAccess();
    if (!holder) {
        // The second cross is centred only when the window is created; showing it again keeps the
        // position. A resolution of 256 gives 128.
        doc.secondCrossX = float(doc.ResolutionX / 2);
        doc.secondCrossY = float(doc.ResolutionY / 2);
        doc.secondCrossZ = float(doc.DimZ / 2);
        holder = new CorrespondingPointsDlg(mainWindow);
        holder->setObjectName(QStringLiteral("CorrespondingPointsDlg"));
        holder->setDocument(&doc);
        holder->updateTables();
        holder->showCurrentPairColor();
        doc.correspondingPointsMode = true;
        if (tools && tools->showTargetVMR)
            tools->showTargetVMR();
        placeBesideDocumentWindow(holder, &doc);
        holder->show();
        return holder;
    }
    // The kept window may have been bound to another document, so it is bound again on each call.
    holder->setDocument(&doc);
    doc.correspondingPointsMode = true;
    if (tools && tools->showTargetVMR)
        tools->showTargetVMR();
    if (holder->isHidden()) {
        // The table may have changed while the window was hidden.
        holder->updateTables();
        holder->show();
    }
    return holder;
}
