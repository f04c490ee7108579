#pragma once
// The two small tool windows of the AC-PC procedure: FindACPointDlg moves the
// cross onto the anterior commissure, FindPCPointDlg turns the volume until
// the AC-PC line and the midsagittal plane are aligned. Both edit their
// document live and hand over to the volume tools on OK; closing them in any
// way shows the volume tools again and deletes the window.
//
//   PointDlgVolumeTools tools{volumeToolsWindow, [] { centreCrosses(); }, [] { applySettings(); }};
//   openFindACPointDlg(doc, tools);   // modeless, remembered by the main window

#include "foundation/form_dialog_base.h"
#include "ui_find_ac_point_dlg_base.h"
#include "ui_find_pc_point_dlg_base.h"

#include <QPointer>
#include <QRect>

#include <functional>

class CerebrixZnDoc;
class QCloseEvent;

class FindACPointDlgBase : public FormDialog<Ui::FindACPointDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class FindPCPointDlgBase : public FormDialog<Ui::FindPCPointDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class FindACPointDlg : public FindACPointDlgBase
{
    Q_OBJECT

public:
    explicit FindACPointDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                            Qt::WindowFlags flags = Qt::WindowFlags());

    void setDocument(CerebrixZnDoc* doc);
    CerebrixZnDoc* document() const;

public slots:
    virtual void slotChangeXCoord();
    virtual void slotChangeYCoord();
    virtual void slotChangeZCoord();
    // Stores the three spin boxes, each clamped to its volume axis, as the cross position.
    virtual void applySettings();
    virtual void slotOk();
    virtual void slotQuit();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<CerebrixZnDoc> m_doc;
};

class FindPCPointDlg : public FindPCPointDlgBase
{
    Q_OBJECT

public:
    explicit FindPCPointDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                            Qt::WindowFlags flags = Qt::WindowFlags());

    void setDocument(CerebrixZnDoc* doc);
    CerebrixZnDoc* document() const;

public slots:
    virtual void slotChangeXRot();
    virtual void slotChangeYRot();
    virtual void slotChangeZRot();
    // Stores the three spin boxes as the rotation parameters, unclamped.
    virtual void applySettings();
    virtual void slotOk();
    virtual void slotQuit();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<CerebrixZnDoc> m_doc;
};

// What the volume tools give the openers: their window (hidden while a point
// dialog is open, may be null) and, for the AC-PC plane dialog, the crosses'
// re-centring and the application of their settings.
struct PointDlgVolumeTools {
    QWidget* window = nullptr;
    std::function<void()> centreCrosses;
    std::function<void()> applySettings;
};

// The volume tools' "find AC" and "find AC-PC plane" commands: create the
// dialog over the main window, remember it there, bind it to doc, hide and
// refresh the volume tools, place the dialog beside the document's window and
// show it modeless. Null (nothing done) without a document.
FindACPointDlg* openFindACPointDlg(CerebrixZnDoc* doc, const PointDlgVolumeTools& tools);
// Before the dialog: the crosses are centred, the rotation parameters set to 0
// and the settings applied.
FindPCPointDlg* openFindPCPointDlg(CerebrixZnDoc* doc, const PointDlgVolumeTools& tools);

// Top-left of a window of frame size `frame` right beside `anchor`, moved to stay on `screen`.
QPoint pointDialogPosition(const QRect& anchor, const QSize& frame, const QRect& screen);
