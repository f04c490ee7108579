#pragma once
// The header of the VTC linked to an anatomical document: TR, haemodynamic
// values, time segmentation and protocol can be changed; the data can be
// mirrored left-right and the VTC saved under another name. Mirror and
// protocol act on the document at once; the rest on Save.
//
//   runVTCPropertiesCommand(mainWindow, activeDocument);

#include "ui_vtc_properties_dlg.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class CerebrixZnDoc;

class VTCPropertiesDlg : public QDialog, public Ui::VTCPropertiesDlg
{
    Q_OBJECT

public:
    explicit VTCPropertiesDlg(QWidget* parent = nullptr);

    // Fills the fields from the document's linked VTC.
    void fillFromDocument(const CerebrixZnDoc& doc);
    // Copies TR, haemodynamic and segmentation values into the document;
    // false (nothing copied) when one of them is no number or TR is not above 0.
    [[nodiscard]] bool valuesToDocument(CerebrixZnDoc& doc, QString& why) const;

    QPointer<CerebrixZnDoc> document;
    QString saveAsFileName;   // chosen with "Save As", empty until then

public slots:
    void slotSaveVTCAs();
    void slotFlipXAxis();
    void slotBrowseProtocolFile();
    // Save: refuses values the VTC header cannot take.
    void accept() override;
};

// The VTC properties command: refuses a document that is not anatomical or
// has no linked VTC, runs the dialog and, after Save or Save As, writes the
// values back and the VTC out. True when a VTC was written.
bool runVTCPropertiesCommand(QWidget* parent, CerebrixZnDoc* doc);
