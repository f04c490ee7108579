#pragma once
// The " MTC Properties" dialog: the current mesh's time course (file, source
// VTC, counts, access, TR), its linked protocol (Browse relinks it at once)
// and Save / Save as, which the opener carries out after OK.

#include "foundation/form_dialog_base.h"
#include "ui_mtc_properties_dlg_base.h"

class MeshTimeCourseService;
struct SurfaceMesh;

class MTCPropertiesDlgBase : public FormDialog<Ui::MTCPropertiesDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
};

class MTCPropertiesDlg : public MTCPropertiesDlgBase
{
    Q_OBJECT
public:
    MTCPropertiesDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                     Qt::WindowFlags flags = Qt::WindowFlags());

    MeshTimeCourseService* view = nullptr;
    SurfaceMesh* mesh = nullptr;
    QString newMTCFileName;   // set by a confirmed Save as

public slots:
    void slotSaveMTCAs();
    void slotBrowseProtocolFile();
};

// The main window's MTC properties command for a view's current mesh: runs
// the dialog and, after OK, writes the time course and takes the new header
// size. False when nothing was written.
bool runMTCPropertiesDlg(MeshTimeCourseService& service, QWidget* parent);
