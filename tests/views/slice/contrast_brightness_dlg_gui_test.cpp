// The slice-image contrast window offscreen: an in-memory AMR previewed
// through the controls, the paired controls, Defaults and the targets of an
// FMR without a linked AMR; the paired controls both contrast windows share.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/settings_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "views/slice/contrast_brightness_controls.h"
#include "views/slice/contrast_brightness_dlg.h"
#include "tests/support/test_paths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Three 8 x 8 images with a grey ramp.
void amr(CerebrixZnDoc& doc)
{
    doc.TypeExtension = QStringLiteral(".amr");
    doc.NrOfImages = 3;
    doc.NrOfSlices = 3;
    doc.ResolutionX = doc.ResolutionY = 8;
    // Cleared first, so that filling the same document again does not append to its old images.
    doc.SlicePixmaps.clear();
    for (int s = 0; s < 3; ++s) {
        QImage img(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Runs from 20 to 20 + 175 + 8 = 203, inside the 8-bit range, so no pixel is
                // clipped. The 4 per slice makes the three images differ.
                const int v = 20 + 25 * x + 4 * s;
                img.setPixel(x, y, qRgb(v, v, v));
            }
        doc.SlicePixmaps.push_back(img);
    }
}

// Snapshots are brought to one pixel format, so a comparison is about the pixels and not about the
// format an image happens to be stored in. The document must hold at least one image.
QImage firstImage(const CerebrixZnDoc& doc)
{
    return doc.SlicePixmaps.at(0).convertToFormat(QImage::Format_RGB32);
}

}   // namespace

TEST(ContrastBrightnessDlgGui, SliceImagesFollowTheControls)
{
    // These globals outlive a single test, so they are set here and the result does not depend on
    // which tests ran before.
    g_DefaultContrast = 50;
    g_DefaultBrightness = 50;
    CerebrixZnDoc doc;
    amr(doc);
    {
        // The dialog lives in an inner block and the document outside it, so that the document can
        // still be inspected after the dialog's destructor has run.
        ContrastBrightnessDlg dlg(nullptr, "ContrastBrightnessDlg", true);
        // The document has to be set before initDlg, which prepares the volume and the target
        // choice from it.
        dlg.setDocument(&doc);
        dlg.initDlg();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Contrast And Brightness"));
        EXPECT_TRUE(dlg.TargetGrpBx->isHidden());
        EXPECT_TRUE(dlg.UseLinkedAMRRBtn->isChecked());
        // One value per pixel of the three slices, 3 * 8 * 8 = 192, both in the dialog's copy and
        // in the document's volume.
        EXPECT_EQ(dlg.tempMem.size(), size_t(3 * 8 * 8));
        EXPECT_EQ(doc.stcVolume.size(), size_t(3 * 8 * 8));
        // Taken after initDlg, so it shows the images as mapped with 50/50 and not the raw ramp.
        // The Defaults check at the end compares with it.
        const QImage atDefaults = firstImage(doc);

        // setValue emits the same valueChanged signal as a drag. "Apply immediately" is still on
        // here, so the spin box, the global and the images all follow at once.
        dlg.ContrastSlider->setValue(90);
        EXPECT_EQ(dlg.ContrastSpinBox->value(), 90);
        EXPECT_EQ(g_DefaultContrast, 90);
        EXPECT_NE(firstImage(doc), atDefaults);

        // Without "Apply immediately" the pair still follows, nothing is applied.
        dlg.ApplyImmediatelyChkBx->setChecked(false);
        // A new snapshot at contrast 90; the one taken at the start no longer matches the images.
        const QImage before = firstImage(doc);
        dlg.BrightnessSpinBox->setValue(80);
        EXPECT_EQ(dlg.BrightnessSlider->value(), 80);
        // The controls show 80 while the global stays at 50: a value counts as applied only once
        // it has been mapped onto the images, here by the Adjust button.
        EXPECT_EQ(g_DefaultBrightness, 50);
        EXPECT_EQ(firstImage(doc), before);
        dlg.AdjustBtn->click();
        EXPECT_EQ(g_DefaultBrightness, 80);

        // Defaults apply 50/50 even without "Apply immediately".
        dlg.DefaultsBtn->click();
        EXPECT_EQ(dlg.ContrastSlider->value(), 50);
        EXPECT_EQ(dlg.BrightnessSpinBox->value(), 50);
        EXPECT_EQ(g_DefaultContrast, 50);
        // Equality after contrast 90 and brightness 80 requires each mapping to start from the
        // prepared data. Mapping the already mapped images again would add up the changes and lose
        // grey levels.
        EXPECT_EQ(firstImage(doc), atDefaults);
    }
    EXPECT_TRUE(doc.stcVolume.empty());   // the prepared volume goes with the dialog
}

