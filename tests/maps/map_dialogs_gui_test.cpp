// The small map dialogs offscreen: the FDR choice, the cluster range, the
// two combination forms, the volume map options with a recording stand-in
// for the volume maps dialog, and the overlay colour editor.
#include "document/cerebrix_zn_doc.h"
#include "foundation/color_chooser.h"
#include "foundation/recording_feedback.h"
#include "maps/dialogs/combine_map_forms.h"
#include "maps/dialogs/fdr_dlg.h"
#include "maps/dialogs/max_cluster_range_dlg.h"
#include "maps/dialogs/overlay_lut_dlg.h"
#include "maps/dialogs/volume_map_options_dlg.h"
#include "maps/overlay_lut.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"
#include "views/slice/marker_tables.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Casts the widget handed over by a modal check. EXPECT is used because the fatal ASSERT macros
// work only in functions that return void.
template <class Dlg>
Dlg* asDialog(QWidget* w)
{
    auto* dlg = qobject_cast<Dlg*>(w);
    EXPECT_NE(dlg, nullptr);
    return dlg;
}

}  // namespace

TEST(FDRDlg, FillAndWriteBack)
{
    // One run of the dialog: edit changes the controls and may be empty, ok chooses the button,
    // and expected is what the document must hold afterwards.
    struct Case {
        const char* type;
        bool ok;
        std::function<void(FDRDlg&)> edit;
        FdrChoice expected;
    };
    // The q value has more decimals than the spin box shows. OK therefore stores 0.046 even
    // without an edit, while Cancel leaves 0.0456, which tells a real cancel from a silent
    // write-back.
    const FdrChoice start{true, false, 0.0456f, true};
    const std::vector<Case> cases = {
        {".vmr", true, {}, {true, false, 0.046f, true}},   // three decimals
        {".fmr", true, {}, {true, false, 0.046f, false}},  // no VMR options: the flag is cleared
        {".vmr", true,
         [](FDRDlg& d) {
             d.EnableFDROp->setChecked(false);
             d.cVEquals1Op->setChecked(true);
             d.qValueDSpBx->setValue(0.0);
             // Choosing this option unchecks the time course option beside it, so the last flag is
             // expected to be false.
             d.FDRVMRUseVMPMapOp->setChecked(true);
         },
         {false, true, 0.0f, false}},
        {".vmr", false,
         [](FDRDlg& d) {
             // These edits differ from the start values, so any that got through Cancel would show
             // up in the comparison.
             d.EnableFDROp->setChecked(false);
             d.qValueDSpBx->setValue(0.5);
         },
         start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.ok ? " OK" : " Cancel"));
        CerebrixZnDoc doc;
        doc.TypeExtension = QLatin1String(c.type);
        storeFdrChoice(doc, start);
        const bool vmr = doc.TypeExtension == QLatin1String(".vmr");
        // The callback runs while callFDRDlgFor() below is waiting on the dialog. The visibility
        // of the group box has to be checked there, since a child widget counts as visible only
        // while its dialog is shown.
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            FDRDlg* d = asDialog<FDRDlg>(w);
            EXPECT_EQ(d->objectName(), QStringLiteral("FDRDlg"));
            EXPECT_EQ(d->doc, &doc);
            EXPECT_DOUBLE_EQ(d->qValueDSpBx->value(), 0.046);
            EXPECT_TRUE(d->EnableFDROp->isChecked());
            EXPECT_TRUE(d->cVCorrectionOp->isChecked());
            EXPECT_EQ(d->VMRFDROptionsGrpBx->isVisible(), vmr);
            // With an .fmr the option stays unchecked although the stored flag was true, and this
            // is why OK then writes false.
            EXPECT_EQ(d->FDRVMRUseVTCMapOp->isChecked(), vmr);
            EXPECT_FALSE(d->FDRVMRUseVMPMapOp->isChecked());
            if (c.edit)
                c.edit(*d);
            (c.ok ? d->OkBtn : d->CancelBtn)->click();
        });
        // The return value tells OK from Cancel.
        EXPECT_EQ(callFDRDlgFor(nullptr, &doc), c.ok);
        EXPECT_TRUE(dialog.ran());
        const FdrChoice got = fdrChoiceOf(doc);
        EXPECT_EQ(got.enabled, c.expected.enabled);
        EXPECT_EQ(got.independent, c.expected.independent);
        EXPECT_FLOAT_EQ(got.q, c.expected.q);
        EXPECT_EQ(got.useTimeCourseResolution, c.expected.useTimeCourseResolution);
    }
    // A dialog that was never filled from a document shows its own defaults, here q 0.05 with FDR
    // off.
    FDRDlg fresh;
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("False Discovery Rate"));
    EXPECT_DOUBLE_EQ(fresh.qValueDSpBx->value(), 0.05);
    EXPECT_EQ(fresh.qValueDSpBx->decimals(), 3);
    EXPECT_FALSE(fresh.EnableFDROp->isChecked());
    EXPECT_FALSE(fresh.CancelBtn->autoDefault());
}

