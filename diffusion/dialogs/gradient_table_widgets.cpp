/*
 * Moves gradient directions and b values between a diffusion state, an editable table and GRB
 * files, and runs the tensor steps shared by both diffusion dialogs. setUp comes first, since fill
 * relies on its columns, list texts and spin box ranges; copyTo later reads back whatever the
 * cells hold, and saveGRB goes through copyTo as well. Loading a GRB file changes only the table,
 * so a state sees the new values when copyTo runs. Edited cells lead to fitColumns through a
 * ColumnFitter that belongs to the table. The load and save functions also move the process's
 * current directory to the folder of the file.
 */
#include "diffusion/dialogs/gradient_table_widgets.h"

#include "diffusion/dialogs/diffusion_dialog_values.h"
#include "diffusion/diffusion_state.h"
#include "diffusion/grb_file.h"
#include "diffusion/tensor_volume.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

namespace {

const char kGRBFilter[] = "Gradient directions and b values files (*.grb)";

QString cellText(const QTableWidget* t, int r, int c)
{
    // A cell that never got an item gives null here and counts as empty text.
    const QTableWidgetItem* item = t->item(r, c);
    return item ? item->text() : QString();
}

// Columns fitted to their contents, and the table wide enough to show all
// of them without a horizontal scroll bar; its window grows to hold the
// table whole (a window manager keeps the size a window was given, so the
// window's own minimum is raised and it is widened, not only the table).
void fitColumns(QTableWidget* table)
{
    table->resizeColumnsToContents();
    // Both frame edges, the row header and a vertical scroll bar are counted, even while no bar
    // shows, so that its appearance takes no room from the columns. A frame of 1, a header of 20,
    // a bar of 15 and four columns of 80 give 2 + 20 + 15 + 320 = 357.
    int width = 2 * table->frameWidth() + table->verticalHeader()->sizeHint().width() +
                table->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < table->columnCount(); ++c)
        width += table->columnWidth(c);
    table->setMinimumWidth(width);
    QWidget* window = table->window();
    // A table that is its own window, or a window without a layout, has nothing further to widen.
    if (window == table || !window->layout())
        return;
    // The new minimum climbs to the window now, not one event round a level.
    for (QWidget* w = table; w && w != window; w = w->parentWidget()) {
        if (w->layout())
            w->layout()->activate();
        w->updateGeometry();
    }
    window->layout()->activate();
    // Takes the larger of the layout's need and the present minimum in each direction, so a refit
    // never lowers the window's minimum. Growth is per direction too: a 400 x 500 window that
    // needs 450 x 300 ends at 450 x 500.
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    window->setMinimumSize(least);
    if (window->width() < least.width() || window->height() < least.height())
        window->resize(window->size().expandedTo(least));
}

// Fits the columns again whenever what they are measured with changes: the
// table shown (fonts and styles settled), a font or style that reaches it
// later, an entry edited in place. One fit for a burst of changes.
class ColumnFitter : public QObject
{
public:
    explicit ColumnFitter(QTableWidget* table) : QObject(table), m_table(table)
    {
        // The table is the parent, so the fitter lives as long as the table and m_table needs no
        // check.
        setObjectName(QStringLiteral("GradientColumnFitter"));
        table->installEventFilter(this);
        connect(table, &QTableWidget::itemChanged, this, &ColumnFitter::fitSoon);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_table && (event->type() == QEvent::Show || event->type() == QEvent::FontChange ||
                                   event->type() == QEvent::StyleChange))
            fitSoon();
        // The filter only watches: false lets the table handle the event itself.
        return false;
    }

private:
    void fitSoon()
    {
        if (m_pending)
            return;
        m_pending = true;
        // A zero timer fires once control is back in the event loop, so ten edits in a row lead to
        // one fit. With the fitter as context, the call is dropped if the table goes first. The
        // flag is cleared before the fit, so a change that comes during it can ask for another.
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            fitColumns(m_table);
        });
    }

    QTableWidget* m_table;
    bool m_pending = false;
};

}  // namespace

