#include "views/slice/multi_slice_view_from_vmr_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/dialog_watch.h"

#include <QButtonGroup>

MultiSliceViewFromVMRDlg::MultiSliceViewFromVMRDlg(QWidget* parent, const char* name, bool modal,
                                                   Qt::WindowFlags flags)
    : MultiSliceViewFromVMRDlgBase(parent, name, modal, flags)
{
    orientationGroup = new QButtonGroup(this);
    orientationGroup->addButton(AxialRBtn, 1);
    orientationGroup->addButton(CoronalRBtn, 2);
    orientationGroup->addButton(SagittalRBtn, 3);
    connect(GenerateAMRBtn, &QPushButton::clicked, this, &MultiSliceViewFromVMRDlg::generateAMR);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(AxialRBtn, &QRadioButton::clicked, this, &MultiSliceViewFromVMRDlg::clickedAxialSliceOrientation);
    connect(CoronalRBtn, &QRadioButton::clicked, this, &MultiSliceViewFromVMRDlg::clickedCoronalSliceOrientation);
    connect(SagittalRBtn, &QRadioButton::clicked, this, &MultiSliceViewFromVMRDlg::clickedSagittalSliceOrientation);
}

void MultiSliceViewFromVMRDlg::clickedAxialSliceOrientation()
{
    AMRFileNameEd->setText(QStringLiteral("Axial.amr"));
    NrOfSlicesSpinBox->setValue(25);
    SliceDistanceSpinBox->setValue(5);
}

void MultiSliceViewFromVMRDlg::clickedCoronalSliceOrientation()
{
    AMRFileNameEd->setText(QStringLiteral("Coronal.amr"));
    NrOfSlicesSpinBox->setValue(31);
    SliceDistanceSpinBox->setValue(5);
}

void MultiSliceViewFromVMRDlg::clickedSagittalSliceOrientation()
{
    AMRFileNameEd->setText(QStringLiteral("Sagittal.amr"));
    NrOfSlicesSpinBox->setValue(31);
    SliceDistanceSpinBox->setValue(5);
}

void MultiSliceViewFromVMRDlg::generateAMR()
{
    const QString name = multiSliceAMRFileName(AMRFileNameEd->text(), targetFolder);
    if (name.isEmpty()) {
        showWarningMessageBox(QStringLiteral("Please enter a name for the AMR file."), this);
        return;
    }
    if (!checkOverwrite(name))
        return;
    amrFileName = name;
    accept();
}

QString multiSliceAMRFileName(const QString& typed, const QString& folder)
{
    QString name = typed.trimmed();
    if (name.isEmpty() || name.endsWith(QLatin1Char('/')))
        return QString();
    if (!name.endsWith(QLatin1String(".amr"), Qt::CaseInsensitive))
        name += QStringLiteral(".amr");
    if (getPathFromFullFileName(name).isEmpty() && !folder.isEmpty())
        name = combinePathAndFileName(folder, name);
    return name;
}

std::optional<MultiSliceAMRRequest> askMultiSliceAMR(QWidget* parent, const QString& targetFolder,
                                                     CerebrixZnDoc* over)
{
    MultiSliceViewFromVMRDlg dlg(parent, "MultiSliceViewFromVMRDlg", true);
    dlg.targetFolder = targetFolder;
    dlg.AxialRBtn->setChecked(true);
    dlg.clickedAxialSliceOrientation();
    if (over ? !runDialogOver(dlg, over).accepted() : runDialogHoldingNothing(dlg) != QDialog::Accepted)
        return std::nullopt;
    MultiSliceAMRRequest r;
    r.fileName = dlg.amrFileName;
    r.nrOfSlices = dlg.NrOfSlicesSpinBox->value();
    r.sliceDistance = float(dlg.SliceDistanceSpinBox->value());
    r.orientation = dlg.orientationGroup->checkedId();
    return r;
}
