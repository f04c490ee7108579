// The 16-bit contrast window over an in-memory anatomical volume: the preview
// maps only the three planes through the cross, Invert works on a copy (twice
// returns to the original), and the main window's command commits on OK and
// leaves everything as it was on Cancel.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/support/main_window_suite.h"
#include "spatial/dialogs/v16_tools_dlg.h"
#include "tests/support/when_modal_shows.h"
#include "views/slice/contrast_brightness_v16_vmr_dlg.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kDim = 8;

// x runs fastest, then y, then z: (4, 7, 7) is (7 * 8 + 7) * 8 + 4 = 508 of 512 voxels. The
// coordinates must be 0 to 7; nothing checks them here.
size_t at(int x, int y, int z)
{
    return (size_t(z) * kDim + size_t(y)) * kDim + size_t(x);
}

// An 8-cube whose 16-bit values rise along x, y and z; the 8-bit volume is zero.
void fillVolume(CerebrixZnDoc& doc, bool with16Bit = true)
{
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = kDim;
    // Zero marks a voxel the window has not written, as the tests expect mapped voxels to be at
    // least 10.
    doc.VMRData.assign(size_t(kDim * kDim * kDim), 0);
    doc.V16Data.clear();
    if (with16Bit) {
        doc.V16Data.resize(doc.VMRData.size());
        // The values run from 100 at (0, 0, 0) to 100 + 70 + 140 + 280 = 590 at (7, 7, 7), which
        // is therefore the maximum used for inverting.
        for (int z = 0; z < kDim; ++z)
            for (int y = 0; y < kDim; ++y)
                for (int x = 0; x < kDim; ++x)
                    doc.V16Data[at(x, y, z)] = std::uint16_t(100 + 10 * x + 20 * y + 40 * z);
        // Has to come after the fill, as the minimum, maximum and median are taken from the data.
        doc.computeV16MinMaxMedian();
        doc.V16FromFile = true;
    }
    // Puts the cross at voxel 4 on each axis, so the preview planes are x = 4, y = 4 and z = 4.
    doc.CrossX = doc.CrossY = doc.CrossZ = 4.0f;
}

TEST(ContrastBrightnessV16Dlg, PreviewInvertAndDefaults)
{
    g_DefaultContrast = 50;
    g_DefaultBrightness = 50;
    CerebrixZnDoc doc;
    fillVolume(doc);
    const GrowingVolume<std::uint16_t> original = doc.V16Data;
    ContrastBrightnessV16VMRDlg dlg(nullptr, "ContrastBrightnessV16VMRDlg", true);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Contrast And Brightness"));
    EXPECT_TRUE(dlg.SaveV16ChkBx->isChecked());
    dlg.setDocument(&doc);
    dlg.initDlg();
    // The three planes through (4, 4, 4) are mapped, the rest is untouched.
    EXPECT_GE(doc.VMRData[at(4, 0, 0)], 10);
    EXPECT_GE(doc.VMRData[at(0, 4, 0)], 10);
    EXPECT_GE(doc.VMRData[at(0, 0, 4)], 10);
    EXPECT_EQ(doc.VMRData[at(0, 0, 0)], 0);
    EXPECT_EQ(doc.VMRData[at(7, 7, 7)], 0);
    const std::vector<unsigned char> atStart = doc.VMRData;

    // Invert previews M - v, the document's volume stays; a second press returns.
    dlg.InvertBtn->click();
    EXPECT_TRUE(dlg.isInverted());
    EXPECT_EQ(doc.V16Data, original);
    // The voxel holds 100 + 40 + 140 + 280 = 560 and lies on the plane x = 4. Inverted it is 590 -
    // 560 = 30, so it must come out darker than before.
    EXPECT_LT(doc.VMRData[at(4, 7, 7)], atStart[at(4, 7, 7)]);
    dlg.InvertBtn->click();
    EXPECT_FALSE(dlg.isInverted());
    EXPECT_EQ(doc.V16Data, original);
    EXPECT_EQ(doc.VMRData, atStart);

    // The pair follows; Defaults applies 50/50 even without "Apply immediately".
    dlg.ContrastSlider->setValue(80);
    EXPECT_EQ(dlg.ContrastSpinBox->value(), 80);
    EXPECT_EQ(g_DefaultContrast, 80);
    dlg.ApplyImmediatelyChkBx->setChecked(false);
    dlg.BrightnessSpinBox->setValue(30);
    EXPECT_EQ(dlg.BrightnessSlider->value(), 30);
    // The pair has moved to 30, but with applying off the global keeps the last applied value.
    EXPECT_EQ(g_DefaultBrightness, 50);
    dlg.DefaultsBtn->click();
    EXPECT_EQ(dlg.ContrastSlider->value(), 50);
    EXPECT_EQ(dlg.BrightnessSpinBox->value(), 50);
    EXPECT_EQ(g_DefaultContrast, 50);
    EXPECT_EQ(doc.VMRData, atStart);

    // Without a 16-bit volume the buttons do nothing.
    CerebrixZnDoc empty;
    fillVolume(empty, false);
    ContrastBrightnessV16VMRDlg none(nullptr, "ContrastBrightnessV16VMRDlg", true);
    none.setDocument(&empty);
    none.initDlg();
    none.InvertBtn->click();
    EXPECT_FALSE(none.isInverted());
    // A mapping would have written values of at least 10, so zeros throughout mean that opening
    // the window and pressing Invert wrote nothing.
    EXPECT_TRUE(std::all_of(empty.VMRData.begin(), empty.VMRData.end(), [](unsigned char v) { return v == 0; }));
}

