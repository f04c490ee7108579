// The transformation option windows: form contents, exclusive choices, the
// folder chooser, keys, and the round trip from a document through a window.
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "spatial/dialogs/spatial_transformation_dlgs.h"

#include <QApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Searches the whole widget tree below w, so widgets nested in group boxes are found too. A fatal
// assertion cannot be used in a function that returns a value, so a missing widget is only
// recorded with its name and null is returned.
template <class T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

TEST(SpatialTransformationDlgs, FormsHoldTheirWidgets)
{
    SpatialTransformationOfVMRDlg vmr;
    SpatialTransformationOfVMPsDlg vmp;
    // Without a name argument the windows carry a default object name ending in "Base"; the check
    // near the end of this test shows that a given name replaces it.
    EXPECT_EQ(vmr.objectName(), "SpatialTransformationOfVMRDlgBase");
    EXPECT_EQ(vmp.objectName(), "SpatialTransformationOfVMPsDlgBase");
    // Texts are compared exactly, so the leading blank here and the double blank in "Resulting
    // .VMR  file" belong to the expected values.
    EXPECT_EQ(vmr.windowTitle(), " Spatial Transformation Of VMR");
    EXPECT_EQ(vmp.windowTitle(), " Spatial Transformation Of VMPs");
    EXPECT_EQ(child<QGroupBox>(&vmr, "ResultingFileGrpBx")->title(), "Resulting .VMR  file");
    EXPECT_EQ(child<QGroupBox>(&vmp, "ResultingFileGrpBx")->title(), "Resulting .VMP file");
    EXPECT_EQ(child<QGroupBox>(&vmr, "ApplyToGrpBx")->title(), "Volume to be transformed");
    EXPECT_EQ(child<QGroupBox>(&vmp, "TransformationFwdOrBwdGrpBx")->title(), "Transformation direction");
    // Uses findChild directly because absence is the expected result here; child() would record a
    // failure for the null.
    EXPECT_EQ(vmp.findChild<QWidget*>("ApplyToGrpBx"), nullptr);

    // The list type is spelled out because the two addresses have different types and would not
    // deduce to one. Through the QDialog base the widgets can only be reached by object name,
    // which lets one table check both windows.
    for (QDialog* d : std::initializer_list<QDialog*>{&vmr, &vmp}) {
        const struct { const char* name; const char* text; const char* tip; } radios[] = {
            {"m_NearestNeighborInterpolation", "Nearest neighbor", "Very fast, but low quality"},
            {"m_TrilinearInterpolation", "&Trilinear interpolation", " Very fast (seconds), but smoothes data slightly"},
            {"m_CubicSplineInterpolation", "Cubic spline interpolation",
             " Acceptable speed (few minutes), excellent quality"},
            {"m_SincInterpolation", "Sinc interpolation", "Slow, excellent quality"},
            {"CubeDim256Op", "256", ""}, {"CubeDim384Op", "384", ""},
            {"CubeDim512Op", "512", ""}, {"CubeDim1024Op", "1024", ""},
        };
        for (const auto& r : radios) {
            auto* b = child<QRadioButton>(d, r.name);
            // Fatal on purpose: the lines below dereference b.
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->text(), r.text);
            EXPECT_EQ(b->toolTip(), r.tip);
            // A fresh window has no interpolation and no cube size selected. The selection comes
            // later, from setChoice() or a click.
            EXPECT_FALSE(b->isChecked()) << r.name;
        }
        EXPECT_FALSE(child<QRadioButton>(d, "CubeDim1024Op")->isEnabled());
        EXPECT_TRUE(child<QRadioButton>(d, "m_SincInterpolation")->whatsThis().contains("\"R\" value"));
        auto* r = child<QSpinBox>(d, "m_SincInterpolationR");
        // A spin box clamps what it is given, so with this range setValue(12) would end up as 10.
        // The values used by the tests below stay inside 2 to 10 and come back unchanged.
        EXPECT_EQ(r->minimum(), 2);
        EXPECT_EQ(r->maximum(), 10);
        EXPECT_EQ(r->value(), 3);
        EXPECT_TRUE(child<QLineEdit>(d, "m_ResultingFolder")->isReadOnly());
        EXPECT_FALSE(child<QLineEdit>(d, "m_ResultingFileName")->isReadOnly());
        EXPECT_EQ(child<QPushButton>(d, "BrowseResultingFolderBtn")->text(), " Browse...");
        // The VMP window uses the same object names for these labels, "VMR" included, so renaming
        // them in one form breaks this shared loop.
        EXPECT_EQ(child<QLabel>(d, "ResultingVMRFolderLbl")->text(), "Folder:");
        EXPECT_EQ(child<QLabel>(d, "ResultingVMRFileNameLbl")->text(), "File name:");
        EXPECT_EQ(child<QLabel>(d, "SincInterpolationRLbl")->text(), "R:");
        EXPECT_EQ(child<QPushButton>(d, "CancelBtn")->shortcut(), QKeySequence("Alt+C"));
        // Qt derives a button's shortcut from the ampersand in its text: "&GO" gives Alt+G. A
        // changed caption can therefore change the key as well.
        EXPECT_EQ(child<QPushButton>(d, "GoBtn")->shortcut(), QKeySequence("Alt+G"));
        EXPECT_TRUE(child<QPushButton>(d, "GoBtn")->isDefault());
    }
    // Cubic spline is offered for volumes but greyed out for maps, which is why the VMP group in
    // the next test leaves it out.
    EXPECT_TRUE(vmr.m_CubicSplineInterpolation->isEnabled());
    EXPECT_FALSE(vmp.m_CubicSplineInterpolation->isEnabled());
    // The direction of the VMP window is preselected even before a preset, unlike the four volume
    // and direction options of the VMR window below.
    EXPECT_TRUE(vmp.ApplyFwdOp->isChecked());
    EXPECT_FALSE(vmp.ApplyBwdOp->isChecked());
    for (auto* b : {vmr.m_PrimaryVolumeFwd, vmr.m_PrimaryVolumeBwd, vmr.m_SecondaryVolumeFwd, vmr.m_SecondaryVolumeBwd})
        EXPECT_FALSE(b->isChecked());

    SpatialTransformationOfVMRDlg named(nullptr, "SpatialTransformationOfVMRDlg", true);
    EXPECT_EQ(named.objectName(), "SpatialTransformationOfVMRDlg");
    EXPECT_TRUE(named.isModal());
}

