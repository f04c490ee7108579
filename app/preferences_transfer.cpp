/*
 * Couples the controls of the settings form to two stores, the StoredPreferences object and the
 * settings globals, once in each direction. fillSettingsDlg writes controls from the stores, and
 * takeSettingsDlgValues runs three helpers that read controls and overwrite the stores. Both
 * directions must agree on each encoding. The format table is shared, but the numbers for sidebar
 * tab, mirror policy and default quality are spelled out on both sides, so a change to one needs
 * its counterpart. setDefaultOpenGLDoubleBuffering stands apart and works on Qt's default surface
 * format.
 */
#include "app/preferences_transfer.h"

#include "app/settings_dlg.h"
#include "app/settings_globals.h"
#include "app/stored_preferences.h"
#include "foundation/color_chooser.h"
#include "ui_settings_dlg.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSurfaceFormat>

#include <algorithm>
#include <array>

namespace {

// Ties a radio button to the two spellings of its format. The button is a pointer to member, so
// the constant table needs no dialog and is resolved against a given form with ui.*f.button.
struct FormatButton
{
    QRadioButton* Ui::SettingsDlg::*button;
    const char* writerFormat;  // as the image writer names it
    const char* formatText;    // as defaultSavePixmapFormat holds it
};

// Filling and taking back both walk this table, so a new format needs a row here and a button in
// the form. The spellings can differ in more than case (jpeg and JPG, tiff and TIF), so one can't
// be derived from the other.
const std::array<FormatButton, 5> kFormatButtons = {{
    {&Ui::SettingsDlg::m_SaveBitmapsAsPNGs, "png", "PNG"},
    {&Ui::SettingsDlg::m_SaveBitmapsAsBMPs, "bmp", "BMP"},
    {&Ui::SettingsDlg::m_SaveBitmapsAsGIFs, "gif", "GIF"},
    {&Ui::SettingsDlg::m_SaveBitmapsAsJPGs, "jpeg", "JPG"},
    {&Ui::SettingsDlg::m_SaveBitmapsAsTIFs, "tiff", "TIF"},
}};

// Enables buttons by what the writer offers, then checks the stored choice regardless of that.
// With GIF stored and no gif in the list, the GIF button is disabled yet checked, and
// takeSnapshotAndLayout still reads it back as GIF.
void fillFormatButtons(Ui::SettingsDlg& ui, const StoredPreferences& prefs, const QList<QByteArray>& writerFormats)
{
    // Disabling first makes the result depend on writerFormats and not on the form's earlier
    // state; an empty list leaves all five disabled.
    for (const FormatButton& f : kFormatButtons)
        (ui.*f.button)->setEnabled(false);
    for (const QByteArray& format : writerFormats) {
        for (const FormatButton& f : kFormatButtons) {
            // The match is exact and case-sensitive: jpeg enables the JPG button, jpg alone would
            // not.
            if (format == f.writerFormat)
                (ui.*f.button)->setEnabled(true);
        }
    }
    for (const FormatButton& f : kFormatButtons) {
        if (prefs.defaultSavePixmapFormat == QLatin1String(f.formatText))
            (ui.*f.button)->setChecked(true);
    }
}

void fillSnapshotQuality(Ui::SettingsDlg& ui, const StoredPreferences& prefs)
{
    // -1 stands for the writer's own default. It is not passed to the number controls, which then
    // keep their values and are disabled.
    const bool writerDefault = prefs.saveBitmapQuality == -1;
    ui.m_DefaultSaveSnapshotQuality->setChecked(writerDefault);
    if (!writerDefault) {
        ui.SnapshotSaveQualitySpBx->setValue(prefs.saveBitmapQuality);
        // The slider runs opposite to the spin box: quality 75 puts it at 25, quality 100 at 0.
        // Taking back reads the spin box, so this inversion is not needed there.
        ui.SnapshotSaveQualitySlider->setValue(100 - prefs.saveBitmapQuality);
    }
    ui.SnapshotSaveQualitySpBx->setEnabled(!writerDefault);
    ui.SnapshotSaveQualitySlider->setEnabled(!writerDefault);
    ui.SnapshotSaveQualitySlider->setTickPosition(QSlider::TicksBelow);  // right of a vertical slider
    ui.SnapshotSaveQualitySlider->setTickInterval(10);
}

void takeOptions(const Ui::SettingsDlg& ui, StoredPreferences& prefs)
{
    prefs.createMeshesWithExtendedNeighbors = ui.CreateExtendedNbrMeshesOp->isChecked();
    prefs.vmrMouseDrawingRequiresCtrl = ui.DrawWithCtrlOp->isChecked();
    prefs.newStyleSurfModuleNavigation = ui.NewStyleSurfaceNavigationOp->isChecked();
    prefs.defaultExcludeFirstCondition = ui.ExcludeFirstCondOp->isChecked();
    prefs.defaultExcludeLastCondition = ui.ExcludeLastCondOp->isChecked();
    prefs.autoOpenVoxelBetaPlot = ui.AutoShowVoxelBetaPlotOption->isChecked();
    prefs.defaultScriptProject = ui.m_StartupScript->text();
    prefs.userHasBESA = ui.UserHasBESAOptionOp->isChecked();
    // Must be assigned before the perspective flag below, which is derived from this member and
    // not from the check box.
    prefs.defaultSettingsForBESA = ui.UseBESASettingsOp->isChecked();
    // The recommended settings view 3D data orthographically by default.
    g_UsePerspectiveViewingAsDefault = !prefs.defaultSettingsForBESA;
    prefs.switchToDefaultOrthoViewAfterBESACall = ui.BESASwitchToDefaultMeshViewOp->isChecked();
    NrOfWorkerThreads = ui.NrOfThreadsSpBx->value();
    NrOfThreadsEqualsNrOfProcessors = ui.m_NrOfThreadsEqualsNrOfProcessors->isChecked();
}

void takeSnapshotAndLayout(const Ui::SettingsDlg& ui, StoredPreferences& prefs)
{
    if (ui.m_DefaultSaveSnapshotQuality->isChecked())
        prefs.saveBitmapQuality = -1;
    else
        prefs.saveBitmapQuality = ui.SnapshotSaveQualitySpBx->value();
    // With no button checked, the stored format stays as it was.
    for (const FormatButton& f : kFormatButtons) {
        if ((ui.*f.button)->isChecked())
            prefs.defaultSavePixmapFormat = QString::fromLatin1(f.formatText);
    }
    // The numbers must match the comparisons in fillSettingsDlg. If none of the three is checked,
    // the earlier rule is kept.
    if (ui.m_StartWithFilesTab->isChecked())
        prefs.defaultSidebarTabRule = 0;
    else if (ui.m_StartWithHelpTab->isChecked())
        prefs.defaultSidebarTabRule = 1;
    else if (ui.m_StartWithLastSessionTab->isChecked())
        prefs.defaultSidebarTabRule = 2;
    prefs.preferSingleMaximizedDocumentMode = ui.m_PreferSingleMaximizedDocumentMode->isChecked();
    g_DefaultBrightness = std::max(ui.DefaultBrightnessSpinBox->value(), 0);
    g_DefaultContrast = std::max(ui.DefaultContrastSpinBox->value(), 0);
    // Negative values become 0 before the mask; otherwise -1 would turn into 65535. The mask then
    // keeps the low 16 bits, so 70000 would be stored as 4464.
    g_BlackIntensityThreshold =
        static_cast<unsigned short>(std::max(ui.FMRIntensityThresholdSpinBox->value(), 0) & 0xFFFF);
}

void takeDisplay(const Ui::SettingsDlg& ui, StoredPreferences& prefs)
{
    g_DoubleBuffer = ui.m_DoubleBuffering->isChecked();
    g_SurfModuleColorTracking = ui.m_ColorTracking->isChecked();
    // Policy 0 has no button of its own here and is inferred when neither of the two is checked.
    if (ui.m_MeshAlwaysMirror->isChecked())
        g_MeshMirrorPolicy = 1;
    else if (ui.m_MeshMirrorDocBased->isChecked())
        g_MeshMirrorPolicy = 2;
    else
        g_MeshMirrorPolicy = 0;
    // The colour is read back from the swatch, which this dialog never changes.
    const QImage pixel = ui.BackgroundColorBtn->icon().pixmap(1, 1).toImage();
    // An icon without a pixmap yields a null image, which has no pixel to read, so the earlier
    // colour is kept.
    if (!pixel.isNull())
        prefs.backgroundColor = pixel.pixelColor(0, 0);
    prefs.useBackgroundBitmap = ui.m_BackgroundImage->isChecked();
    prefs.checkRecentlyOpenedFiles = ui.m_CheckFilesWhenOpening->isChecked();
}

}  // namespace