// Opens the window through the main window's own command, so the tests cover what the caller does
// after OK or Cancel as well as the dialog itself.
class ContrastV16OpenerTest : public MainWindowSuite
{
protected:
    // The returned document belongs to the new window, so the pointer is good while that window
    // exists. The file name points into the temporary directory of the test.
    CerebrixZnDoc* anatomicalWindow(bool with16Bit)
    {
        MDIWindow* w = window->newMDIWindow(true);
        fillVolume(*w->doc, with16Bit);
        w->doc->FileName = dir.filePath(QStringLiteral("t1.vmr"));
        w->doc->DocumentName = QStringLiteral("t1.vmr");
        return w->doc;
    }
    // Runs the command; act works the dialog and ends it.
    void runCommand(const std::function<void(ContrastBrightnessV16VMRDlg&)>& act)
    {
        bool seen = false;
        // Registered before the command, which does not return while its modal dialog is open. act
        // must therefore end the dialog with OK or Cancel, or the call below would not come back.
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* dlg = qobject_cast<ContrastBrightnessV16VMRDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            seen = true;
            act(*dlg);
        });
        window->callContrastBrightnessDlg();
        EXPECT_TRUE(dialog.ran());
        EXPECT_TRUE(seen);
    }
    RecordingFeedback rec;
};

TEST_F(ContrastV16OpenerTest, CancelLeavesEverythingAsItWas)
{
    CerebrixZnDoc* doc = anatomicalWindow(true);
    // A flat 77 is not what mapping the rising 16-bit values would give, so getting it back shows
    // that Cancel restores the old bytes and does not map them anew.
    doc->VMRData.assign(doc->VMRData.size(), 77);
    const GrowingVolume<std::uint16_t> v16 = doc->V16Data;
    const std::vector<unsigned char> vmr = doc->VMRData;
    // Values other than 50/50, so that restoring them cannot be confused with a reset to the
    // defaults.
    g_DefaultContrast = 40;
    g_DefaultBrightness = 60;
    runCommand([](ContrastBrightnessV16VMRDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Contrast And Brightness [16 bit -> 8 bit]"));
        EXPECT_TRUE(dlg.SaveChangesChkBx->isHidden());
        EXPECT_TRUE(dlg.SaveV16ChkBx->isHidden());
        dlg.ContrastSpinBox->setValue(90);
        dlg.InvertBtn->click();
        dlg.CancelBtn->click();
    });
    EXPECT_EQ(doc->V16Data, v16);
    EXPECT_EQ(doc->VMRData, vmr);
    // The 90 entered above is taken back. In the slice-image window, by contrast, Cancel keeps the
    // last applied contrast.
    EXPECT_EQ(g_DefaultContrast, 40);
    EXPECT_EQ(g_DefaultBrightness, 60);
}