// Each click leaves exactly one option of its group checked.
TEST(SpatialTransformationDlgs, OptionsAreExclusive)
{
    SpatialTransformationOfVMRDlg vmr;
    // click() does nothing on a disabled button, so the secondary options are enabled by hand
    // here, where no preset has run.
    vmr.m_SecondaryVolumeFwd->setEnabled(true);
    vmr.m_SecondaryVolumeBwd->setEnabled(true);
    SpatialTransformationOfVMPsDlg vmp;
    // Each inner list is one exclusive group. Options that are disabled in a fresh window, the
    // 1024 cube in both and cubic spline for maps, are left out because clicking them would not
    // check them.
    const std::vector<std::vector<QRadioButton*>> groups = {
        {vmr.m_NearestNeighborInterpolation, vmr.m_TrilinearInterpolation, vmr.m_CubicSplineInterpolation,
         vmr.m_SincInterpolation},
        {vmr.CubeDim256Op, vmr.CubeDim384Op, vmr.CubeDim512Op},
        {vmr.m_PrimaryVolumeFwd, vmr.m_PrimaryVolumeBwd, vmr.m_SecondaryVolumeFwd, vmr.m_SecondaryVolumeBwd},
        {vmp.m_NearestNeighborInterpolation, vmp.m_TrilinearInterpolation, vmp.m_SincInterpolation},
        {vmp.CubeDim256Op, vmp.CubeDim384Op, vmp.CubeDim512Op},
        {vmp.ApplyFwdOp, vmp.ApplyBwdOp},
    };
    for (const auto& group : groups) {
        // Each order: forwards then backwards, so every option follows another.
        std::vector<QRadioButton*> order = group;
        // The source range is group and not order itself, since inserting into a vector can
        // invalidate its own iterators. For a, b, c the clicks run a b c c b a, so c is clicked
        // twice in a row and must stay checked.
        order.insert(order.end(), group.rbegin(), group.rend());
        for (QRadioButton* b : order) {
            b->click();
            for (QRadioButton* other : group)
                EXPECT_EQ(other->isChecked(), other == b) << b->objectName().toStdString() << " / "
                                                          << other->objectName().toStdString();
        }
    }
    // The 1024 slot works for a programmatic click even though the user cannot.
    vmr.clickedCubeDim1024();
    EXPECT_TRUE(vmr.CubeDim1024Op->isChecked());
    EXPECT_FALSE(vmr.CubeDim512Op->isChecked());
}