TEST(MaxClusterRangeDlg, FillAndWriteBack)
{
    CerebrixZnDoc doc;
    // A new document starts with a common range of 10.
    EXPECT_EQ(clusterRangeOf(doc).all, 10);
    // OK with the separate ranges chosen stores the common range too.
    const ModalCheck ok = whenModalShows([](QWidget* w) {
        auto* d = asDialog<MaxClusterRangeDlg>(w);
        EXPECT_EQ(d->objectName(), QStringLiteral("MaxClusterRangeDlg"));
        EXPECT_TRUE(d->m_SpreadInAllDims->isChecked());
        EXPECT_EQ(d->m_ClusterRange->maximum(), 256);
        d->m_SpreadDiffInDims->setChecked(true);
        // Set while the separate ranges are chosen, and still expected in SpreadAllDims as 0. It
        // also shows that 0 is an accepted range.
        d->m_ClusterRange->setValue(0);
        d->m_ClusterRangeX->setValue(3);
        d->m_ClusterRangeY->setValue(300);   // held at 256
        d->m_ClusterRangeZ->setValue(5);
        d->OkBtn->click();
    });
    EXPECT_TRUE(callMaxClusterRangeDlg(nullptr, doc));
    EXPECT_TRUE(ok.ran());
    EXPECT_FALSE(doc.funcSpreadSameForAllDims);
    EXPECT_EQ(doc.SpreadAllDims, 0);
    EXPECT_EQ(doc.SpreadX, 3);
    EXPECT_EQ(doc.SpreadY, 256);
    EXPECT_EQ(doc.SpreadZ, 5);
    // The second opening must show the separate ranges stored by the first. Its edits are then
    // cancelled, so X stays 3 and does not become 9.
    const ModalCheck cancel = whenModalShows([](QWidget* w) {
        auto* d = asDialog<MaxClusterRangeDlg>(w);
        EXPECT_TRUE(d->m_SpreadDiffInDims->isChecked());
        d->m_SpreadInAllDims->setChecked(true);
        d->m_ClusterRangeX->setValue(9);
        d->CancelBtn->click();
    });
    EXPECT_FALSE(callMaxClusterRangeDlg(nullptr, doc));
    EXPECT_TRUE(cancel.ran());
    EXPECT_FALSE(doc.funcSpreadSameForAllDims);
    EXPECT_EQ(doc.SpreadX, 3);
}

