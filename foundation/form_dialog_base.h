#pragma once
// Base of the dialogs built the older way: made with a parent, an object name
// (kept only when given), a modal flag and window flags, with languageChange()
// applying the form's texts again. A form base derives from it and from its
// generated form, and applies the form's texts in retranslateForm().
//
//   class XxxDlgBase : public FormDialogBase, public Ui::XxxDlgBase {
//       XxxDlgBase(QWidget* p, const char* name, bool modal, Qt::WindowFlags f)
//           : FormDialogBase(p, modal, f) { setupUi(this); applyObjectName(name); }
//       void retranslateForm() override { retranslateUi(this); }
//   };

#include <QDialog>
#include <QSignalBlocker>

class FormDialogBase : public QDialog
{
    Q_OBJECT

public:
    FormDialogBase(QWidget* parent, bool modal, Qt::WindowFlags flags);

public slots:
    virtual void languageChange();

protected:
    // Sets the object name when one is given (after setupUi, which sets the form's).
    void applyObjectName(const char* name);
    void applyObjectName(const QString& name);
    virtual void retranslateForm() {}
};

// A form base over a generated form: FormDialog<Ui::XxxDlgBase> builds the
// form in its constructor and applies its texts on languageChange().
//
//   class XxxDlgBase : public FormDialog<Ui::XxxDlgBase> {
//       Q_OBJECT
//   public:
//       using FormDialog::FormDialog;
//   };
template <class Form>
class FormDialog : public FormDialogBase, public Form
{
public:
    explicit FormDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                        Qt::WindowFlags flags = Qt::WindowFlags())
        : FormDialogBase(parent, modal, flags)
    {
        this->setupUi(this);
        applyObjectName(name);
    }

protected:
    void retranslateForm() override { this->retranslateUi(this); }
};

// Sets a paired control (slider or spin box) to a value without its change
// signal, so two controls that follow each other do not echo.
template <class Control>
void setValueSilently(Control* control, int value)
{
    const QSignalBlocker block(control);
    control->setValue(value);
}
