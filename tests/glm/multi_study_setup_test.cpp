// The multi-study dialog's GLM name and option interlocks as plain rules.

#include "glm/multi_study_setup.h"

#include <gtest/gtest.h>

namespace {

// Table-driven checks of two naming functions and of the tick-box rules, without a dialog or a
// GLM. Base names are tested alone first, then inside full GLM file names built from a
// MultiStudyNameValues, and last applyMultiStudyInterlock, which changes a MultiStudyBoxes in
// place and returns whether the click was accepted. The tests share no state, so their order does
// not matter.
TEST(MultiStudySetup, NameBases)
{
    // The second underscore-separated part is the base. A capital G with a digit there gives way
    // to a third part: S01_G2_FACES_run3 yields FACES, while S01_G2 has no third part and keeps
    // G2. GX and the lower-case g2 do not count as such a tag, and a name without an underscore is
    // kept whole.
    const std::pair<const char*, const char*> cases[] = {
        {"/d/SUBJ1.vtc", "SUBJ1"},          {"S1_run.vtc", "run"},
        {"S01_G2.vtc", "G2"},               {"S01_GX_EXP_1.vtc", "GX"},
        {"S01_g2_EXP.vtc", "g2"},           {"S01_G2_FACES_run3.fmr", "FACES"},
        {"S01_G2_FACES.fmr", "FACES"},      {"CG_OBJECTS_run1_3DMC.vtc", "OBJECTS"},
    };
    for (const auto& [file, base] : cases)
        EXPECT_EQ(multiStudyNameBase(file), base) << file;
}

TEST(MultiStudySetup, ResultNames)
{
    MultiStudyNameValues rfx;
    rfx.firstFunctionalFile = "/data/CG_OBJECTS_run1_3DMC.vtc";
    rfx.nrOfStudies = 12;
    // separateSubjects is set along with rfx, yet the expected name holds just RFX; SPSB appears
    // when subjects are separated without it.
    rfx.rfx = rfx.separateSubjects = rfx.zTransform = true;
    rfx.intensityThreshold = 100;
    EXPECT_EQ(multiStudyGLMFileName(rfx), "OBJECTS_VTC_N-12_RFX_ZT_ITHR-100.glm");

    MultiStudyNameValues fmr;
    fmr.firstFunctionalFile = "S01_G2_FACES_run3.fmr";
    fmr.nrOfStudies = 1;
    fmr.dataType = 1;
    fmr.psc = fmr.serialCorrection = true;
    fmr.zTransform = false;
    EXPECT_EQ(multiStudyGLMFileName(fmr), "FACES_STC_N-1_FFX_PT_AR-1.glm");

    // With no functional file the base falls back to Model. The VTC, FFX and ZT parts come from
    // the struct's defaults, so changing a default changes this name.
    MultiStudyNameValues empty;
    empty.intensityThreshold = 100;
    EXPECT_EQ(multiStudyGLMFileName(empty), "Model_VTC_N-0_FFX_ZT_ITHR-100.glm");

    struct Case { const char* name; MultiStudyNameValues v; const char* expected; };
    // Starts from a fresh two-study MTC setup and applies one row's change, so a wrong part in a
    // name points to that change.
    auto with = [](auto change) { MultiStudyNameValues v; v.firstFunctionalFile = "S1_A_x.mtc"; v.nrOfStudies = 2; v.dataType = 3; change(v); return v; };
    // LHRH contains LH, so the test for both hemispheres has to come before the one for the left;
    // otherwise the first row would give MTC_LH.
    const Case cases[] = {
        {"both hemispheres before left", with([](auto& v) { v.currentMeshFile = "/m/S1_LHRH_RECOSM.srf"; }), "A_MTC_LHRH_N-2_FFX_ZT.glm"},
        {"left", with([](auto& v) { v.currentMeshFile = "S1_LH_RECOSM.srf"; }), "A_MTC_LH_N-2_FFX_ZT.glm"},
        {"right", with([](auto& v) { v.currentMeshFile = "S1_RH.srf"; }), "A_MTC_RH_N-2_FFX_ZT.glm"},
        {"no current mesh", with([](auto&) {}), "A_MTC_N-2_FFX_ZT.glm"},
        {"baseline z", with([](auto& v) { v.zBaselineOnly = true; v.zBaselineThreshold = 0.1f; }), "A_MTC_N-2_FFX_ZTB-0.1.glm"},
        {"mask", with([](auto& v) { v.maskUsed = true; v.maskFile = "/x/CG_cortex.msk"; }), "A_MTC_N-2_FFX_ZT_MSK-CG_cortex.glm"},
        {"study and subject", with([](auto& v) { v.separateSubjects = v.separateStudies = true; v.zTransform = false; }), "A_MTC_N-2_SPSB_SPST.glm"},
        {"percent and z", with([](auto& v) { v.psc = true; }), "A_MTC_N-2_FFX_PT_ZT.glm"},
        {"threshold", with([](auto& v) { v.intensityThreshold = 250; }), "A_MTC_N-2_FFX_ZT_ITHR-250.glm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(multiStudyGLMFileName(c.v), c.expected) << c.name;
}

TEST(MultiStudySetup, Interlocks)
{
    using B = MultiStudyBox;
    // The before state already contains the click's toggle: in "subjects refused for FMR" the
    // subjects box arrives ticked, and the refusal has to untick it again while studies stays
    // ticked. "studies off too" shows that unticking studies still clears subjects and RFX.
    struct Case { const char* name; MultiStudyBoxes before; B clicked; int dataType; bool accepted; MultiStudyBoxes after; };
    // Fields: rfx, psc, z, serial, subjects, studies (states after the click toggled `clicked`).
    const Case cases[] = {
        {"RFX ticks z and subjects", {true, true, false, true, false, true}, B::RFX, 2, true, {true, false, true, false, true, false}},
        {"RFX for FMR too", {true, false, false, false, false, false}, B::RFX, 1, true, {true, false, true, false, true, false}},
        {"RFX off changes nothing", {false, false, true, false, true, false}, B::RFX, 2, true, {false, false, true, false, true, false}},
        {"percent unticks z", {false, true, true, false, false, false}, B::PSC, 2, true, {false, true, false, false, false, false}},
        {"z unticks percent", {false, true, true, false, false, false}, B::Z, 2, true, {false, false, true, false, false, false}},
        {"serial only renames", {true, false, true, true, true, false}, B::Serial, 2, true, {true, false, true, true, true, false}},
        {"subjects refused for FMR", {false, false, true, false, true, true}, B::SeparateSubjects, 1, false, {false, false, true, false, false, true}},
        {"subjects untick studies", {false, false, true, false, true, true}, B::SeparateSubjects, 2, true, {false, false, true, false, true, false}},
        {"subjects off untick RFX", {true, false, true, false, false, false}, B::SeparateSubjects, 3, true, {false, false, true, false, false, false}},
        {"studies untick subjects and RFX", {true, false, true, false, true, true}, B::SeparateStudies, 2, true, {false, false, true, false, false, true}},
        {"studies off too", {true, false, true, false, true, false}, B::SeparateStudies, 2, true, {false, false, true, false, false, false}},
    };
    for (const Case& c : cases) {
        MultiStudyBoxes b = c.before;
        // The function edits the copy b, so the table row stays intact for the comparison with the
        // after state.
        EXPECT_EQ(applyMultiStudyInterlock(b, c.clicked, c.dataType), c.accepted) << c.name;
        const MultiStudyBoxes& e = c.after;
        EXPECT_TRUE(b.rfx == e.rfx && b.psc == e.psc && b.z == e.z && b.serial == e.serial &&
                    b.separateSubjects == e.separateSubjects && b.separateStudies == e.separateStudies)
            << c.name;
    }
}

} // namespace
