#pragma once
// Lists the scanner positioning of a document (slice centres, row and column
// directions, coordinate system) and lets the user correct the twelve
// numbers. Changes go straight into the document; there is no cancel.

#include "foundation/form_dialog_base.h"
#include "ui_positioning_info_dlg_base.h"

class CerebrixZnDoc;
struct PositionBlock;

class PositioningInfoDlgBase : public FormDialog<Ui::PositioningInfoDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class PositioningInfoDlg : public PositioningInfoDlgBase
{
    Q_OBJECT

public:
    explicit PositioningInfoDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                Qt::WindowFlags flags = Qt::WindowFlags());

    void setDocument(CerebrixZnDoc* doc) { m_doc = doc; }

public slots:
    virtual void fillListView();
    virtual void clickedChangeValueBtn();

private:
    // The anatomical record of a VMR, the functional record of any other project.
    PositionBlock* record() const;

    CerebrixZnDoc* m_doc = nullptr;
};

// Runs the dialog modally over `parent` for `doc` (the properties windows'
// "POS info..." button, after their check that the record holds values).
void runPositioningInfoDlg(QWidget* parent, CerebrixZnDoc& doc, bool focusClose);
