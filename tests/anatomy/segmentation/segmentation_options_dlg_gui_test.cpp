// The segmentation options dialog offscreen, driven by object name: its
// defaults (and the mask field only with the program folder's mask), the
// exclusive check boxes, the checking mode written at once, the Apply and
// Canny requests, the checks of the bridge removal values, and each tool
// button against its document operation called directly on a copy.

#include "anatomy/dialogs/bridge_removal_dlg.h"
#include "anatomy/dialogs/segmentation_options_dlg.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "tests/anatomy/segmentation/segmentation_test_support.h"
#include "tests/support/when_modal_shows.h"

#include <QLineEdit>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using D = SegmentationOptionsDlg;

// The lookup matches widget type and object name together, so "DilateBtn" is found here as a
// QPushButton and under no other type. A miss is recorded with the name, but the test goes on and
// gets null, so callers should pass names that exist in the dialog.
template <class W>
W* child(D& d, const char* name)
{
    W* w = d.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The tools' box as a fixed set of six values.
struct FixedBox : SegmentationBoxBounds {
    // Ordered as min and max of x, then y, then z, the same order as the arrays copied into the
    // dialog's m_Box further down.
    int b[6] = {0, 0, 0, 0, 0, 0};
    int boxMinX() const override { return b[0]; }
    int boxMaxX() const override { return b[1]; }
    int boxMinY() const override { return b[2]; }
    int boxMaxY() const override { return b[3]; }
    int boxMinZ() const override { return b[4]; }
    int boxMaxZ() const override { return b[5]; }
};

TEST(SegmentationOptionsDlg, DefaultsAndTheMaskOnlyWhenItExists)
{
    RecordingFeedback rec;
    QTemporaryDir program;
    // The program folder is a global that outlives this test, so its value is kept here and put
    // back at the end; otherwise later tests would look into a deleted temporary folder.
    const QString previous = PathToCerebrix;
    PathToCerebrix = program.path();
    // The pass without the mask has to come first: the file saved in the second pass stays in the
    // shared folder.
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present);
        if (present)
            ASSERT_TRUE(gSaveVMR(program.filePath("BrainTalMask.vmr"), 12, 12, 12,
                                 std::vector<unsigned char>(12 * 12 * 12, 226).data()));
        D dlg(nullptr, "SegmentationOptionsDlg", true);
        EXPECT_EQ(dlg.objectName(), QStringLiteral("SegmentationOptionsDlg"));
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Segmentation Options"));
        EXPECT_EQ(dlg.SegmentationOptionsTabWidget->currentWidget()->objectName(), QStringLiteral("MainTab"));
        EXPECT_TRUE(dlg.m_TALSpace->isChecked());
        EXPECT_FALSE(dlg.m_FullSpace->isChecked() || dlg.m_HemiSeparation->isChecked());
        EXPECT_EQ(dlg.m_MinMaskIntensityValue->value(), 226);
        EXPECT_EQ(dlg.m_MaxMaskIntensityValue->value(), 245);
        EXPECT_EQ(dlg.GMInclusionThreshEd->text(), QStringLiteral("0.25"));
        EXPECT_EQ(dlg.NrOfErodesDilatesSpBx->value(), 3);
        EXPECT_EQ(dlg.NrOfErodesDilatesSpBx->minimum(), 1);
        EXPECT_EQ(dlg.NrOfErodesDilatesSpBx->maximum(), 10);
        EXPECT_EQ(dlg.NrOfPostDilatesSpBx->value(), 1);
        EXPECT_EQ(dlg.MorphoSphereRadiusSpBx->value(), 1);
        EXPECT_EQ(dlg.EdgeFilterFWHMSpBx->value(), 3);
        EXPECT_EQ(dlg.MarkedColorIndexForVOISpBx->value(), 240);
        EXPECT_TRUE(dlg.m_NrOfMarkedVoxels->isReadOnly());
        // Joined with "or", so one request flag that starts out set is enough to fail the check.
        EXPECT_FALSE(dlg.m_ApplySubSpaceSelection || dlg.m_ApplyCannyFilter || dlg.m_StartBridgeRemoval);
        // The field shows the bare file name without its folder, and it stays empty when the
        // folder holds no mask.
        EXPECT_EQ(dlg.m_MaskFile->text(), present ? QStringLiteral("BrainTalMask.vmr") : QString());
        EXPECT_EQ(dlg.m_MaskFileName.isEmpty(), !present);
    }
    PathToCerebrix = previous;
}