TEST(SpatialTransformationDlgs, BrowseTakesFolderCancelKeepsText)
{
    // The recorder is never handed to the windows; having it in scope is enough for the folder
    // chooser to take its answers. It must therefore exist before the first Browse click.
    RecordingFeedback rec;
    SpatialTransformationOfVMRDlg vmr;
    SpatialTransformationOfVMPsDlg vmp;
    for (QDialog* d : std::initializer_list<QDialog*>{&vmr, &vmp}) {
        auto* field = child<QLineEdit>(d, "m_ResultingFolder");
        // Read-only blocks typing but not setText(), so the test can still give the field a known
        // start value.
        field->setText("/start");
        // One queued answer serves one request. Each pass adds one and uses it up with its first
        // click, so the second click of that pass finds the queue empty.
        rec.fileAnswers.push_back("/chosen/folder");
        child<QPushButton>(d, "BrowseResultingFolderBtn")->click();
        EXPECT_EQ(field->text(), "/chosen/folder");
        child<QPushButton>(d, "BrowseResultingFolderBtn")->click();   // no answer left: cancelled
        EXPECT_EQ(field->text(), "/chosen/folder");
    }
}

TEST(SpatialTransformationDlgs, GoAcceptsCancelRejects)
{
    // A null button means that the key is sent to the window instead. Return must act as the
    // default GO button and Escape as a cancel.
    const struct { const char* button; int key; int result; } cases[] = {
        {"GoBtn", 0, QDialog::Accepted},
        {"CancelBtn", 0, QDialog::Rejected},
        {nullptr, Qt::Key_Return, QDialog::Accepted},
        {nullptr, Qt::Key_Escape, QDialog::Rejected},
    };
    for (const auto& c : cases) {
        for (int which = 0; which < 2; ++which) {
            std::unique_ptr<QDialog> d;
            if (which == 0)
                d = std::make_unique<SpatialTransformationOfVMRDlg>(nullptr, "SpatialTransformationOfVMRDlg", true);
            else
                d = std::make_unique<SpatialTransformationOfVMPsDlg>(nullptr, "SpatialTransformationOfVMPsDlg", true);
            QDialog* raw = d.get();
            // exec() blocks until the window closes, so the action is queued first and runs once
            // the dialog's event loop turns. Without it the test would hang. The case is captured
            // by value, and raw as context object drops the call if the dialog is gone.
            QTimer::singleShot(0, raw, [raw, c] {
                if (c.button)
                    raw->findChild<QPushButton*>(c.button)->click();
                else
                    QTest::keyClick(raw, static_cast<Qt::Key>(c.key));
            });
            EXPECT_EQ(d->exec(), c.result) << which << " " << (c.button ? c.button : "key");
        }
    }
}

TEST(SpatialTransformationDlgs, PresetShowsDocumentChoices)
{
    TransformationState s;
    // Only cubic spline and the kernel size are set, so the same state can show both outcomes:
    // kept for a volume, replaced by trilinear for maps further down.
    s.cubicSplineInterpolation = true;
    s.sincKernelSize = 4;

    SpatialTransformationOfVMRDlg vmr;
    vmr.m_PrimaryVolumeBwd->click();   // an earlier choice does not survive the preset
    vmr.setChoice(presetSpatialTransformationChoice(s, 1024, false, false, "/data/a.vmr"));
    EXPECT_TRUE(vmr.m_CubicSplineInterpolation->isChecked());
    // A preset can select 1024 although the user cannot click it, and choice() must report it back
    // as 1024 rather than fall to another size.
    EXPECT_TRUE(vmr.CubeDim1024Op->isChecked());
    EXPECT_TRUE(vmr.m_PrimaryVolumeFwd->isChecked());
    EXPECT_FALSE(vmr.m_PrimaryVolumeBwd->isChecked());
    // The third preset argument says whether a secondary volume exists. With false both secondary
    // options are greyed out, and the second preset below turns them on again.
    EXPECT_FALSE(vmr.m_SecondaryVolumeFwd->isEnabled());
    EXPECT_FALSE(vmr.m_SecondaryVolumeBwd->isEnabled());
    EXPECT_EQ(vmr.m_SincInterpolationR->value(), 4);
    EXPECT_EQ(vmr.choice().cubeSize, 1024);

    vmr.setChoice(presetSpatialTransformationChoice(s, 256, true, false, "/data/a.vmr"));
    EXPECT_TRUE(vmr.m_SecondaryVolumeFwd->isEnabled());
    vmr.m_SecondaryVolumeBwd->click();
    // The four options encode two values: volume 1 or 2 for primary or secondary, and the
    // direction. Secondary backward reads as 2 and true, primary backward as 1 and true.
    EXPECT_EQ(vmr.choice().volume, 2);
    EXPECT_TRUE(vmr.choice().backward);
    vmr.m_SecondaryVolumeFwd->click();
    EXPECT_EQ(vmr.choice().volume, 2);
    EXPECT_FALSE(vmr.choice().backward);
    vmr.m_PrimaryVolumeBwd->click();
    EXPECT_EQ(vmr.choice().volume, 1);
    EXPECT_TRUE(vmr.choice().backward);

    SpatialTransformationOfVMPsDlg vmp;
    vmp.setChoice(presetSpatialTransformationChoice(s, 384, true, true, "/data/a.vmp"));
    // The last flag of the preset marks maps. Cubic spline is not available for them, so the
    // choice falls back to trilinear, although the state never asked for that explicitly.
    EXPECT_TRUE(vmp.m_TrilinearInterpolation->isChecked());
    EXPECT_FALSE(vmp.m_CubicSplineInterpolation->isChecked());
    EXPECT_TRUE(vmp.CubeDim384Op->isChecked());
    EXPECT_TRUE(vmp.ApplyFwdOp->isChecked());
    vmp.ApplyBwdOp->click();
    EXPECT_TRUE(vmp.choice().backward);
    // Maps have no secondary volume, so the volume stays 1 and only the direction follows the
    // radio buttons.
    EXPECT_EQ(vmp.choice().volume, 1);
}

