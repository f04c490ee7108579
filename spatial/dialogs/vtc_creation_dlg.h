#pragma once
// The set-up of a VTC (from an FMR), VDW (from a DMR) or VOI (from an ROI
// file) creation: the source, the alignment, AC-PC and Talairach files found
// beside it or chosen by hand, the result name, and the creation options.
// The dialogs compute nothing; their openers copy the values into the
// document's creation settings and start the creation.
//
//   CreateVTCDlg dlg(this, "CreateVTCDlg", true);
//   dlg.document = doc;
//   const DialogWatch watch(doc);   // the dialog closes with the document
//   if (runDialogOver(dlg, watch).accepted()) { takeVtcCreationSettings(dlg, *doc, VtcResultKind::VTC); ... }

#include "foundation/accept_action.h"
#include "foundation/form_dialog_base.h"
#include "spatial/vtc_autofill.h"
#include "ui_create_vtc_dlg.h"
#include "ui_create_vtc_options_dlg.h"

#include <QPointer>

#include <functional>

class CerebrixZnDoc;
class QLineEdit;

class CreateVTCOptionsDlg : public FormDialog<Ui::CreateVTCOptionsDlg>
{
    Q_OBJECT

public:
    explicit CreateVTCOptionsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                 Qt::WindowFlags flags = Qt::WindowFlags());

    bool vdwMode = false;   // no warning for 1x1x1

public slots:
    void slotResolution1x1x1();
    void slotResolution2x2x2();
    void slotResolution3x3x3();
    void slotFuncValueThreshold();
    void slotUseFixBoundingBox();
    void slotShowTALBox();
    void slotSetStandardTalBox();
    void slotSetExtendedCerebellumTalBox();

private:
    void checkResolution(QRadioButton* on);
    void enableBoxFields(bool on);
};

class CreateVTCDlg : public FormDialog<Ui::CreateVTCDlg>, public AcceptAction
{
    Q_OBJECT

public:
    explicit CreateVTCDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                          Qt::WindowFlags flags = Qt::WindowFlags());
    // GO closes the dialog only once the accept action (the creation) succeeded.
    void accept() override;

    QPointer<CerebrixZnDoc> document;   // anatomical document (the functional one in VOI mode); none once gone
    bool voiMode = false;
    bool vdwMode = false;
    QString roiFileName;                 // VOI mode: the functional document's ROI file

    QString sourceFileName;
    QString iaTRFFileName;
    QString faTRFFileName;
    QString acpcTRFFileName;
    QString talFileName;
    QString resultFileName;              // its folder and, shown in the result field, its file part
    QString foundIATRFFileName;
    QString foundFATRFFileName;
    QString foundACPCTRFFileName;
    QString foundTALFileName;

    int resolution = 3;
    int boxXStart = 59, boxXEnd = 197;
    int boxYStart = 57, boxYEnd = 231;
    int boxZStart = 52, boxZEnd = 172;
    int interpolationMethod = 1;         // 0 nearest neighbour, 1 trilinear, 2 sinc
    int sincRadius = 3;
    float intensityThreshold = 100.0f;
    bool useIntensityThreshold = true;
    bool useFixedBoundingBox = false;
    bool useExtendedTALBox = false;

    VtcResultKind kind() const;
    // The file the creation writes, from the proposal and the edited result field.
    QString targetFileName() const;

    // The options dialog preset from the members, and the members taken back from it.
    void presetOptionsDlg(CreateVTCOptionsDlg& dlg) const;
    void takeOptions(const CreateVTCOptionsDlg& dlg);

public slots:
    void slotBrowseFMRFile();
    void slotBrowseFMR2VMRTRFFile();
    void slotBrowseFMR2VMRFineTuningTRFFile();
    void slotBrowseACPCTRFFile();
    void slotBrowseTALFile();
    void autoFillFileNames();
    void resetEntries();
    void checkForAutoFill();
    void clickedAutoFillToVMR();
    void clickedAutoFillToACPC();
    void clickedmAutoFillToTAL();
    void slotInvokeOptionsDlg();

private:
    enum class TrfRole { Initial, FineTuning, ACPC };
    void browseTrf(TrfRole role);
    bool acceptTrfType(const QString& file, TrfRole role);
    void setResult(const QString& name);
    void showFile(QLineEdit* field, const QString& file);
    QString base() const;
    void checkAutoFillOnly(QRadioButton* on);
};

// What the VTC and VDW commands run after the settings are copied; tests put
// a recorder here. The default calls CerebrixZnDoc::createVTC(false, vdw).
using VtcCreationRunner = std::function<bool(CerebrixZnDoc& doc, bool vdw)>;
VtcCreationRunner setVtcCreationRunner(VtcCreationRunner runner);   // returns the previous one
bool runVtcCreation(CerebrixZnDoc& doc, bool vdw);

// The VDW creation's presets: sinc, 2x2x2, no threshold, and its titles.
void prepareVdwCreationDlg(CreateVTCDlg& dlg);

// Copies an accepted VTC or VDW creation dialog into the document's creation
// settings (a VDW keeps the document's sinc radius) and returns the target.
QString takeVtcCreationSettings(const CreateVTCDlg& dlg, CerebrixZnDoc& doc);

// Runs the VTC or VDW creation dialog for an anatomical document and, after OK
// and the overwrite question, the creation. False when nothing was created.
bool runVtcCreationCommand(QWidget* parent, CerebrixZnDoc& doc, bool vdw);
