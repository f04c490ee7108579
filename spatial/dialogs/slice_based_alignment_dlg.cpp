#include "spatial/dialogs/slice_based_alignment_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QFileInfo>
#include <QSignalBlocker>
#include <QTimer>

#include <new>

namespace {

const QString kSbtFilter = QStringLiteral("Slice-based spatial transformation files (*.sbt)");

QString withSbtExtension(const QString& name)
{
    return QFileInfo(name).suffix().toLower() == QLatin1String("sbt") ? name : name + QStringLiteral(".sbt");
}

}   // namespace

SliceBasedAlignmentDlg::SliceBasedAlignmentDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(this);
    if (name)
        setObjectName(QLatin1String(name));
    setModal(modal);
    // Opens with room for a 512 x 512 picture and can shrink to 256 x 256.
    adjustSize();
    m_SlicePlot->setMinimumSize(512, 512);
    adjustSize();
    m_SlicePlot->setMinimumSize(256, 256);

    m_toggleTimer = new QTimer(this);
    connect(m_toggleTimer, &QTimer::timeout, this, &SliceBasedAlignmentDlg::slotToggleSlicesTimerTick);

    using D = SliceBasedAlignmentDlg;
    connect(SliceSpBx, &QSpinBox::valueChanged, this, &D::slotShowSlice);
    for (QCheckBox* box : {ShowCurrentSliceOp, ShowSliceBeforeOp, ShowSliceBehindOp, Show2ndVMRSliceOp})
        connect(box, &QCheckBox::clicked, this, &D::slotShowSlice);
    connect(TranslationXDSpBx, &QDoubleSpinBox::valueChanged, this, &D::slotTranslationXChanged);
    connect(TranslationYDSpBx, &QDoubleSpinBox::valueChanged, this, &D::slotTranslationYChanged);
    connect(AngleDSpBx, &QDoubleSpinBox::valueChanged, this, &D::slotAngleChanged);
    const std::pair<QDoubleSpinBox*, void (D::*)(double)> vmr2[] = {
        {TranslationXVMR2DSpBx, &D::slotVMR2TranslationXChanged}, {TranslationYVMR2DSpBx, &D::slotVMR2TranslationYChanged},
        {TranslationZVMR2DSpBx, &D::slotVMR2TranslationZChanged}, {RotationXVMR2DSpBx, &D::slotVMR2RotationXChanged},
        {RotationYVMR2DSpBx, &D::slotVMR2RotationYChanged},       {RotationZVMR2DSpBx, &D::slotVMR2RotationZChanged},
        {ScaleXVMR2DSpBx, &D::slotVMR2ScaleXChanged},             {ScaleYVMR2DSpBx, &D::slotVMR2ScaleYChanged},
        {ScaleZVMR2DSpBx, &D::slotVMR2ScaleZChanged},
    };
    for (const auto& [box, slot] : vmr2)
        connect(box, &QDoubleSpinBox::valueChanged, this, slot);
    connect(ToggleSliceBeforeOp, &QRadioButton::clicked, this, &D::slotSliceBeforeToggleTimer);
    connect(ToggleSliceBehindOp, &QRadioButton::clicked, this, &D::slotSliceBehindToggleTimer);
    connect(ToggleVMR2Op, &QRadioButton::clicked, this, &D::slotSliceVMR2ToggleTimer);
    connect(LoadSBTBtn, &QPushButton::clicked, this, &D::slotLoadSliceBasedParameters);
    connect(SaveSBTBtn, &QPushButton::clicked, this, &D::slotSaveSliceBasedParameters);
    connect(ApplyToVMRBtn, &QPushButton::clicked, this, &D::slotApplyToVMR);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

SliceBasedAlignmentDlg::~SliceBasedAlignmentDlg()
{
    m_toggleTimer->stop();
}

void SliceBasedAlignmentDlg::init()
{
    if (m_doc)
        SliceSpBx->setRange(1, std::max(1, m_doc->DimZ));
}

bool SliceBasedAlignmentDlg::toggleTimerActive() const
{
    return m_toggleTimer->isActive();
}

AlignedVolume SliceBasedAlignmentDlg::primary() const
{
    AlignedVolume v;
    if (m_doc && !m_doc->VMRData.empty() &&
        qint64(m_doc->VMRData.size()) >= qint64(m_doc->dimX()) * m_doc->dimY() * m_doc->DimZ) {
        v.data = m_doc->VMRData.data();
        v.dimX = m_doc->dimX();
        v.dimY = m_doc->dimY();
        v.dimZ = m_doc->DimZ;
    }
    return v;
}