TEST(CombineMapForms, NamesTextsAndPlaceholders)
{
    // Without a name the form uses its class name as object name; a given name replaces it.
    CombineVMPsDlgBase vmp(nullptr, nullptr, false);
    CombineSMPsDlgBase smp(nullptr, "named", true);
    EXPECT_EQ(vmp.objectName(), QStringLiteral("CombineVMPsDlgBase"));
    EXPECT_EQ(smp.objectName(), QStringLiteral("named"));
    EXPECT_TRUE(smp.isModal());
    EXPECT_EQ(vmp.windowTitle(), QStringLiteral(" Combine VMPs"));
    EXPECT_EQ(smp.windowTitle(), QStringLiteral(" Combine SMPs"));
    // One control as it appears on both forms. The names and texts mostly differ in VMP against
    // SMP, but the exclusion boxes say "options" on one form and "restrictions" on the other, so
    // each side is written out in full.
    struct Row {
        const char* vmpName;
        const char* vmpText;
        const char* smpName;
        const char* smpText;
    };
    const Row rows[] = {
        {"Group1GrpBx", "Group 1", "Group1GrpBx", "Group 1"},
        {"Group2GrpBx", "Group 2", "Group2GrpBx", "Group 2"},
        {"MoveToGroup2Btn", "->", "MoveToGroup2Btn", "->"},
        {"MoveToGroup1Btn", "<-", "MoveToGroup1Btn", "<-"},
        {"MoveUpGroup1Btn", "Up", "MoveUpGroup1Btn", "Up"},
        {"MoveDownGroup2Btn", "Dn", "MoveDownGroup2Btn", "Dn"},
        {"FunctionsForGroup1SelectionsGrpBx", "Apply for selected VMPs in group 1",
         "FunctionsForGroup1SelectionsGrpBx", "Apply for selected SMPs in group 1"},
        {"AddValueBtn", "Add value:", "AddValueBtn", "Add value:"},
        {"MultiplyWithScalarBtn", "Multiply with:", "MultiplyWithScalarBtn", "Multiply with:"},
        {"MultiplyWithValueEd", "", "MultiplyWithValueEd", ""},
        {"MultiplyVMPsBtn", "Multiply VMPs", "MultiplySMPsBtn", "Multiply SMPs"},
        {"SumVMPsBtn", "Sum VMPs", "SumSMPsBtn", "Sum SMPs"},
        {"AvgVMPsBtn", "Average VMPs", "AvgSMPsBtn", "Average SMPs"},
        {"TLargerZeroBtn", " T-Test <G1 > 0>", "TLargerZeroBtn", " T-Test <G1 > 0>"},
        {"FunctionsForGroup1AndGroup2SelectionsGrpBx", "Apply for selected VMPs in group 1 and group 2",
         "FunctionsForGroup1AndGroup2SelectionsGrpBx", "Apply for selected SMPs in group 1 and group 2"},
        {"SubtractTwoVMPsBtn", "VMP in G1 - VMP in G2", "SubtractTwoSMPsBtn", "SMP in G1 - SMP in G2"},
        {"CorrelationBtn", "Corr <G1, G2>", "CorrelationBtn", "Corr <G1, G2>"},
        {"TwoGroupsTTestBtn", "T-Test <G1 vs G2>", "TwoGroupsTTestBtn", "T-Test <G1 vs G2>"},
        {"SetRangeToValueGrpBx", "Set range to value for selected VMPs in group 1", "SetRangeToValueGrpBx",
         "Set range to value for selected SMPs in group 1"},
        {"RangeFromEd", "", "RangeFromEd", ""},
        {"ToLbl", "-", "ToLbl", "-"},
        {"SetRangeToValueBtn", "Set to:", "SetRangeToValueBtn", "Set to:"},
        {"SetToValueEd", "", "SetToValueEd", ""},
        {"ExclusionRestrictionsForGroup1VMPsGrpBx", "Exclusion options for selected VMPs in group 1",
         "ExclusionRestrictionsForGroup1SMPsGrpBx", "Exclusion restrictions for selected SMPs in group 1"},
        {"VMP1ValueSmallerThenOp", "Value < :", "SMP1ValueSmallerThenOp", "Value < :"},
        {"VMP1SmallerThenValueEd", "0.0", "SMP1SmallerThenValueEd", "0.0"},
        {"VMP1ValueLargerThenOp", "Value > :", "SMP1ValueLargerThenOp", "Value > :"},
        {"VMP2LargerThenValueEd", "0.0", "SMP2LargerThenValueEd", "0.0"},
        {"ExclusionRestrictionsForGroup2VMPsGrpBx", "Exclusion options for selected VMPs in group 2",
         "ExclusionRestrictionsForGroup2SMPsGrpBx", "Exclusion restrictions for selected SMPs in group 2"},
        {"CloseBtn", "Close", "CloseBtn", "Close"},
    };
    // Reads the visible text whatever the kind of control. A group box has a title and no text, so
    // it needs its own branch.
    auto textOf = [](QWidget* w) {
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return b->text();
        if (auto* g = qobject_cast<QGroupBox*>(w))
            return g->title();
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        // A control of another kind gives "?", which matches no row, so it fails the comparison
        // instead of passing unnoticed.
        return QStringLiteral("?");
    };
    for (const Row& r : rows) {
        // Checks the row on both forms. The first entry spells out the tuple type so that the
        // second can be written in plain braces.
        for (auto [form, name, text] : {std::tuple<QDialog*, const char*, const char*>{&vmp, r.vmpName, r.vmpText},
                                        {&smp, r.smpName, r.smpText}}) {
            QWidget* w = form->findChild<QWidget*>(QLatin1String(name));
            // A missing control ends the test here, before isEnabled() is called on a null
            // pointer.
            ASSERT_NE(w, nullptr) << name;
            EXPECT_EQ(textOf(w), QLatin1String(text)) << name;
            EXPECT_TRUE(w->isEnabled()) << name;
        }
    }
    for (QCheckBox* box : {vmp.VMP1ValueSmallerThenOp, vmp.VMP2ValueLargerThenOp, smp.SMP1ValueLargerThenOp})
        EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(vmp.ExclusionRestrictionsForGroup1VMPsGrpBx->toolTip(),
              QStringLiteral(" These constraints are only applied for \"Add value\", \"Multiply with\" and subtraction "
                             "operation "));
    EXPECT_EQ(smp.ExclusionRestrictionsForGroup2SMPsGrpBx->toolTip(),
              QStringLiteral(" These constraints are only applied for subtraction operation "));
    // The placeholders stand until the lists are filled; languageChange() puts them back.
    for (QListWidget* list : {vmp.Group1ListBox, vmp.Group2ListBox, smp.Group1ListBox}) {
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("New Item"));
    }
    // One list is given two entries and another is left empty. Both must come back with exactly
    // one placeholder, so languageChange() has to replace the contents and not add to them.
    vmp.Group1ListBox->clear();
    vmp.Group1ListBox->addItems({"map 1", "map 2"});
    vmp.Group2ListBox->clear();
    vmp.languageChange();
    for (QListWidget* list : {vmp.Group1ListBox, vmp.Group2ListBox}) {
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("New Item"));
    }
}

