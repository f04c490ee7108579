/*
 * Lets the user set up spatial and temporal filtering of a linked VTC and turns the answers into
 * settings for a run. The opener hands over the document's values, presets the form and shows it
 * modally; each click or edit then ends in checkNewVTCFileName(), which reads all widgets through
 * choice() and proposes an output name. Check boxes serve as unit selectors, and separate fields
 * remember the unit in which each number was last written, so a click converts a number only when
 * its unit really changes. GO tests the same choices that the opener converts again once the
 * dialog has closed.
 */
#include "preprocessing/dialogs/vtc_preprocessing_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/dialog_watch.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

namespace {

// Makes two or three check boxes act as one exclusive group. Clicking the box that is already on
// would switch it off, so the slots call this to switch it on again. setChecked() does not emit
// clicked(), hence no slot runs a second time from here.
void setBoxes(QCheckBox* on, QCheckBox* off1, QCheckBox* off2 = nullptr)
{
    on->setChecked(true);
    off1->setChecked(false);
    if (off2)
        off2->setChecked(false);
}

// setText() emits textChanged(), so the connected slot proposes a new file name at once. The unit
// boxes must therefore already show the new unit when this is called. Cursor position 0 keeps the
// leading digits of a long number in view.
void showConverted(QLineEdit* field, const QString& text)
{
    field->setText(text);
    field->setCursorPosition(0);
}

}  // namespace

VTCPreprocessingDlg::VTCPreprocessingDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : VTCPreprocessingDlgBase(parent, name, modal, flags)
{
    connect(GoBtn, &QPushButton::clicked, this, &VTCPreprocessingDlg::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &VTCPreprocessingDlg::reject);
    // The table pairs each box with its slot. The loop connects clicked() and not toggled(), so
    // boxes set by code, as in initDlg() or setBoxes(), start no conversion.
    const struct
    {
        QCheckBox* box;
        void (VTCPreprocessingDlg::*slot)();
    } clicks[] = {
        {m_PerformSpatialFiltering, &VTCPreprocessingDlg::slotSpatialSmoothing},
        {m_PerformTemporalFiltering, &VTCPreprocessingDlg::slotTemporalSmoothing},
        {m_SpatialGaussInMm, &VTCPreprocessingDlg::slotSpatialSmoothingInMM},
        {m_SpatialGaussInVoxel, &VTCPreprocessingDlg::slotSpatialSmoothingInVoxel},
        {m_SpatialSmoothingInSpaceDomain, &VTCPreprocessingDlg::slotSpatialSmoothingInSpaceDomain},
        {m_SpatialSmoothingInFrequencyDomain, &VTCPreprocessingDlg::slotSpatialSmoothingInFrequencyDomain},
        {m_TemporalSmoothingFWHMInSeconds, &VTCPreprocessingDlg::slotTemporalSmoothingFWHminSeconds},
        {m_TemporalSmoothingFWHMInDataPoints, &VTCPreprocessingDlg::slotTemporalSmoothingFWHminDataPoints},
        {m_TemporalHighPassFilterInCyclesInTimeCourse, &VTCPreprocessingDlg::slotHighPassInCyclesInTimeCourse},
        {m_TemporalHighPassFilterInHz, &VTCPreprocessingDlg::slotHighPassInHz},
        {m_TemporalHighPassFilterInCyclesPerPoint, &VTCPreprocessingDlg::slotHighPassInCyclesPerDataPoint},
        {m_OverwriteVTC, &VTCPreprocessingDlg::slotOverwriteVTC},
        {m_LinearTrendRemoval, &VTCPreprocessingDlg::slotEnableLinearTrendRemoval},
        {m_TemporalHighPassFilter, &VTCPreprocessingDlg::slotEnableTemporalHighPassFilter},
        {m_TemporalGaussianSmoothing, &VTCPreprocessingDlg::slotEnableTemporalLowPassFilter},
    };
    for (const auto& c : clicks)
        connect(c.box, &QCheckBox::clicked, this, c.slot);
    // The three value fields report textChanged(), which also fires when code sets the text.
    // initDlg() thus computes names from half-preset options on its way, and its last calls
    // replace them with the final one.
    connect(m_SpatialSmoothingFWHMValue, &QLineEdit::textChanged, this,
            &VTCPreprocessingDlg::slotChangeSpatialSmoothingFWHMValue);
    connect(m_TemporalSmoothingFWHMValue, &QLineEdit::textChanged, this,
            &VTCPreprocessingDlg::slotChangeTemporalSmoothingFWHMValue);
    connect(m_TemporalHighPassFilterValue, &QLineEdit::textChanged, this,
            &VTCPreprocessingDlg::slotChangeTemporalHighPassFilterValue);
}

