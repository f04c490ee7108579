#pragma once

// The set-up window for mesh time courses (MTC runs, optionally each with an
// SSM file mapping its mesh onto a common one): the twin of
// EventRelatedAveragingDlg with a run table in place of the run list.
//
//   EventRelatedAveragingMTCDlg dlg(mainWindow);
//   dlg.m_GLView = view; dlg.m_Doc = view->document();
//   dlg.initDlg();
//   (void)runDialogOver(dlg, openGLViewOf(scene->glView));   // ends when the 3D view goes

#include "protocols/averaging_setup_dlg.h"
#include "ui_event_related_averaging_mtc_dlg.h"

class EventRelatedAveragingMTCDlg : public AveragingSetupDlg, public Ui::EventRelatedAveragingMTCDlg
{
    Q_OBJECT

public:
    explicit EventRelatedAveragingMTCDlg(QWidget* parent = nullptr);

    AveragingSurfaceView* m_GLView = nullptr;   // not owned; set by the opener
    bool m_IncludeSSM = true;

    void initDlg();
    bool tryFillingFilesFromGLM();
    void tryFillingFilesFromMeshData();

public slots:
    void addFuncFiles();
    void removeEntryFromRunList();
    void slotIncludeSSMFiles();

protected:
    QStringList runFiles() const override;
    QStringList runSsmFiles() const override;
    AvgDataKind runKind() const override { return AvgDataKind::MTC; }
    bool includesSSM() const override { return m_IncludeSSM; }
    AveragingSurfaceView* surfaceView() const override { return m_GLView; }
    QString noConditionMessage() const override;

private:
    bool loadProtocolOf(const QString& file, bool& linked);
    void setIncludeSSM(bool include);
    void appendRow(const QString& mtcFile, const QString& ssmFile);
    void fitColumns();
    QStringList column(int c) const;
};