namespace {

// Stands in for the volume maps dialog and notes each call as text, in order, so a test can
// compare the whole sequence at once.
class RecordingMapsLink : public VolumeMapsLink
{
public:
    void checkControls(int map) override { calls << QStringLiteral("checkControls %1").arg(map); }
    void slotUpdateVMR() override { calls << QStringLiteral("slotUpdateVMR"); }
    QStringList calls;
};

// Appends an 8 x 8 x 8 map to the document. The values depend only on the position, so two
// documents built with the same calls hold equal data.
void addMap(CerebrixZnDoc& doc, int type, float opacity)
{
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.vmpXStart = doc.vmpYStart = doc.vmpZStart = 0;
    doc.vmpXEnd = doc.vmpYEnd = doc.vmpZEnd = 7;
    VolumeMapAR m = newVolumeMapAR(int(doc.VMPs.size()));
    m.vmpMapType = type;
    m.vmpOpacity = opacity;
    m.vmpMapName = QStringLiteral("map");
    m.vmpData.resize(512);
    // Gives uneven whole numbers from -3 to 7: -3 at i = 0, 4 - 3 = 1 at i = 1 and 8 - 3 = 5 at i
    // = 2. Neighbours differ, so smoothing has something to change.
    for (size_t i = 0; i < m.vmpData.size(); ++i)
        m.vmpData[i] = float((i * 37) % 11) - 3.0f;
    doc.VMPs.push_back(m);
    // The count is kept equal to the length of the list after each append.
    doc.vmpNrOfMaps = int(doc.VMPs.size());
}

}  // namespace