void VTCPreprocessingDlg::setDocument(const CerebrixZnDoc& doc)
{
    setVTC(doc.VTCNrOfVolumes, doc.VTCResolution, doc.LinkedVTCFile);
}

// These values feed the unit conversions, the name proposal and the check in accept(). Set them
// before initDlg(), which already builds a name from m_vtcFileName.
void VTCPreprocessingDlg::setVTC(int nrOfVolumes, int resolution, const QString& vtcFileName)
{
    m_nrOfVolumes = nrOfVolumes;
    m_resolution = resolution;
    m_vtcFileName = vtcFileName;
}

// Writes the preset: spatial filtering on with 8 mm, temporal filtering off but prepared with
// trend removal, a high-pass of 3 cycles and 2.8 seconds.
void VTCPreprocessingDlg::initDlg()
{
    m_PerformSpatialFiltering->setChecked(true);
    m_PerformTemporalFiltering->setChecked(false);
    m_OverwriteVTC->setChecked(false);
    m_NewVTCFileName->setText(QString());
    m_SpatialSmoothingFWHMValue->setText(QStringLiteral("8"));
    setBoxes(m_SpatialGaussInMm, m_SpatialGaussInVoxel);
    setBoxes(m_SpatialSmoothingInSpaceDomain, m_SpatialSmoothingInFrequencyDomain);
    m_LinearTrendRemoval->setChecked(true);
    m_TemporalHighPassFilter->setChecked(true);
    m_TemporalHighPassFilterValue->setText(QStringLiteral("3"));
    setBoxes(m_TemporalHighPassFilterInCyclesInTimeCourse, m_TemporalHighPassFilterInHz,
             m_TemporalHighPassFilterInCyclesPerPoint);
    m_TemporalSmoothingFWHMValue->setText(fieldText(2.8f));
    setBoxes(m_TemporalSmoothingFWHMInSeconds, m_TemporalSmoothingFWHMInDataPoints);
    // The three unit fields must agree with the boxes just set, since they tell the next unit
    // click what the numbers mean. If spatialFWHMInMM stayed false here, a click on the mm box
    // would convert the 8 as if it were voxels.
    highPassUnit = 1;
    spatialFWHMInMM = true;
    temporalFWHMInSeconds = true;
    // Setting boxes from code runs no click slot, so both are called by hand to enable or grey out
    // the parameter groups, fit the window and propose the name.
    slotSpatialSmoothing();
    slotTemporalSmoothing();
}

// Reads only widgets, never the remembered unit fields. Numbers are handed on in the unit shown,
// together with that unit; vtcFilterSettings() gets both.
VTCPreprocessingChoice VTCPreprocessingDlg::choice() const
{
    VTCPreprocessingChoice c;
    c.overwrite = m_OverwriteVTC->isChecked();
    c.spatial = m_PerformSpatialFiltering->isChecked();
    c.spaceDomain = m_SpatialSmoothingInSpaceDomain->isChecked();
    c.spatialInMM = m_SpatialGaussInMm->isChecked();
    c.spatialFWHM = fieldFloat(m_SpatialSmoothingFWHMValue->text());
    c.temporal = m_PerformTemporalFiltering->isChecked();
    c.linearTrend = m_LinearTrendRemoval->isChecked();
    c.highPass = m_TemporalHighPassFilter->isChecked();
    c.highPassValue = fieldFloat(m_TemporalHighPassFilterValue->text());
    // Cycles win over Hz, and cycles per point is what remains when neither of the other two boxes
    // is checked.
    c.highPassUnit = m_TemporalHighPassFilterInCyclesInTimeCourse->isChecked() ? HighPassUnit::Cycles
                     : m_TemporalHighPassFilterInHz->isChecked()               ? HighPassUnit::Hz
                                                                               : HighPassUnit::CyclesPerPoint;
    c.temporalGauss = m_TemporalGaussianSmoothing->isChecked();
    c.temporalInSeconds = m_TemporalSmoothingFWHMInSeconds->isChecked();
    c.temporalFWHM = fieldFloat(m_TemporalSmoothingFWHMValue->text());
    return c;
}

// Replaces whatever the name field holds, including a name typed by hand, so such a name lasts
// only until the next option or value changes.
void VTCPreprocessingDlg::checkNewVTCFileName()
{
    m_NewVTCFileName->setText(vtcPreprocessedFileName(m_vtcFileName, choice()));
}

// Read from the field at each use, so a TR edited in the dialog counts for the next conversion and
// for GO.
float VTCPreprocessingDlg::trValue() const
{
    return fieldFloat(m_TR->text());
}

void VTCPreprocessingDlg::slotSpatialSmoothing()
{
    SpatialSmoothingParamsGrpBx->setEnabled(m_PerformSpatialFiltering->isChecked());
    adjustSize();
    checkNewVTCFileName();
}

