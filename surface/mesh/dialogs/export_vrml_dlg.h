#pragma once
// The VRML export options: one of three colour modes (the three boxes act as
// one choice) and the VRML version, which the export does not read (it always
// writes VRML 1.0).

#include "foundation/form_dialog_base.h"
#include "surface/mesh/mesh_exports.h"
#include "ui_export_vrml_dlg_base.h"

#include <optional>

class ExportVRMLDlgBase : public FormDialog<Ui::ExportVRMLDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
public slots:
    virtual void init() {}
    virtual void destroy() {}
};

class ExportVRMLDlg : public ExportVRMLDlgBase
{
    Q_OBJECT
public:
    ExportVRMLDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                  Qt::WindowFlags flags = Qt::WindowFlags());

    VrmlColors colors() const;

public slots:
    void slotVRMLVersion1();
    void slotColorPerVertex();
    void slotColorPerFace();
    void slotOneColor();

private:
    void checkOnly(QCheckBox* box);
};

// Runs the dialog; the colour mode, or none when it was cancelled.
std::optional<VrmlColors> askVrmlColors(QWidget* parent);