TEST(VolumeMapOptionsDlg, SmoothingCallsAndRefresh)
{
    // repeat and type set up the run and edit changes the controls. lagMode and keepSignificance
    // are the arguments the dialog is expected to pass on to the smoothing.
    struct Case {
        int repeat;
        int type;
        std::function<void(VolumeMapOptionsDlg&)> edit;
        int lagMode;
        bool keepSignificance;
    };
    const std::vector<Case> cases = {
        {0, 1, {}, 1, false},   // nothing smoothed, stored or refreshed
        {3, 1, {}, 1, false},   // disabled but checked: standard lags, significance smoothed
        {1, 3, [](VolumeMapOptionsDlg& d) { d.m_SmoothLagsCircular->click(); }, 2, false},
        {1, 3,
         [](VolumeMapOptionsDlg& d) {
             d.m_SmoothLagsStandard->click();   // stays checked
             d.m_SmoothSignificanceValues->setChecked(false);
         },
         1, true},
        {1, 3,
         [](VolumeMapOptionsDlg& d) {
             // With both lag options off the mode is 0; standard gives 1 and circular gives 2.
             d.m_SmoothLagsStandard->setChecked(false);
             d.m_SmoothLagsCircular->setChecked(false);
         },
         0, false},
    };
    for (const Case& c : cases) {
        // The trace number combines both values, so 3 repeats on a type 1 map show as 31.
        SCOPED_TRACE(c.repeat * 10 + c.type);
        // The second document gets the same maps and is smoothed by direct calls, which gives the
        // result the dialog has to match.
        CerebrixZnDoc doc, expected;
        addMap(doc, 1, 1.0f);
        addMap(doc, c.type, 1.0f);
        addMap(expected, 1, 1.0f);
        addMap(expected, c.type, 1.0f);
        // None of the lag options gives 7, so finding 7 afterwards proves that nothing was stored.
        // The p values below play the same part: they must survive a run with no repeats and be
        // gone after a real one.
        doc.mapSmoothingLagMode = 7;
        doc.fdrPValues = {0.01f, 0.2f};
        RecordingMapsLink link;
        VolumeMapOptionsDlg dlg;
        // The dialog is used without being opened, so its document and link are set by hand before
        // it is filled.
        dlg.doc = &doc;
        dlg.maps = &link;
        fillVolumeMapOptionsDlg(dlg, doc, 1);
        // The lag options are enabled only for a map of type 3.
        EXPECT_EQ(dlg.m_SmoothLagsStandard->isEnabled(), c.type == 3);
        dlg.m_RepeatSmoothN->setValue(c.repeat);
        dlg.m_FWHM->setValue(2);
        // Edits come after the fill, which would otherwise set the controls again.
        if (c.edit)
            c.edit(dlg);
        dlg.SmoothVMPBtn->click();
        // Repeating means smoothing the result again with the same width. It is not a single pass
        // with a larger width.
        for (int i = 0; i < c.repeat; ++i)
            expected.smoothGaussianVMP(1, 2, c.lagMode, c.keepSignificance, false, false);
        EXPECT_EQ(doc.VMPs[1].vmpData, expected.VMPs[1].vmpData);
        // Only the map at index 1 was chosen, so the first one must keep its values.
        EXPECT_EQ(doc.VMPs[0].vmpData, expected.VMPs[0].vmpData);
        if (c.repeat == 0) {
            EXPECT_TRUE(link.calls.isEmpty());
            EXPECT_EQ(doc.mapSmoothingLagMode, 7);
            EXPECT_EQ(doc.fdrPValues.size(), 2u);
        } else {
            // Compares with a fresh, unsmoothed map. Without this check the test would also pass
            // if the smoothing did nothing in both documents.
            EXPECT_NE(doc.VMPs[1].vmpData, [&] { CerebrixZnDoc d; addMap(d, 1, 1); return d.VMPs[0].vmpData; }());
            // The refresh comes once, after the last repeat: three repeats still give these two
            // calls, in this order.
            EXPECT_EQ(link.calls, QStringList({"checkControls 1", "slotUpdateVMR"}));
            EXPECT_EQ(doc.mapSmoothingLagMode, c.lagMode);
            EXPECT_EQ(doc.mapSmoothingKeepSignificance, c.keepSignificance);
            EXPECT_TRUE(doc.fdrPValues.empty());
        }
    }
}

