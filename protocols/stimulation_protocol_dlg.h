#pragma once

// The stimulation protocol editor: a modeless tool window over a working copy
// (ProtocolEditor) of the protocol of an FMR, a VMR with a linked VTC or a
// mesh. Every refresh sets its widgets with their signals blocked, so a
// refresh never changes the copy; the copy reaches the document only through
// Apply, PRT load and save, or an import.
//
//   auto* dlg = new StimulationProtocolDlg(mainWindow);
//   dlg->setTarget(doc, nullptr);
//   dlg->init(true);
//   dlg->show();

#include "protocols/protocol_editor.h"

#include "ui_stimulation_protocol_dlg.h"

#include <QColor>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class CerebrixZnDoc;
class ProtocolTimeCoursePlotDlg;
class QTimer;

class StimulationProtocolDlg : public QDialog, public Ui::StimulationProtocolDlg
{
    Q_OBJECT

public:
    explicit StimulationProtocolDlg(QWidget* parent = nullptr);
    ~StimulationProtocolDlg() override;

    ProtocolEditor& editor() { return m_editor; }
    const ProtocolEditor& editor() const { return m_editor; }
    CerebrixZnDoc* protocolDoc() const;
    const void* protocolMesh() const { return m_protocolMesh; }
    ProtocolTimeCoursePlotDlg* plotDlg() const;
    void setTarget(CerebrixZnDoc* doc, const void* mesh);
    // A closing document or mesh stops being the target.
    void detachDocument(CerebrixZnDoc* doc);
    void detachMesh(const void* mesh);
    // The 3D view's notice that ends a mesh target; the next target replaces it.
    void setMeshNotice(QMetaObject::Connection notice);
    // The workspace's active child window (MDIWindow or MDIWindowOpenGL); set by the main window.
    std::function<QWidget*()> activeWindow;

    // Replaceable name chooser (tests answer it): nothing when cancelled.
    // Colours come from chooseColor (foundation/color_chooser.h).
    static std::function<std::optional<QString>(QWidget* parent, const QString& current)>& nameChooser();

    void updateProtocol();
    bool checkProtocol() const;
    void shiftProtocol(int volumes);
    int getMaxIntervalTimePoint() const;
    int getMaxTimePoint() const;
    void newCurrentItem(int conditionIndex, int intervalIndex);
    void freeProtocolMemory();
    // Clears the plot's pointer when it goes.
    void plotClosed();

public slots:
    void init(bool startTimer = true);
    void slotUpdateProtocol();
    void slotNewCurrentItem(int index);
    void slotAddIntervalsFromPlot();
    void slotTimeCoursePlot();
    void slotToggleIntervalOptions();
    void slotApplyToDocOrMeshBtn();
    void slotProtocolLoad();
    void slotProtocolSave();
    // After a load or save of the file: the document holding just that protocol is saved.
    void markDocProtocolSavedAs(const QString& name);
    void slotImportPRTFromTDATFile();
    void slotImportRTPFile();
    void slotImportVantrelSessionFile();
    void slotImportREFFile();
    void slotCloseDlg();

protected slots:
    void slotChangeExperimentName(const QString& text);
    void slotAddToProtocol();
    void slotInsertInProtocol();
    void slotDeleteFromProtocol();
    void slotEditConditionName();
    void slotEditConditionColor();
    void slotChangeCurrentInterval();
    void slotAddInterval();
    void slotDeleteInterval();
    void slotChangeCondIntervalFrom(int value);
    void slotChangeCondIntervalTo(int value);
    void slotTimeInVols();
    void slotTimeInMSecs();
    void slotChangeFromVol(int value);
    void slotChangeToVol(int value);
    void slotChangeFromOffset(int value);
    void slotChangeToOffset(int value);
    void slotChangeEventDuration(int value);
    void slotChangeTR(const QString& text);
    void slotChangeNrOfTimePoints(int value);
    void slotCallOptionsDlg();
    void destroy();
    void timerTick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Import { TDAT, RTP, Session, REF };
    void runImport(Import kind);
    void refreshPlot();
    void applyProtocolToDoc(CerebrixZnDoc* doc);
    void connectWidgets();

    ProtocolEditor m_editor;
    QPointer<CerebrixZnDoc> m_protocolDoc;
    const void* m_protocolMesh = nullptr;
    QMetaObject::Connection m_meshNotice;
    QPointer<ProtocolTimeCoursePlotDlg> m_plotDlg;
    QPointer<QTimer> m_timer;
    bool m_intervalOptionsShown = true;
};