void fillSettingsDlg(SettingsDlg& dlg, const StoredPreferences& prefs, const QList<QByteArray>& writerFormats)
{
    Ui::SettingsDlg& ui = dlg.form();
    ui.m_CheckFilesWhenOpening->setChecked(prefs.checkRecentlyOpenedFiles);
    // Choices with two opposite buttons get the flag on one and its negation on the other. Taking
    // back reads just the button that carries the flag itself.
    ui.m_BackgroundImage->setChecked(prefs.useBackgroundBitmap);
    ui.m_BackgroundColor->setChecked(!prefs.useBackgroundBitmap);
    ui.BackgroundColorBtn->setIcon(colorSwatch(prefs.backgroundColor));
    ui.m_MeshAlwaysMirror->setChecked(g_MeshMirrorPolicy == 1);
    ui.m_MeshMirrorDocBased->setChecked(g_MeshMirrorPolicy == 2);
    ui.m_ColorTracking->setChecked(g_SurfModuleColorTracking);
    ui.m_DoubleBuffering->setChecked(g_DoubleBuffer);
    ui.DefaultBrightnessSpinBox->setValue(g_DefaultBrightness);
    ui.DefaultContrastSpinBox->setValue(g_DefaultContrast);
    ui.FMRIntensityThresholdSpinBox->setValue(g_BlackIntensityThreshold);
    ui.m_PreferSingleMaximizedDocumentMode->setChecked(prefs.preferSingleMaximizedDocumentMode);
    ui.m_StartWithFilesTab->setChecked(prefs.defaultSidebarTabRule == 0);
    ui.m_StartWithHelpTab->setChecked(prefs.defaultSidebarTabRule == 1);
    ui.m_StartWithLastSessionTab->setChecked(prefs.defaultSidebarTabRule == 2);
    fillFormatButtons(ui, prefs, writerFormats);
    fillSnapshotQuality(ui, prefs);
    ui.NrOfThreadsSpBx->setValue(NrOfWorkerThreads);
    ui.m_NrOfThreadsEqualsNrOfProcessors->setChecked(NrOfThreadsEqualsNrOfProcessors);
    ui.m_SetNrOfWorkerThreads->setChecked(!NrOfThreadsEqualsNrOfProcessors);
    // The number can be edited only while the thread count is not tied to the processors; it is
    // shown and taken back in both cases.
    ui.NrOfThreadsSpBx->setEnabled(!NrOfThreadsEqualsNrOfProcessors);
    ui.UserHasBESAOptionOp->setChecked(prefs.userHasBESA);
    ui.UseBESASettingsOp->setChecked(prefs.defaultSettingsForBESA);
    ui.BESASwitchToDefaultMeshViewOp->setChecked(prefs.switchToDefaultOrthoViewAfterBESACall);
    ui.m_StartupScript->setText(prefs.defaultScriptProject);
    ui.AutoShowVoxelBetaPlotOption->setChecked(prefs.autoOpenVoxelBetaPlot);
    ui.ExcludeFirstCondOp->setChecked(prefs.defaultExcludeFirstCondition);
    ui.ExcludeLastCondOp->setChecked(prefs.defaultExcludeLastCondition);
    ui.NewStyleSurfaceNavigationOp->setChecked(prefs.newStyleSurfModuleNavigation);
    ui.OldStyleSurfaceNavigationOp->setChecked(!prefs.newStyleSurfModuleNavigation);
    ui.DrawWithCtrlOp->setChecked(prefs.vmrMouseDrawingRequiresCtrl);
    ui.DrawWithoutCtrlOp->setChecked(!prefs.vmrMouseDrawingRequiresCtrl);
    ui.CreateExtendedNbrMeshesOp->setChecked(prefs.createMeshesWithExtendedNeighbors);
    ui.CreateOldMeshesOp->setChecked(!prefs.createMeshesWithExtendedNeighbors);
}

void takeSettingsDlgValues(const SettingsDlg& dlg, StoredPreferences& prefs)
{
    const Ui::SettingsDlg& ui = dlg.form();
    // The helpers write separate members and globals, so their order is free.
    takeOptions(ui, prefs);
    takeSnapshotAndLayout(ui, prefs);
    takeDisplay(ui, prefs);
}

void setDefaultOpenGLDoubleBuffering(bool on)
{
    // Starts from a fresh format, so a default set earlier is replaced as a whole, not amended.
    // The argument decides alone; g_DoubleBuffer is not consulted here.
    QSurfaceFormat format;
    format.setSwapBehavior(on ? QSurfaceFormat::DoubleBuffer : QSurfaceFormat::SingleBuffer);
    QSurfaceFormat::setDefaultFormat(format);
}
