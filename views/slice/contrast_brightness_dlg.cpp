/*
 * Previews contrast and brightness on the images of a slice project. initDlg allocates the slice
 * volume in the document, chooses the data source, fills and measures the volume, sizes tempMem
 * and runs the first mapping, so setDocument has to come before it. Later control changes only
 * rerun adjustContrastBrightness, while a click on a target button refills the volume first.
 * Loading and mapping are skipped once the document is gone.
 */
#include "views/slice/contrast_brightness_dlg.h"

#include "foundation/regular_file.h"

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/contrast_brightness_controls.h"
#include "views/slice/contrast_targets.h"

#include <QDir>
#include <QFile>

#include <new>

namespace {

bool isType(const CerebrixZnDoc& doc, QLatin1String ext)
{
    return isDocumentKind(doc.TypeExtension, ext);
}

bool canOpenIn(const QString& folder, const QString& name)
{
    QFile file(QDir(folder).filePath(name));
    return openRegularFile(file);
}

}   // namespace

ContrastBrightnessDlg::ContrastBrightnessDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : ContrastBrightnessDlgBase(parent, name, modal, flags)
{
    connectContrastBrightnessDlg(this);
    // clicked comes from user clicks, not from setChecked, so selectOnly can set these buttons
    // without starting another load.
    connect(UseCurrentFMRRBtn, &QRadioButton::clicked, this, &ContrastBrightnessDlg::useCurrentAMRFMR);
    connect(UseLinkedFMRRBtn, &QRadioButton::clicked, this, &ContrastBrightnessDlg::useLinkedAMRFMR);
    connect(UseLinkedAMRRBtn, &QRadioButton::clicked, this, &ContrastBrightnessDlg::useLinkedAMR);
}

ContrastBrightnessDlg::~ContrastBrightnessDlg()
{
    // The QPointer is null when the document was destroyed first, and there is then nothing left
    // to free.
    if (m_doc)
        m_doc->freeSTCVolumeMemory();   // the prepared volume lives only with the dialog
}

void ContrastBrightnessDlg::setDocument(CerebrixZnDoc* doc)
{
    m_doc = doc;
}

// Dereferences m_doc unchecked, so callers test it first. AMR documents count images, the other
// kinds slices.
int ContrastBrightnessDlg::sliceCount() const
{
    return isType(*m_doc, DocumentKind::AMR) ? m_doc->NrOfImages : m_doc->NrOfSlices;
}

// Qt ignores setChecked(false) on the checked button of an auto-exclusive group, so exclusivity is
// lifted around each change.
void ContrastBrightnessDlg::selectOnly(QRadioButton* button)
{
    for (QRadioButton* b : {UseCurrentFMRRBtn, UseLinkedFMRRBtn, UseLinkedAMRRBtn}) {
        b->setAutoExclusive(false);
        b->setChecked(b == button);
        b->setAutoExclusive(true);
    }
}

void ContrastBrightnessDlg::initDlg()
{
    ApplyImmediatelyChkBx->setChecked(true);
    if (!m_doc)
        return;
    CerebrixZnDoc& d = *m_doc;
    const int n = sliceCount();
    // The volume has to exist before a loader fills it. On failure initDlg ends here, before
    // createTempMem and the first mapping.
    if (!isType(d, DocumentKind::VMR) && !d.createMemForSTCVolume(n, d.ResolutionY, d.ResolutionX))
        return;
    linkedFMRName.clear();
    linkedFMRPrefix.clear();
    const ContrastTargetChoice choice = chooseContrastTarget(
        d.TypeExtension, d.LoadAMRFile, d.DataStorageFormat,
        [folder = d.ProjectFolder](const QString& name) { return canOpenIn(folder, name); });
    if (isType(d, DocumentKind::AMR)) {
        selectOnly(UseLinkedAMRRBtn);
        TargetGrpBx->hide();
        adjustSize();
        prepareSTCVolumeFromAMR();
    } else if (isType(d, DocumentKind::FMR) || isType(d, DocumentKind::DMR)) {
        linkedFMRName = choice.linkedFMRName;
        linkedFMRPrefix = choice.linkedFMRPrefix;
        UseLinkedFMRRBtn->setEnabled(choice.linkedFMREnabled);
        UseLinkedAMRRBtn->setEnabled(choice.linkedAMREnabled);
        if (choice.selected == ContrastTarget::LinkedFMR) {
            selectOnly(UseLinkedFMRRBtn);
            loadAndPrepareSTCVolumeFromLinkedFMR(d.ProjectFolder, linkedFMRPrefix);
        } else {
            selectOnly(UseCurrentFMRRBtn);
            loadAndPrepareSTCVolume(d.ProjectFolder, d.Prefix);
        }
        adjustSize();
    }
    // adjustContrastBrightness returns on an empty tempMem, so the buffer must exist before the
    // controls are set and the first mapping runs.
    createTempMem();
    setContrastBrightnessSlidersSpinBoxes();
}

