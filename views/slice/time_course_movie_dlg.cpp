/*
 * Drives a dialog that shows one time point of a slice-based project and plays the series as a
 * movie. The spin box is the hub: slider, step buttons and timer ticks set its value, and its
 * valueChanged signal leads to switchToVolume, which reads the volume if needed and has it
 * converted and repainted. currentVolume counts from 0, the two controls from 1. setDocument has
 * to come before initDlg, which allocates the volume and creates the timer; destroy releases both.
 */
#include "views/slice/time_course_movie_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QTimer>

#include <algorithm>

TimeCourseMovieDlg::TimeCourseMovieDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : TimeCourseMovieDlgBase(parent, name, modal, flags)
{
    using D = TimeCourseMovieDlg;
    connect(RecalibrateBtn, &QPushButton::clicked, this, &D::recalibrateIntensityMappingRange);
    connect(PreloadAllBtn, &QPushButton::clicked, this, &D::preloadAllVolumes);
    connect(TimePointSpinBox, &QSpinBox::valueChanged, this, &D::switchToVolume);
    // The slider acts through the spin box, so there is a single path to switchToVolume.
    connect(MovieSlider, &QSlider::valueChanged, TimePointSpinBox, &QSpinBox::setValue);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(FirstLastBtn, &QPushButton::clicked, this, &D::toggleFirstLastVolume);
    connect(StepBackwardBtn, &QPushButton::clicked, this, &D::goOneStepBackward);
    connect(PauseBtn, &QPushButton::clicked, this, &D::pause);
    connect(PlayBtn, &QPushButton::clicked, this, &D::play);
    connect(StepForwardBtn, &QPushButton::clicked, this, &D::goOneStepForward);
}

TimeCourseMovieDlg::~TimeCourseMovieDlg()
{
    destroy();
}

void TimeCourseMovieDlg::setDocument(CerebrixZnDoc* doc)
{
    m_doc = doc;
}

int TimeCourseMovieDlg::volumeCount() const
{
    // At least 1 even without a document, which keeps ranges and clamps valid.
    return m_doc ? std::max(m_doc->NrOfVolumes, 1) : 1;
}

// Dereferences the document unchecked; callers test m_doc first.
bool TimeCourseMovieDlg::readVolume(int volume)
{
    CerebrixZnDoc& d = *m_doc;
    // A missing file is reported by the reader.
    return d.loadSTCorDWIVolumeFromSliceFiles(volume, d.ProjectFolder, d.Prefix, d.DataFileExtension, d.NrOfVolumes,
                                              d.NrOfSlices, d.ResolutionY, d.ResolutionX, -1, nullptr);
}

void TimeCourseMovieDlg::initDlg()
{
    if (!m_doc)
        return;
    CerebrixZnDoc& d = *m_doc;
    const int n = volumeCount();
    TimePointSpinBox->setRange(1, n);
    MovieSlider->setRange(1, n);
    showBusyCursor();
    currentVolume = 0;
    // Memory, file, intensity range, in this order. If either of the first two fails, the mapping
    // range keeps its previous values.
    if (d.createMemForSTCVolume(d.NrOfSlices, d.ResolutionY, d.ResolutionX) && readVolume(0))
        d.getMinMaxOfSTCVolume(mappingLower, mappingUpper, d.NrOfSlices, d.ResolutionY, d.ResolutionX);
    hideBusyCursor();
    toggleFirstLast = false;
    // Has to be cleared before the volume is shown, since showPreparedVolume passes it on to the
    // conversion.
    allVolumesPreloaded = false;
    showPreparedVolume();
    // Created once, so a second initDlg does not connect the tick twice.
    if (!playTimer) {
        playTimer = new QTimer(this);
        connect(playTimer, &QTimer::timeout, this, &TimeCourseMovieDlg::playTimerTick);
    }
}

void TimeCourseMovieDlg::showPreparedVolume()
{
    if (!m_doc)
        return;
    m_doc->convertPreparedSTCVolumeToAMR(mappingLower, mappingUpper, allVolumesPreloaded, currentVolume);
    // Without a view of this type the data is converted but nothing is repainted.
    if (auto* view = qobject_cast<CerebrixZnView*>(m_doc->View.data()))
        view->slotDocumentChangedRepaint();
}

void TimeCourseMovieDlg::switchToVolume(int value)
{
    if (!m_doc)
        return;
    const int v = std::clamp(value - 1, 0, volumeCount() - 1);
    // Ends the round trip when a control merely reports the volume already shown, and saves a file
    // read.
    if (v == currentVolume)
        return;
    currentVolume = v;
    // Follows changes that came from the spin box; the slider's own signal would otherwise lead
    // back to it.
    setValueSilently(MovieSlider, v + 1);
    // Preloaded volumes are chosen by index in the conversion, so no file is touched.
    if (!allVolumesPreloaded)
        (void)readVolume(v);
    showPreparedVolume();
}

