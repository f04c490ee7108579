#pragma once
// The list of anatomical volumes or volume time courses to average and the
// name of the result. "Average" closes it as accepted; the opener hands the
// paths to the main window's averaging (CerebrixZn::runCombine3DDataSetsDlg).
//
//   Combine3DDataSetsDlg dlg(this, "Combine3DDataSetsDlg", true);
//   if (runDialogHoldingNothing(dlg) == QDialog::Accepted) average(dlg.paths(), dlg.DataTypeBtnGrp->checkedId());

#include "foundation/form_dialog_base.h"
#include "maps/dialogs/data_set_path_list.h"
#include "ui_combine_3d_data_sets_dlg_base.h"

class Combine3DDataSetsDlgBase : public FormDialog<Ui::Combine3DDataSetsDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class Combine3DDataSetsDlg : public Combine3DDataSetsDlgBase
{
    Q_OBJECT

public:
    // Type ids of DataTypeBtnGrp.
    enum DataType { VMRType = 1, VMPType = 2, VTCType = 3 };

    Combine3DDataSetsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = Qt::WindowFlags());

    // The chosen files, full paths; row i of FilesListBox is row i of list().rowPaths().
    const QStringList& paths() const { return m_list.paths(); }
    const DataSetPathList& list() const { return m_list; }
    // Adds files as the file dialog would (for the tests and the slot).
    void addPaths(const QStringList& paths);
    // The result path: the folder field joined with the file name field.
    QString resultPath() const;

public slots:
    void clickedVMRDataType();
    void clickedVMPDataType();
    void clickedVTCDataType();
    void addFiles();
    void removeSelectedFiles();
    void averageSelectedFiles();

private:
    void switchType(const char* resultName, bool openResult);
    void showList();
    DataSetPathList m_list;
};
