/*
 * Shows the scene's 16 group-alignment parameters as a 4 x 4 table and writes edited cells back.
 * The values live in the scene's AlignmentState; the dialog holds only their text. Loading goes
 * from file to state to table, and saving from table to state to file.
 */
#include "surface/alignment/dialogs/cb_group_align_parameters_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/alignment_state.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QTableWidgetItem>

namespace {
const QString kGapFilter = QStringLiteral("Group alignment parameter files (*.gap)");
}

// The table is not filled here, since m_View is still null; the caller sets it and then calls
// updateTable.
CbGroupAlignParametersDlg::CbGroupAlignParametersDlg(QWidget* parent, const char* name, bool modal,
                                                     Qt::WindowFlags flags)
    : CbGroupAlignParametersDlgBase(parent, name, modal, flags)
{
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(LoadBtn, &QPushButton::clicked, this, &CbGroupAlignParametersDlg::loadGroupAlignParameters);
    connect(SaveBtn, &QPushButton::clicked, this, &CbGroupAlignParametersDlg::saveGroupAlignParameters);
}

void CbGroupAlignParametersDlg::updateTable()
{
    if (!m_View)
        return;
    const GroupAlignParameters& p = alignmentStateOf(m_View->scene()).groupAlignParameters;
    // Entries lie row by row, so row 2, column 1 shows entry 4 * 2 + 1 = 9. setItem takes
    // ownership of the new item and deletes the one it replaces. Text has six significant digits,
    // so copying back can round a value.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            GroupAlignParameterTable->setItem(
                r, c, new QTableWidgetItem(QString::number(double(p[size_t(4 * r + c)]), 'g', 6)));
}

void CbGroupAlignParametersDlg::copyFromTable()
{
    if (!m_View)
        return;
    GroupAlignParameters& p = alignmentStateOf(m_View->scene()).groupAlignParameters;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const QTableWidgetItem* item = GroupAlignParameterTable->item(r, c);
            p[size_t(4 * r + c)] = item ? item->text().toFloat() : 0.0f;  // not a number gives 0
        }
}

void CbGroupAlignParametersDlg::loadGroupAlignParameters()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Open GAP File"), getCurrentDir(), kGapFilter);
    if (name.isEmpty() || !m_View)
        return;
    m_View->loadGroupAlignParameters(name);
    updateTable();
}

void CbGroupAlignParametersDlg::saveGroupAlignParameters()
{
    QString name = chooseSaveFileName(this, QStringLiteral("Save GAP File"), getCurrentDir(), kGapFilter);
    if (name.isEmpty() || !m_View)
        return;
    // Another ending is kept and extended: "run.txt" becomes "run.txt.gap".
    if (getExtension(name) != QLatin1String("gap"))
        name += QStringLiteral(".gap");
    // The view is given only a name, so the cells must be in the state before it writes. These
    // edits stay there even when the dialog is cancelled afterwards.
    copyFromTable();
    m_View->saveGroupAlignParameters(name);
}
