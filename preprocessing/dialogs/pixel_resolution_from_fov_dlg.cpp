/*
 * Keeps the two pixel sizes in step with the two field-of-view boxes. An edit of X passes through
 * slotChangeFOVX into Y, whose slot calls setPixelSize for both axes. Y never writes back to X, so
 * a rectangular field of view is entered by editing X first and Y last.
 */
#include "preprocessing/dialogs/pixel_resolution_from_fov_dlg.h"

#include "preprocessing/preprocessing_values.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

PixelResolutionFromFOVDlg::PixelResolutionFromFOVDlg(QWidget* parent, const char* name, bool modal,
                                                     Qt::WindowFlags flags)
    : PixelResolutionFromFOVDlgBase(parent, name, modal, flags)
{
    // The ranges are set before the connections below, so a value moved by setRange runs no slot
    // while the form is still being built.
    m_FOVX->setRange(8, 1024);
    m_FOVY->setRange(8, 1024);
    adjustSize();
    setFixedSize(size());
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_FOVX, &QSpinBox::valueChanged, this, &PixelResolutionFromFOVDlg::slotChangeFOVX);
    connect(m_FOVY, &QSpinBox::valueChanged, this, &PixelResolutionFromFOVDlg::slotChangeFOVY);
}

// With both boxes at 200, changing X to 192 sets Y to 192, and Y's signal does the computing. If Y
// already holds the value, setValue would emit nothing, hence the direct call.
void PixelResolutionFromFOVDlg::slotChangeFOVX()
{
    if (m_FOVX->text().isEmpty())
        return;
    if (m_FOVY->value() != m_FOVX->value())
        m_FOVY->setValue(m_FOVX->value());   // runs slotChangeFOVY
    else
        setPixelSize();
}

void PixelResolutionFromFOVDlg::slotChangeFOVY()
{
    if (!m_FOVY->text().isEmpty())
        setPixelSize();
}

void PixelResolutionFromFOVDlg::setPixelSize()
{
    if (!m_FOVX->text().isEmpty())
        m_PixelSizeX->setText(pixelSizeText(m_FOVX->value(), m_MatrixSizeX->text().toInt()));
    if (!m_FOVY->text().isEmpty())
        m_PixelSizeY->setText(pixelSizeText(m_FOVY->value(), m_MatrixSizeY->text().toInt()));
}

void fillPixelResolutionFromFOVDlg(PixelResolutionFromFOVDlg& dlg, int resolutionX, int resolutionY, float sizeX,
                                   float sizeY, bool verified)
{
    const int fovX = verified ? fieldOfViewOf(resolutionX, sizeX) : 200;
    const int fovY = verified ? fieldOfViewOf(resolutionY, sizeY) : 200;
    const QSignalBlocker bx(dlg.m_FOVX);
    const QSignalBlocker by(dlg.m_FOVY);
    dlg.m_FOVX->setValue(fovX);
    dlg.m_FOVY->setValue(fovY);
    dlg.m_MatrixSizeX->setText(QString::number(resolutionX));
    dlg.m_MatrixSizeY->setText(QString::number(resolutionY));
    // Reads the boxes back instead of using fovX and fovY: a field of view outside 8 to 1024 is
    // clamped there, and the pixel size must match what is shown.
    dlg.m_PixelSizeX->setText(pixelSizeText(dlg.m_FOVX->value(), resolutionX));
    dlg.m_PixelSizeY->setText(pixelSizeText(dlg.m_FOVY->value(), resolutionY));
}
