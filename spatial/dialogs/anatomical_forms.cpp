/*
 * Builds each form in the same order: setupUi creates the widgets and layouts, then the group
 * boxes are aligned, then the object name is applied. The alignment looks for existing group boxes
 * with layouts, so it would find nothing before setupUi. Relabelling goes to the generated
 * retranslateUi of the form concerned.
 */
#include "spatial/dialogs/anatomical_forms.h"

IsoVoxelDlgBase::IsoVoxelDlgBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : AnatomicalFormDlgBase(parent, modal, flags)
{
    setupUi(this);
    alignGroupContentsTop();
    applyObjectName(name);
}

ToStandardOrientationDlgBase::ToStandardOrientationDlgBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : AnatomicalFormDlgBase(parent, modal, flags)
{
    setupUi(this);
    alignGroupContentsTop();
    applyObjectName(name);
}

V16ToolsDlgBase::V16ToolsDlgBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : AnatomicalFormDlgBase(parent, modal, flags)
{
    setupUi(this);
    alignGroupContentsTop();
    applyObjectName(name);
}

VMRPropertiesDlgBase::VMRPropertiesDlgBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : AnatomicalFormDlgBase(parent, modal, flags)
{
    setupUi(this);
    alignGroupContentsTop();
    applyObjectName(name);
}

VMRPropertiesOptionsDlgBase::VMRPropertiesOptionsDlgBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : AnatomicalFormDlgBase(parent, modal, flags)
{
    setupUi(this);
    alignGroupContentsTop();
    // setupUi labels the widgets through the generated retranslateUi and not through this
    // override, so the shortcuts are cleared only by this extra call.
    retranslateForm();
    applyObjectName(name);
}

void IsoVoxelDlgBase::retranslateForm() { retranslateUi(this); }
void ToStandardOrientationDlgBase::retranslateForm() { retranslateUi(this); }
void V16ToolsDlgBase::retranslateForm() { retranslateUi(this); }
void VMRPropertiesDlgBase::retranslateForm() { retranslateUi(this); }

void VMRPropertiesOptionsDlgBase::retranslateForm()
{
    // Must come first: setting a button text that contains an ampersand makes Qt create a shortcut
    // again.
    retranslateUi(this);
    // The two closing buttons carry no mnemonic shortcut.
    buttonCancel->setShortcut(QKeySequence());
    buttonOk->setShortcut(QKeySequence());
}
