// The multi-slice AMR dialog offscreen: orientation presets, the checks of
// "Generate AMR" (empty name, missing ".amr", existing file) and the request
// its opener reads.
#include "foundation/recording_feedback.h"
#include "tests/support/when_modal_shows.h"
#include "views/slice/multi_slice_view_from_vmr_dlg.h"

#include <QButtonGroup>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each pass first puts a foreign name, 7 slices and a distance of 2 into the fields, so the
// expected values can come from nothing but the click. Without that step the second pass would
// find 31 and 5 left over from the first and pass even if its button did nothing.
TEST(MultiSliceViewFromVMRDlg, OrientationPresetsOverwriteTheFields)
{
    MultiSliceViewFromVMRDlg dlg(nullptr, "MultiSliceViewFromVMRDlg", true);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Multi-Slice View"));
    EXPECT_EQ(dlg.orientationGroup->id(dlg.SagittalRBtn), 3);
    EXPECT_EQ(dlg.NrOfSlicesSpinBox->maximum(), 999);
    const struct {
        QRadioButton* button;
        const char* name;
        int slices;
    } cases[] = {{dlg.CoronalRBtn, "Coronal.amr", 31}, {dlg.SagittalRBtn, "Sagittal.amr", 31},
                 {dlg.AxialRBtn, "Axial.amr", 25}};
    for (const auto& c : cases) {
        dlg.AMRFileNameEd->setText(QStringLiteral("mine.amr"));
        dlg.NrOfSlicesSpinBox->setValue(7);
        dlg.SliceDistanceSpinBox->setValue(2);
        c.button->click();
        EXPECT_EQ(dlg.AMRFileNameEd->text(), QLatin1String(c.name));
        EXPECT_EQ(dlg.NrOfSlicesSpinBox->value(), c.slices);
        EXPECT_EQ(dlg.SliceDistanceSpinBox->value(), 5);
    }
}

TEST(MultiSliceViewFromVMRDlg, FileNameRules)
{
    // Each row is one rule of the name: blanks count as empty, a relative name goes into the
    // folder, ".amr" is recognised in any case and kept as typed, another suffix stays and gets
    // ".amr" behind it, an absolute path ignores the folder, and a path ending in a slash names no
    // file.
    const struct {
        const char* typed;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"slices", "/data/slices.amr"},
        {"slices.AMR", "/data/slices.AMR"},
        {"slices.vmr", "/data/slices.vmr.amr"},
        {"/other/s.amr", "/other/s.amr"},
        {"/other/", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(multiSliceAMRFileName(QLatin1String(c.typed), QStringLiteral("/data/")), QLatin1String(c.expected))
            << c.typed;
}

TEST(MultiSliceViewFromVMRDlg, GenerateRefusesEmptyNamesAndAsksBeforeReplacing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file carries the name the coronal preset fills in, so the later click on Generate meets
    // an existing file.
    QFile existing(dir.filePath(QStringLiteral("Coronal.amr")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    RecordingFeedback rec;
    MultiSliceViewFromVMRDlg dlg(nullptr, "MultiSliceViewFromVMRDlg", true);
    dlg.targetFolder = dir.path();

    dlg.AMRFileNameEd->clear();
    dlg.GenerateAMRBtn->click();
    // The dialog is not run here, and Rejected is also what result() holds before anything closes
    // it, so the recorded message is the real evidence that the click was refused.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("name")));

    dlg.CoronalRBtn->click();
    rec.answers = {false};
    dlg.GenerateAMRBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(dlg.amrFileName.isEmpty());

    // The same dialog is clicked again: declining the question has to leave it usable, with its
    // name field intact.
    rec.answers = {true};
    dlg.GenerateAMRBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.amrFileName, dir.filePath(QStringLiteral("Coronal.amr")));
}

TEST(MultiSliceViewFromVMRDlg, OpenerReadsTheRequest)
{
    RecordingFeedback rec;
    // The check must be set up before askMultiSliceAMR, which does not return until the lambda has
    // closed the dialog.
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* dlg = qobject_cast<MultiSliceViewFromVMRDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->AxialRBtn->isChecked());
        dlg->SagittalRBtn->click();
        // The count is set after the preset click, which would otherwise overwrite 12 with 31. The
        // distance is left alone, so the preset's 5 is what the request must carry.
        dlg->NrOfSlicesSpinBox->setValue(12);
        dlg->AMRFileNameEd->setText(QStringLiteral("sag"));
        dlg->GenerateAMRBtn->click();
    });
    // The folder does not exist, so no file of that name can be there and no replace question
    // comes up.
    const auto request = askMultiSliceAMR(nullptr, QStringLiteral("/no/such/folder"));
    EXPECT_TRUE(dialog.ran());
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->fileName, QStringLiteral("/no/such/folder/sag.amr"));
    EXPECT_EQ(request->nrOfSlices, 12);
    EXPECT_FLOAT_EQ(request->sliceDistance, 5.0f);
    EXPECT_EQ(request->orientation, 3);

    const ModalCheck dialog2 = whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(askMultiSliceAMR(nullptr, QString()).has_value());
    EXPECT_TRUE(dialog2.ran());
}

}  // namespace
