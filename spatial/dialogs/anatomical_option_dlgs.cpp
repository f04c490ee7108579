/*
 * Lets the user choose the settings of two resampling steps and keeps them in the dialogs for the
 * caller to read. The iso-voxel window evaluates its fields when asked, while the orientation
 * window gathers 90-degree turns in m_matrix and redraws the target picture after each one. The
 * document and the choice of volume must be set before initDisplay, which draws from them at once
 * and starts the timer that follows the mouse.
 */
#include "spatial/dialogs/anatomical_option_dlgs.h"

#include "document/cerebrix_zn_doc.h"
#include "spatial/dialogs/option_buttons.h"
#include "spatial/orientation_preview.h"
#include "spatial/spatial_transformation_options.h"
#include "foundation/feedback.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

// ---- Iso-voxel ----

IsoVoxelDlg::IsoVoxelDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : IsoVoxelDlgBase(parent, name, modal, flags)
{
    connectInterpolationButtons(this);
    connectCubeDimButtons(this);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Hidden before adjustSize, so the window shrinks to the groups that remain visible.
    V16GrpBx->hide();
    adjustSize();
    m_VoxelSizeX->setFocus();
}

namespace {

// The helpers get the whole set of buttons of a group, so a button added to the form must be
// listed here too.
void checkInterpolation(IsoVoxelDlg* d, QRadioButton* on)
{
    checkOnlyInGroup({d->m_TrilinearInterpolation, d->m_CubicSplineInterpolation, d->m_SincInterpolation}, on);
}

void checkCube(IsoVoxelDlg* d, QRadioButton* on)
{
    checkOnlyInGroup({d->CubeDim256Op, d->CubeDim384Op, d->CubeDim512Op, d->CubeDim1024Op}, on);
}

}   // namespace

void IsoVoxelDlg::clickedTrilinearInterpolation() { checkInterpolation(this, m_TrilinearInterpolation); }
void IsoVoxelDlg::clickedCubicSplineInterpolation() { checkInterpolation(this, m_CubicSplineInterpolation); }
void IsoVoxelDlg::clickedSincInterpolation() { checkInterpolation(this, m_SincInterpolation); }
void IsoVoxelDlg::clickedCubeDim256() { checkCube(this, CubeDim256Op); }
void IsoVoxelDlg::clickedCubeDim384() { checkCube(this, CubeDim384Op); }
void IsoVoxelDlg::clickedCubeDim512() { checkCube(this, CubeDim512Op); }
void IsoVoxelDlg::clickedCubeDim1024() { checkCube(this, CubeDim1024Op); }

std::optional<std::array<float, 3>> IsoVoxelDlg::scales()
{
    // The first three texts are the present sizes, the next three the target sizes. OK closes the
    // window without testing them, so a bad entry shows up only in this call and the caller must
    // handle the empty result.
    const auto s = isoVoxelScales({m_VoxelSizeX->text(), m_VoxelSizeY->text(), m_VoxelSizeZ->text()},
                                  {m_TargetVoxelSizeX->text(), m_TargetVoxelSizeY->text(),
                                   m_TargetVoxelSizeZ->text()});
    if (!s)
        showWarningMessageBox(QStringLiteral("ERROR: Each voxel size must be a number above 0."), this);
    return s;
}

int IsoVoxelDlg::framingCube() const
{
    return checkedCubeSize(this);
}

// ---- Turn to standard orientation ----

ToStandardOrientationDlg::ToStandardOrientationDlg(QWidget* parent, const char* name, bool modal,
                                                   Qt::WindowFlags flags)
    : ToStandardOrientationDlgBase(parent, name, modal, flags)
{
    using D = ToStandardOrientationDlg;
    connect(RotateXPlus90Btn, &QPushButton::clicked, this, &D::slotRotateXPlus90);
    connect(RotateXMinus90Btn, &QPushButton::clicked, this, &D::slotRotateXMinus90);
    connect(RotateYPlus90Btn, &QPushButton::clicked, this, &D::slotRotateYPlus90);
    connect(RotateYMinus90Btn, &QPushButton::clicked, this, &D::slotRotateYMinus90);
    connect(RotateZPlus90Btn, &QPushButton::clicked, this, &D::slotRotateZPlus90);
    connect(RotateZMinus90Btn, &QPushButton::clicked, this, &D::slotRotateZMinus90);
    connect(ClearBtn, &QPushButton::clicked, this, &D::slotClearMatrix);
    connectCubeDimButtons(this);
    connect(KeepOrigDimsOp, &QRadioButton::clicked, this, &D::clickedKeepOriginalDims);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    V16GrpBx->hide();
    adjustSize();
}

QImage ToStandardOrientationDlg::preview(const C3dMatrix& m) const
{
    // Without a document, or with too little voxel data for the dimensions, the renderer gets a
    // null volume with zero dimensions.
    if (!m_doc)
        return renderOrientationPreview(nullptr, 0, 0, 0, m);
    const int dimX = m_doc->dimX(), dimY = m_doc->dimY();
    // Widened before multiplying: 2048 x 2048 x 1024 voxels is 2^32, more than an int holds.
    const qint64 plane = qint64(dimX) * dimY;
    // The renderer receives a bare pointer, so the buffer must cover every slice first. The
    // secondary volume uses the same dimX and dimY and differs only in its slice count; when it is
    // absent or too short, the primary volume is shown instead.
    if (m_previewSecondary && !m_doc->SecondaryVMRData.empty() &&
        qint64(m_doc->SecondaryVMRData.size()) >= plane * m_doc->SecondaryDimZ)
        return renderOrientationPreview(m_doc->SecondaryVMRData.data(), dimX, dimY, m_doc->SecondaryDimZ, m);
    // The empty test matters when DimZ is 0, since 0 >= 0 would pass the size test.
    if (qint64(m_doc->VMRData.size()) >= plane * m_doc->DimZ && !m_doc->VMRData.empty())
        return renderOrientationPreview(m_doc->VMRData.data(), dimX, dimY, m_doc->DimZ, m);
    return renderOrientationPreview(nullptr, 0, 0, 0, m);
}

