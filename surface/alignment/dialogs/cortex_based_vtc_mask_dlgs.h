#pragma once
// The two modal dialogs of cortex-based VTC masks: the band, resolution and
// VTC restriction of a new mask, and the mask files to combine with the
// combined file's folder and name. Both are views over a values record.
//
//   CortexBasedVTCMaskDlg dlg(mainWindow);
//   dlg.setValues({-1, 3, 3, false, {}});
//   if (runDialogOver(dlg, parent).accepted()) use(dlg.values());   // the opener's watch holds the view

#include "foundation/form_dialog_base.h"
#include "ui_combine_cortex_based_vtc_masks_dlg_base.h"
#include "ui_cortex_based_vtc_mask_dlg.h"

#include <QStringList>

struct CortexBasedVTCMaskValues
{
    int samplingFrom = -1, samplingTo = 3;  // whole millimetres along the normals
    int resolution = 3;                     // 1, 2 or 3
    bool restrictToVTC = false;
    QString vtcFile;
};

class CortexBasedVTCMaskDlg : public FormDialog<Ui::CortexBasedVTCMaskDlg>
{
    Q_OBJECT
public:
    explicit CortexBasedVTCMaskDlg(QWidget* parent = nullptr);
    void setValues(const CortexBasedVTCMaskValues& v);
    CortexBasedVTCMaskValues values() const;

public slots:
    void slotResolution1x1x1() { checkResolution(1); }
    void slotResolution2x2x2() { checkResolution(2); }
    void slotResolution3x3x3() { checkResolution(3); }
    void slotRestrictToVTCBoundaries();
    void slotBrowseVTCFile();

private:
    void checkResolution(int resolution);
};

struct CombineCortexBasedVTCMasksValues
{
    QStringList maskFiles;
    QString folder;
    QString fileName;
};

class CombineCortexBasedVTCMasksDlgBase : public FormDialog<Ui::CombineCortexBasedVTCMasksDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
};

class CombineCortexBasedVTCMasksDlg : public CombineCortexBasedVTCMasksDlgBase
{
    Q_OBJECT
public:
    CombineCortexBasedVTCMasksDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                  Qt::WindowFlags flags = Qt::WindowFlags());
    // GO fills this list (the main window's list of mask files) before it accepts.
    void setMaskFileList(QStringList* list) { m_MaskFiles = list; }
    void setValues(const CombineCortexBasedVTCMasksValues& v);
    CombineCortexBasedVTCMasksValues values() const;

public slots:
    void slotGo();
    void browseResultingMaskFolder();
    void addMaskFile();
    void deleteAllMaskFiles();
    void deleteListEntry();

private:
    QStringList* m_MaskFiles = nullptr;
};

// The 3D view's mask dialog: false when cancelled; `v` holds the choices after GO.
bool runCortexBasedVTCMaskDlg(CortexBasedVTCMaskValues& v, QWidget* parent);
