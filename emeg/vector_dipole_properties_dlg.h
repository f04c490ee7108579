#pragma once
// The modal properties dialog of a 3D view's dipoles or unfolding vectors:
// one record at a time (position, orientation, colour), edits reach the
// table and the scene at once; Load and Save read and write DPL or UVC
// files. The column headed "X" edits a record's z, "Y" its x, "Z" its y.
//
//   runVectorDipolePropertiesDlg(view, false);   // the dipoles; Cancel restores them

#include "foundation/form_dialog_base.h"
#include "ui_vector_dipole_properties_dlg.h"

#include <QPointer>

#include <vector>

class CXZNOpenGLView;
struct DipoleRecord;
class QSpinBox;

class VectorDipolePropertiesDlgBase : public FormDialog<Ui::VectorDipolePropertiesDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class VectorDipolePropertiesDlg : public VectorDipolePropertiesDlgBase
{
    Q_OBJECT

public:
    VectorDipolePropertiesDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                              Qt::WindowFlags flags = Qt::WindowFlags());

    QPointer<CXZNOpenGLView> view;
    bool vectorMode = false;   // true: the unfolding vectors
    // Shows the table's count and selects its first record.
    void showCount();

public slots:
    virtual void setValues();
    // Writes the edited box's component (all of them when called directly) and redraws.
    virtual void updateValues();
    virtual void changedDipole();
    virtual void loadDipoles();
    virtual void saveDipoles();

private:
    std::vector<DipoleRecord>* table() const;
    DipoleRecord* selected() const;
};

// Opens the dialog on the view's dipoles (or vectors); Cancel restores the
// table from a copy, OK keeps it and, for vectors, writes vectors 0 to 9
// back into the unfolding directions and paint colours of their regions.
// The dialog closes (as cancelled) when the view closes or lets go of all its meshes.
void runVectorDipolePropertiesDlg(CXZNOpenGLView& view, bool vectorMode);
