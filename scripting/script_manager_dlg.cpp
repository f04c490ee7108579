/*
 * Keeps two line edits in step, turning a typed function name into one without blanks and deriving
 * the menu name from it, and lets the accept action decide whether the dialog may close.
 */
#include "scripting/script_manager_dlg.h"

#include "ui_script_manager_dlg.h"

ScriptManagerDlg::ScriptManagerDlg(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::ScriptManagerDlg>())
{
    m_ui->setupUi(this);
    connect(m_ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->AddScriptBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->m_ScriptName, &QLineEdit::textChanged, this, &ScriptManagerDlg::slotScriptNameChanged);
}

ScriptManagerDlg::~ScriptManagerDlg() = default;

void ScriptManagerDlg::accept()
{
    if (runAcceptAction())
        QDialog::accept();
}

QString ScriptManagerDlg::functionName() const
{
    return m_ui->m_ScriptName->text();
}

QString ScriptManagerDlg::menuName() const
{
    return m_ui->m_ScriptMenuName->text();
}

void ScriptManagerDlg::slotScriptNameChanged()
{
    QString name = m_ui->m_ScriptName->text();
    if (name.contains(u' ')) {
        name.replace(u' ', u'_');
        // Read before setText(), which moves the cursor to the end. One character replaces one, so
        // "a b" becomes "a_b" and the position still fits.
        const int cursor = m_ui->m_ScriptName->cursorPosition();
        m_ui->m_ScriptName->setText(name);  // runs this slot once more, without blanks
        m_ui->m_ScriptName->setCursorPosition(cursor);
        return;
    }
    m_ui->m_ScriptMenuName->setText(QString(name).replace(u'_', u' '));
}
