#pragma once
// Changes the data files of a diffusion project: the data prefix, the storage
// format (3 or 4; the conversion rewrites the data and the project file) and
// the protocol link. The prefix change and the conversion close the dialog.
//
//   DMRPropertiesOptionsDlg dlg(propertiesDlg);
//   dlg.bind(doc);   // presets the controls
//   if (runDialogOver(dlg, doc).holderGone) return;   // else the properties window refreshes

#include "ui_dmr_properties_options_dlg.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class CerebrixZnDoc;

// The document methods the actions call (tests replace them).
struct DMRProjectFileActions {
    std::function<bool(CerebrixZnDoc&, const QString&)> changeDWIPrefix;
    std::function<bool(CerebrixZnDoc&, int format)> convertStorageFormat;
};
DMRProjectFileActions documentDMRProjectFileActions();

class DMRPropertiesOptionsDlg : public QDialog, public Ui::DMRPropertiesOptionsDlg
{
    Q_OBJECT

public:
    explicit DMRPropertiesOptionsDlg(QWidget* parent = nullptr);

    QPointer<CerebrixZnDoc> doc;
    DMRProjectFileActions actions = documentDMRProjectFileActions();

    // Binds the document and presets the controls from it.
    void bind(CerebrixZnDoc* document);
    void updateProtocolInfo();

public slots:
    void changeDWIPrefix();
    void slotSelectPRTFile();
    void slotEditPRTFile();
    void slotDetachPRTFile();
    void slotConvertDWIStorageFormat();
};