TEST(ContrastBrightnessDlgGui, FunctionalProjectWithoutLinkedImages)
{
    // Created before the dialog, so that what initDlg reports is recorded.
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".fmr");
    // A folder that does not exist, so neither slice data nor linked images can be found there.
    doc.ProjectFolder = QStringLiteral("/nonexistent-folder/");
    doc.Prefix = QStringLiteral("run");
    doc.NrOfSlices = 2;
    doc.NrOfVolumes = 3;
    doc.ResolutionX = doc.ResolutionY = 4;
    doc.DataStorageFormat = 2;
    ContrastBrightnessDlg dlg(nullptr, "ContrastBrightnessDlg", true);
    dlg.setDocument(&doc);
    dlg.initDlg();
    // With nothing linked, the project itself is the one target left. The target group is
    // nevertheless shown, unlike for the anatomical document, where it is hidden.
    EXPECT_TRUE(dlg.UseCurrentFMRRBtn->isChecked());
    EXPECT_FALSE(dlg.UseLinkedFMRRBtn->isEnabled());
    EXPECT_FALSE(dlg.UseLinkedAMRRBtn->isEnabled());
    EXPECT_FALSE(dlg.TargetGrpBx->isHidden());
    EXPECT_TRUE(dlg.linkedFMRName.isEmpty());
    EXPECT_FALSE(rec.messages.empty());   // the missing slice data are reported
}

// Each control moves its own partner only, without an echo, and previews once
// with "Apply immediately" on, never with it off.
TEST(ContrastBrightnessControls, EachControlMovesItsPartnerAndPreviews)
{
    QSlider contrastSlider, brightnessSlider;
    QSpinBox contrastSpinBox, brightnessSpinBox;
    QCheckBox apply;
    // The controls of a pair need the same range; otherwise the partner would clamp a value the
    // moved control accepts, and the two would drift apart.
    for (QSlider* s : {&contrastSlider, &brightnessSlider})
        s->setRange(1, 100);
    for (QSpinBox* s : {&contrastSpinBox, &brightnessSpinBox})
        s->setRange(1, 100);
    // Holds the addresses of the local widgets, so these must outlive it and the connections made
    // from it.
    const ContrastBrightnessControls c{{&contrastSlider, &contrastSpinBox}, {&brightnessSlider, &brightnessSpinBox},
                                       &apply};
    QObject context;
    int previews = 0;
    // The callback just counts, so the checks below see how often a preview is asked for, not what
    // it would draw.
    connectContrastBrightnessControls(c, &context, [&] { ++previews; });

    enum Control { ContrastSlider, BrightnessSlider, ContrastSpin, BrightnessSpin };
    const auto valueOf = [&](Control k) {
        switch (k) {
        case ContrastSlider: return contrastSlider.value();
        case BrightnessSlider: return brightnessSlider.value();
        case ContrastSpin: return contrastSpinBox.value();
        case BrightnessSpin: return brightnessSpinBox.value();
        }
        // Not reached for the four enumerators; it gives the function a return value on every
        // path.
        return -1;
    };
    const auto set = [&](Control k, int v) {
        switch (k) {
        case ContrastSlider: contrastSlider.setValue(v); break;
        case BrightnessSlider: brightnessSlider.setValue(v); break;
        case ContrastSpin: contrastSpinBox.setValue(v); break;
        case BrightnessSpin: brightnessSpinBox.setValue(v); break;
        }
    };
    // One row per control and state of "Apply immediately", four times two, each naming the
    // partner that has to follow.
    struct Case {
        Control moved;
        Control partner;
        bool applyImmediately;
    };
    const Case cases[] = {
        {ContrastSlider, ContrastSpin, true},     {BrightnessSlider, BrightnessSpin, true},
        {ContrastSpin, ContrastSlider, true},     {BrightnessSpin, BrightnessSlider, true},
        {ContrastSlider, ContrastSpin, false},    {BrightnessSlider, BrightnessSpin, false},
        {ContrastSpin, ContrastSlider, false},    {BrightnessSpin, BrightnessSlider, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "moved " << k.moved << ", apply " << k.applyImmediately);
        // From the second row on this really moves a pair from 73 back to 50, and for rows two to
        // five the check box is still on from the row before. A preview count of 0 thus shows that
        // setting the values is silent, not merely that applying is off.
        showContrastBrightness(c, 50, 50);
        EXPECT_EQ(previews, 0) << "setting the shown values previews nothing";
        for (Control other : {ContrastSlider, BrightnessSlider, ContrastSpin, BrightnessSpin})
            EXPECT_EQ(valueOf(other), 50);
        // Set after the reset, so that the reset runs under the state left by the previous row.
        apply.setChecked(k.applyImmediately);
        set(k.moved, 73);
        EXPECT_EQ(valueOf(k.moved), 73);
        EXPECT_EQ(valueOf(k.partner), 73);
        for (Control other : {ContrastSlider, BrightnessSlider, ContrastSpin, BrightnessSpin}) {
            // The other pair must stay at 50: contrast may not drag brightness along, or the
            // reverse.
            if (other != k.moved && other != k.partner) {
                EXPECT_EQ(valueOf(other), 50);
            }
        }
        // Exactly one: if the partner's change came back as a second signal, the count would be 2.
        EXPECT_EQ(previews, k.applyImmediately ? 1 : 0);
        // The counter is shared by the rows, and the next one expects to start from 0.
        previews = 0;
    }
}