void ContrastBrightnessDlg::createTempMem()
{
    tempMem.clear();
    tempMem.shrink_to_fit();
    if (!m_doc)
        return;
    // One entry per voxel of the slice volume, multiplied in 64 bits: 20 slices of 256 x 256 give
    // 1310720 entries. A negative dimension counts as 0 and leaves tempMem empty, which turns the
    // mapping off.
    const qint64 count = qint64(std::max(sliceCount(), 0)) * std::max(m_doc->ResolutionY, 0) *
                         std::max(m_doc->ResolutionX, 0);
    try {
        tempMem.assign(size_t(count), 0);
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("FATAL ERROR: Can not get enough memory to continue !"), this);
        terminateCerebrix();
    }
}

void ContrastBrightnessDlg::measurePreparedVolume()
{
    int low = 0;
    int high = 0;
    m_doc->getMinMaxOfSTCVolume(low, high, sliceCount(), m_doc->ResolutionY, m_doc->ResolutionX);
}

void ContrastBrightnessDlg::loadAndPrepareSTCVolume(QString folder, QString prefix)
{
    if (!m_doc)
        return;
    CerebrixZnDoc& d = *m_doc;
    // A missing file is reported by the reader; the preview goes on with what is there.
    sliceDataRead = d.loadSTCorDWIVolumeFromSliceFiles(0, folder, prefix, d.DataFileExtension, d.NrOfVolumes,
                                                       d.NrOfSlices, d.ResolutionY, d.ResolutionX,
                                                       d.DataStorageFormat, nullptr);
    measurePreparedVolume();
}

void ContrastBrightnessDlg::loadAndPrepareSTCVolumeFromLinkedFMR(QString folder, QString prefix)
{
    if (!m_doc)
        return;
    CerebrixZnDoc& d = *m_doc;
    // Reads one volume instead of NrOfVolumes; slice count, matrix, extension and storage format
    // are still those of the current project, so the linked data must share them.
    sliceDataRead = d.loadSTCorDWIVolumeFromSliceFiles(0, folder, prefix, d.DataFileExtension, 1, d.NrOfSlices,
                                                       d.ResolutionY, d.ResolutionX, d.DataStorageFormat, nullptr);
    measurePreparedVolume();
}

void ContrastBrightnessDlg::prepareSTCVolumeFromAMR()
{
    if (!m_doc)
        return;
    m_doc->prepareSTCVolumeFromAMR(sliceCount(), m_doc->ResolutionY, m_doc->ResolutionX);
    // Clears a false left by a failed read of another target.
    sliceDataRead = true;
    measurePreparedVolume();
}

void ContrastBrightnessDlg::adjustContrastBrightness()
{
    if (!m_doc || tempMem.empty())
        return;
    m_doc->adjustContrastBrightness(ContrastSpinBox->value(), BrightnessSpinBox->value(), tempMem.data(), -1, -1);
    if (auto* view = qobject_cast<CerebrixZnView*>(m_doc->View.data()))
        view->slotDocumentChangedUpdate();
}

void ContrastBrightnessDlg::setContrastBrightnessSlidersSpinBoxes()
{
    // The controls are set without signals, so the mapping runs once below instead of once per
    // changed control, and it runs even with Apply immediately off.
    showContrastBrightness(contrastBrightnessControls(*this), g_DefaultContrast, g_DefaultBrightness);
    adjustContrastBrightness();
}

void ContrastBrightnessDlg::setDefaultValues()
{
    g_DefaultContrast = 50;
    g_DefaultBrightness = 50;
    setContrastBrightnessSlidersSpinBoxes();
}

void ContrastBrightnessDlg::invertIntensities()
{
    // Slice images are not inverted.
}

// Slice count and matrix stay those of the document whatever the target, so tempMem keeps its size
// and only the volume is refilled.
void ContrastBrightnessDlg::useCurrentAMRFMR()
{
    if (!m_doc)
        return;
    selectOnly(UseCurrentFMRRBtn);
    loadAndPrepareSTCVolume(m_doc->ProjectFolder, m_doc->Prefix);
    adjustContrastBrightness();
}

void ContrastBrightnessDlg::useLinkedAMRFMR()
{
    if (!m_doc)
        return;
    selectOnly(UseLinkedFMRRBtn);
    loadAndPrepareSTCVolumeFromLinkedFMR(m_doc->ProjectFolder, linkedFMRPrefix);
    adjustContrastBrightness();
}

// Needs no document test of its own, since both calls after the button change make one.
void ContrastBrightnessDlg::useLinkedAMR()
{
    selectOnly(UseLinkedAMRRBtn);
    prepareSTCVolumeFromAMR();
    adjustContrastBrightness();
}
