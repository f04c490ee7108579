#pragma once
// The rows of the lists of a native-resolution store's maps, which the maps
// window and the ICA window share: a row's shown mark, the current row, the
// marked rows, the row item of a map; and the time course of a map with its
// protocol.
//
//   const int row = soleMarkedRow(list);   // -1 with none or several marked
//   plotMapTimeCourse(plot, *doc, mapOfRow(row));

#include <vector>

class CerebrixZnDoc;
class QIcon;
class QLineEdit;
class QString;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class SimpleTimeCoursePlotDlg;
struct MapStoreNR;
struct VolumeMapNR;

// The mark (1: shown) of a row; 0 for a row outside the list.
int rowMark(const QTreeWidget* list, int row);
// The row of the current item; -1 without one.
int currentRow(const QTreeWidget* list);
// Makes the row current and selected; nothing for a row outside the list.
void selectRow(QTreeWidget* list, int row);
// The rows marked 1, top down.
std::vector<int> markedRows(const QTreeWidget* list);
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
// The marks of the first n rows (of every row when the list is shorter).
std::vector<int> rowMarks(const QTreeWidget* list, int n);
// The marked row when exactly one is marked, else -1.
int soleMarkedRow(const QTreeWidget* list);
// The row of map m (shown as number m + 1): its swatch, its name and the
// component parameters from..to-1 (0 where the map has fewer); no mark.
QTreeWidgetItem* mapListItem(const VolumeMapNR& map, int m, const QIcon& swatch, int from, int to);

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