TEST_F(ContrastV16OpenerTest, OkCommitsTheInversionAndMapsTheWholeVolume)
{
    CerebrixZnDoc* doc = anatomicalWindow(true);
    GrowingVolume<std::uint16_t> inverted = doc->V16Data;
    // The maximum is taken before the loop changes the data. With 590 the darkest voxel, 100,
    // becomes 490 and the brightest becomes 0.
    const std::uint16_t m = *std::max_element(inverted.begin(), inverted.end());
    for (auto& v : inverted)
        v = std::uint16_t(m - v);
    runCommand([](ContrastBrightnessV16VMRDlg& dlg) {
        dlg.ContrastSpinBox->setValue(70);
        dlg.InvertBtn->click();
        dlg.OkBtn->click();
    });
    EXPECT_EQ(doc->V16Data, inverted);
    EXPECT_EQ(g_DefaultContrast, 70);
    // Covers the voxels off the three planes too, so OK maps the full volume and not just the
    // preview. Even the voxel inverted to 0 comes out at 10 or more.
    EXPECT_TRUE(std::all_of(doc->VMRData.begin(), doc->VMRData.end(), [](unsigned char v) { return v >= 10; }));
}

TEST_F(ContrastV16OpenerTest, AnEightBitVolumeGetsATemporarySixteenBitOne)
{
    CerebrixZnDoc* doc = anatomicalWindow(false);
    // Gives 10 to 209, starting over at 10 with voxel 200, so the volume has varied content to
    // compare after Cancel.
    for (size_t i = 0; i < doc->VMRData.size(); ++i)
        doc->VMRData[i] = static_cast<unsigned char>(10 + i % 200);
    const std::vector<unsigned char> vmr = doc->VMRData;
    runCommand([](ContrastBrightnessV16VMRDlg& dlg) {
        EXPECT_FALSE(dlg.genuine16Bit);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Contrast And Brightness"));
        dlg.CancelBtn->click();
    });
    // The 16-bit volume made for the dialog must be gone again; left behind, the document would
    // look like one with 16-bit data.
    EXPECT_TRUE(doc->V16Data.empty());
    EXPECT_EQ(doc->VMRData, vmr);
}

// The 16-bit tools open the same window on their volume; one made from the
// 8-bit volume is no genuine 16-bit data set.
TEST(ContrastBrightnessV16Dlg, OpenedFromTheSixteenBitTools)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    fillVolume(doc);
    // The 16-bit values stay in place and just the flag changes, so the dialog's genuine16Bit has
    // to follow the flag and not the presence of data.
    doc.V16FromFile = false;
    const GrowingVolume<std::uint16_t> v16 = doc.V16Data;
    V16ToolsDlg tools(nullptr, "V16ToolsDlg", true);
    tools.setDocument(&doc);
    // An ASSERT, because click does nothing on a disabled button and the dialog would not open.
    ASSERT_TRUE(tools.ContrastBrightnessBtn->isEnabled());
    bool seen = false;
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* dlg = qobject_cast<ContrastBrightnessV16VMRDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        EXPECT_FALSE(dlg->genuine16Bit);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral(" Contrast And Brightness"));
        dlg->InvertBtn->click();
        dlg->CancelBtn->click();
    });
    tools.ContrastBrightnessBtn->click();
    EXPECT_TRUE(dialog.ran());
    EXPECT_TRUE(seen);
    // Invert was pressed before Cancel, so this also shows that the tools' route leaves the
    // document's 16-bit data unchanged.
    EXPECT_EQ(doc.V16Data, v16);
}

}  // namespace
