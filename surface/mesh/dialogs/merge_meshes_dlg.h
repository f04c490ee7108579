#pragma once
// The " Merge Meshes" dialog: which meshes of the scene are joined, whether
// their time courses and sphere mappings are joined too, and the output
// names. It reads the scene's mesh table and computes nothing itself; the
// opener hands the choices to the merge.

#include "foundation/form_dialog_base.h"
#include "ui_merge_meshes_dlg_base.h"

#include <vector>

class SurfaceScene;
class MeshTimeCourseService;

class MergeMeshesDlgBase : public FormDialog<Ui::MergeMeshesDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
};

class MergeMeshesDlg : public MergeMeshesDlgBase
{
    Q_OBJECT
public:
    MergeMeshesDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                   Qt::WindowFlags flags = Qt::WindowFlags());

    SurfaceScene* view = nullptr;   // the scene whose meshes are offered; set before initDlg()

    // Ticked rows in ascending order.
    std::vector<int> tickedRows() const;

public slots:
    void initDlg();
    void browseOutputFolder();
};

// The view's merge command: the dialog for the scene, then the merge of the
// ticked meshes. True when meshes were merged.
bool runMergeMeshesDlg(MeshTimeCourseService& service, QWidget* parent);
