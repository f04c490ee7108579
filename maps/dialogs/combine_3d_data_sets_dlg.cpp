/*
 * Gathers files of one data type and a result name, then closes as accepted and leaves the
 * averaging to the opener. m_list owns the paths: adding and removing change it first, and
 * showList then rebuilds the list box from it, which keeps the row numbers of both in step.
 * Choosing a data type empties both and sets a new default result name.
 */
#include "maps/dialogs/combine_3d_data_sets_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

Combine3DDataSetsDlg::Combine3DDataSetsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : Combine3DDataSetsDlgBase(parent, name, modal, flags)
{
    // Qt gives buttons without an id of their own a negative one, so the ids are set here for
    // checkedId() to match the DataType values.
    DataTypeBtnGrp->setId(m_CombineVMRs, VMRType);
    DataTypeBtnGrp->setId(m_CombineVMPs, VMPType);
    DataTypeBtnGrp->setId(m_CombineVTCs, VTCType);
    FilesListBox->clear();
    FilesListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // setChecked() does not emit clicked(), so the defaults for the VMR type are written out here
    // instead of coming from its slot.
    m_CombineVMRs->setChecked(true);
    m_ResultingFileName->setText(QStringLiteral("Average.vmr"));
    m_OpenResultFile->setChecked(true);
    connect(m_CombineVMRs, &QRadioButton::clicked, this, &Combine3DDataSetsDlg::clickedVMRDataType);
    connect(m_CombineVMPs, &QRadioButton::clicked, this, &Combine3DDataSetsDlg::clickedVMPDataType);
    connect(m_CombineVTCs, &QRadioButton::clicked, this, &Combine3DDataSetsDlg::clickedVTCDataType);
    connect(AddFilesBtn, &QPushButton::clicked, this, &Combine3DDataSetsDlg::addFiles);
    connect(RemoveFilesBtn, &QPushButton::clicked, this, &Combine3DDataSetsDlg::removeSelectedFiles);
    connect(AverageBtn, &QPushButton::clicked, this, &Combine3DDataSetsDlg::averageSelectedFiles);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs on every click, also on the type already chosen, so that click empties the list too. The
// folder field keeps its text until the next showList().
void Combine3DDataSetsDlg::switchType(const char* resultName, bool openResult)
{
    m_list.clear();
    FilesListBox->clear();
    m_ResultingFileName->setText(QLatin1String(resultName));
    m_OpenResultFile->setChecked(openResult);
    // For types that start with the option off, the box is locked as well, so it cannot be ticked.
    m_OpenResultFile->setEnabled(openResult);
}

void Combine3DDataSetsDlg::clickedVMRDataType()
{
    switchType("Average.vmr", true);
}

void Combine3DDataSetsDlg::clickedVMPDataType()
{
    switchType("Average.vmp", false);
}

void Combine3DDataSetsDlg::clickedVTCDataType()
{
    switchType("Average.vtc", false);
}

// Rebuilding the rows drops the selection. The loop is bounded by the names alone, so m_list has
// to return as many row paths as names.
void Combine3DDataSetsDlg::showList()
{
    FilesListBox->clear();
    const QStringList names = m_list.rowNames();
    const QStringList rowPaths = m_list.rowPaths();
    for (int i = 0; i < names.size(); ++i) {
        FilesListBox->addItem(names[i]);
        FilesListBox->item(i)->setToolTip(rowPaths[i]);
    }
    m_ResultingFileFolder->setText(m_list.folder());
}

void Combine3DDataSetsDlg::addPaths(const QStringList& paths)
{
    m_list.add(paths);
    showList();
}

void Combine3DDataSetsDlg::addFiles()
{
    QString filter = QStringLiteral("Anatomical 3D data sets (*.vmr)");
    if (DataTypeBtnGrp->checkedId() == VMPType)
        filter = QStringLiteral("3D statistical map files (*.vmp)");
    else if (DataTypeBtnGrp->checkedId() == VTCType)
        filter = QStringLiteral("Volume time course files (*.vtc)");
    const QStringList chosen = chooseOpenFileNames(this, QStringLiteral("Select Files"), getCurrentDir(), filter);
    // A cancelled file dialog returns an empty list and leaves the rows and their selection alone.
    if (!chosen.isEmpty())
        addPaths(chosen);
}

void Combine3DDataSetsDlg::removeSelectedFiles()
{
    // The rows are collected before anything is removed, in ascending order; they are valid for
    // m_list because showList() fills the box in its order.
    std::vector<int> rows;
    for (int i = 0; i < FilesListBox->count(); ++i)
        if (FilesListBox->item(i)->isSelected())
            rows.push_back(i);
    m_list.removeRows(rows);
    showList();
}

void Combine3DDataSetsDlg::averageSelectedFiles()
{
    // One file is enough to go on; with none the dialog stays open after the warning.
    if (m_list.isEmpty()) {
        showWarningMessageBox(QStringLiteral("ERROR: No files to average. Please add files first."));
        return;
    }
    accept();
}

// Reads both fields when called, so a file name edited after the files were added counts.
QString Combine3DDataSetsDlg::resultPath() const
{
    return combinePathAndFileName(m_ResultingFileFolder->text(), m_ResultingFileName->text());
}
