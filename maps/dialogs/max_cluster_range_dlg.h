#pragma once
// How far the 3D cluster search may spread from a selected voxel: one range
// for all three axes or one per axis. The volume tools open it; OK writes
// all five settings back, whichever of the two choices is checked.
//
//   if (callMaxClusterRangeDlg(volumeTools, *doc)) spreadBox->setValue(doc->SpreadAllDims);

#include "foundation/form_dialog_base.h"
#include "ui_max_cluster_range_dlg_base.h"

struct DisplayTables;

class MaxClusterRangeDlgBase : public FormDialog<Ui::MaxClusterRangeDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class MaxClusterRangeDlg : public MaxClusterRangeDlgBase
{
    Q_OBJECT

public:
    MaxClusterRangeDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                       Qt::WindowFlags flags = Qt::WindowFlags());
};

struct ClusterRange {
    bool sameForAllDims = true;
    int all = 10;
    int x = 10;
    int y = 10;
    int z = 10;
};

ClusterRange clusterRangeOf(const DisplayTables& tables);
void storeClusterRange(DisplayTables& tables, const ClusterRange& range);
void fillMaxClusterRangeDlg(MaxClusterRangeDlg& dlg, const ClusterRange& range);
ClusterRange readMaxClusterRangeDlg(const MaxClusterRangeDlg& dlg);

// Runs the dialog modally for the tables; writes back on OK and says so.
bool callMaxClusterRangeDlg(QWidget* parent, DisplayTables& tables);
