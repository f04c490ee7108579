#pragma once
// Name and colour of a new VOI: modal, created, run and deleted by the
// definition of one VOI. "OK" accepts, "Cancel" rejects.
//
//   DefineROIDlg dlg(mainWindow);
//   dlg.red = 10, dlg.green = 20, dlg.blue = 30;
//   dlg.showColour();
//   if (runDialogOver(dlg, doc).accepted()) use(dlg.m_NameOfROI->text(), dlg.red, dlg.green, dlg.blue);

#include "ui_define_roi_dlg.h"

#include <QColor>
#include <QDialog>


class DefineROIDlg : public QDialog, public Ui::DefineROIDlg
{
    Q_OBJECT

public:
    explicit DefineROIDlg(QWidget* parent = nullptr);

    int red = 255;
    int green = 50;
    int blue = 50;

    // Shows the colour on the colour button (22 x 14 pixels).
    void showColour();

public slots:
    void setVOIColor();
};