void TimeCourseMovieDlg::stopTimer()
{
    if (playTimer && playTimer->isActive())
        playTimer->stop();
}

void TimeCourseMovieDlg::goOneStepForward()
{
    toggleFirstLast = false;
    stopTimer();
    if (currentVolume >= volumeCount() - 1) {
        if (!LoopChkBx->isChecked())
            return;
        // Makes the sum below 1, the control value of the first volume.
        currentVolume = -1;
    }
    // One for the next volume and one for counting from 1: volume 4 sets 6, which switchToVolume
    // turns into volume 5.
    TimePointSpinBox->setValue(currentVolume + 2);
}

void TimeCourseMovieDlg::goOneStepBackward()
{
    toggleFirstLast = false;
    stopTimer();
    if (currentVolume <= 0) {
        if (!LoopChkBx->isChecked())
            return;
        // One past the last index, which as a control value is the last volume.
        currentVolume = volumeCount();
    }
    // The index of the current volume is also the control value of the one before: at volume 5,
    // value 5 selects volume 4.
    TimePointSpinBox->setValue(currentVolume);
}

void TimeCourseMovieDlg::play()
{
    if (!playTimer)
        return;
    // A second press stops a running movie. During first/last flipping the press switches to the
    // movie instead.
    if (playTimer->isActive() && !toggleFirstLast) {
        playTimer->stop();
        return;
    }
    toggleFirstLast = false;
    // Starting from the last volume rewinds, or the first tick would stop at once when looping is
    // off.
    if (currentVolume >= volumeCount() - 1)
        TimePointSpinBox->setValue(1);
    if (!playTimer->isActive())
        playTimer->start(10);
}

void TimeCourseMovieDlg::pause()
{
    toggleFirstLast = false;
    stopTimer();
}

void TimeCourseMovieDlg::toggleFirstLastVolume()
{
    if (!playTimer)
        return;
    // Mirrors play: pressing again ends the flipping, while a running movie changes over to it.
    if (playTimer->isActive() && toggleFirstLast) {
        playTimer->stop();
        toggleFirstLast = false;
        return;
    }
    toggleFirstLast = true;
    if (!playTimer->isActive())
        playTimer->start(100);
}

void TimeCourseMovieDlg::playTimerTick()
{
    const int n = volumeCount();
    if (toggleFirstLast) {
        // From any volume other than the first it goes to the first, and from there to the last,
        // so the flip can begin anywhere.
        TimePointSpinBox->setValue(currentVolume != 0 ? 1 : n);
        return;
    }
    if (currentVolume >= n - 1) {
        if (!LoopChkBx->isChecked()) {
            stopTimer();
            return;
        }
        currentVolume = -1;
    }
    TimePointSpinBox->setValue(currentVolume + 2);
}

void TimeCourseMovieDlg::preloadAllVolumes()
{
    if (!m_doc || allVolumesPreloaded)
        return;
    showBusyCursor();
    // The buffer must exist before loading; if creating it fails, the load is not attempted.
    const bool ok = m_doc->createVolumeTimeCourseMem(0) && m_doc->loadFullSTCDWIAsVolumeTC();
    hideBusyCursor();
    if (!ok) {
        // A failed load may leave the buffer allocated, so it is released and the dialog goes on
        // reading single files.
        m_doc->freeVolumeTimeCourseMem();
        showInfoMessageBox(QStringLiteral("ERROR: Could not load all volumes."), this);
        return;
    }
    allVolumesPreloaded = true;
}

void TimeCourseMovieDlg::recalibrateIntensityMappingRange()
{
    // The range is measured on the volume that readVolume fetched last, and after preloading
    // switchToVolume no longer calls it.
    if (!m_doc || allVolumesPreloaded)
        return;
    CerebrixZnDoc& d = *m_doc;
    d.getMinMaxOfSTCVolume(mappingLower, mappingUpper, d.NrOfSlices, d.ResolutionY, d.ResolutionX);
    showPreparedVolume();
}

void TimeCourseMovieDlg::destroy()
{
    // The timer goes first so that no tick can ask for a volume whose memory is being released.
    // The null pointer also makes play and toggleFirstLastVolume return early.
    if (playTimer) {
        playTimer->stop();
        delete playTimer;
        playTimer = nullptr;
    }
    // The guarded pointer turns null if the document was deleted before the dialog; there is then
    // nothing left to free.
    if (!m_doc)
        return;
    m_doc->freeSTCVolumeMemory();
    if (allVolumesPreloaded)
        m_doc->freeVolumeTimeCourseMem();
    allVolumesPreloaded = false;
}
