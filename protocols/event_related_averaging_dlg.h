#pragma once

// The modal set-up window of an event-related average over FMR runs (of a
// functional document) or VTC runs (of an anatomical one): runs, the
// conditions of their protocols, the averaging options, the expected
// response plot, and "Create AVG", which writes the AVG file.
//
//   EventRelatedAveragingDlg dlg(mainWindow);
//   dlg.m_Doc = doc;
//   dlg.initDlg();
//   (void)runDialogOver(dlg, doc);   // ends when doc goes with its window

#include "protocols/averaging_setup_dlg.h"
#include "ui_event_related_averaging_dlg.h"

class EventRelatedAveragingDlg : public AveragingSetupDlg, public Ui::EventRelatedAveragingDlg
{
    Q_OBJECT

public:
    explicit EventRelatedAveragingDlg(QWidget* parent = nullptr);

    void initDlg();
    bool tryFillingFilesFromGLM();
    void tryFillingFilesFromFuncData();

public slots:
    void addFuncFiles();
    void removeEntryFromRunList();

protected:
    QStringList runFiles() const override;
    AvgDataKind runKind() const override;
    QString noConditionMessage() const override;

private:
    // Probes a run and loads its protocol; false without a usable one.
    bool loadProtocolOf(const QString& file, AvgDataKind kind, bool& linked);
};