TEST(SegmentationOptionsDlg, ExclusiveBoxesCheckingModeAtOnceAndTheRequests)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    D dlg(nullptr, "SegmentationOptionsDlg", true);
    // The dialog gets its document before the first click, because the checking mode boxes write
    // straight into it.
    dlg.m_Doc = &doc;
    dlg.show();
    // click() sends the clicked signal as a user's press does, which setChecked() would not.
    dlg.m_SmoothLagsCircular->click();
    dlg.m_SmoothLagsNormal->click();
    EXPECT_TRUE(dlg.m_SmoothLagsNormal->isChecked());
    EXPECT_FALSE(dlg.m_SmoothLagsCircular->isChecked());
    dlg.m_FullSegmentationResultAsForeground->click();
    EXPECT_EQ(doc.SecondaryBlendMode, 1);   // before OK or Cancel
    dlg.m_SegmentationBorderAsForeground->click();
    EXPECT_FALSE(dlg.m_FullSegmentationResultAsForeground->isChecked());
    EXPECT_EQ(doc.SecondaryBlendMode, 2);
    // A second click on the box that is already on turns it off. With neither box checked the mode
    // goes back to 0.
    dlg.m_SegmentationBorderAsForeground->click();
    EXPECT_EQ(doc.SecondaryBlendMode, 0);
    dlg.m_HemiSeparation->click();
    EXPECT_FALSE(dlg.m_TALSpace->isChecked());
    dlg.m_FullSpace->click();
    EXPECT_FALSE(dlg.m_HemiSeparation->isChecked());

    // Define VOI takes the mark value and closes the dialog.
    {
        D d(nullptr, "SegmentationOptionsDlg", true);
        d.m_Doc = &doc;
        d.show();
        // 233 differs from the default of 240, so finding it in the document proves that the spin
        // box was read.
        d.MarkedColorIndexForVOISpBx->setValue(233);
        EXPECT_TRUE(d.DefineROIBtn->isEnabled());
        d.DefineROIBtn->click();
        EXPECT_EQ(doc.voiMarkValue, 233);
        EXPECT_FALSE(d.isVisible());
        // Closing this way leaves the result at Rejected, so Define VOI can't be mistaken for an
        // accepted Apply or Canny request.
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
    }

    // Pointers to members let one loop body serve both requests: the button is a member of the
    // generated base class, the flag one of the dialog itself.
    struct Request { QPushButton* Ui_SegmentationOptionsDlgBase::*button; bool D::*flag; };
    for (const Request& r : {Request{&Ui_SegmentationOptionsDlgBase::ApplySubSpaceBtn, &D::m_ApplySubSpaceSelection},
                             Request{&Ui_SegmentationOptionsDlgBase::CannyFilterBtn, &D::m_ApplyCannyFilter}}) {
        D d(nullptr, "SegmentationOptionsDlg", true);
        d.m_Doc = &doc;
        // This must be set up before exec(), which blocks until the dialog closes; the click then
        // arrives inside its event loop.
        const ModalCheck check = whenModalShows([&](QWidget*) { (d.*r.button)->click(); });
        EXPECT_EQ(d.exec(), QDialog::Accepted);
        EXPECT_TRUE(check.ran());
        EXPECT_TRUE(d.*r.flag);
    }
}

TEST(SegmentationOptionsDlg, BridgeRemovalValuesAreCheckedBeforeTheRequest)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.FileName = QStringLiteral("/d/s1_WM.vmr");
    struct Case { const char* grey; const char* white; const char* message; };
    // Equal grey and white values of 120 pass, while grey 130 above white 120 is refused. -5 and
    // 226 lie just outside the two ends of the allowed range, and an empty white field is reported
    // as a missing entry. A null message marks the accepted case.
    const Case cases[] = {
        {"120", "120", nullptr},
        {"130", "120", "White matter intensity should be higher"},
        {"-5", "120", "within the range 0-225"},
        {"100", "226", "within the range 0-225"},
        {"100", "", "You must specify both file names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.grey) + "/" + c.white);
        // Clearing per case keeps a message of the previous case from satisfying this one.
        rec.clear();
        D dlg(nullptr, "SegmentationOptionsDlg", true);
        dlg.m_Doc = &doc;
        dlg.show();
        // The click on the button below returns after the bridge dialog has closed, so the code
        // that fills that dialog in has to be waiting beforehand.
        const ModalCheck check = whenModalShows([&](QWidget* w) {
            auto* b = qobject_cast<BridgeRemovalDlg*>(w);
            // The assertion leaves just this lambda on failure; the checks after the click still
            // run.
            ASSERT_NE(b, nullptr);
            b->m_SourceFileName = QStringLiteral("/d/s1.vmr");
            b->m_GreyMatterIntensity->setText(QLatin1String(c.grey));
            b->m_WhiteMatterIntensity->setText(QLatin1String(c.white));
            b->m_ThresholdIntensity->setText(QStringLiteral("150"));
            b->accept();
        });
        dlg.RemoveBridgesBtn->click();
        EXPECT_TRUE(check.ran());
        // The request flag and the visibility are opposites: a refused entry leaves the options
        // dialog open for another try.
        EXPECT_EQ(dlg.m_StartBridgeRemoval, c.message == nullptr);
        EXPECT_EQ(dlg.isVisible(), c.message != nullptr);   // the request closes the dialog
        if (c.message) {
            EXPECT_TRUE(rec.hasMessageContaining(c.message)) << rec.lastMessageText().toStdString();
        } else {
            EXPECT_EQ(dlg.m_GreyMatterValue, 120);
            EXPECT_EQ(dlg.m_WhiteMatterValue, 120);
            EXPECT_EQ(dlg.m_ThresholdValue, 150);
            // The presegmented file is taken from the document itself, while the source file comes
            // from the bridge dialog.
            EXPECT_EQ(dlg.m_PresegmentedFileName, doc.FileName);
            EXPECT_EQ(dlg.m_SourceFileName, QStringLiteral("/d/s1.vmr"));
        }
    }
}

