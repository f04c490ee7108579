#pragma once
// The auto cutting and flattening preparation dialog with its calcarine
// vertex list; the caller presets the options and, on "Apply", cuts.
//
//   AutoCutUnfoldDlg dlg(parent, nullptr, true);
//   dlg.setCalcarineVertices(edit.pickHistory);
//   if (runDialogOver(dlg, parent).accepted() && !dialogLetGoOfView(&dlg)) ... dlg.calcarineVertices() ...

#include "foundation/form_dialog_base.h"
#include "ui_auto_cut_unfold_dlg_base.h"
#include "ui_calcarine_cut_dlg_base.h"

#include <array>

class CalcarineCutDlgBase : public FormDialog<Ui::CalcarineCutDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
};

class CalcarineCutDlg : public CalcarineCutDlgBase
{
    Q_OBJECT
public:
    CalcarineCutDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                    Qt::WindowFlags flags = Qt::WindowFlags());
};

class AutoCutUnfoldDlgBase : public FormDialog<Ui::AutoCutUnfoldDlgBase>
{
    Q_OBJECT
public:
    using FormDialog::FormDialog;
};

class AutoCutUnfoldDlg : public AutoCutUnfoldDlgBase
{
    Q_OBJECT
public:
    AutoCutUnfoldDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                     Qt::WindowFlags flags = Qt::WindowFlags());
    // The five calcarine vertices (-1 unused) that "Options..." shows and edits.
    void setCalcarineVertices(const std::array<int, 5>& v) { m_Calcarine = v; }
    const std::array<int, 5>& calcarineVertices() const { return m_Calcarine; }
    // Typed vertices outside 0 .. count - 1 are not used (-1).
    void setVertexCount(int count) { m_VertexCount = count; }

public slots:
    void clickedAutoCut();
    void enableAutomaticUnfolding();
    void enableManualUnfolding();
    void callCalcarineCutOptionsDlg();

private:
    std::array<int, 5> m_Calcarine{-1, -1, -1, -1, -1};
    int m_VertexCount = 0;
};
