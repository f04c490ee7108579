#pragma once
// The false-discovery-rate choice: on or off, q, the constant c(V) and, for
// anatomical documents, the resolution the p values are taken at. The
// dialog only shows the choice; its openers fill it from the document and
// write it back on OK.
//
//   if (callFDRDlgFor(this, doc)) ...   // doc's four FDR settings were written back

#include "ui_fdr_dlg.h"

#include <QDialog>

class CerebrixZnDoc;
struct GLMState;

// The four FDR settings of a document.
struct FdrChoice {
    bool enabled = true;
    bool independent = true;                 // c(V) = 1
    float q = 0.05f;
    bool useTimeCourseResolution = true;     // VMR only
};

FdrChoice fdrChoiceOf(const GLMState& state);
void storeFdrChoice(GLMState& state, const FdrChoice& choice);

class FDRDlg : public QDialog, public Ui::FDRDlg
{
    Q_OBJECT

public:
    explicit FDRDlg(QWidget* parent = nullptr);

    CerebrixZnDoc* doc = nullptr;   // not read by the dialog
};

// Fills the dialog; the VMR options are hidden (and the dialog shrunk) unless vmr.
void fillFDRDlg(FDRDlg& dlg, const FdrChoice& choice, bool vmr);
// The choice the dialog shows (q stored with the box's three decimals).
FdrChoice readFDRDlg(const FDRDlg& dlg);

// The opening protocol of the option dialogs: fill from doc, run modally,
// write all four settings back on OK. True when accepted.
bool callFDRDlgFor(QWidget* parent, CerebrixZnDoc* doc);