void VTCPreprocessingDlg::slotTemporalSmoothing()
{
    TemporalSmoothingParamsGrpBx->setEnabled(m_PerformTemporalFiltering->isChecked());
    adjustSize();
    checkNewVTCFileName();
}

// Converts the number from voxels to mm, rounded to whole mm: a result of 7.6 is shown as 8. Voxel
// values keep their fraction in the opposite slot.
void VTCPreprocessingDlg::slotSpatialSmoothingInMM()
{
    setBoxes(m_SpatialGaussInMm, m_SpatialGaussInVoxel);
    // A repeated click on the active unit ends here; without this the same number would be
    // converted twice.
    if (spatialFWHMInMM)
        return;
    const auto mm = spatialFWHMToMM(fieldFloat(m_SpatialSmoothingFWHMValue->text()), m_resolution);
    if (mm)
        showConverted(m_SpatialSmoothingFWHMValue, QString::number(roundHalfUp(*mm)));
    // The unit changes even when no conversion was possible; the number then stays as typed and
    // counts as mm from now on.
    spatialFWHMInMM = true;
    checkNewVTCFileName();
}

void VTCPreprocessingDlg::slotSpatialSmoothingInVoxel()
{
    setBoxes(m_SpatialGaussInVoxel, m_SpatialGaussInMm);
    if (!spatialFWHMInMM)
        return;
    // Called while the field still holds mm, as spatialFWHMInMM says; the flag is switched only
    // after the text has been replaced.
    const auto voxels = spatialFWHMToVoxels(fieldFloat(m_SpatialSmoothingFWHMValue->text()), m_resolution);
    if (voxels)
        showConverted(m_SpatialSmoothingFWHMValue, fieldText(*voxels));
    spatialFWHMInMM = false;
    checkNewVTCFileName();
}

void VTCPreprocessingDlg::slotSpatialSmoothingInSpaceDomain()
{
    setBoxes(m_SpatialSmoothingInSpaceDomain, m_SpatialSmoothingInFrequencyDomain);
    checkNewVTCFileName();
}

void VTCPreprocessingDlg::slotSpatialSmoothingInFrequencyDomain()
{
    // The click has just checked the frequency box, so this call takes the mark off again and
    // returns it to the space domain.
    slotSpatialSmoothingInSpaceDomain();  // only the space domain is offered
}

// Works like the spatial pair, but converts with the TR instead of the voxel size.
void VTCPreprocessingDlg::slotTemporalSmoothingFWHminSeconds()
{
    setBoxes(m_TemporalSmoothingFWHMInSeconds, m_TemporalSmoothingFWHMInDataPoints);
    if (temporalFWHMInSeconds)
        return;
    const auto seconds = temporalFWHMToSeconds(fieldFloat(m_TemporalSmoothingFWHMValue->text()), trValue());
    if (seconds)
        showConverted(m_TemporalSmoothingFWHMValue, fieldText(*seconds));
    temporalFWHMInSeconds = true;
    checkNewVTCFileName();
}

void VTCPreprocessingDlg::slotTemporalSmoothingFWHminDataPoints()
{
    setBoxes(m_TemporalSmoothingFWHMInDataPoints, m_TemporalSmoothingFWHMInSeconds);
    if (!temporalFWHMInSeconds)
        return;
    const auto points = temporalFWHMToDataPoints(fieldFloat(m_TemporalSmoothingFWHMValue->text()), trValue());
    if (points)
        showConverted(m_TemporalSmoothingFWHMValue, fieldText(*points));
    temporalFWHMInSeconds = false;
    checkNewVTCFileName();
}

// Shared by the three high-pass boxes. Going from cycles to Hz, for example, highPassUnit is still
// 1 while unit is Hz; the number is converted between the two, and only then does highPassUnit
// become 2.
void VTCPreprocessingDlg::setHighPassUnit(HighPassUnit unit)
{
    m_TemporalHighPassFilterInCyclesInTimeCourse->setChecked(unit == HighPassUnit::Cycles);
    m_TemporalHighPassFilterInHz->setChecked(unit == HighPassUnit::Hz);
    m_TemporalHighPassFilterInCyclesPerPoint->setChecked(unit == HighPassUnit::CyclesPerPoint);
    // The boxes already show the new unit, so the old one can come only from highPassUnit. The
    // cast relies on the enum having the same numbers as that field.
    const auto from = static_cast<HighPassUnit>(highPassUnit);
    if (from != unit) {
        // Cycles in the time course depend on the number of volumes, and Hz on the TR, so both go
        // along. Without a result the typed number stays.
        const auto v = convertHighPassCutOff(fieldFloat(m_TemporalHighPassFilterValue->text()), from, unit,
                                             m_nrOfVolumes, trValue());
        if (v)
            m_TemporalHighPassFilterValue->setText(highPassFieldText(*v, unit));
    }
    m_TemporalHighPassFilterValue->setCursorPosition(0);
    highPassUnit = static_cast<int>(unit);
    checkNewVTCFileName();
}

