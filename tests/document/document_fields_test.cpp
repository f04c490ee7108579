// Defaults of a fresh document, construction and destruction.

#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "document/document_hooks.h"
#include "tests/document/document_test_support.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <tuple>
#include <type_traits>

namespace {

// One row of the defaults table: field name, value, expected value.
struct FieldCase {
    // Each row takes the field in its own type and widens both sides to double, so int, float and
    // double fields fit in one table. A float field needs a float literal as its expected value:
    // 0.4f widens to about 0.4000000060, so a row written with plain 0.4 would fail the
    // comparison.
    template <class A, class E>
    FieldCase(const char* n, A a, E e) : name(n), actual(static_cast<double>(a)), expected(static_cast<double>(e))
    {
    }
    // The pointer is kept and the text is not copied, so a name must outlive the table. The rows
    // pass string literals, which do.
    const char* name;
    double actual;
    double expected;
};

// The fixture adds nothing to its base class. Several tests in this suite assign process-wide
// variables such as G_segsize and g_InterpolationGLM and do not put them back in their own bodies,
// so a new test must not count on values an earlier one left behind.
class DocumentFields : public DocumentStateTest {};

// Some of these defaults are not fixed in the document but copied from process-wide variables by
// its constructor, LayoutZoomLevel from newdoc_ima_zoom and SegmentSize from G_segsize for
// instance. Their rows hold only while those variables still have their start values.
TEST_F(DocumentFields, FreshDocumentHasTheListedDefaults)
{
    const CerebrixZnDoc doc;
    const FieldCase cases[] = {
        {"TR", doc.TR, 3000.0},
        {"InterSliceTime", doc.InterSliceTime, 100.0},
        {"DataStorageFormat", doc.DataStorageFormat, 1},
        {"InplaneResolutionX", doc.InplaneResolutionX, 3.0},
        {"SliceThickness", doc.SliceThickness, 5.0},
        {"SliceDistance", doc.SliceDistance, 5.0},
        {"FunctionalPosition.SliceThickness", doc.FunctionalPosition.SliceThickness, 1.0},
        {"AnatomicalPosition.SliceThickness", doc.AnatomicalPosition.SliceThickness, 1.0},
        {"EnlargedSlice", doc.EnlargedSlice, -1},
        {"SavedLayoutNColumns", doc.SavedLayoutNColumns, 2},
        {"nrOfLinkedProtocols", doc.nrOfLinkedProtocols, 1},
        {"LayoutZoomLevel", doc.LayoutZoomLevel, 1},
        {"VTCResolution", doc.VTCResolution, 3},
        {"VTCXStart", doc.VTCXStart, 57},
        {"VTCZEnd", doc.VTCZEnd, 197},
        {"FramingCubeDim", doc.FramingCubeDim, 256},
        {"VoxelSizeX", doc.VoxelSizeX, -1.0},
        {"V16MaxIntensity", doc.V16MaxIntensity, -1},
        {"RadiologicalConvention", doc.RadiologicalConvention, 1},
        {"MapResolution", doc.MapResolution, 1},
        {"scaleX", doc.scaleX, 256.0},
        {"nSlicesFMRVMR", doc.nSlicesFMRVMR, 1},
        {"slThickFMRVMR", doc.slThickFMRVMR, 3.0},
        {"gradientYDirInterpretation", doc.gradientYDirInterpretation, 3},
        {"gradientZDirInterpretation", doc.gradientZDirInterpretation, 5},
        {"currentThreshMin", doc.currentThreshMin, 0.4f},
        {"currentThreshMax", doc.currentThreshMax, 0.8f},
        {"hpfNrOfDCTBasisFunctions", doc.hpfNrOfDCTBasisFunctions, 5},
        {"CurrentROIIndex", doc.CurrentROIIndex, -1},
        {"clusterIndex", doc.clusterIndex, -1},
        {"clusterVisitedCapacity", doc.clusterVisitedCapacity, 200000},
        {"mcMaxNrOfIterations", doc.mcMaxNrOfIterations, 100},
        {"vmpXStart", doc.vmpXStart, 4096},
        {"vmpFileVMRDimX", doc.vmpFileVMRDimX, -1},
        {"cmpYEnd", doc.cmpYEnd, 172},
        {"glmFileVersion", doc.glmFileVersion, 4},
        {"currentContrastIndex", doc.currentContrastIndex, -1},
        {"fdrQ", doc.fdrQ, 0.05f},
        {"GLMBox.Resolution", doc.GLMBox.Resolution, 3},
        {"ancovaXEnd", doc.ancovaXEnd, 231},
        {"referenceFuncColor[2]", doc.referenceFuncColor[2], 80},
        {"prtFileVersion", doc.prtFileVersion, 2},
        {"HRF undershoot peak", doc.HRFValues[1], 16.0},
        {"HRF length", doc.HRFValues[6], 32.0},
        {"SegmentSize", doc.SegmentSize, 10},
        {"HemoDelta", doc.HemoDelta, 2.5},
        {"vtcInterpolationMethod", doc.vtcInterpolationMethod, 1},
        {"trfMode", doc.trfMode, 1},
        {"probeNrOfVolumes", doc.probeNrOfVolumes, -1},
        {"HRF ratio", doc.HRFValues[4], 6.0},
    };
    // All rows share this one assertion, so the field name in the message is what tells them
    // apart. EXPECT carries on after a mismatch, and one run therefore reports every wrong
    // default.
    for (const FieldCase& c : cases)
        EXPECT_DOUBLE_EQ(c.actual, c.expected) << c.name;

    // Strings, containers and matrices can not be cast to double, so they are checked one by one
    // outside the table.
    EXPECT_TRUE(doc.TypeExtension.isEmpty());
    EXPECT_EQ(doc.protocolFileName, "<none>");
    EXPECT_EQ(doc.experimentName, "<untitled>");
    EXPECT_EQ(doc.orderOfRotations, "XYZ");
    EXPECT_EQ(doc.designFileName, "<untitled>");
    EXPECT_EQ(doc.currentMapName, "<untitled>");
    EXPECT_FALSE(doc.ModifiedFlag);
    // A fresh document holds no voxels. The load tests build on this: they take an empty VMRData
    // after a refused file as the sign that nothing was read.
    EXPECT_TRUE(doc.VMRData.empty());
    // The transformations start as identity, so applying one that was never set leaves a
    // coordinate where it is. Zero matrices would move every point to the origin.
    EXPECT_TRUE(doc.trfMatrix.isIdentity());
    EXPECT_TRUE(doc.extraVMRTransf.isIdentity());
    EXPECT_TRUE(doc.gradientToAnatomyMatrix.isIdentity());
    EXPECT_EQ(doc.talPC.x, 151);
    EXPECT_EQ(doc.objectName(), QString());
    // Names and settings the analysis code fills start empty.
    EXPECT_TRUE(doc.glmFileName.isEmpty());
    EXPECT_TRUE(doc.vtcTargetFileName.isEmpty());
    EXPECT_TRUE(doc.faTRFFileName.isEmpty());
    EXPECT_EQ(doc.NrOfReferenceTimeCourses, 0);
}

// One row of the table of the owning subsystems' defaults: the field's
// value against the owner's, with the owner's type checked when the row is
// built (a field of another type does not compile).
struct TypedCase {
    const char* name;
    // Once stored as double, the value no longer shows what type the field had, so the type has to
    // be checked before the row is built.
    double actual;
    double expected;
};

// Owner comes first so that a row can name it, as in typed<int>(...), while Field is still deduced
// from the argument. Because the parameter is a reference to const, a member of the const document
// deduces as plain int or bool, and the comparison with Owner is not upset by the const.
template <class Owner, class Field>
TypedCase typed(const char* name, const Field& field, Owner expected)
{
    // Without this check an int field holding 1 would pass a row that expects the bool true, since
    // both become 1.0 as doubles.
    static_assert(std::is_same_v<Field, Owner>, "field type differs from its owner's");
    return {name, static_cast<double>(field), static_cast<double>(expected)};
}

// Records whose layout a file or a caller depends on.
static_assert(sizeof(ClusterVoxel) == 4 * sizeof(std::int32_t));
// Equality with three 32-bit integers rules out padding and further members, so adding a field to
// the record stops the build here.
static_assert(sizeof(TalairachPoint) == 3 * sizeof(std::int32_t));
// Seven floats make index 6 the last valid one. The defaults test reads HRFValues at 1, 4 and 6,
// so a shorter array would put its last read out of bounds.
static_assert(sizeof(HRFParameters::HRFValues) == 7 * sizeof(float));
// Only the element type is pinned, not the container. Changing the container keeps this true as
// long as it still holds 16-bit signed values.
static_assert(std::is_same_v<decltype(CerebrixZnDoc::vtcWorkVolume)::value_type, std::int16_t>);
// The first value_type names the inner container and the second its elements, so the assertion
// reaches through a container of containers to the integers inside.
static_assert(std::is_same_v<decltype(CerebrixZnDoc::sliceMapClusterSizes)::value_type::value_type, std::int32_t>);
static_assert(std::is_same_v<decltype(CerebrixZnDoc::PyramidLevels)::value_type::value_type, unsigned char>);

TEST_F(DocumentFields, FieldsHaveTheirOwnersDefaultsAndTypes)
{
    const CerebrixZnDoc doc;
    // The template argument states the type the owner uses, so a row fixes two things: the type
    // when the test is compiled and the value when it runs. Turning useLinkedAMR into an int flag,
    // for example, breaks the build even though its value would still be 0.
    const TypedCase cases[] = {
        // Default landmarks are the Talairach reference box: RP right, LP left.
        typed<int>("talRP.z", doc.talRP.z, 60),
        typed<int>("talLP.z", doc.talLP.z, 196),
        typed<int>("talAP.x", doc.talAP.x, 58),
        typed<int>("talPP.x", doc.talPP.x, 230),
        typed<int>("talSP.y", doc.talSP.y, 54),
        typed<int>("talIP.y", doc.talIP.y, 170),
        typed<bool>("invertSourceIntensities", doc.invertSourceIntensities, true),
        typed<bool>("createEdgesForSource", doc.createEdgesForSource, true),
        typed<bool>("iaHeaderBased", doc.iaHeaderBased, true),
        typed<bool>("faMinimizeIntensityDifferences", doc.faMinimizeIntensityDifferences, true),
        typed<bool>("useLinkedAMR", doc.useLinkedAMR, false),
        typed<bool>("iaToSAGMatrix", doc.iaToSAGMatrix, false),
        typed<bool>("faManual", doc.faManual, false),
        typed<int>("acpcStep", doc.acpcStep, 0),
        typed<bool>("scaleAsFoV", doc.scaleAsFoV, true),
        typed<int>("fmrTransformOrder", doc.fmrTransformOrder, 2),
        typed<bool>("cubicSplineInterpolation", doc.cubicSplineInterpolation, true),
        typed<int>("sincKernelSize", doc.sincKernelSize, 3),
        typed<float>("blendFactor", doc.blendFactor, 0.4f),
        typed<int>("mosaicSize", doc.mosaicSize, 48),
        typed<int>("lowEdgeThreshold", doc.lowEdgeThreshold, 25),
        typed<int>("highEdgeThreshold", doc.highEdgeThreshold, 225),
        typed<int>("vtcResolution", doc.vtcResolution, 3),
        typed<int>("talBoxYStart", doc.talBoxYStart, 57),
        typed<int>("talBoxYEnd", doc.talBoxYEnd, 231),
        typed<int>("talBoxZStart", doc.talBoxZStart, 52),
        typed<int>("talBoxZEnd", doc.talBoxZEnd, 172),
        typed<int>("talBoxZEndExtended", doc.talBoxZEndExtended, 196),
        typed<int>("talBoxXStart", doc.talBoxXStart, 59),
        typed<int>("talBoxXEnd", doc.talBoxXEnd, 197),
        typed<int>("vtcBoxYEnd", doc.vtcBoxYEnd, 0),
        typed<bool>("glmOverlayShowPositiveContributions", doc.glmOverlayShowPositiveContributions, true),
        typed<bool>("glmOverlayOnlyPlusAsContrast", doc.glmOverlayOnlyPlusAsContrast, true),
        typed<int>("mdmZTransformation", doc.mdmZTransformation, 1),
        typed<int>("mdmSeparatePredictors", doc.mdmSeparatePredictors, 0),
        typed<int>("glmZTransformation", doc.glmZTransformation, 0),
        typed<int>("glmSeparatePredictors", doc.glmSeparatePredictors, 0),
        typed<int>("glmIntensityThreshold", doc.glmIntensityThreshold, 100),
        typed<float>("glmOverlayTwoSetPThreshold", doc.glmOverlayTwoSetPThreshold, 0.0001f),
        typed<float>("glmOverlayTwoSetShowSignificance", doc.glmOverlayTwoSetShowSignificance, 0.0f),
        typed<int>("glmOverlayConjunction", doc.glmOverlayConjunction, 0),
        typed<int>("rfxMaps", doc.rfxMaps, 0),
        typed<float>("glmMeanAR1Before", doc.glmMeanAR1Before, -2.0f),
        typed<bool>("fdrEnabled", doc.fdrEnabled, true),
        typed<int>("currentNrOfLags", doc.currentNrOfLags, 1),
        typed<int>("currentMapType", doc.currentMapType, 1),
        typed<int>("sliceMapClusterThreshold", doc.sliceMapClusterThreshold, 1),
        typed<int>("vmpResolution", doc.vmpResolution, 0),
        typed<int>("cmpResolution", doc.cmpResolution, 3),
        typed<float>("CrossX", doc.CrossX, 128.0f),
        typed<float>("CrossZ", doc.CrossZ, 128.0f),
        typed<unsigned int>("crossLength", doc.crossLength, 256u),
        typed<float>("mapOpacity", doc.mapOpacity, 1.0f),
        typed<float>("markOpacity", doc.markOpacity, 0.6f),
        typed<int>("regionListCapacity", doc.regionListCapacity, 3000000),
        typed<int>("voiMarkValue", doc.voiMarkValue, 240),
        typed<int>("clusterStackCapacity", doc.clusterStackCapacity, 100000),
        typed<int>("ancovaResolution", doc.ancovaResolution, 3),
        typed<int>("ancovaDataType", doc.ancovaDataType, 0),
        typed<int>("ancovaInputSource", doc.ancovaInputSource, 1),
        typed<int>("ancovaNrOfLevels[0]", doc.ancovaNrOfLevels[0], 0),
    };
    for (const TypedCase& c : cases)
        EXPECT_DOUBLE_EQ(c.actual, c.expected) << c.name;
    // Going over the flags one by one leaves their number open, so the test need not change when
    // the number of maps does.
    for (bool shown : doc.sliceMapShown)
        EXPECT_FALSE(shown);
}

// A new map's defaults depend on its index: anatomical-resolution maps run
// blue, green, red, magenta, cyan and then stay yellow; native-resolution
// maps cycle through the first five.
TEST_F(DocumentFields, NewMapsTakeTheirDefaultsByIndex)
{
    // A row gives the expected positive colours for one index: the ar pair for newVolumeMapAR and
    // the nr pair for newVolumeMapNR.
    struct Case {
        int index;
        MapColor arMin, arMax, nrMin, nrMax;
    };
    // Each pair keeps one hue and raises its active channels from 100 at the minimum to 255 at the
    // maximum, so a stronger value is drawn brighter.
    const MapColor yellowMin{100, 100, 0}, yellowMax{255, 255, 0};
    const MapColor blueMin{0, 0, 100}, blueMax{0, 0, 255};
    const MapColor cyanMin{0, 100, 100}, cyanMax{0, 255, 255};
    // Indexes 0 to 4 give both kinds of map the same colours, and from 5 on they part. Index 5 is
    // yellow at anatomical resolution, while the other kind wraps round, 5 mod 5 = 0, to blue.
    // Index 9 is still yellow in the first kind and 9 mod 5 = 4, cyan, in the second.
    const Case cases[] = {
        {0, blueMin, blueMax, blueMin, blueMax},
        {1, {0, 100, 0}, {0, 255, 0}, {0, 100, 0}, {0, 255, 0}},
        {2, {100, 0, 0}, {255, 0, 0}, {100, 0, 0}, {255, 0, 0}},
        {3, {100, 0, 100}, {255, 0, 255}, {100, 0, 100}, {255, 0, 255}},
        {4, cyanMin, cyanMax, cyanMin, cyanMax},
        {5, yellowMin, yellowMax, blueMin, blueMax},
        {9, yellowMin, yellowMax, cyanMin, cyanMax},
    };
    for (const Case& c : cases) {
        const VolumeMapAR ar = newVolumeMapAR(c.index);
        EXPECT_EQ(ar.vmpColorPosMin, c.arMin) << c.index;
        EXPECT_EQ(ar.vmpColorPosMax, c.arMax) << c.index;
        const VolumeMapNR nr = newVolumeMapNR(c.index);
        EXPECT_EQ(nr.cmpColorPosMin, c.nrMin) << c.index;
        EXPECT_EQ(nr.cmpColorPosMax, c.nrMax) << c.index;
        // Names count from one although indexes count from zero: index 0 becomes "Component 1" and
        // index 9 becomes "Component 10".
        EXPECT_EQ(nr.cmpMapName, QStringLiteral("Component %1").arg(c.index + 1));
    }
    // Thresholds, cluster size and the negative colours are sampled at index 0 alone, because only
    // the positive colours and the component name are followed over several indexes above.
    const VolumeMapAR ar = newVolumeMapAR(0);
    EXPECT_EQ(std::make_tuple(ar.vmpThreshMin, ar.vmpThreshMax, ar.vmpClusterSize, ar.vmpMapName),
              std::make_tuple(4.0f, 8.0f, 50, QString("<VMP>")));
    // The parentheses round the braced colour are needed: the preprocessor does not treat braces
    // as grouping and would split the macro argument at the commas inside them.
    EXPECT_EQ(ar.vmpColorNegMin, (MapColor{100, 100, 50}));
    EXPECT_EQ(ar.vmpColorNegMax, (MapColor{200, 200, 100}));
    const VolumeMapNR nr = newVolumeMapNR(0);
    EXPECT_EQ(std::make_tuple(nr.cmpThreshMin, nr.cmpThreshMax), std::make_tuple(2.0f, 10.0f));
    EXPECT_EQ(nr.cmpColorNegMax, (MapColor{200, 200, 100}));
}

TEST_F(DocumentFields, ConstructorTakesProcessWideDefaults)
{
    // The variables must be set before the document is built, because the constructor reads them.
    // Values such as zoom 3 and segment size 12 differ from the usual 1 and 10, so a match below
    // can only come from the variables and not from a default inside the class.
    newdoc_ima_zoom = 3;
    G_NRowBmps = 4;
    G_NColBmps = 5;
    g_DefaultFuncSpreadX = 7;
    g_InterpolationGLM = false;
    g_SetHighBitToZero = true;
    G_segsize = 12;
    G_hemo_tau = 2.0f;
    const CerebrixZnDoc doc;
    EXPECT_EQ(doc.LayoutZoomLevel, 3);
    // The test never assigns ima_zoom, so this shows a side effect: building a document also
    // writes the new-document zoom to that process-wide variable, as a float.
    EXPECT_FLOAT_EQ(ima_zoom, 3.0f);
    EXPECT_EQ(doc.LayoutNRows, 4);
    EXPECT_EQ(doc.LayoutNColumns, 5);
    EXPECT_EQ(doc.SpreadX, 7);
    EXPECT_FALSE(doc.InterpolationGLM);
    EXPECT_TRUE(doc.setHighBitToZero);
    EXPECT_EQ(doc.SegmentSize, 12);
    EXPECT_FLOAT_EQ(doc.HemoTau, 2.0f);
}

// Segment and haemodynamic values are per document: changing one document's
// values (as a reader does) leaves the next document's defaults alone.
TEST_F(DocumentFields, SegmentValuesDoNotLeakIntoOtherDocuments)
{
    // The first document stays alive while the second is built, so any storage the two shared
    // would show up as 33 or 4 in the second.
    CerebrixZnDoc a;
    a.SegmentSize = 33;
    a.HemoDelay = 4;
    const CerebrixZnDoc b;
    EXPECT_EQ(b.SegmentSize, 10);
    EXPECT_EQ(b.HemoDelay, 1);
    // The variable is checked as well as the second document, because the constructor takes
    // SegmentSize from it. An edit that wrote through to G_segsize would reach every document
    // created later.
    EXPECT_EQ(G_segsize, 10);
}

TEST_F(DocumentFields, GreyRampMatchesSinglePrecisionReference)
{
    const CerebrixZnDoc doc;
    // The ramp fills entries 0 to 215, reaching 255 at the last of them. Entry 216 already lies
    // beyond it and stays 0, and the three channels are equal, which is what makes the colours
    // grey.
    EXPECT_EQ(doc.GreyTableR[0], 0);
    EXPECT_EQ(doc.GreyTableR[215], 255);
    EXPECT_EQ(doc.GreyTableR[216], 0);
    EXPECT_EQ(doc.GreyTableR, doc.GreyTableG);
    EXPECT_EQ(doc.GreyTableR, doc.GreyTableB);

    // Placed after the fixed checks, so those still run on a machine without Python or numpy and
    // only the entry-by-entry comparison is skipped.
    SKIP_WITHOUT_PYTHON("numpy");
    // The reference scales i to 0..255, applies a slope of tan(45 degrees), about 1, round the
    // centre 128, clips and then truncates. Entry 100 gives 100 / 215 * 255 = 118.6 and so 118,
    // not 119. Single precision and the order of the operations matter: entry 43 is 51 on paper,
    // and an error just below that would truncate to 50.
    const std::vector<double> ref = referenceNumbers("import numpy as np\n"
                                                     "s=np.tan(np.float32(45.0)*np.float32(0.01745329251994))\n"
                                                     "i=np.arange(216,dtype=np.float32)\n"
                                                     "v=s*(i/np.float32(215)*np.float32(255)-np.float32(128))+np.float32(128)\n"
                                                     "v=np.clip(v,0,255).astype(np.float32)\n"
                                                     "print(' '.join(str(int(x)) for x in np.trunc(v)))\n");
    // A count other than 216 ends the test here, before the loop uses the size of the reference to
    // index the document's table.
    ASSERT_EQ(ref.size(), 216u);
    for (size_t i = 0; i < ref.size(); ++i)
        EXPECT_EQ(doc.GreyTableR[i], static_cast<int>(ref[i])) << "entry " << i;
}

TEST_F(DocumentFields, OverlayRampsAndTheirInitialCopies)
{
    const CerebrixZnDoc doc;
    // The table holds two ramps of ten entries, checked at their ends. Entry 0 is red with green
    // at 75 and entry 9 is full yellow. Entry 10 starts the second ramp at blue 255 with green 75,
    // and by entry 19 blue is down to 75.
    EXPECT_EQ(doc.overlayColorR[0], 255);
    EXPECT_EQ(doc.overlayColorG[0], 75);
    EXPECT_EQ(doc.overlayColorR[9], 255);
    EXPECT_EQ(doc.overlayColorG[9], 255);
    EXPECT_EQ(doc.overlayColorB[9], 0);
    EXPECT_EQ(doc.overlayColorR[10], 0);
    EXPECT_EQ(doc.overlayColorG[10], 75);
    EXPECT_EQ(doc.overlayColorB[10], 255);
    EXPECT_EQ(doc.overlayColorB[19], 75);
    // A fresh document starts with the map lookup table equal to the overlay colours in every
    // entry, so the two agree until something changes one of them.
    EXPECT_EQ(doc.overlayColorR, doc.mapLUTColorR);
    EXPECT_EQ(doc.overlayColorG, doc.mapLUTColorG);
    EXPECT_EQ(doc.overlayColorB, doc.mapLUTColorB);
}

TEST_F(DocumentFields, GlobalDocumentPointerFollowsConstructionAndDestruction)
{
    auto first = std::make_unique<CerebrixZnDoc>();
    EXPECT_EQ(g_pDoc, first.get());
    auto second = std::make_unique<CerebrixZnDoc>();
    EXPECT_EQ(g_pDoc, second.get());
    // The first document is still alive here. The pointer does not fall back to it, because
    // construction replaces the old value without keeping it, so code that uses g_pDoc must expect
    // null even while documents exist.
    second.reset();
    EXPECT_EQ(g_pDoc, nullptr);   // not the first document
    first.reset();
    EXPECT_EQ(g_pDoc, nullptr);
}

TEST_F(DocumentFields, ClosingAVmrStoresItsSpreadAsNextDefaults)
{
    struct Case {
        const char* type;
        int expectedDefault;
    };
    // Only the .vmr row expects the stored 17. The other two must leave the usual 10 alone, which
    // shows that the destructor looks at the type extension before it writes.
    for (const Case c : {Case{".vmr", 17}, Case{".fmr", 10}, Case{"", 10}}) {
        // Reset for each row, as the 17 left by the .vmr row would otherwise still be there when
        // the .fmr row expects 10.
        resetDocumentGlobals();
        {
            // The inner block ends the document's life before the checks, since it is the
            // destructor that stores the spread values.
            CerebrixZnDoc doc;
            doc.TypeExtension = c.type;
            doc.SpreadAllDims = doc.SpreadX = doc.SpreadY = doc.SpreadZ = 17;
        }
        EXPECT_EQ(g_DefaultFuncSpreadAllDims, c.expectedDefault) << c.type;
        EXPECT_EQ(g_DefaultFuncSpreadZ, c.expectedDefault) << c.type;
        // This closes the circle: the destructor writes the process-wide defaults and the next
        // constructor reads them, so a document built now starts with the spread of the one just
        // closed.
        const CerebrixZnDoc next;
        EXPECT_EQ(next.SpreadY, c.expectedDefault) << c.type;
    }
}

TEST_F(DocumentFields, EveryDocumentWritesItsGlmInterpolationBack)
{
    {
        // The extension is .fmr on purpose for this check: unlike the spread values, the
        // interpolation setting is written back by a document that is not a .vmr.
        CerebrixZnDoc doc;
        doc.TypeExtension = ".fmr";
        doc.InterpolationGLM = false;
    }
    EXPECT_FALSE(g_InterpolationGLM);
}

TEST_F(DocumentFields, DestructionDetachesFromWindowsThroughHooks)
{
    std::vector<CerebrixZnDoc*> detached;
    std::vector<QObject*> cleared;
    // Both hooks refer to local vectors, so the document has to be destroyed inside this test,
    // while the vectors still exist.
    g_DocumentHooks.detachClosingDocument = [&](CerebrixZnDoc* d) { detached.push_back(d); };
    g_DocumentHooks.clearDocumentOfWindow = [&](QObject* w) { cleared.push_back(w); };

    // This object lives on the stack, so the document may only be detached from it and must not
    // delete it. The time-course window is on the heap because the document does delete that one.
    QObject view3d;
    QPointer<QObject> plot = new QObject;
    auto doc = std::make_unique<CerebrixZnDoc>();
    // The address is saved because reset() empties the pointer. Afterwards it is only compared,
    // never dereferenced.
    CerebrixZnDoc* raw = doc.get();
    // The document keeps a flag beside the view pointer and a count beside the window list, so
    // each pair is set together to stay consistent.
    doc->Has3DView = true;
    doc->Linked3DView = &view3d;
    doc->TimeCourseWindows.append(plot);
    doc->NrOfTimeCourseWindows = 1;
    doc.reset();

    EXPECT_EQ(detached, std::vector<CerebrixZnDoc*>{raw});
    // Two windows are reported, the 3D view first. QPointer turns null when its object is deleted,
    // so plot no longer offers an address to compare with the second entry and serves as the proof
    // of deletion instead.
    ASSERT_EQ(cleared.size(), 2u);
    EXPECT_EQ(cleared[0], &view3d);
    EXPECT_TRUE(plot.isNull());   // the time-course window was deleted
}

}   // namespace
