/*
 * Works on the rows of a map list, whose shown state lives in the items themselves: column 0 holds
 * the mark as user data next to its icon. Code that rebuilds a list saves the marks through
 * clearMapList, makes new items and sets the marks again. The remaining functions pass the
 * document's overlay to its view and feed a map's time course and protocol to a plot window.
 */
#include "maps/dialogs/map_list_rows.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "maps/map_store.h"
#include "maps/native_maps.h"
#include "plots/simple_time_course_plot_dlg.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>

// An item that never got a mark also reads as 0, since an empty QVariant converts to 0.
int rowMark(const QTreeWidget* list, int row)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

int currentRow(const QTreeWidget* list)
{
    QTreeWidgetItem* item = list->currentItem();
    return item ? list->indexOfTopLevelItem(item) : -1;
}

void selectRow(QTreeWidget* list, int row)
{
    if (QTreeWidgetItem* item = list->topLevelItem(row)) {
        list->setCurrentItem(item);
        item->setSelected(true);
    }
}

std::vector<int> markedRows(const QTreeWidget* list)
{
    std::vector<int> rows;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        if (rowMark(list, r) == 1)
            rows.push_back(r);
    return rows;
}

// "Nr" takes index 0 of the sort box, so parameter p is found at index p + 1.
void showParamColumns(QTreeWidget* list, QComboBox* sortBox, int columns, const QStringList& labels,
                      const QStringList& params)
{
    list->setColumnCount(columns);
    list->setHeaderLabels(labels + params);
    sortBox->clear();
    sortBox->addItem(QStringLiteral("Nr"));
    sortBox->addItems(params);
}

std::vector<int> clearMapList(QTreeWidget* list, int n, bool keepMarks)
{
    // The marks must be read before clear(), which deletes the items holding them. With n = 5 and
    // 3 rows in the list, 3 marks come back, and mapListItems gives rows 3 and 4 the mark 0.
    std::vector<int> marks;
    for (int r = 0; keepMarks && r < std::min(n, list->topLevelItemCount()); ++r)
        marks.push_back(rowMark(list, r));
    list->clear();
    return marks;
}

int soleMarkedRow(const QTreeWidget* list)
{
    const std::vector<int> rows = markedRows(list);
    return rows.size() == 1 ? rows.front() : -1;
}

// Any nonzero mark gets the marked icon, but markedRows counts a row only when its mark is exactly
// 1.
void setRowMark(QTreeWidgetItem* item, int mark, const QIcon& marked, const QIcon& unmarked)
{
    item->setData(0, Qt::UserRole, mark);
    item->setIcon(0, mark ? marked : unmarked);
}

// The item is created without a parent, so the caller owns it until it is added to a list.
QTreeWidgetItem* mapListItem(const VolumeMapNR& map, int m, const QIcon& swatch, int from, int to)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, QStringLiteral(" %1").arg(m + 1));
    item->setIcon(1, swatch);
    item->setText(2, map.cmpMapName);
    // Parameters start at column 3, after number, swatch and name: from = 2 and to = 4 put
    // parameters 2 and 3 into columns 3 and 4.
    for (int p = from; p < to; ++p) {
        const float v = size_t(p) < map.cmpComponentParams.size() ? map.cmpComponentParams[size_t(p)] : 0.0f;
        item->setText(3 + p - from, QString::number(double(v), 'g', 6));
    }
    return item;
}

namespace {

void redrawView(CerebrixZnDoc& doc)
{
    if (auto* view = qobject_cast<CerebrixZnView*>(doc.View.data()))
        view->slotDocumentChangedUpdate();
}

}  // namespace

void clearMapOverlay(CerebrixZnDoc& doc)
{
    // The view is redrawn only when freeVMPMemory returns true.
    if (doc.freeVMPMemory())
        redrawView(doc);
}

void overlayShownMaps(CerebrixZnDoc& doc, bool interpolate, bool positive, bool negative)
{
    showBusyCursor();
    // The overlay is computed before the redraw, so that the view paints the new one.
    doc.showSelectedComponents(interpolate);
    hideBusyCursor();
    redrawView(doc);
    keepOverlayOptions(doc, interpolate, positive, negative);
}

SimpleTimeCoursePlotDlg* newMapTimeCoursePlot(QWidget* parent, int nrOfTimePoints)
{
    auto* plot = new SimpleTimeCoursePlotDlg(parent);
    plot->setObjectName(QStringLiteral("SimpleTimeCoursePlotDlg"));
    plot->setNrOfTimePoints(1, nrOfTimePoints);
    return plot;
}

void plotMapTimeCourse(SimpleTimeCoursePlotDlg* plot, const MapStoreNR& store, int m)
{
    // Rejects a missing plot, a plot made for another number of time points and a row that maps to
    // no map (-1).
    if (!plot || plot->nrOfTimePoints != store.cmpNrOfTimePoints || m < 0 || size_t(m) >= store.CMPs.size())
        return;
    const auto& tc = store.CMPs[size_t(m)].cmpTimeCourses;
    // The second bound guards against a map whose time course is shorter than the store's length;
    // points past its end are not written.
    for (int t = 0; t < store.cmpNrOfTimePoints && size_t(t) < tc.size(); ++t)
        plot->setTCValue(0, t, tc[size_t(t)]);
    plot->setWindowTitle(QStringLiteral("Time Course Plot [IC: %1]").arg(m + 1));
    plot->update();
}

QString chooseProtocolFile(QWidget* parent)
{
    return chooseOpenFileName(parent, QStringLiteral("Open PRT File"), getCurrentDir(),
                              QStringLiteral("Stimulation Protocol Files (*.prt)"));
}

void showProtocol(QLineEdit* field, SimpleTimeCoursePlotDlg* plot, const QString& fileName)
{
    // The field shows the bare file name, while the plot needs the full path to load the protocol.
    field->setText(getFileNameFromFullFileName(fileName));
    if (plot) {
        plot->loadStimulationProtocol(fileName);
        plot->update();
    }
}