// A document presets the window; the user picks sinc R 4, cube 512 and a
// folder; OK; the read-back gives those values and the file in that folder.
TEST(SpatialTransformationDlgs, RoundTripThroughDocument)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.trilinearInterpolation = true;
    doc.cubicSplineInterpolation = false;
    doc.sincInterpolation = 0;
    doc.sincKernelSize = 3;
    doc.FramingCubeDim = 256;

    SpatialTransformationOfVMRDlg dlg(nullptr, "SpatialTransformationOfVMRDlg", true);
    // The document itself serves as the transformation state. With no secondary data loaded, the
    // third argument is false.
    dlg.setChoice(presetSpatialTransformationChoice(doc, doc.FramingCubeDim, !doc.SecondaryVMRData.empty(), false,
                                                    "/data/old/anat.vmr"));
    EXPECT_TRUE(dlg.m_TrilinearInterpolation->isChecked());
    EXPECT_TRUE(dlg.CubeDim256Op->isChecked());
    EXPECT_EQ(dlg.m_ResultingFolder->text(), "/data/old");

    // Must be queued before exec(), because the Browse click inside the callback takes it while
    // the dialog is running.
    rec.fileAnswers.push_back("/data/new");
    QTimer::singleShot(0, &dlg, [&dlg] {
        dlg.m_SincInterpolation->click();
        dlg.m_SincInterpolationR->setValue(4);
        dlg.CubeDim512Op->click();
        dlg.BrowseResultingFolderBtn->click();
        // The name is typed without an extension. The read-back joins it to the folder just chosen
        // and adds the suffix, giving /data/new/out.vmr.
        dlg.m_ResultingFileName->setText("out");
        dlg.GoBtn->click();
    });
    ASSERT_EQ(dlg.exec(), QDialog::Accepted);
    const SpatialTransformationChoice c = dlg.choice();
    // This call writes the switches into the document and returns the output path. Choosing sinc
    // must also clear the trilinear switch that was set at the start, so that one method remains
    // active.
    const QString out = readBackSpatialTransformationChoice(c, false, doc);
    EXPECT_EQ(out, "/data/new/out.vmr");
    EXPECT_EQ(c.cubeSize, 512);
    EXPECT_EQ(c.volume, 1);
    EXPECT_FALSE(c.backward);
    EXPECT_EQ(doc.sincInterpolation, 1);
    EXPECT_FALSE(doc.trilinearInterpolation);
    EXPECT_FALSE(doc.cubicSplineInterpolation);
    EXPECT_EQ(doc.sincKernelSize, 4);
}

TEST(SpatialTransformationDlgs, LanguageChangeReappliesTexts)
{
    SpatialTransformationOfVMRDlg vmr;
    // Dummy texts make the effect visible: they disappear only if the event handler sets the texts
    // again.
    vmr.setWindowTitle("x");
    vmr.GoBtn->setText("x");
    vmr.m_SincInterpolation->click();
    QEvent ev(QEvent::LanguageChange);
    // sendEvent() delivers the event before it returns, so the checks need no event loop.
    // Retranslating must touch texts only, hence the check that the selected option is still
    // selected.
    QApplication::sendEvent(&vmr, &ev);
    EXPECT_EQ(vmr.windowTitle(), " Spatial Transformation Of VMR");
    EXPECT_EQ(vmr.GoBtn->text(), "&GO");
    EXPECT_TRUE(vmr.m_SincInterpolation->isChecked());
}

} // namespace
