/*
 * Moves plain values into and out of the widgets of the slice image conversion dialog. The
 * constructor fixes ranges and frame, one free function writes the preset, and the other packs the
 * answers into a struct that no longer needs the dialog.
 */
#include "preprocessing/dialogs/transform_amr_images_dlg.h"

#include "preprocessing/dialogs/filter_units.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

TransformAMRImagesDlg::TransformAMRImagesDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : TransformAMRImagesDlgBase(parent, name, modal, flags)
{
    // A QSpinBox clamps to its range, which by Qt's default ends at 99, so the range must be set
    // before 256 is filled in.
    for (QSpinBox* box : {m_OldWidth, m_OldHeight, m_NewWidth, m_NewHeight})
        box->setRange(2, 32000);
    // The size must be settled first, because the next line freezes whatever size() returns.
    adjustSize();
    setFixedSize(size());
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void fillTransformAMRImagesDlg(TransformAMRImagesDlg& dlg, int resolutionX, int resolutionY)
{
    dlg.m_OldWidth->setValue(resolutionX);
    dlg.m_OldHeight->setValue(resolutionY);
    dlg.m_NewWidth->setValue(256);
    dlg.m_NewHeight->setValue(256);
    dlg.m_InvertIntensities->setChecked(false);
    dlg.m_BilinearInterpolation->setChecked(true);
    dlg.m_InvertBackground->setChecked(false);
    dlg.m_BgndIntensityThreshold->setText(QStringLiteral("40"));
}

TransformAMRImagesValues transformAMRImagesValues(const TransformAMRImagesDlg& dlg)
{
    TransformAMRImagesValues v;
    v.newWidth = dlg.m_NewWidth->value();
    v.newHeight = dlg.m_NewHeight->value();
    v.invertIntensities = dlg.m_InvertIntensities->isChecked();
    v.invertBackground = dlg.m_InvertBackground->isChecked();
    v.bilinear = dlg.m_BilinearInterpolation->isChecked();
    v.backgroundThreshold = fieldFloat(dlg.m_BgndIntensityThreshold->text());
    return v;
}