void GradientTableWidgets::setUp() const
{
    table->setColumnCount(4);
    table->setHorizontalHeaderLabels({QStringLiteral("Grad X"), QStringLiteral("Grad Y"), QStringLiteral("Grad Z"),
                                      QStringLiteral("b value")});
    // The order carries the codes: entry 0 is code 1 and entry 5 is code 6. Reordering the texts
    // would change what stored codes mean.
    const QStringList texts{QStringLiteral("Left to Right"),         QStringLiteral("Right to Left"),
                            QStringLiteral("Anterior to Posterior"), QStringLiteral("Posterior to Anterior"),
                            QStringLiteral("Inferior to Superior"),  QStringLiteral("Superior to Inferior")};
    for (QComboBox* c : interpretation) {
        c->clear();
        c->addItems(texts);
    }
    // A spin box ends at 99 by default, and setting 120 volumes in fill would then be cut to 99.
    fromVolume->setRange(0, 9999);
    toVolume->setRange(0, 9999);
    // Searched by name as a plain QObject, because ColumnFitter has no Q_OBJECT and can't be
    // looked up by type. A repeated setUp thus adds no second fitter.
    if (!table->findChild<QObject*>(QStringLiteral("GradientColumnFitter"), Qt::FindDirectChildrenOnly))
        new ColumnFitter(table);
}

// Replaces the rows, codes and range with those of the state; the verified box is not touched
// here.
void GradientTableWidgets::fill(const DiffusionState& state, int n) const
{
    const std::vector<QStringList> rows = gradientTableTexts(state.gradientDirections, state.bValues, n);
    {
        const QSignalBlocker quiet(table);   // fitted once below, not per entry
        // The rows must exist before setItem can place anything in them. The table owns its items
        // and deletes those that are replaced.
        table->setRowCount(n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < 4; ++c)
                table->setItem(r, c, new QTableWidgetItem(rows[size_t(r)][c]));
    }
    fitColumns(table);
    table->resizeRowsToContents();
    const int codes[3] = {state.gradientXDirInterpretation, state.gradientYDirInterpretation,
                          state.gradientZDirInterpretation};
    // Codes 1 to 6 pick entries 0 to 5, and other values leave the list without a selection.
    // copyTo adds the one back: code 3 shows entry 2 and returns as 3, while no selection (-1)
    // returns as 0.
    for (int a = 0; a < 3; ++a)
        interpretation[size_t(a)]->setCurrentIndex(codes[a] >= 1 && codes[a] <= 6 ? codes[a] - 1 : -1);
    bValue->setText(QStringLiteral("1000"));
    fromVolume->setValue(1);
    toVolume->setValue(n);
}

void GradientTableWidgets::copyTo(DiffusionState& state, int n) const
{
    // Sized to n and not to the table: with n = 30 and 25 rows, the last five keep their default
    // values, and rows past n are ignored. A negative n counts as 0, since its cast to size_t
    // would ask for a huge vector.
    std::vector<GradientDirection> directions(size_t(std::max(0, n)));
    std::vector<float> bValues(size_t(std::max(0, n)));
    for (int r = 0; r < n && r < table->rowCount(); ++r) {
        directions[size_t(r)] = {gradientCellValue(cellText(table, r, 0)), gradientCellValue(cellText(table, r, 1)),
                                 gradientCellValue(cellText(table, r, 2))};
        bValues[size_t(r)] = gradientCellValue(cellText(table, r, 3));
    }
    state.gradientDirections = std::move(directions);
    state.bValues = std::move(bValues);
    state.gradientXDirInterpretation = interpretation[0]->currentIndex() + 1;
    state.gradientYDirInterpretation = interpretation[1]->currentIndex() + 1;
    state.gradientZDirInterpretation = interpretation[2]->currentIndex() + 1;
    state.gradientDirectionsVerified = verified->isChecked();
}

void GradientTableWidgets::setBValueForVolumesRange() const
{
    for (int r : bValueRangeRows(fromVolume->value(), toVolume->value(), table->rowCount())) {
        // Each row needs a new item, because an item can sit in only one cell. The text goes in
        // unparsed and becomes a number in copyTo.
        auto* item = new QTableWidgetItem(bValue->text());
        item->setTextAlignment(Qt::AlignCenter);
        table->setItem(r, 3, item);
    }
    fitColumns(table);
}