TEST(VolumeMapOptionsDlg, FillAndWriteBack)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    // With no map in the document, or with index -1 below, the call reports the reason and returns
    // false without opening the dialog, so no modal check is set up.
    EXPECT_FALSE(callVolumeMapOptionsFor(nullptr, doc, 0, nullptr));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("INFO: No VMP available !"));
    addMap(doc, 1, -1.0f);
    addMap(doc, 1, 0.3f);
    EXPECT_FALSE(callVolumeMapOptionsFor(nullptr, doc, -1, nullptr));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("INFO: No VMP selected !"));
    // Both settings start at 2, so the choices made in the dialog, stored as 0 and 1, are visible
    // changes.
    doc.useMaxSignificanceForBlending = 2;
    doc.colorIntegrationMode = 2;

    // A factor of -1 shows 1.0, disabled; unchecking and OK stores 1.0.
    const ModalCheck first = whenModalShows([](QWidget* w) {
        auto* d = asDialog<VolumeMapOptionsDlg>(w);
        EXPECT_EQ(d->objectName(), QStringLiteral("VolumeMapOptionsDlg"));
        // The dialog counts maps from 1, so index 0 is shown as "1".
        EXPECT_EQ(d->m_MapNr->text(), QStringLiteral("1"));
        EXPECT_DOUBLE_EQ(d->TransparentColorFactorDSpBx->value(), 1.0);
        EXPECT_FALSE(d->TransparentColorFactorDSpBx->isEnabled());
        EXPECT_TRUE(d->UseMaxSignForBgndPlanOp->isChecked());
        EXPECT_TRUE(d->AddColorsOp->isChecked());
        EXPECT_EQ(d->m_RepeatSmoothN->value(), 1);
        EXPECT_EQ(d->m_FWHM->value(), 4);
        // click() acts like a user's press and emits clicked(), which setChecked() does not. The
        // factor must become editable at once, before OK.
        d->m_TransparencyScalesWithSignificance->click();
        EXPECT_TRUE(d->TransparentColorFactorDSpBx->isEnabled());
        d->m_VMPName->setText(QStringLiteral("renamed"));
        d->UseIndividualMapSettingsOp->setChecked(true);
        d->AverageColorsOp->setChecked(true);
        d->OkBtn->click();
    });
    EXPECT_TRUE(callVolumeMapOptionsFor(nullptr, doc, 0, nullptr));
    EXPECT_TRUE(first.ran());
    EXPECT_FLOAT_EQ(doc.VMPs[0].vmpOpacity, 1.0f);
    EXPECT_EQ(doc.VMPs[0].vmpMapName, QStringLiteral("renamed"));
    EXPECT_EQ(doc.useMaxSignificanceForBlending, 0);
    EXPECT_EQ(doc.colorIntegrationMode, 1);

    // Checking the box stores -1 whatever the factor shows; Cancel writes nothing.
    const ModalCheck second = whenModalShows([](QWidget* w) {
        auto* d = asDialog<VolumeMapOptionsDlg>(w);
        // The stored float is not exactly 0.3, but the spin box rounds it to its own decimals, so
        // the exact comparison holds.
        EXPECT_DOUBLE_EQ(d->TransparentColorFactorDSpBx->value(), 0.3);
        d->m_TransparencyScalesWithSignificance->click();
        EXPECT_FALSE(d->TransparentColorFactorDSpBx->isEnabled());
        d->OkBtn->click();
    });
    EXPECT_TRUE(callVolumeMapOptionsFor(nullptr, doc, 1, nullptr));
    EXPECT_TRUE(second.ran());
    EXPECT_FLOAT_EQ(doc.VMPs[1].vmpOpacity, -1.0f);
    const ModalCheck cancel = whenModalShows([](QWidget* w) {
        auto* d = asDialog<VolumeMapOptionsDlg>(w);
        d->m_VMPName->setText(QStringLiteral("dropped"));
        d->AddColorsOp->setChecked(true);
        d->CancelBtn->click();
    });
    EXPECT_FALSE(callVolumeMapOptionsFor(nullptr, doc, 1, nullptr));
    EXPECT_TRUE(cancel.ran());
    EXPECT_EQ(doc.VMPs[1].vmpMapName, QStringLiteral("map"));
    // Still the 1 stored by the first dialog, although the cancelled one had chosen to add the
    // colours.
    EXPECT_EQ(doc.colorIntegrationMode, 1);
}

namespace {

// The overlay colours also exist as a process-wide copy that applying writes to, so the fixture
// saves that copy before each test and puts it back afterwards.
class OverlayLutEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedLut = {g_lut_r, g_lut_g, g_lut_b};
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // TearDown() also runs after a failed assertion, so a test that stops halfway cannot pass
        // its colours on to the next one.
        g_lut_r = savedLut.r;
        g_lut_g = savedLut.g;
        g_lut_b = savedLut.b;
    }
    OverlayColors globalColors() const { return {g_lut_r, g_lut_g, g_lut_b}; }
    // Twenty colours that differ in each channel, so a swapped channel or a shifted index shows
    // up. ramp(30) starts at (30, 30, 225) and ends at (49, 68, 206). The bases used here keep all
    // values within a byte.
    static OverlayColors ramp(int base)
    {
        OverlayColors c;
        for (size_t k = 0; k < 20; ++k) {
            c.r[k] = static_cast<unsigned char>(base + k);
            c.g[k] = static_cast<unsigned char>(base + 2 * k);
            c.b[k] = static_cast<unsigned char>(255 - base - k);
        }
        return c;
    }
    OverlayColors savedLut;
    QTemporaryDir dir;
    RecordingFeedback rec;
};

}  // namespace

