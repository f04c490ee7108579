/*
 * Keeps the colour in three public ints that the chooser starts from and writes back, so that the
 * swatch, the next choice and the caller work from the same values.
 */
#include "roi/define_roi_dlg.h"

#include "foundation/color_chooser.h"

#include <QPixmap>

DefineROIDlg::DefineROIDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setObjectName(QStringLiteral("DefineROIDlg"));
    setModal(true);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(VOIColorBtn, &QToolButton::clicked, this, &DefineROIDlg::setVOIColor);
}

void DefineROIDlg::showColour()
{
    showColorSwatch(VOIColorBtn, QColor(red, green, blue));
}

void DefineROIDlg::setVOIColor()
{
    const QColor chosen = chooseColor(this, QColor(red, green, blue));
    // An invalid colour leaves the members and the swatch as they were.
    if (!chosen.isValid())
        return;
    red = chosen.red();
    green = chosen.green();
    blue = chosen.blue();
    showColour();
}
