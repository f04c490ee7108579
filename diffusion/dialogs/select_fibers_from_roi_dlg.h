#pragma once
// The modal "Select Fibers From ROI" dialog of a 3D view: the selection
// sphere, the test mode and the highlight colour; Apply runs the selection.
//
//   SelectFibersFromROIDlg dlg(main, "SelectFibersFromROIDlg", true);
//   dlg.setView(view);
//   const DialogWatch watch(view, &dlg);   // the fibres go with the view
//   if (!runDialogOver(dlg, watch).accepted()) return;

#include "foundation/form_dialog_base.h"
#include "ui_select_fibers_from_roi_dlg.h"

#include <QPointer>

class CXZNOpenGLView;
class FiberStore;

class SelectFibersFromROIDlgBase : public FormDialog<Ui::SelectFibersFromROIDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class SelectFibersFromROIDlg : public SelectFibersFromROIDlgBase
{
    Q_OBJECT

public:
    SelectFibersFromROIDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags flags = Qt::WindowFlags());

    void setView(CXZNOpenGLView* view) { m_view = view; }
    // The boxes from the store's selection values, and back.
    void fillFrom(const FiberStore& store);
    void storeInto(FiberStore& store) const;

public slots:
    void slotApply();

private:
    QPointer<CXZNOpenGLView> m_view;
};
