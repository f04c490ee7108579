// Rules of the coregistration and transformation commands without widgets:
// the proposed names, the source options of a chosen FMR, the iso-voxel
// scales and their refusals, the search for an earlier reorientation and the
// shift of a corrected position slab.

#include "volumetools/volume_tools_transform_rules.h"

#include "document/anatomical_header.h"
#include "spatial/coregistration_choices.h"
#include "spatial/spatial_transformation_options.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks free functions against tables whose rows hold the input and the expected result, with no
// window or document involved. The paths are only text, so none of the files has to exist. Most
// loops print the failing input or a row label, which is the way to find a broken row. The last
// test differs: it changes one position block step by step, so the order of its calls matters.
TEST(VolumeToolsTransformRules, ProposedNames)
{
    const struct {
        const char* what;
        QString got, expected;
    } names[] = {
        {"fine tuning beside the FMR", fineTuningTRFProposal("/d/f/run1.fmr", "/a/anat.vmr"),
         "/d/f/run1-TO-anat_FA.trf"},
        {"manual", manualTRFProposal("/a/anat.vmr"), "/a/anat_MAN.trf"},
        {"manual target", manualTRFTarget("/a/anat.vmr"), "/a/anat_TRF.vmr"},
        {"after VMR-VMR", resampledVMRProposal(2, true, "/x/one.vmr", "/y/two.v1.vmr", "/a/anat.vmr", "/cwd"),
         "/cwd/one-TO-two.v1"},
        {"type 1", resampledVMRProposal(1, true, "/x/one.vmr", "/y/two.vmr", "/a/anat.vmr", "/cwd"),
         "/cwd/anat_TRF"},
        {"not in VMR-VMR mode", resampledVMRProposal(2, false, "/x/one.vmr", "/y/two.vmr", "/a/anat.vmr", "/cwd/"),
         "/cwd/anat_TRF"},
        {"no target recorded", resampledVMRProposal(2, true, "/x/one.vmr", "", "/a/anat.vmr", "/cwd"),
         "/cwd/anat_TRF"},
        {"maps", resampledVMPProposal("/m/maps.vmp", "/cwd"), "/cwd/maps_TRF"},
        {"iso-voxel", isoVoxelProposal("/a/anat.vmr"), "/a/anat_ISO"},
        {"sagittal", standardSagittalProposal("/a/anat.vmr"), "/a/anat_SAG"},
        {"16-bit twin", v16Twin("/a/anat_ISO.VMR"), "/a/anat_ISO.v16"},
        {"extension kept in any case", withExtension("/a/x.VmR", "vmr"), "/a/x.VmR"},
        {"extension appended", withExtension("/a/x.v16", "vmr"), "/a/x.v16.vmr"},
        {"bare name in the folder", inFolder("/cwd", "x.vmr"), "/cwd/x.vmr"},
        {"name with folder kept", inFolder("/cwd", "/o/x.vmr"), "/o/x.vmr"},
        {"initial and fine names", createAlignmentTRFNames("run1.fmr", "anat.vmr").initial + " " +
                                       createAlignmentTRFNames("run1.fmr", "anat.vmr").fine,
         "run1-TO-anat_IA.trf run1-TO-anat_FA.trf"},
    };
    for (const auto& n : names)
        EXPECT_EQ(n.got, n.expected) << n.what;
}

TEST(VolumeToolsTransformRules, SourceOptionsOfTheLinkedAMR)
{
    // Without a linked name, inversion stays on. A linked name switches it off unless it carries
    // one of the two recognised parts, so run1_T1.amr is used as it is.
    const struct {
        const char* amr;
        bool linked, invert;
    } cases[] = {
        {"", false, true},
        {"run1_as_anat.amr", true, true},
        {"/d/run1_CoregFirstVol.amr", true, true},
        {"run1_T1.amr", true, false},
        {"run1_AS_ANAT.amr", true, false},   // compared with case
    };
    for (const auto& c : cases) {
        const SourceOptions o = sourceOptionsForLinkedAMR(QString::fromLatin1(c.amr));
        EXPECT_EQ(o.useLinkedAMR, c.linked) << c.amr;
        EXPECT_EQ(o.invertIntensities, c.invert) << c.amr;
    }
}

