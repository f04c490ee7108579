/*
 * Lets the user choose how an inflated mesh is cut and prepared for flattening, and edit five
 * calcarine vertices in a nested dialog. Nothing is cut here: the caller presets the widgets, runs
 * the dialog and reads the choices back after it is accepted. The vertex count has to be set
 * before the options are opened, because it limits which typed vertices are kept.
 */
#include "surface/morphing/dialogs/auto_cut_unfold_dlg.h"

#include "foundation/feedback.h"
#include "surface/morphing/morphing_form_values.h"
#include "foundation/dialog_watch.h"

CalcarineCutDlg::CalcarineCutDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CalcarineCutDlgBase(parent, name, modal, flags)
{
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

AutoCutUnfoldDlg::AutoCutUnfoldDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : AutoCutUnfoldDlgBase(parent, name, modal, flags)
{
    connect(ApplyBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_AutoCut, &QCheckBox::clicked, this, &AutoCutUnfoldDlg::clickedAutoCut);
    connect(AutomaticUnfoldingOp, &QRadioButton::clicked, this, &AutoCutUnfoldDlg::enableAutomaticUnfolding);
    connect(ManualUnfoldingOp, &QRadioButton::clicked, this, &AutoCutUnfoldDlg::enableManualUnfolding);
    connect(CalcarineCutOptionsBtn, &QPushButton::clicked, this, &AutoCutUnfoldDlg::callCalcarineCutOptionsDlg);
}

// clicked arrives after the box has changed, so isChecked() is already the new state. The
// setChecked calls that follow emit no clicked signal and so do not come back into these slots.
void AutoCutUnfoldDlg::clickedAutoCut()
{
    if (m_AutoCut->isChecked())
        enableAutomaticUnfolding();
    else
        enableManualUnfolding();
}

void AutoCutUnfoldDlg::enableAutomaticUnfolding()
{
    AutomaticUnfoldingOp->setChecked(true);
    ManualUnfoldingOp->setChecked(false);
}

// Both buttons are set explicitly, so the result is the same whether or not they form an exclusive
// group.
void AutoCutUnfoldDlg::enableManualUnfolding()
{
    AutomaticUnfoldingOp->setChecked(false);
    ManualUnfoldingOp->setChecked(true);
}

// Works on the text of the nested dialog, so cancelling leaves m_Calcarine as it was.
void AutoCutUnfoldDlg::callCalcarineCutOptionsDlg()
{
    CalcarineCutDlg dlg(this, "CalcarineCutDlg", true);
    QLineEdit* const edits[5] = {dlg.Vertex1Edit, dlg.Vertex2Edit, dlg.Vertex3Edit, dlg.Vertex4Edit, dlg.Vertex5Edit};
    for (int k = 0; k < 5; ++k)
        edits[k]->setText(QString::number(m_Calcarine[size_t(k)]));
    dlg.OkBtn->setFocus();
    if (!runDialogOver(dlg, this).accepted())
        return;
    QStringList refused;
    for (int k = 0; k < 5; ++k) {
        int v = leadingInteger(edits[k]->text());
        // -1 passes as an unused entry. With 1000 vertices, 999 is kept, while 1000 and -2 are
        // listed as refused and stored as -1.
        if (v < -1 || v >= m_VertexCount) {
            // Not a vertex of the mesh: left out of the cut like an unused entry.
            refused << QStringLiteral("Vertex %1: %2").arg(k + 1).arg(v);
            v = -1;
        }
        m_Calcarine[size_t(k)] = v;
    }
    if (!refused.isEmpty())
        showWarningMessageBox(QStringLiteral("These calcarine vertices are not vertices of the mesh (0 to %1) and are "
                                             "not used:\n\n%2")
                                  .arg(m_VertexCount - 1)
                                  .arg(refused.join(QLatin1Char('\n'))),
                              this);
}
