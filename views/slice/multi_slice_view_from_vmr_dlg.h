#pragma once
// The " Multi-Slice View" dialog: which stack of axial, coronal or sagittal
// slices of the anatomical volume becomes a slice-image (AMR) project, and
// its file name. "Generate AMR" refuses an empty name, adds ".amr" to a name
// without it, puts a name without folder into the target folder and asks
// before an existing file is replaced. The volume tools open it and let the
// document build and save the project.
//
//   if (auto r = askMultiSliceAMR(toolsWindow, doc.ProjectFolder)) build(r->fileName, r->nrOfSlices, ...);

#include "foundation/form_dialog_base.h"
#include "ui_multi_slice_view_from_vmr_dlg_base.h"

#include <QString>

#include <optional>

class QButtonGroup;

class MultiSliceViewFromVMRDlgBase : public FormDialog<Ui::MultiSliceViewFromVMRDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;

protected:
    void retranslateForm() override { retranslateUi(this); }
};

class MultiSliceViewFromVMRDlg : public MultiSliceViewFromVMRDlgBase
{
    Q_OBJECT

public:
    explicit MultiSliceViewFromVMRDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                      Qt::WindowFlags flags = Qt::WindowFlags());

    // Identifiers 1 axial, 2 coronal, 3 sagittal.
    QButtonGroup* orientationGroup = nullptr;
    // Folder of a typed name without folder.
    QString targetFolder;
    // The checked name after "Generate AMR".
    QString amrFileName;

public slots:
    void clickedAxialSliceOrientation();
    void clickedCoronalSliceOrientation();
    void clickedSagittalSliceOrientation();
    // "Generate AMR": checks the name, then accepts.
    void generateAMR();
};

// The AMR file name of a typed name: empty for a blank name; ".amr" added when
// the name has another or no extension; a name without folder put into folder.
QString multiSliceAMRFileName(const QString& typed, const QString& folder);

class CerebrixZnDoc;

struct MultiSliceAMRRequest {
    QString fileName;
    int nrOfSlices = 25;
    float sliceDistance = 5.0f;
    int orientation = 1;   // 1 axial, 2 coronal, 3 sagittal
};

// Runs the dialog modally (axial preset) over the document `over` (none:
// over nothing); empty when cancelled or once that document went.
std::optional<MultiSliceAMRRequest> askMultiSliceAMR(QWidget* parent, const QString& targetFolder,
                                                     CerebrixZnDoc* over = nullptr);
