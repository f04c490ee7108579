// The slice-based alignment dialog over a small anatomical document: records
// made on first show, edits, SBT loading without rounding or losing records,
// toggling and Apply into the second volume and its file.
#include "spatial/dialogs/slice_based_alignment_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A dialog over a document of 12 x 5 x 3 voxels in a temporary folder. Members are destroyed in
// reverse order, so dlg goes before the document it points to and before rec. Messages and file
// choices pass through rec, so no window waits for a user.
class SliceBasedAlignment : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        doc.TypeExtension = QStringLiteral(".vmr");
        doc.FileName = dir.filePath(QStringLiteral("histo.vmr"));
        doc.ResolutionX = 12;   // 2 to 10 would not store as a version-1 file
        doc.ResolutionY = 5;
        doc.DimZ = 3;
        doc.VMRData.resize(12 * 5 * 3);
        // The values run from 20 to 249, all above the limit of 10 under which a voxel counts as
        // dark. A test that needs a dark voxel sets one itself.
        for (size_t i = 0; i < doc.VMRData.size(); ++i)
            doc.VMRData[i] = static_cast<unsigned char>(20 + (i * 7) % 230);
        // The document has to be set before init(), which takes limits such as the highest slice
        // number from it.
        dlg.setDocument(&doc);
        dlg.init();
    }
    // Puts an SBT text into the temporary folder and returns its full path; the file is closed on
    // return.
    QString sbt(const char* name, const QByteArray& text)
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

    QTemporaryDir dir;
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    SliceBasedAlignmentDlg dlg{nullptr, "SliceBasedAlignmentDlg", true};
};

}   // namespace

TEST_F(SliceBasedAlignment, FirstShowMakesRecordsAndEditsGoIntoTheCurrentOne)
{
    EXPECT_EQ(dlg.SliceSpBx->maximum(), 3);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Slice-Based Alignment"));
    dlg.showSlice(0, false);   // no records yet: empty ones, nothing drawn
    ASSERT_EQ(doc.SliceBasedParameters.size(), 3u);
    EXPECT_EQ(doc.SliceBasedParameters[0].name, QStringLiteral("<noname> - Load SBT file"));
    // With the records now there, the same call draws the slice and fills the fields.
    dlg.showSlice(0, false);
    EXPECT_EQ(dlg.slicePixmap().size(), QSize(12, 5));
    EXPECT_EQ(dlg.SliceFileNameEd->text(), QStringLiteral("<noname> - Load SBT file"));
    // The spin box counts from 1 and the records from 0, so the edits below belong to record 1.
    dlg.SliceSpBx->setValue(2);
    dlg.AngleDSpBx->setValue(12.5);
    dlg.TranslationYDSpBx->setValue(-3.0);
    EXPECT_EQ(doc.SliceBasedParameters[1].angle, 12.5f);
    EXPECT_EQ(doc.SliceBasedParameters[1].translationY, -3.0f);
    EXPECT_EQ(doc.SliceBasedParameters[0].angle, 0.0f);
    // Going to another slice sets the fields from its record. Those changes must not be taken for
    // edits, or the 12.5 of slice 2 would be lost on the way there and back.
    dlg.SliceSpBx->setValue(1);
    EXPECT_EQ(dlg.AngleDSpBx->value(), 0.0);
    dlg.SliceSpBx->setValue(2);
    EXPECT_EQ(dlg.AngleDSpBx->value(), 12.5);
}