TEST(VolumeToolsTransformRules, IsoVoxelScalesPairTheDisplayAxesAndRefuseBadSizes)
{
    // With source sizes 4, 2, 0.5 and target 1 the results are 256 / 2 = 128, 256 / 0.5 = 512 and
    // 256 / 4 = 64. Three different sizes are needed here, because equal ones would hide a wrong
    // pairing of axes. Spaces around a number are accepted.
    const struct {
        std::array<QString, 3> source, target;
        std::array<float, 3> scale;
    } scales[] = {
        {{"1", "1", "1"}, {"1", "1", "1"}, {256, 256, 256}},
        {{"1", "1", "1"}, {"0.5", "0.5", "0.5"}, {128, 128, 128}},
        {{"1", "1", "1"}, {"2", "2", "2"}, {512, 512, 512}},
        // Display x, y, z are internal Z, X, Y: X = 256 tx / sy, Y = 256 ty / sz, Z = 256 tz / sx.
        {{"4", "2", "0.5"}, {"1", "1", "1"}, {128, 512, 64}},
        {{" 1.0 ", "1", "1"}, {"1", "1", "1"}, {256, 256, 256}},
    };
    for (const auto& s : scales) {
        const auto got = isoVoxelScales(s.source, s.target);
        // The result is empty on refusal, so it has to be asserted before it is dereferenced.
        ASSERT_TRUE(got);
        for (size_t a = 0; a < 3; ++a)
            EXPECT_FLOAT_EQ((*got)[a], s.scale[a]) << a;
    }
    // A source size so small that the scale overflows.
    EXPECT_FALSE(isoVoxelScales({"1e-45", "1e-45", "1e-45"}, {"1", "1", "1"}));
    // Qt reads nan and inf as numbers, so successful parsing is not enough: a size must also be
    // finite and above zero.
    for (const char* bad : {"0", "-1", "abc", "", "nan", "inf"})
        for (size_t a = 0; a < 3; ++a) {
            // Only one of six sizes is spoiled at a time. Exchanging the arguments reuses the same
            // arrays for the target side, which gives 6 x 3 x 2 = 36 refusals.
            std::array<QString, 3> source{"1", "1", "1"}, target{"1", "1", "1"};
            source[a] = QString::fromLatin1(bad);
            EXPECT_FALSE(isoVoxelScales(source, target)) << bad << " source " << a;
            EXPECT_FALSE(isoVoxelScales(target, source)) << bad << " target " << a;
        }
}

TEST(VolumeToolsTransformRules, EarlierReorientationFoundByTypeAndNamePrefix)
{
    // Types 2 and 3 count, type 1 does not. The name is compared with case and from its first
    // character, so a leading X prevents a match while the shortened ToStandardSag is enough. The
    // entry may stand anywhere in the history, as in the row with three entries.
    const struct {
        std::vector<std::pair<const char*, int>> history;
        bool found;
    } cases[] = {
        {{}, false},
        {{{"ToStandardSagittalOrientation", 2}}, true},
        {{{"ToStandardSagittalOrientation", 3}}, true},
        {{{"ToStandardSagittalOrientation", 1}}, false},
        {{{"IsoVoxelation", 2}, {"ToStandardSag", 2}, {"NoName", 1}}, true},
        {{{"tostandardsagittalorientation", 2}}, false},
        {{{"XToStandardSag", 2}}, false},
    };
    for (const auto& c : cases) {
        AnatomicalHeader h;
        for (const auto& [name, type] : c.history) {
            // Names and types are parallel lists that belong together by index, and the count is
            // stored separately. All three must be filled consistently for the search.
            h.NameOfSpatialTransformation << QString::fromLatin1(name);
            h.TypeOfSpatialTransformation.push_back(type);
        }
        h.NrOfPastSpatialTransformations = int(c.history.size());
        EXPECT_EQ(hasStandardSagittalTransformation(h), c.found) << c.history.size();
    }
}

TEST(VolumeToolsTransformRules, CorrectedSlabMovesBothCentresOnceAboveTheLimit)
{
    PositionBlock p;
    p.Slice1CenterX = 10.0f, p.SliceNCenterX = 20.0f;   // centre 15
    p.Slice1CenterY = -4.0f, p.SliceNCenterY = 4.0f;    // centre 0
    p.Slice1CenterZ = 1.0f, p.SliceNCenterZ = 1.0f;     // centre 1
    const auto centre = slabCentre(p);
    // Exact comparison works because the centres are means of small whole numbers, such as (10 +
    // 20) / 2 = 15.
    EXPECT_EQ(centre, (std::array<float, 3>{15.0f, 0.0f, 1.0f}));
    // In x the centre moves from 15 to 17.5, so 2.5 is added to both ends.
    shiftSlabTo(p, {17.5f, 0.0000005f, 1.0f});
    EXPECT_FLOAT_EQ(p.Slice1CenterX, 12.5f);
    EXPECT_FLOAT_EQ(p.SliceNCenterX, 22.5f);   // the slab keeps its extent
    // Exact on purpose: EXPECT_FLOAT_EQ tolerates four float steps, and near 4 a shift of 5e-7 is
    // only about two, so it would go unnoticed.
    EXPECT_EQ(p.Slice1CenterY, -4.0f);          // |d| <= 1e-6: untouched
    EXPECT_EQ(p.SliceNCenterY, 4.0f);
    EXPECT_EQ(p.Slice1CenterZ, 1.0f);
    shiftSlabTo(p, {17.5f, 0.0f, 1.0f});        // the same centre again: no second shift
    EXPECT_FLOAT_EQ(p.Slice1CenterX, 12.5f);
}