AlignedVolume SliceBasedAlignmentDlg::secondary() const
{
    AlignedVolume v;
    if (m_doc && !m_doc->SecondaryVMRData.empty() &&
        qint64(m_doc->SecondaryVMRData.size()) >= qint64(m_doc->dimX()) * m_doc->dimY() * m_doc->SecondaryDimZ) {
        v.data = m_doc->SecondaryVMRData.data();
        v.dimX = m_doc->dimX();
        v.dimY = m_doc->dimY();
        v.dimZ = m_doc->SecondaryDimZ;
    }
    return v;
}

VoxelColour SliceBasedAlignmentDlg::viewColour() const
{
    auto* view = m_doc ? qobject_cast<CerebrixZnView*>(m_doc->getCerebrixView()) : nullptr;
    if (!view)
        return {};
    return [view](int value, int& r, int& g, int& b) { view->getVMRColor(value, r, g, b, false); };
}

SliceAlignmentRecord* SliceBasedAlignmentDlg::currentRecord()
{
    if (!m_doc)
        return nullptr;
    const int s = SliceSpBx->value() - 1;
    if (s < 0 || s >= int(m_doc->SliceBasedParameters.size()))
        return nullptr;
    return &m_doc->SliceBasedParameters[size_t(s)];
}

void SliceBasedAlignmentDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    showSlice(0, false);
}

void SliceBasedAlignmentDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    presentPixmap();
}

