/*
 * Fills a list with names, lets the buttons move the current entry by one row, and reads the order
 * back from the list itself. No second copy of the order is kept.
 */
#include "scripting/scripts_reorder_dlg.h"

#include "ui_scripts_reorder_dlg.h"

ScriptsReorderDlg::ScriptsReorderDlg(QWidget* parent, const QStringList& scriptNames)
    : QDialog(parent), m_ui(std::make_unique<Ui::ScriptsReorderDlg>())
{
    m_ui->setupUi(this);
    m_ui->ScriptsListWdg->addItems(scriptNames);
    connect(m_ui->OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->OneUpBtn, &QToolButton::clicked, this, &ScriptsReorderDlg::moveScriptOneUp);
    connect(m_ui->OneDownBtn, &QToolButton::clicked, this, &ScriptsReorderDlg::moveScriptOneDown);
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
ScriptsReorderDlg::~ScriptsReorderDlg() = default;

QListWidget* ScriptsReorderDlg::scriptsList() const
{
    return m_ui->ScriptsListWdg;
}

QStringList ScriptsReorderDlg::order() const
{
    QStringList names;
    for (int i = 0; i < m_ui->ScriptsListWdg->count(); ++i)
        names.append(m_ui->ScriptsListWdg->item(i)->text());
    return names;
}

void ScriptsReorderDlg::moveScriptOneUp()
{
    moveCurrent(-1);
}

void ScriptsReorderDlg::moveScriptOneDown()
{
    moveCurrent(1);
}

void ScriptsReorderDlg::moveCurrent(int step)
{
    QListWidget* list = m_ui->ScriptsListWdg;
    const int row = list->currentRow();
    const int target = row + step;
    // Without a current entry the row is -1.
    if (row < 0 || target < 0 || target >= list->count())
        return;
    // takeItem() hands over the item, so it must be inserted again. Moving B down in A, B, C
    // leaves A, C and inserts at 2: A, C, B.
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(target, item);
    list->setCurrentRow(target);
}
