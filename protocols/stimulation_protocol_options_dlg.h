#pragma once

// Options of the protocol editor: display colours and pen sizes, shifting,
// the overlap check and three import buttons that close the dialog with the
// code of the import the editor then runs (10 TDAT, 11 session file, 13 RTP).
//
//   StimulationProtocolOptionsDlg options(editor);
//   options.protocolDlg = editor;
//   options.initDlgVars();
//   const DialogRun run = runDialogOver(options, editor);
//   if (run.holderGone) return;   // the protocol's window went
//   const int result = run.result;   // 0 cancel or shift, 1 OK, 10, 11, 13

#include "ui_stimulation_protocol_options_dlg.h"

#include <QColor>
#include <QDialog>
#include <QPointer>

class StimulationProtocolDlg;

class StimulationProtocolOptionsDlg : public QDialog, public Ui::StimulationProtocolOptionsDlg
{
    Q_OBJECT

public:
    explicit StimulationProtocolOptionsDlg(QWidget* parent = nullptr);

    QColor timeCourseColor;
    QColor referenceFunctionColor;
    QColor textLabelsColor;
    QColor backgroundColor;
    QPointer<StimulationProtocolDlg> protocolDlg;

public slots:
    void initDlgVars();
    void clickedOkBtn();
    void changedTimeCourseColor();
    void changedReferenceFunctionColor();
    void changedTextLabelsColor();
    void changedBackgroundColor();
    void checkProtocol();
    void shiftProtocol();
    void clickedImportRTP();
    void clickedImportTDAT();
    void clickedImportEXP();

private:
    void chooseColour(QColor& colour, QToolButton* button);
};