void SliceBasedAlignmentDlg::presentPixmap()
{
    if (m_slicePixmap.isNull())
        return;
    const QSize target = m_SlicePlot->contentsRect().size();
    m_SlicePlot->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_SlicePlot->setPixmap(target == m_slicePixmap.size() || target.isEmpty()
                               ? m_slicePixmap
                               : m_slicePixmap.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void SliceBasedAlignmentDlg::showSlice(int offset, bool raw)
{
    if (!m_doc)
        return;
    if (Show2ndVMRSliceOp->isChecked() && secondary().data) {
        showVMR2Slice();
        return;
    }
    const AlignedVolume v = primary();
    const int s = SliceSpBx->value() - 1;
    if (!v.data || s >= v.dimZ || m_doc->SliceBasedParameters.empty()) {
        SliceFileNameEd->clear();
        createEmptySliceBasedParameters();
        return;
    }
    const auto& records = m_doc->SliceBasedParameters;
    const auto placement = [&](int k) {
        return k >= 0 && k < int(records.size()) ? records[size_t(k)] : SliceAlignmentRecord{};
    };
    const VoxelColour colour = raw ? VoxelColour{} : viewColour();
    QImage image(v.dimX, v.dimY, QImage::Format_RGB32);
    image.fill(Qt::black);
    if (offset == 0 && ShowSliceBehindOp->isChecked() && s >= 1)
        drawAlignedSliceLayer(image, v, s - 1, placement(s - 1), SliceLayer::Behind, colour);
    if (offset == 0 && ShowSliceBeforeOp->isChecked() && s < v.dimZ - 1)
        drawAlignedSliceLayer(image, v, s + 1, placement(s + 1), SliceLayer::Before, colour);
    if (ShowCurrentSliceOp->isChecked()) {
        // Shown, not written back: the boxes hold one decimal, the records more.
        const SliceAlignmentRecord own = placement(s);
        {
            const QSignalBlocker bx(TranslationXDSpBx), by(TranslationYDSpBx), ba(AngleDSpBx);
            TranslationXDSpBx->setValue(own.translationX);
            TranslationYDSpBx->setValue(own.translationY);
            AngleDSpBx->setValue(own.angle);
        }
        const int k = s + offset;
        if (offset != 0 && (k < 0 || k >= int(records.size())))
            return;
        drawAlignedSliceLayer(image, v, k, placement(k), SliceLayer::Current, colour);
    }
    m_slicePixmap = QPixmap::fromImage(image);
    presentPixmap();
    SliceFileNameEd->setText(placement(s).name);
}

void SliceBasedAlignmentDlg::showVMR2Slice()
{
    const AlignedVolume v = secondary();
    const int s = SliceSpBx->value() - 1;
    if (!m_doc || !v.data || s >= v.dimZ || m_doc->SliceBasedParameters.empty() || !Show2ndVMRSliceOp->isChecked())
        return;
    bool scaleReset = false;
    for (int i = 6; i < 9; ++i) {
        if (m_vmr2[size_t(i)] == 0.0f) {
            m_vmr2[size_t(i)] = 1.0f;
            scaleReset = true;
        }
    }
    if (scaleReset)
        showVMR2TransformationValues();
    QImage image(v.dimX, v.dimY, QImage::Format_RGB32);
    image.fill(Qt::black);
    drawSecondVolumeSlice(image, v, s, m_vmr2, viewColour());
    m_slicePixmap = QPixmap::fromImage(image);
    presentPixmap();
}

void SliceBasedAlignmentDlg::showVMR2TransformationValues()
{
    QDoubleSpinBox* boxes[] = {TranslationXVMR2DSpBx, TranslationYVMR2DSpBx, TranslationZVMR2DSpBx,
                               RotationXVMR2DSpBx,    RotationYVMR2DSpBx,    RotationZVMR2DSpBx,
                               ScaleXVMR2DSpBx,       ScaleYVMR2DSpBx,       ScaleZVMR2DSpBx};
    for (int i = 0; i < 9; ++i) {
        const QSignalBlocker block(boxes[i]);
        boxes[i]->setValue(double(m_vmr2[size_t(i)]));
    }
}

void SliceBasedAlignmentDlg::createEmptySliceBasedParameters()
{
    if (!m_doc)
        return;
    try {
        m_doc->SliceBasedParameters = emptySliceAlignment(m_doc->DimZ);
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("Insufficient memory!"), this);
        return;
    }
    m_vmr2 = kIdentitySecondVolume;
    showVMR2TransformationValues();
}

bool SliceBasedAlignmentDlg::readSliceBasedParameters(const QString& fileName)
{
    if (!m_doc)
        return false;
    SbtContents sbt;
    sbt.secondVolume = m_vmr2;
    QString why;
    if (!readSbtFile(fileName, m_doc->DimZ, sbt, why)) {
        showWarningMessageBox(why, this);
        return false;
    }
    m_doc->SliceBasedParameters = std::move(sbt.records);
    m_vmr2 = sbt.secondVolume;
    m_sbtFileName = fileName;
    showVMR2TransformationValues();
    return true;
}

bool SliceBasedAlignmentDlg::saveSliceBasedParameters(const QString& fileName)
{
    if (!m_doc)
        return false;
    SbtContents sbt{m_doc->SliceBasedParameters, m_vmr2};
    QString why;
    if (!writeSbtFile(fileName, sbt, why)) {
        showWarningMessageBox(why, this);
        return false;
    }
    return true;
}

void SliceBasedAlignmentDlg::slotShowSlice()
{
    showSlice(0, false);
}

void SliceBasedAlignmentDlg::slotTranslationXChanged(double value)
{
    if (SliceAlignmentRecord* r = currentRecord())
        r->translationX = float(value);
    showSlice(0, false);
}

void SliceBasedAlignmentDlg::slotTranslationYChanged(double value)
{
    if (SliceAlignmentRecord* r = currentRecord())
        r->translationY = float(value);
    showSlice(0, false);
}

void SliceBasedAlignmentDlg::slotAngleChanged(double value)
{
    if (SliceAlignmentRecord* r = currentRecord())
        r->angle = float(value);
    showSlice(0, false);
}

void SliceBasedAlignmentDlg::setSecondVolumeParameter(int index, double value)
{
    if (currentRecord())
        m_vmr2[size_t(index)] = float(value);
    showSlice(0, false);
}

void SliceBasedAlignmentDlg::slotVMR2TranslationXChanged(double v) { setSecondVolumeParameter(0, v); }
void SliceBasedAlignmentDlg::slotVMR2TranslationYChanged(double v) { setSecondVolumeParameter(1, v); }
void SliceBasedAlignmentDlg::slotVMR2TranslationZChanged(double v) { setSecondVolumeParameter(2, v); }
void SliceBasedAlignmentDlg::slotVMR2RotationXChanged(double v) { setSecondVolumeParameter(3, v); }
void SliceBasedAlignmentDlg::slotVMR2RotationYChanged(double v) { setSecondVolumeParameter(4, v); }
void SliceBasedAlignmentDlg::slotVMR2RotationZChanged(double v) { setSecondVolumeParameter(5, v); }
void SliceBasedAlignmentDlg::slotVMR2ScaleXChanged(double v) { setSecondVolumeParameter(6, v); }
void SliceBasedAlignmentDlg::slotVMR2ScaleYChanged(double v) { setSecondVolumeParameter(7, v); }
void SliceBasedAlignmentDlg::slotVMR2ScaleZChanged(double v) { setSecondVolumeParameter(8, v); }

void SliceBasedAlignmentDlg::startToggling(QRadioButton* own, int mode)
{
    if (!m_doc)
        return;
    m_toggleTimer->stop();
    m_toggleMode = 0;
    for (QRadioButton* b : {ToggleSliceBeforeOp, ToggleSliceBehindOp, ToggleVMR2Op})
        if (b != own)
            b->setChecked(false);
    if (!own->isChecked() || (mode == 3 && !secondary().data))
        return;
    m_toggleTimer->start(SliceToggleTimeSpBx->value());
    m_toggleMode = mode;
}

void SliceBasedAlignmentDlg::slotSliceBeforeToggleTimer() { startToggling(ToggleSliceBeforeOp, 1); }
void SliceBasedAlignmentDlg::slotSliceBehindToggleTimer() { startToggling(ToggleSliceBehindOp, 2); }
void SliceBasedAlignmentDlg::slotSliceVMR2ToggleTimer() { startToggling(ToggleVMR2Op, 3); }

void SliceBasedAlignmentDlg::slotToggleSlicesTimerTick()
{
    const bool phase = m_togglePhase;
    m_togglePhase = !m_togglePhase;
    if (!phase) {
        ShowCurrentSliceOp->setChecked(true);
        ShowSliceBeforeOp->setChecked(false);
        ShowSliceBehindOp->setChecked(false);
        Show2ndVMRSliceOp->setChecked(false);
        showSlice(0, false);
    } else if (m_toggleMode == 3) {
        Show2ndVMRSliceOp->setChecked(true);
        showVMR2Slice();
    } else if (m_toggleMode == 1) {
        ShowSliceBeforeOp->setChecked(true);
        showSlice(-1, false);
    } else if (m_toggleMode == 2) {
        ShowSliceBehindOp->setChecked(true);
        showSlice(+1, false);
    }
}

void SliceBasedAlignmentDlg::slotLoadSliceBasedParameters()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Load SBT File"), getCurrentDir(), kSbtFilter);
    if (name.isEmpty())
        return;
    if (readSliceBasedParameters(withSbtExtension(name)))
        showSlice(0, false);
}

