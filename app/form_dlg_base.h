#pragma once
// Base of the dialogs built on an older form class: constructed with parent,
// name, modal flag and window flags; languageChange() re-applies the form's
// texts (each dialog calls its form's retranslateUi). The object name is set
// only when one is given.
//
//   class TimedMessageBoxDlg : public FormDlgBase { void languageChange() override; ... };

#include <QDialog>
#include <QString>

class FormDlgBase : public QDialog
{
    Q_OBJECT

public:
    FormDlgBase(QWidget* parent, const QString& name, bool modal, Qt::WindowFlags flags);
    ~FormDlgBase() override;

    virtual void languageChange() = 0;
};
