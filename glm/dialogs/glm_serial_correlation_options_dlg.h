#pragma once
// Serial correlations, residuals and the across-VTC design of a single-study
// GLM: AR(1) removal and maps, saving of residuals, and the VTC files that
// serve as predictors. The options dialog's "Residuals..." button runs it.
//
//   GLMSerialCorrelationOptionsDlg dlg(this, "GLMSerialCorrelationOptionsDlg", true);
//   dlg.setVTCFiles(doc->referencedVTCFiles);
//   if (runDialogOver(dlg, this).accepted()) doc->referencedVTCFiles = dlg.vtcFiles();

#include "foundation/form_dialog_base.h"
#include "ui_glm_serial_correlation_options_dlg_base.h"

#include <QStringList>

class GLMSerialCorrelationOptionsDlgBase : public FormDialog<Ui::GLMSerialCorrelationOptionsDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class GLMSerialCorrelationOptionsDlg : public GLMSerialCorrelationOptionsDlgBase
{
    Q_OBJECT

public:
    explicit GLMSerialCorrelationOptionsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                            Qt::WindowFlags flags = Qt::WindowFlags());

    // The list box's full paths, in list order.
    QStringList vtcFiles() const;
    void setVTCFiles(const QStringList& files);

public slots:
    void clickedRemoveAR1();
    void addVTCs();
    void clearVTCList();
};