bool GradientTableWidgets::loadGRB(QWidget* parent, int n) const
{
    const QString name = chooseOpenFileName(parent, QStringLiteral("Open GRB File"), getCurrentDir(),
                                            QString::fromLatin1(kGRBFilter));
    if (name.isEmpty())
        return false;
    QString why;
    GRBTable grb;
    const int rows = table->rowCount();
    // The callback accepts a count m equal to n at once and otherwise leaves the choice to the
    // user.
    const GRBRead read = readGRBFile(
        name, rows, [&](int m) { return m == n || showYesNoMessageBox(grbCountQuestion(m, n)); }, grb, why);
    if (read == GRBRead::Failed) {
        showWarningMessageBox(why);
        return false;
    }
    // A failed read has returned by now and leaves the directory as it was; a declined file still
    // moves it, but the table keeps its entries.
    QDir::setCurrent(getPathFromFullFileName(name));
    if (read == GRBRead::Declined)
        return false;
    // Stops at the shorter of file and table: 20 directions in a table of 30 rows leave the last
    // ten rows unchanged. The b column is overwritten only where the file brings b values.
    for (size_t r = 0; r < grb.directions.size() && int(r) < rows; ++r) {
        const GradientDirection& g = grb.directions[r];
        table->setItem(int(r), 0, new QTableWidgetItem(QString::fromLatin1(grbNumber(g.x))));
        table->setItem(int(r), 1, new QTableWidgetItem(QString::fromLatin1(grbNumber(g.y))));
        table->setItem(int(r), 2, new QTableWidgetItem(QString::fromLatin1(grbNumber(g.z))));
        if (grb.withBValues && r < grb.bValues.size())
            table->setItem(int(r), 3, new QTableWidgetItem(QString::fromLatin1(grbNumber(grb.bValues[r]))));
    }
    fitColumns(table);
    return true;
}

void GradientTableWidgets::saveGRB(QWidget* parent, int n) const
{
    QString name = chooseSaveFileName(parent, QStringLiteral("Save GRB File"), getCurrentDir(),
                                      QString::fromLatin1(kGRBFilter));
    if (name.isEmpty())
        return;
    name = withFileExtension(name, QStringLiteral("grb"));
    QDir::setCurrent(getPathFromFullFileName(name));
    // A scratch state takes the rows, so the file gets what the table shows now without anything
    // being stored in the document.
    DiffusionState rows;
    copyTo(rows, n);
    QString why;
    (void)writeGRBFile(name, rows.gradientDirections, rows.bValues, n, why);   // silent, as the format's writer
}

TensorEstimator& tensorEstimator()
{
    // One estimator serves the whole program; it starts empty and is replaced by assigning through
    // the returned reference.
    static TensorEstimator estimator;
    return estimator;
}

bool estimateTensorsOf(CerebrixZnDoc& doc, bool useMaskFile, int intensityThreshold)
{
    // An empty std::function tests false, so the document's own OLS estimation runs unless a
    // replacement was set.
    if (const TensorEstimator& e = tensorEstimator())
        return e(doc, useMaskFile, intensityThreshold);
    return doc.estimateDiffusionTensorsUsingOLS(useMaskFile, intensityThreshold);
}

bool saveTensorsOfDialog(QWidget* dialog, CerebrixZnDoc& doc, QLineEdit* nameEdit)
{
    if (!doc.tensorVolume) {
        showInfoMessageBox(
            QStringLiteral("INFO - No tensor volume available for saving. Estimate tensors and then try again."));
        return false;
    }
    QString name = chooseSaveFileName(dialog, QStringLiteral("Save DDT File"),
                                      proposedDDTName(nameEdit->text(), getCurrentDir()),
                                      QStringLiteral("Diagonalized diffusion tensor files (*.ddt)"));
    if (name.isEmpty())
        return false;
    // The extension is settled before the write, so the field later shows the same name that the
    // document was given.
    name = withFileExtension(name, QStringLiteral("ddt"));
    QDir::setCurrent(getPathFromFullFileName(name));
    showBusyCursor();
    doc.saveDiffusionTensors(name, false);
    hideBusyCursor();
    nameEdit->setText(name);
    return true;
}

bool loadTensorsOfDialog(QWidget* dialog, CerebrixZnDoc& doc, QLineEdit* nameEdit, bool withFAMap)
{
    const QString name = chooseOpenFileName(dialog, QStringLiteral("Open DDT File"), getCurrentDir(),
                                            QStringLiteral("Diagonalized diffusion tensor files (*.ddt)"));
    if (name.isEmpty())
        return false;
    QDir::setCurrent(getPathFromFullFileName(name));
    showBusyCursor();
    const bool read = doc.loadDiffusionTensors(name);
    // The FA map needs the volume just read, so it waits for a successful read. Its own outcome is
    // not passed on; the return value speaks for the read alone.
    if (read && withFAMap && doc.tensorVolume)
        (void)doc.tensorVolume->computeFAMap();
    hideBusyCursor();
    // After a failed read the field keeps its former name, although the current directory has
    // already moved.
    if (read)
        nameEdit->setText(name);
    return read;
}

void enableIntensityThreshold(bool on, QSpinBox* threshold, QLabel* label)
{
    threshold->setEnabled(on);
    label->setEnabled(on);
}
