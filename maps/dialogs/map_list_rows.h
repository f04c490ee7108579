#pragma once
// The lists of a native-resolution store's maps, which the maps window and
// the ICA window share: a row's shown mark, the current row, the marked rows,
// the rows and columns of the list; the overlay of the marked maps; and the
// time course of a map with its protocol.
//
//   const int row = soleMarkedRow(list);   // -1 with none or several marked
//   plotMapTimeCourse(plot, *doc, mapOfRow(row));

#include "maps/map_store.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <vector>

class CerebrixZnDoc;
class QComboBox;
class QIcon;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class SimpleTimeCoursePlotDlg;

// The mark (1: shown) of a row; 0 for a row outside the list.
int rowMark(const QTreeWidget* list, int row);
// The row of the current item; -1 without one.
int currentRow(const QTreeWidget* list);
// Makes the row current and selected; nothing for a row outside the list.
void selectRow(QTreeWidget* list, int row);
// The rows marked 1, top down.
std::vector<int> markedRows(const QTreeWidget* list);
// The marked row when exactly one is marked, else -1.
int soleMarkedRow(const QTreeWidget* list);
// The maps of the marked rows, top down; rowToMap gives a row's map (-1: none).
template <class RowToMap>
std::vector<int> markedMaps(const QTreeWidget* list, RowToMap rowToMap)
{
    std::vector<int> maps;
    for (const int r : markedRows(list))
        if (const int m = rowToMap(r); m >= 0)
            maps.push_back(m);
    return maps;
}

// Empties the list; returns the marks its first n rows had when they are
// kept, else none.
std::vector<int> clearMapList(QTreeWidget* list, int n, bool keepMarks);
// Sets a row's mark (kept with the item) and its icon.
void setRowMark(QTreeWidgetItem* item, int mark, const QIcon& marked, const QIcon& unmarked);
// The row of map m (shown as number m + 1): its swatch, its name and the
// component parameters from..to-1 (0 where the map has fewer); no mark.
QTreeWidgetItem* mapListItem(const VolumeMapNR& map, int m, const QIcon& swatch, int from, int to);
// The rows of the store's first n maps in row order (rowToMap gives a row's
// map), with the shown parameters, the swatch swatchOf(map) and the marks
// (0 past their end).
template <class RowToMap, class SwatchOf>
QList<QTreeWidgetItem*> mapListItems(const MapStoreNR& store, int n, const std::vector<int>& marks,
                                     const QIcon& marked, const QIcon& unmarked, RowToMap rowToMap,
                                     SwatchOf swatchOf)
{
    const int from = std::max(0, store.cmpShowParamsFrom);
    const int to = std::min(store.cmpShowParamsTo, store.cmpNrOfComponentParams);
    QList<QTreeWidgetItem*> items;
    for (int r = 0; r < n; ++r) {
        const int m = rowToMap(r);
        const VolumeMapNR& map = store.CMPs[size_t(m)];
        QTreeWidgetItem* item = mapListItem(map, m, swatchOf(map), from, to);
        setRowMark(item, size_t(r) < marks.size() ? marks[size_t(r)] : 0, marked, unmarked);
        items << item;
    }
    return items;
}

// Gives the list its columns, the labels and then the parameter names, and
// the sort box "Nr" and the parameter names.
void showParamColumns(QTreeWidget* list, QComboBox* sortBox, int columns, const QStringList& labels,
                      const QStringList& params);

// Frees the document's overlay and redraws its view.
void clearMapOverlay(CerebrixZnDoc& doc);
// Overlays the document's shown maps under the busy cursor, redraws its view
// and keeps the overlay options.
void overlayShownMaps(CerebrixZnDoc& doc, bool interpolate, bool positive, bool negative);

// A one-curve time-course window of the given length.
SimpleTimeCoursePlotDlg* newMapTimeCoursePlot(QWidget* parent, int nrOfTimePoints);
// Puts map m's time course into the plot and names the plot after the map;
// nothing when the plot's length is not the store's or m is no map.
void plotMapTimeCourse(SimpleTimeCoursePlotDlg* plot, const MapStoreNR& store, int m);
// Asks for a stimulation protocol; empty when the user cancels.
QString chooseProtocolFile(QWidget* parent);
// Shows the protocol's file name in the field and loads it into the plot, if any.
void showProtocol(QLineEdit* field, SimpleTimeCoursePlotDlg* plot, const QString& fileName);
