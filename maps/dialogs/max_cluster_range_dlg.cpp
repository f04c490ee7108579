/*
 * Lets the user edit the five cluster spread settings of a DisplayTables in a modal dialog.
 * callMaxClusterRangeDlg copies them into a ClusterRange, fills the widgets from it, runs the
 * dialog and, once it is accepted, reads the widgets into a new ClusterRange and stores that in
 * the tables. A cancelled run returns before the store, so nothing is written.
 */
#include "maps/dialogs/max_cluster_range_dlg.h"

#include "views/slice/display_tables.h"
#include "foundation/dialog_watch.h"

MaxClusterRangeDlg::MaxClusterRangeDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : MaxClusterRangeDlgBase(parent, name, modal, flags)
{
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

ClusterRange clusterRangeOf(const DisplayTables& tables)
{
    // The braces fill ClusterRange by position, so this list must keep the order of its fields:
    // flag, all, x, y, z. Two swapped ranges would still compile.
    return {tables.funcSpreadSameForAllDims, tables.SpreadAllDims, tables.SpreadX, tables.SpreadY, tables.SpreadZ};
}

void storeClusterRange(DisplayTables& tables, const ClusterRange& range)
{
    tables.funcSpreadSameForAllDims = range.sameForAllDims;
    tables.SpreadAllDims = range.all;
    tables.SpreadX = range.x;
    tables.SpreadY = range.y;
    tables.SpreadZ = range.z;
}

void fillMaxClusterRangeDlg(MaxClusterRangeDlg& dlg, const ClusterRange& range)
{
    (range.sameForAllDims ? dlg.m_SpreadInAllDims : dlg.m_SpreadDiffInDims)->setChecked(true);
    dlg.m_ClusterRange->setValue(range.all);
    dlg.m_ClusterRangeX->setValue(range.x);
    dlg.m_ClusterRangeY->setValue(range.y);
    dlg.m_ClusterRangeZ->setValue(range.z);
}

ClusterRange readMaxClusterRangeDlg(const MaxClusterRangeDlg& dlg)
{
    return {dlg.m_SpreadInAllDims->isChecked(), dlg.m_ClusterRange->value(), dlg.m_ClusterRangeX->value(),
            dlg.m_ClusterRangeY->value(), dlg.m_ClusterRangeZ->value()};
}

bool callMaxClusterRangeDlg(QWidget* parent, DisplayTables& tables)
{
    MaxClusterRangeDlg dlg(parent, "MaxClusterRangeDlg", true);
    fillMaxClusterRangeDlg(dlg, clusterRangeOf(tables));
    if (!runDialogOver(dlg, parent).accepted())   // the tables of the window it was opened from
        return false;
    storeClusterRange(tables, readMaxClusterRangeDlg(dlg));
    return true;
}