class ContrastOpenerTest : public MainWindowSuite
{
};

// A functional project opened from disk: Cancel rebuilds its images from the
// first volume and keeps the last applied values as the stored defaults; OK
// maps the images once more at 256 x 256.
TEST_F(ContrastOpenerTest, CancelAndOkOnAFunctionalProject)
{
    // The project is written into the temporary directory by a Python script, so the test opens
    // real files through the menu command.
    QFile script(testSourcePath(QStringLiteral("tests/document/data/project_with_data.py")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QString out;
    ASSERT_TRUE(runPython(QString::fromUtf8(script.readAll()), out, {dir.path(), "fmr", "2"})) << out.toStdString();
    RecordingFeedback rec;
    // The answer to the file dialog has to be in place before the open action is triggered, since
    // that action asks for it.
    rec.fileAnswers = {dir.filePath("run.fmr")};
    window->findChild<QAction*>(QStringLiteral("fileOpenAction"))->trigger();
    // The cast gives null if there is no active window or it is of another type; the last recorded
    // message then explains why opening failed.
    auto* w = qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow());
    ASSERT_NE(w, nullptr) << rec.lastMessageText().toStdString();
    CerebrixZnDoc* doc = w->doc;
    // Remembered before the first run, as the size that Cancel has to bring back.
    const QSize native = doc->SlicePixmaps.at(0).size();
    auto* action = window->findChild<QAction*>(QStringLiteral("contrastBrightnessAction"));
    ASSERT_TRUE(action->isEnabled());
    g_DefaultContrast = 50;
    g_DefaultBrightness = 50;

    const auto run = [&](int contrast, bool ok) {
        bool seen = false;
        // Queued before the action is triggered, because trigger does not return while the modal
        // dialog is open. The timer fires inside the dialog's event loop, sets the contrast and
        // ends the dialog. The captured locals are still alive then, as run is waiting in trigger.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<ContrastBrightnessDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            seen = true;
            EXPECT_TRUE(dlg->UseCurrentFMRRBtn->isChecked());
            EXPECT_TRUE(dlg->SaveChangesChkBx->isChecked());
            dlg->ContrastSpinBox->setValue(contrast);
            (ok ? dlg->OkBtn : dlg->CancelBtn)->click();
        });
        action->trigger();
        // Without this a command that opened no dialog would slip through, since the checks in the
        // timer would be missing unnoticed.
        EXPECT_TRUE(seen);
    };
    run(80, false);
    // The contrast was applied by the preview, and Cancel does not take it back: the global goes
    // from 50 to 80 and stays there.
    EXPECT_EQ(g_DefaultContrast, 80);
    EXPECT_EQ(int(doc->SlicePixmaps.size()), doc->NrOfSlices);
    EXPECT_EQ(doc->SlicePixmaps.at(0).size(), native);
    EXPECT_TRUE(doc->stcVolume.empty());

    // Starts from the images the cancelled run rebuilt, so it also shows that the document can be
    // used again after a Cancel.
    run(70, true);
    EXPECT_EQ(g_DefaultContrast, 70);
    EXPECT_EQ(doc->SlicePixmaps.at(0).size(), QSize(256, 256));
    EXPECT_TRUE(doc->stcVolume.empty());
}
