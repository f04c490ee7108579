#pragma once
// Attaches a VTC file to an anatomical document, by reference or loaded into
// memory, or detaches the attached one. The dialog edits only a name and an
// access mode; linkVTCFileUsingDlg presets it from the document and carries
// out the answer.

#include "foundation/accept_action.h"
#include "foundation/form_dialog_base.h"
#include "ui_link_vtc_dlg.h"

class CerebrixZnDoc;
class QButtonGroup;

class LinkVTCDlg : public FormDialog<Ui::LinkVTCDlg>, public AcceptAction
{
    Q_OBJECT

public:
    explicit LinkVTCDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                        Qt::WindowFlags flags = Qt::WindowFlags());

    // Checks one access mode, or none for null.
    void setAccessMode(QRadioButton* on);
    // OK closes the dialog only once the accept action (the link) succeeded.
    void accept() override;

public slots:
    void slotBrowseVTCFileName();
    void slotDetachVTC();

private:
    QButtonGroup* m_accessModes = nullptr;
};

// Asks with LinkVTCDlg and links, re-links or detaches the document's VTC.
// True when the document changed.
bool linkVTCFileUsingDlg(CerebrixZnDoc& doc, QWidget* parent);
