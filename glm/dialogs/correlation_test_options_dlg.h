#pragma once
// Options of the linear correlation: the haemodynamic model of the reference
// (two-gamma, Boynton or a shift), the mask restriction and the intensity
// threshold. The reference editor fills it from its values and reads it back.
//
//   CorrelationTestOptionsDlg dlg(editor);
//   dlg.load(values);
//   if (runDialogOver(dlg, editor).accepted()) dlg.readInto(values);

#include "glm/dialogs/correlation_test_dlg.h"
#include "ui_correlation_test_options_dlg.h"

#include <QDialog>

class CorrelationTestOptionsDlg : public QDialog, public Ui::CorrelationTestOptionsDlg
{
    Q_OBJECT

public:
    explicit CorrelationTestOptionsDlg(QWidget* parent = nullptr);

    void load(const ReferenceOptionsValues& v);
    // Everything but the TR, which is shown only.
    void readInto(ReferenceOptionsValues& v) const;

public slots:
    // Refuses a dispersion that is not above 0 (the dialog stays open).
    void accept() override;
};

// The hook of the reference editor's Options button: true after OK.
bool runCorrelationTestOptions(QWidget* parent, ReferenceOptionsValues& v);