void SliceBasedAlignmentDlg::slotSaveSliceBasedParameters()
{
    if (!m_doc || m_doc->SliceBasedParameters.empty()) {
        showWarningMessageBox(QStringLiteral("No slice-based transformation parameters available."), this);
        return;
    }
    const QString proposed = m_sbtFileName.isEmpty() ? QString() : QFileInfo(m_sbtFileName).fileName();
    const QString name = chooseSaveFileName(this, QStringLiteral("Save SBT File"), proposed, kSbtFilter);
    if (name.isEmpty())
        return;
    if (saveSliceBasedParameters(withSbtExtension(name)))
        showSlice(0, false);
}

void SliceBasedAlignmentDlg::slotApplyToVMR()
{
    const AlignedVolume v = primary();
    if (!m_doc || !v.data)
        return;
    std::vector<unsigned char> applied;
    try {
        applied.assign(size_t(qint64(v.dimX) * v.dimY * v.dimZ), 0);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"), this);
        return;
    }
    showBusyCursor();
    // Each slice through its own placement, raw, from the primary volume alone:
    // neither the neighbour tints nor the second volume belong in the result.
    const auto& records = m_doc->SliceBasedParameters;
    const qint64 plane = qint64(v.dimX) * v.dimY;
    QImage image(v.dimX, v.dimY, QImage::Format_RGB32);
    for (int z = 0; z < v.dimZ; ++z) {
        image.fill(Qt::black);
        const SliceAlignmentRecord placement = z < int(records.size()) ? records[size_t(z)] : SliceAlignmentRecord{};
        drawAlignedSliceLayer(image, v, z, placement, SliceLayer::Current, {});
        for (int y = 0; y < v.dimY; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            unsigned char* out = applied.data() + z * plane + qint64(y) * v.dimX;
            for (int x = 0; x < v.dimX; ++x)
                out[x] = static_cast<unsigned char>(std::min(qRed(line[x]), 225));
        }
    }
    {
        const QSignalBlocker block(SliceSpBx);
        SliceSpBx->setValue(v.dimZ);
    }
    const QString name = QStringLiteral("AppliedSliceTransformations.vmr");
    m_doc->SecondaryVMRData = std::move(applied);
    m_doc->SecondaryDimZ = v.dimZ;
    m_doc->SecondaryVMRName = name;
    m_doc->SecondaryVMRFileName = combinePathAndFileName(QFileInfo(m_doc->FileName).absolutePath(), name);
    m_doc->ShowSecondaryVMR = false;
    m_doc->showTargetVolume = false;
    m_doc->fmrVmrAlignmentMode = true;
    m_doc->vmrVmrAlignmentMode = false;
    m_doc->singleVMRTransformationMode = false;
    m_doc->blendFactor = 0.6f;
    m_doc->saveSecondaryVMR(m_doc->SecondaryVMRFileName);
    hideBusyCursor();
    showSlice(0, false);
    if (auto* view = qobject_cast<CerebrixZnView*>(m_doc->getCerebrixView())) {
        if (QWidget* frame = view->window(); frame && frame != view)
            frame->showMaximized();
        view->updateTitle();
    }
}