TEST_F(OverlayLutEditor, EditsStayInTheDialogUntilApplied)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".vmr");
    // A copy of the colours before any edit, against which each later step is compared.
    const OverlayColors original = overlayColorsOf(doc);
    OverlayLookUpTableDlg dlg;
    // The document has to be set first, because initDlgVars() takes the shown colours from it.
    dlg.doc = &doc;
    dlg.initDlgVars();
    EXPECT_EQ(dlg.shownColors(), original);
    // The pixel lies well inside the 22 x 14 swatch, away from its edge.
    EXPECT_EQ(dlg.C1Btn->icon().pixmap(22, 14).toImage().pixelColor(5, 5), QColor(255, 75, 0));
    dlg.G1SpinBox->setValue(10);   // repaints that swatch at once
    EXPECT_EQ(dlg.C1Btn->icon().pixmap(22, 14).toImage().pixelColor(5, 5), QColor(255, 10, 0));
    EXPECT_EQ(overlayColorsOf(doc), original);

    // The colour button takes the chooser's colour; a cancelled chooser changes nothing.
    const ColorChooser savedChooser = colorChooser();
    // The chooser below holds this variable by reference, so assigning to it changes the next
    // answer. An invalid QColor stands for a cancelled chooser.
    QColor answer(1, 2, 3);
    colorChooser() = [&](QWidget*, const QColor&) { return answer; };
    dlg.C20Btn->click();
    answer = QColor();
    dlg.C19Btn->click();
    // The chooser is shared by the whole process, and the replacement refers to a local variable,
    // so it has to be put back before the test ends.
    colorChooser() = savedChooser;
    EXPECT_EQ(dlg.R20SpinBox->value(), 1);
    EXPECT_EQ(dlg.B20SpinBox->value(), 3);
    // Index 18 is the colour of C19Btn, since the buttons count from 1.
    EXPECT_EQ(dlg.shownColors().g[18], original.g[18]);

    // Load then Cancel: neither the document nor the process-wide copy change.
    const QString file = dir.filePath("ramp.olt");
    const OverlayColors r = ramp(30);
    {
        // The file object lives only in this block, so the text is written out and the file closed
        // before the dialog loads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(overlayLutText(r.r, r.g, r.b));
    }
    const OverlayColors globalBefore = globalColors();
    rec.fileAnswers.push_back(file);
    dlg.LoadOLTBtn->click();
    EXPECT_EQ(dlg.shownColors(), r);
    EXPECT_EQ(overlayColorsOf(doc), original);
    EXPECT_EQ(globalColors(), globalBefore);
    dlg.CancelBtn->click();
    EXPECT_EQ(overlayColorsOf(doc), original);
    EXPECT_EQ(globalColors(), globalBefore);

    // An unreadable file is reported and the dialog keeps its colours.
    dlg.R1SpinBox->setValue(99);
    // The 99 set just before is in neither the document nor the loaded file, so a failed load that
    // reset the dialog to either would be noticed.
    const OverlayColors edited = dlg.shownColors();
    rec.fileAnswers.push_back(dir.filePath("none.olt"));
    dlg.LoadOLTBtn->click();
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("none.olt")));
    EXPECT_EQ(dlg.shownColors(), edited);
}

