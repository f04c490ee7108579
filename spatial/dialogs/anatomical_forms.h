/*
 * Joins each generated Ui class to the shared dialog base by inheritance, so the widgets become
 * public members that derived dialogs and free helper functions can name directly. The
 * constructors build the whole form, so a derived constructor can connect widgets in its body.
 */
#pragma once
// Form bases of the iso-voxel, standard-orientation, 16-bit tools, volume
// properties and volume properties options windows. They only build, name
// and label the widgets; the dialogs deriving from them add the behaviour.

#include "spatial/dialogs/anatomical_form_base.h"
#include "ui_iso_voxel_dlg_base.h"
#include "ui_to_standard_orientation_dlg_base.h"
#include "ui_v16_tools_dlg_base.h"
#include "ui_vmr_properties_dlg_base.h"
#include "ui_vmr_properties_options_dlg_base.h"

// Has the same name as the generated class, which is kept apart by the Ui namespace; the qualifier
// on the second base is required.
class IsoVoxelDlgBase : public AnatomicalFormDlgBase, public Ui::IsoVoxelDlgBase
{
    Q_OBJECT

public:
    IsoVoxelDlgBase(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
        Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    // Each form needs its own override, because retranslateUi belongs to its particular Ui base.
    void retranslateForm() override;
};

class ToStandardOrientationDlgBase : public AnatomicalFormDlgBase, public Ui::ToStandardOrientationDlgBase
{
    Q_OBJECT

public:
    ToStandardOrientationDlgBase(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
        Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void retranslateForm() override;
};

class V16ToolsDlgBase : public AnatomicalFormDlgBase, public Ui::V16ToolsDlgBase
{
    Q_OBJECT

public:
    V16ToolsDlgBase(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
        Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void retranslateForm() override;
};

class VMRPropertiesDlgBase : public AnatomicalFormDlgBase, public Ui::VMRPropertiesDlgBase
{
    Q_OBJECT

public:
    VMRPropertiesDlgBase(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
        Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void retranslateForm() override;
};

// The one form here whose relabelling also removes button shortcuts.
class VMRPropertiesOptionsDlgBase : public AnatomicalFormDlgBase, public Ui::VMRPropertiesOptionsDlgBase
{
    Q_OBJECT

public:
    VMRPropertiesOptionsDlgBase(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
        Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    // Also runs from the constructor, where a further override in a derived dialog is not yet
    // reached.
    void retranslateForm() override;
};