TEST_F(SliceBasedAlignment, LoadedValuesAreShownWithoutBeingRoundedAndARefusedFileKeepsTheRecords)
{
    const QString good = sbt("good.sbt", "FileVersion: 2 NrOfSlices: 3\n"
                                         "SliceName: \"a b\" TranslationX: 1.23456 TranslationY: 0 Angle: 0\n"
                                         "SliceName: \"c\" TranslationX: 0 TranslationY: 0 Angle: 0\n"
                                         "SliceName: \"d\" TranslationX: 0 TranslationY: 0 Angle: 0\n"
                                         "VMR2ToVMR1AlignmentMatrix: 1 2 3 4 5 6 1 1 0\n");
    ASSERT_TRUE(dlg.readSliceBasedParameters(good));
    dlg.showSlice(0, false);
    // The field has one decimal and shows 1.2, while the record keeps 1.23456. Writing the shown
    // value back on display would round every slice the user merely looks at.
    EXPECT_EQ(dlg.TranslationXDSpBx->value(), 1.2);
    EXPECT_EQ(doc.SliceBasedParameters[0].translationX, 1.23456f);
    EXPECT_EQ(dlg.SliceFileNameEd->text(), QStringLiteral("a b"));
    // The sixth number of the matrix block is the rotation about z of the second volume.
    EXPECT_EQ(dlg.RotationZVMR2DSpBx->value(), 6.0);
    EXPECT_EQ(dlg.sbtFileName(), good);

    // A header alone is enough here, since a count of 4 against three slices is refused before any
    // record is needed.
    const QString wrongCount = sbt("four.sbt", "FileVersion: 2 NrOfSlices: 4\n");
    EXPECT_FALSE(dlg.readSliceBasedParameters(wrongCount));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("does not correspond to number of slices")));
    EXPECT_EQ(doc.SliceBasedParameters[0].translationX, 1.23456f);

    // Saving proposes the file part of the last file read.
    rec.fileAnswers = {dir.filePath(QStringLiteral("saved"))};
    // The chosen name has no extension; the dialog adds .sbt to it.
    dlg.SaveSBTBtn->click();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("saved.sbt"))));
}

TEST_F(SliceBasedAlignment, TogglingAlternatesAndTheSecondVolumeToggleNeedsOne)
{
    dlg.showSlice(0, false);
    // No second volume is loaded, so the click must not start the timer.
    dlg.ToggleVMR2Op->click();
    EXPECT_FALSE(dlg.toggleTimerActive());
    dlg.SliceToggleTimeSpBx->setValue(50);
    dlg.ToggleSliceBeforeOp->click();
    EXPECT_TRUE(dlg.toggleTimerActive());
    EXPECT_EQ(dlg.toggleMode(), 1);
    EXPECT_FALSE(dlg.ToggleVMR2Op->isChecked());
    // The tick is called directly, so the test does not wait for the timer. The first tick hides
    // the neighbouring slice and the second shows it again.
    dlg.slotToggleSlicesTimerTick();
    EXPECT_FALSE(dlg.ShowSliceBeforeOp->isChecked());
    dlg.slotToggleSlicesTimerTick();
    EXPECT_TRUE(dlg.ShowSliceBeforeOp->isChecked());
    dlg.ToggleSliceBeforeOp->click();   // off again
    EXPECT_FALSE(dlg.toggleTimerActive());
}

TEST_F(SliceBasedAlignment, ApplyWritesEveryPlacedSliceIntoTheSecondVolumeAndItsFile)
{
    dlg.showSlice(0, false);
    // The index is slice * 60 + row * 12 + column, here slice 2, row 1, column 1.
    doc.VMRData[2 * 60 + 1 * 12 + 1] = 250;   // above 225: stored as 225
    doc.VMRData[0] = 5;                       // 10 or less: stored as 0
    dlg.ShowSliceBeforeOp->setChecked(true);  // display layers do not go into the result
    dlg.ApplyToVMRBtn->click();
    ASSERT_EQ(doc.SecondaryVMRData.size(), doc.VMRData.size());
    EXPECT_EQ(doc.SecondaryDimZ, 3);
    // The records are unplaced, so the result is the input with its range limited. The fill
    // pattern reaches the upper limit too: voxel 32 holds 20 + 224 = 244 and is stored as 225.
    for (size_t i = 0; i < doc.VMRData.size(); ++i) {
        const int v = doc.VMRData[i];
        EXPECT_EQ(int(doc.SecondaryVMRData[i]), v <= 10 ? 0 : std::min(v, 225)) << i;
    }
    EXPECT_EQ(doc.SecondaryVMRName, QStringLiteral("AppliedSliceTransformations.vmr"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("AppliedSliceTransformations.vmr"))));
    EXPECT_TRUE(doc.fmrVmrAlignmentMode);
    EXPECT_FALSE(doc.vmrVmrAlignmentMode);
    EXPECT_FLOAT_EQ(doc.blendFactor, 0.6f);
    // Apply goes through the slices and leaves the last one selected.
    EXPECT_EQ(dlg.SliceSpBx->value(), 3);
}