TEST_F(OverlayLutEditor, ApplyNowReachesDocumentAndGlobalCopy)
{
    // Both types are run because the per-map colour lists are treated differently: Apply now
    // empties them for a .vmr and leaves them for an .fmr.
    for (const char* type : {".vmr", ".fmr"}) {
        SCOPED_TRACE(type);
        CerebrixZnDoc doc;
        doc.TypeExtension = QLatin1String(type);
        // The lists are given two entries each, so that emptying them can be seen.
        doc.mapLutR.resize(2);
        doc.mapLutG.resize(2);
        doc.mapLutB.resize(2);
        OverlayLookUpTableDlg dlg;
        dlg.doc = &doc;
        dlg.initDlgVars();
        // showColors() changes only the dialog. The document gets the colours with the click that
        // follows.
        dlg.showColors(ramp(40));
        dlg.ApplyNowBtn->click();
        EXPECT_EQ(overlayColorsOf(doc), ramp(40));
        EXPECT_EQ(globalColors(), ramp(40));
        const bool vmr = QLatin1String(type) == QLatin1String(".vmr");
        EXPECT_EQ(doc.mapLutR.empty(), vmr);
        EXPECT_EQ(doc.mapLutB.empty(), vmr);
        // Cancel keeps what Apply now wrote; OK writes the rest.
        dlg.showColors(ramp(50));
        // Cancel discards only what was not yet applied: the document stays at ramp(40) while the
        // dialog still shows ramp(50), which the OK below then writes.
        dlg.CancelBtn->click();
        EXPECT_EQ(overlayColorsOf(doc), ramp(40));
        dlg.OkBtn->click();
        EXPECT_EQ(overlayColorsOf(doc), ramp(50));
        EXPECT_EQ(globalColors(), ramp(50));
        EXPECT_EQ(doc.mapLutG.size(), vmr ? 0u : 2u);   // OK leaves the per-map lists
    }
}

TEST_F(OverlayLutEditor, SaveWritesTheShownColoursUnderTheOltRule)
{
    // The expected text comes from a Python script, so the test is skipped where Python is not
    // available.
    SKIP_WITHOUT_PYTHON();
    CerebrixZnDoc doc;
    const OverlayColors original = overlayColorsOf(doc);
    const OverlayColors globalBefore = globalColors();
    OverlayLookUpTableDlg dlg;
    dlg.doc = &doc;
    dlg.initDlgVars();
    dlg.showColors(ramp(60));
    // The name chosen in the file prompt and the name of the file that must exist afterwards.
    struct Case {
        const char* chosen;
        const char* written;
    };
    // The extension is added unless the name already ends in .olt, in upper or lower case.
    // "t.olt.bak" only contains it, so it becomes "t.olt.bak.olt", while "U.OLT" stays as it is.
    const Case cases[] = {{"x", "x.olt"}, {"t.olt.bak", "t.olt.bak.olt"}, {"U.OLT", "U.OLT"}, {"m.Olt", "m.Olt"}};
    // Builds the file text without using the program's own writer. The label is padded to 9
    // characters, so the first line for base 60 is "Color1:", two spaces and "60 60 195".
    const QString golden = QStringLiteral(
        "import sys\n"
        "b = int(sys.argv[1])\n"
        "sys.stdout.write(''.join('%-9s%d %d %d\\n' % ('Color%d:' % (k + 1), b + k, b + 2 * k, 255 - b - k)"
        " for k in range(20)))\n");
    QString expected;
    // The argument has to be the base given to ramp() above, or the two texts describe different
    // colours.
    ASSERT_TRUE(runPython(golden, expected, {QStringLiteral("60")})) << expected.toStdString();
    for (const Case& c : cases) {
        rec.fileAnswers.push_back(dir.filePath(QLatin1String(c.chosen)));
        dlg.SaveOLTBtn->click();
        QFile f(dir.filePath(QLatin1String(c.written)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.written;
        EXPECT_EQ(QString::fromLatin1(f.readAll()), expected);
    }
    // Saving writes the shown colours to the file only; the document and the process-wide copy
    // stay as they were.
    EXPECT_EQ(overlayColorsOf(doc), original);
    EXPECT_EQ(globalColors(), globalBefore);
    // The saved file reads back unchanged into another dialog.
    OverlayLookUpTableDlg other;
    // A second document makes sure the colours come from the file and not from the first dialog's
    // document.
    CerebrixZnDoc second;
    other.doc = &second;
    other.initDlgVars();
    rec.fileAnswers.push_back(dir.filePath("x.olt"));
    other.LoadOLTBtn->click();
    EXPECT_EQ(other.shownColors(), ramp(60));
    // A save that fails says so.
    rec.fileAnswers.push_back(dir.filePath("no/such/folder/y"));
    // The folder does not exist, so the file cannot be created and the dialog has to report it.
    dlg.SaveOLTBtn->click();
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("ERROR: Could not write")));
}
