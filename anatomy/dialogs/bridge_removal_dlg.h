#pragma once
// The "Bridge Removal" dialog: the presegmented volume, the source volume of
// the same head and the grey matter, white matter and threshold intensities
// of the cost function, with an estimate of the intensities from the two
// volumes. It starts nothing itself; its opener reads the values after GO.
//
//   if (auto request = openBridgeRemovalDlg(this, *doc))
//       launchBridgeRemoval(*doc, request->greyMatter.toInt(), ...);

#include "foundation/form_dialog_base.h"
#include "ui_bridge_removal_dlg_base.h"

#include <QString>

#include <optional>

class CerebrixZnDoc;

class BridgeRemovalDlgBase : public FormDialog<Ui::BridgeRemovalDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class BridgeRemovalDlg : public BridgeRemovalDlgBase
{
    Q_OBJECT

public:
    BridgeRemovalDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                     Qt::WindowFlags flags = Qt::WindowFlags());

    // Takes the bound document's file as the presegmented file.
    void init();

    CerebrixZnDoc* m_Doc = nullptr;
    QString m_PresegmentedFileName;
    QString m_SourceFileName;

protected slots:
    void slotSelectPresegmentedFile();
    void slotSelectSourceFile();
    void slotEstimateGreyAndWhiteMatterPeaks();

private:
    bool chooseVmr(QString& fileName, QLineEdit* field);
};

// What the dialog hands over after GO: the two files and the three texts.
struct BridgeRemovalRequest {
    QString presegmentedFile;
    QString sourceFile;
    QString greyMatter;
    QString whiteMatter;
    QString threshold;
};

// Runs a new dialog for the document modally; the values after GO, nothing after Cancel.
std::optional<BridgeRemovalRequest> openBridgeRemovalDlg(QWidget* parent, CerebrixZnDoc& doc);
