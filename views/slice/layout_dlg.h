#pragma once
// Layout and display options of a 2D document window. Every change goes
// into the document at once and the view follows; OK and Close only end
// the dialog. The opener fills the controls (CerebrixZn::slotLayoutOptions).

#include "foundation/form_dialog_base.h"
#include "ui_layout_dlg_base.h"

#include <QPointer>

class CerebrixZnDoc;

class LayoutDlgBase : public FormDialog<Ui::LayoutDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;

protected:
    void retranslateForm() override { retranslateUi(this); }
};

class LayoutDlg : public LayoutDlgBase
{
    Q_OBJECT

public:
    explicit LayoutDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                       Qt::WindowFlags flags = Qt::WindowFlags());

    void setDocument(CerebrixZnDoc* doc) { m_doc = doc; }
    // Fills the controls from the document with their signals blocked;
    // zoomDisabled: the document window is maximized.
    void setDocValues(bool zoomDisabled);

public slots:
    void showBorders();
    void showSliceNumbers();
    void showThresholdInfo();
    void changeZoomLevel();
    void changeNumberOfRows();
    void changeNumberOfColumns();
    void changeFirstDisplaySlice();
    void showZoomedSingleSlice();

private:
    void rebuildView();
    void repaintView();
    void resizeWindow();

    CerebrixZnDoc* m_doc = nullptr;
};