void ToStandardOrientationDlg::initDisplay()
{
    m_matrix.makeIdentity();
    // The source picture is drawn only here, with the identity matrix, so it keeps showing the
    // state before any turn.
    m_SourceSAGImage->setPixmap(QPixmap::fromImage(preview(m_matrix)));
    drawTarget();
    // A second call reuses the timer; a new one would add another timeout connection.
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &ToStandardOrientationDlg::timerTick);
    }
    m_timer->start(100);
}

void ToStandardOrientationDlg::drawTarget()
{
    // Starts from a fresh rendering each time, so an old axis mark or letter does not remain. The
    // fixed positions below are laid out for a picture of 128 x 128 pixels with its middle at 63.
    QImage image = preview(m_matrix);
    QPainter painter(&image);
    QFont font(QApplication::font().family(), 9);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int h = metrics.height(), w = metrics.horizontalAdvance(QLatin1Char('A'));
    painter.setPen(Qt::white);
    // drawText takes the baseline, so half the letter height is added to centre it: with h = 14
    // the baseline of "A" and "P" is at 70, and "P" starts at 111.
    painter.drawText(2, h / 2 + 63, QStringLiteral("A"));
    painter.drawText(125 - h, h / 2 + 63, QStringLiteral("P"));
    painter.drawText(63 - w / 2, int(h * 1.2), QStringLiteral("S"));
    painter.drawText(63 - w / 2, 125, QStringLiteral("I"));
    painter.setPen(Qt::yellow);
    switch (m_hovered) {
    // X runs across the picture between A and P, Y runs between S and I, and Z points out of the
    // picture and so appears as a dot.
    case Axis::X: painter.drawLine(0, 63, 127, 63); break;
    case Axis::Y: painter.drawLine(63, 0, 63, 127); break;
    case Axis::Z:
        painter.setBrush(Qt::yellow);
        painter.drawEllipse(60, 60, 6, 6);
        break;
    case Axis::None: break;
    }
    // Painting has to end before the image is converted to a pixmap.
    painter.end();
    m_targetPixmap = QPixmap::fromImage(image);
    m_TargetSAGImage->setPixmap(m_targetPixmap);
}

void ToStandardOrientationDlg::rotate(float ax, float ay, float az)
{
    // Turns the matrix in place, so the steps add up until slotClearMatrix resets it. Turns about
    // different axes do not commute, so the order of clicks matters.
    m_matrix.Rotate(ax, ay, az);
    drawTarget();
}

void ToStandardOrientationDlg::slotRotateXPlus90() { rotate(90.0f, 0.0f, 0.0f); }
void ToStandardOrientationDlg::slotRotateXMinus90() { rotate(-90.0f, 0.0f, 0.0f); }
void ToStandardOrientationDlg::slotRotateYPlus90() { rotate(0.0f, 90.0f, 0.0f); }
void ToStandardOrientationDlg::slotRotateYMinus90() { rotate(0.0f, -90.0f, 0.0f); }
void ToStandardOrientationDlg::slotRotateZPlus90() { rotate(0.0f, 0.0f, 90.0f); }
void ToStandardOrientationDlg::slotRotateZMinus90() { rotate(0.0f, 0.0f, -90.0f); }

void ToStandardOrientationDlg::slotClearMatrix()
{
    m_matrix.makeIdentity();
    drawTarget();
}

void ToStandardOrientationDlg::checkFraming(QRadioButton* on)
{
    // Keeping the original dimensions excludes the cubes, so all five buttons form one group here.
    checkOnlyInGroup({CubeDim256Op, CubeDim384Op, CubeDim512Op, CubeDim1024Op, KeepOrigDimsOp}, on);
}

void ToStandardOrientationDlg::clickedCubeDim256() { checkFraming(CubeDim256Op); }
void ToStandardOrientationDlg::clickedCubeDim384() { checkFraming(CubeDim384Op); }
void ToStandardOrientationDlg::clickedCubeDim512() { checkFraming(CubeDim512Op); }
void ToStandardOrientationDlg::clickedCubeDim1024() { checkFraming(CubeDim1024Op); }
void ToStandardOrientationDlg::clickedKeepOriginalDims() { checkFraming(KeepOrigDimsOp); }

int ToStandardOrientationDlg::framingChoice() const
{
    // Tested first, because with this button on no cube is checked and the cube query would fall
    // back to a size.
    return KeepOrigDimsOp->isChecked() ? -1 : checkedCubeSize(this);
}

void ToStandardOrientationDlg::timerTick()
{
    // Polls the buttons every 100 ms in place of handling enter and leave events. Both buttons of
    // an axis count as the same hover.
    Axis now = Axis::None;
    if (RotateXPlus90Btn->underMouse() || RotateXMinus90Btn->underMouse())
        now = Axis::X;
    else if (RotateYPlus90Btn->underMouse() || RotateYMinus90Btn->underMouse())
        now = Axis::Y;
    else if (RotateZPlus90Btn->underMouse() || RotateZMinus90Btn->underMouse())
        now = Axis::Z;
    // Avoids rendering the volume again ten times a second while the mouse rests.
    if (now == m_hovered)
        return;
    m_hovered = now;
    drawTarget();
}