void VTCPreprocessingDlg::slotHighPassInHz()
{
    setHighPassUnit(HighPassUnit::Hz);
}

void VTCPreprocessingDlg::slotHighPassInCyclesPerDataPoint()
{
    setHighPassUnit(HighPassUnit::CyclesPerPoint);
}

void VTCPreprocessingDlg::slotHighPassInCyclesInTimeCourse()
{
    setHighPassUnit(HighPassUnit::Cycles);
}

// An empty field usually means that a new number is being typed, so the last proposed name stays
// until there is a digit to work with. The other two value fields follow the same rule.
void VTCPreprocessingDlg::slotChangeSpatialSmoothingFWHMValue()
{
    if (!m_SpatialSmoothingFWHMValue->text().isEmpty())
        checkNewVTCFileName();
}

void VTCPreprocessingDlg::slotChangeTemporalSmoothingFWHMValue()
{
    if (!m_TemporalSmoothingFWHMValue->text().isEmpty())
        checkNewVTCFileName();
}

void VTCPreprocessingDlg::slotChangeTemporalHighPassFilterValue()
{
    if (!m_TemporalHighPassFilterValue->text().isEmpty())
        checkNewVTCFileName();
}

// This and the next two boxes need no state of their own, because choice() reads them directly; a
// click only has to refresh the name.
void VTCPreprocessingDlg::slotEnableLinearTrendRemoval()
{
    checkNewVTCFileName();
}

void VTCPreprocessingDlg::slotEnableTemporalHighPassFilter()
{
    checkNewVTCFileName();
}

void VTCPreprocessingDlg::slotEnableTemporalLowPassFilter()
{
    checkNewVTCFileName();
}

void VTCPreprocessingDlg::slotOverwriteVTC()
{
    // The field is locked while overwriting but still filled, since accept() refuses an empty name
    // in either case.
    m_NewVTCFileName->setEnabled(!m_OverwriteVTC->isChecked());
    checkNewVTCFileName();
}

// Runs the full conversion only to learn whether it succeeds; the settings are dropped here and
// computed again by the opener. A refusal leaves the dialog open with all entries kept.
void VTCPreprocessingDlg::accept()
{
    VTCFilterSettings settings;
    QString why;
    if (!vtcFilterSettings(choice(), m_nrOfVolumes, m_resolution, trValue(), settings, why)) {
        showWarningMessageBox(why, this);
        return;
    }
    // A name made of blanks alone counts as empty.
    if (m_NewVTCFileName->text().trimmed().isEmpty()) {
        showWarningMessageBox(QStringLiteral("ERROR: Please enter a name for the new VTC file."), this);
        return;
    }
    VTCPreprocessingDlgBase::accept();
}

std::optional<VTCPreprocessingRun> openVTCPreprocessingDlg(QWidget* parent, CerebrixZnDoc& doc)
{
    setStatusBarString(
        QStringLiteral(" Perform 3D motion correction, slice time correction and spatial/temporal filtering..."));
    if (doc.VTCNrOfVolumes == 0) {
        showInfoMessageBox(QStringLiteral("INFO: No VTC file available. You must first link a VTC file to the VMR "
                                          "project before using this function."));
        return std::nullopt;
    }
    VTCPreprocessingDlg dlg(parent, "VTCPreprocessingDlg", true);
    dlg.setDocument(doc);
    dlg.initDlg();
    // initDlg() does not fill the TR, so it is set here, before the user can click a unit that
    // needs it.
    dlg.m_TR->setText(fieldText(doc.TR));
    // Resolution 2 gives "2 x 2 x 2", as arg() replaces each %1. Outside 1 to 3 the form's own
    // text stays.
    if (doc.VTCResolution >= 1 && doc.VTCResolution <= 3)
        dlg.m_VoxelResolution->setText(QStringLiteral("%1 x %1 x %1").arg(doc.VTCResolution));
    // doc must not be touched after this return, because the reference may no longer point to a
    // living document.
    if (!runDialogOver(dlg, &doc).accepted())   // cancelled, or the document went with its window
        return std::nullopt;
    VTCPreprocessingRun run;
    QString why;
    if (!vtcFilterSettings(dlg.choice(), doc.VTCNrOfVolumes, doc.VTCResolution, fieldFloat(dlg.m_TR->text()),
                           run.settings, why))
        return std::nullopt;  // GO has refused these already
    run.outputFile = combinePathAndFileName(getPathFromFullFileName(doc.LinkedVTCFile), dlg.m_NewVTCFileName->text());
    return run;
}
