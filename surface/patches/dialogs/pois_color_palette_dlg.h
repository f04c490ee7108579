#pragma once
// Colours the patches of the current mesh from a small palette: a palette
// index per patch, the palette's colours, PPL files to keep both, and
// "Set Palette Colors" to apply them (OK and Cancel only close).
//
//   POIsColorPaletteDlg dlg(mainWindow);
//   dlg.m_View = host;          // the patch window's view host
//   dlg.fillPOIsColorsTable();
//   const DialogWatch watch(viewOfHost(host));   // it closes with the view
//   (void)runDialogOver(dlg, watch);

#include "ui_pois_color_palette_dlg.h"

#include <QDialog>
#include <QPointer>

class PatchWindowHost;
struct PoiPalette;

class POIsColorPaletteDlg : public QDialog, public Ui::POIsColorPaletteDlg
{
    Q_OBJECT

public:
    explicit POIsColorPaletteDlg(QWidget* parent = nullptr);

    QPointer<PatchWindowHost> m_View;

    void fillPOIsColorsTable();

public slots:
    void changedNrOfPaletteEntries();
    void loadColorPalette();
    void saveColorPalette();
    void setColorPalette();

private:
    // The tables as a palette; false (with the row named) for a cell that holds no number.
    bool tablesToPalette(PoiPalette& out, QString& why) const;
};