TEST(SegmentationOptionsDlg, ToolButtonsEqualTheirOperationsOnACopy)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    const QString mask = dir.filePath("mask.vmr");
    // Blobs of 240, a hollow cube of 240 around intensities and a block of 100.
    TestVolume v = blobVolume(30, 30, 30, 77u, 10, 240);
    // A 9x9x9 cube whose shell is 240 and whose 7x7x7 inside is 50. The 343 enclosed voxels give
    // the hole filling something to change.
    for (int z = 18; z <= 26; ++z)
        for (int y = 18; y <= 26; ++y)
            for (int x = 18; x <= 26; ++x) {
                const bool shell = x == 18 || x == 26 || y == 18 || y == 26 || z == 18 || z == 26;
                v.data[v.at(x, y, z)] = shell ? 240 : 50;
            }
    // This 7x7x7 block supplies the value 100 that the erosion and the skinning work on, and
    // overwrites any blob voxels in its way.
    for (int z = 2; z <= 8; ++z)
        for (int y = 2; y <= 8; ++y)
            for (int x = 2; x <= 8; ++x)
                v.data[v.at(x, y, z)] = 100;
    TestVolume m = blobVolume(30, 30, 30, 78u, 8, 230);
    ASSERT_TRUE(gSaveVMR(mask, m.dimX, m.dimY, m.dimZ, m.data.data()));
    FixedBox box;
    const int b[6] = {-4, 40, 2, 20, 0, 25};   // raised to 0, lowered to the dimension
    std::copy(std::begin(b), std::end(b), box.b);
    using Op = std::function<void(CerebrixZnDoc&)>;
    struct Case {
        const char* button;
        Op op;
        bool closes;
    };
    auto vol = [](CerebrixZnDoc& d) { return d.VMRData.data(); };
    const Case cases[] = {
        {"DilateBtn", [&](CerebrixZnDoc& d) { d.dilateVMR(vol(d), 240, 100, 30, 30, 30, 2); }, false},
        {"ErodeBtn", [&](CerebrixZnDoc& d) { d.erodeVMR(vol(d), 0, 100, 30, 30, 30, 2); }, false},
        {"LabelComponentsBtn", [&](CerebrixZnDoc& d) { d.labelLargestComponentInVMR(vol(d), 240, 30, 30, 30); }, false},
        {"FillHolesBtn", [](CerebrixZnDoc& d) { d.fillHolesInSegmentedVMR(240); }, false},
        {"ErodeByThinningBtn", [](CerebrixZnDoc& d) { d.erodeByOneStepSkinning(100, 0); }, false},
        {"LayeredDilateBtn",
         [](CerebrixZnDoc& d) {
             // These are the bounds of the box after clipping to 30 voxels: -4 becomes 0 and 40
             // becomes 30, while 2, 20, 0 and 25 stay. The dialog is handed the unclipped ones.
             d.markVoxelsInIntensityRange(226, 236, 255, 0, 30, 2, 20, 0, 25);
             // Seven passes, for the layers 236 to 242, each continuing on the volume the pass
             // before left behind.
             for (int layer = 236; layer <= 242; ++layer)
                 d.dilateBorderAndCheckIntensity(226, 60, layer, nullptr, 1, 225, nullptr, false, false, 3000000);
         },
         false},
        {"RemoveMaxDilatedBtn", [](CerebrixZnDoc& d) { d.removeMaxDilatedVMR(236, 0, 30, 2, 20, 0, 25); }, false},
        {"MaskMergeBtn", [&](CerebrixZnDoc& d) { d.mergeWithMask(mask, 226, 245); }, true},
        {"MaskANDBtn", [&](CerebrixZnDoc& d) { d.intersectWithMask(mask, 226, 245); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // New documents for each case, so that no tool starts from the result of another.
        CerebrixZnDoc doc, copy;
        setAnatomicalVolume(doc, v);
        setAnatomicalVolume(copy, v);
        D dlg(nullptr, "SegmentationOptionsDlg", true);
        dlg.m_Doc = &doc;
        dlg.m_VolumeToolsDlg = &box;
        dlg.m_MaskFileName = mask;
        // 2 is the last argument of dilateVMR and erodeVMR in the cases above. As it differs from
        // the default of 1, the button has to read the spin box to match.
        dlg.MorphoSphereRadiusSpBx->setValue(2);
        dlg.show();
        c.op(copy);
        child<QPushButton>(dlg, c.button)->click();
        EXPECT_EQ(countDifferences(doc.VMRData, copy.VMRData), 0u);
        // Without this check a button and an operation that both did nothing would count as equal.
        EXPECT_GT(countDifferences(doc.VMRData, v.data), 0u);
        EXPECT_EQ(dlg.isVisible(), !c.closes);
    }

    // Without a mask file Merge and AND change nothing and keep the dialog.
    CerebrixZnDoc doc;
    setAnatomicalVolume(doc, v);
    D dlg(nullptr, "SegmentationOptionsDlg", true);
    dlg.m_Doc = &doc;
    // Cleared explicitly, since the constructor fills the name in when the program folder has a
    // mask.
    dlg.m_MaskFileName.clear();
    dlg.show();
    for (QPushButton* p : {dlg.MaskMergeBtn, dlg.MaskANDBtn}) {
        rec.clear();
        p->click();
        EXPECT_TRUE(rec.hasMessageContaining("ERROR: No mask file specified!"));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(doc.VMRData, v.data);
    }

    // Count takes the handed-over value and box, not the Volumetry spin box.
    dlg.m_MarkValue = 240;
    // The bounds are inclusive, so 0 to 29 spans a whole axis of 30 voxels and the count must
    // equal that of the full volume.
    const int one[6] = {0, 29, 0, 29, 0, 29};
    std::copy(std::begin(one), std::end(one), dlg.m_Box);
    // The Volumetry field takes every mark value of a volume, typed as a user types it.
    for (const char* typed : {"240", "255", "0"}) {
        // The field is emptied first, then typed key by key, so the spin box must also accept the
        // unfinished entries "2" and "24" on the way to "240".
        dlg.MarkedColorIndexVolumetrySpBx->clear();
        QTest::keyClicks(dlg.MarkedColorIndexVolumetrySpBx, QLatin1String(typed));
        EXPECT_EQ(dlg.MarkedColorIndexVolumetrySpBx->text(), QLatin1String(typed));
        EXPECT_EQ(dlg.MarkedColorIndexVolumetrySpBx->value(), QByteArray(typed).toInt());
    }
    // A decoy: 7 differs from m_MarkValue, so a count based on this spin box would not give the
    // number of 240s.
    dlg.MarkedColorIndexVolumetrySpBx->setValue(7);
    dlg.CountMarkedVoxelsBtn->click();
    EXPECT_EQ(dlg.m_NrOfMarkedVoxels->text().toLongLong(),
              std::count(v.data.begin(), v.data.end(), (unsigned char)240));
    int single[6] = {0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < v.data.size(); ++i)
        if (v.data[i] == 240) {
            // Undoes the index (z * 30 + y) * 30 + x. For i = 16400 this gives x = 20, y = 546 %
            // 30 = 6 and z = 18.
            const int x = int(i % 30), y = int(i / 30 % 30), z = int(i / 900);
            // Minimum and maximum coincide on each axis, which with inclusive bounds leaves a box
            // of exactly one voxel.
            const int s[6] = {x, x, y, y, z, z};
            std::copy(std::begin(s), std::end(s), single);
            break;
        }
    std::copy(std::begin(single), std::end(single), dlg.m_Box);
    dlg.CountMarkedVoxelsBtn->click();
    EXPECT_EQ(dlg.m_NrOfMarkedVoxels->text(), QStringLiteral("1"));
}

}  // namespace
