// Defaults of a fresh document, construction and destruction.

#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "document/document_hooks.h"
#include "tests/document/document_test_support.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One row of the defaults table: field name, value, expected value.
struct FieldCase {
    template <class A, class E>
    FieldCase(const char* n, A a, E e) : name(n), actual(static_cast<double>(a)), expected(static_cast<double>(e))
    {
    }
    const char* name;
    double actual;
    double expected;
};

class DocumentFields : public DocumentStateTest {};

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
        {"NrOfLinkedProtocols", doc.NrOfLinkedProtocols, 1},
        {"LayoutZoomLevel", doc.LayoutZoomLevel, 1},
        {"VTCResolution", doc.VTCResolution, 3},
        {"VTCXStart", doc.VTCXStart, 57},
        {"VTCZEnd", doc.VTCZEnd, 197},
        {"YEndExtended", doc.YEndExtended, 196},
        {"FramingCubeDim", doc.FramingCubeDim, 256},
        {"VoxelSizeX", doc.VoxelSizeX, -1.0},
        {"V16MaxIntensity", doc.V16MaxIntensity, -1},
        {"RadiologicalConvention", doc.RadiologicalConvention, 1},
        {"MapResolution", doc.MapResolution, 1},
        {"scaleX", doc.scaleX, 256.0},
        {"nSlicesFMRVMR", doc.nSlicesFMRVMR, 1},
        {"slThickFMRVMR", doc.slThickFMRVMR, 3.0},
        {"sincKernelSize", doc.sincKernelSize, 3},
        {"GradientYDirInterpretation", doc.GradientYDirInterpretation, 3},
        {"GradientZDirInterpretation", doc.GradientZDirInterpretation, 5},
        {"SliceMapThresholdMin", doc.SliceMapThresholdMin, 0.4f},
        {"SliceMapThresholdMax", doc.SliceMapThresholdMax, 0.8f},
        {"HighPassDCTBasisFunctions", doc.HighPassDCTBasisFunctions, 5},
        {"CurrentROIIndex", doc.CurrentROIIndex, -1},
        {"CurrentCluster", doc.CurrentCluster, -1},
        {"ClusterCheckCapacity2", doc.ClusterCheckCapacity2, 200000},
        {"MaxNrOfLevMarqIterations", doc.MaxNrOfLevMarqIterations, 100},
        {"VMPXStart", doc.VMPXStart, 4096},
        {"VMPFileDimX", doc.VMPFileDimX, -1},
        {"CMPYEnd", doc.CMPYEnd, 172},
        {"GLMFileFormat", doc.GLMFileFormat, 4},
        {"CurrentContrast", doc.CurrentContrast, -1},
        {"FDRq", doc.FDRq, 0.05f},
        {"GLMBox.Resolution", doc.GLMBox.Resolution, 3},
        {"ANCOVABox.XEnd", doc.ANCOVABox.XEnd, 231},
        {"ReferenceFuncColorB", doc.ReferenceFuncColorB, 80},
        {"ProtocolFormat", doc.ProtocolFormat, 2},
        {"HRF undershoot peak", doc.HRFValues[1], 16.0},
        {"HRF length", doc.HRFValues[6], 32.0},
        {"SegmentSize", doc.SegmentSize, 10},
        {"HemoDelta", doc.HemoDelta, 2.5},
        {"VTCCreationInterpolation", doc.VTCCreationInterpolation, 1},
        {"VTCCreationTransformSetting", doc.VTCCreationTransformSetting, 1},
        {"ProbeNrOfVolumes", doc.ProbeNrOfVolumes, -1},
        {"SliceMapClusterSize", doc.SliceMapClusterSize, 100},
        {"EdgeThresholdHigh", doc.EdgeThresholdHigh, 225},
        {"ANCOVAKind", doc.ANCOVAKind, 2},
        {"NrOfLevels", doc.NrOfLevels, 1},
        {"BorderSetting", doc.BorderSetting, 3000000},
        {"AlignmentSetting", doc.AlignmentSetting, 0.4f},
        {"HRF ratio", doc.HRFValues[4], 6.0},
        {"RegionFromViewSize", doc.RegionFromViewSize, 240},
        {"ResliceContrast", doc.ResliceContrast, 0.6f},
    };
    for (const FieldCase& c : cases)
        EXPECT_DOUBLE_EQ(c.actual, c.expected) << c.name;

    EXPECT_TRUE(doc.TypeExtension.isEmpty());
    EXPECT_EQ(doc.ProtocolFile, "<none>");
    EXPECT_EQ(doc.ExperimentName, "<untitled>");
    EXPECT_EQ(doc.orderOfRotations, "XYZ");
    EXPECT_EQ(doc.SliceMapNames[4], "<untitled>");
    EXPECT_FALSE(doc.ModifiedFlag);
    EXPECT_TRUE(doc.VMRData.empty());
    EXPECT_TRUE(doc.trfMatrix.isIdentity());
    EXPECT_TRUE(doc.extraVMRTransf.isIdentity());
    EXPECT_TRUE(doc.TensorFrame.isIdentity());
    EXPECT_EQ(doc.talPC.x, 151);
    EXPECT_EQ(doc.talRP.z, 60);
    EXPECT_EQ(doc.talLP.z, 196);
    EXPECT_EQ(doc.objectName(), QString());
    // Names and settings the analysis code fills start empty.
    EXPECT_TRUE(doc.GLMFileName.isEmpty());
    EXPECT_TRUE(doc.VTCCreationOutputFile.isEmpty());
    EXPECT_TRUE(doc.CoregFineTuningTRF.isEmpty());
    EXPECT_EQ(doc.NrOfReferenceTimeCourses, 0);
}

TEST_F(DocumentFields, ConstructorTakesProcessWideDefaults)
{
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
    EXPECT_FLOAT_EQ(ima_zoom, 3.0f);
    EXPECT_EQ(doc.LayoutNRows, 4);
    EXPECT_EQ(doc.LayoutNColumns, 5);
    EXPECT_EQ(doc.SpreadX, 7);
    EXPECT_FALSE(doc.InterpolationGLM);
    EXPECT_TRUE(doc.SetHighBitToZero);
    EXPECT_EQ(doc.SegmentSize, 12);
    EXPECT_FLOAT_EQ(doc.HemoTau, 2.0f);
}

// Segment and haemodynamic values are per document: changing one document's
// values (as a reader does) leaves the next document's defaults alone.
TEST_F(DocumentFields, SegmentValuesDoNotLeakIntoOtherDocuments)
{
    CerebrixZnDoc a;
    a.SegmentSize = 33;
    a.HemoDelay = 4;
    const CerebrixZnDoc b;
    EXPECT_EQ(b.SegmentSize, 10);
    EXPECT_EQ(b.HemoDelay, 1);
    EXPECT_EQ(G_segsize, 10);
}

TEST_F(DocumentFields, GreyRampMatchesSinglePrecisionReference)
{
    const CerebrixZnDoc doc;
    EXPECT_EQ(doc.GreyTableR[0], 0);
    EXPECT_EQ(doc.GreyTableR[215], 255);
    EXPECT_EQ(doc.GreyTableR[216], 0);
    EXPECT_EQ(doc.GreyTableR, doc.GreyTableG);
    EXPECT_EQ(doc.GreyTableR, doc.GreyTableB);

    if (!pythonAvailable())
        GTEST_SKIP() << "python3 missing";
    const std::vector<double> ref = referenceNumbers("import numpy as np\n"
                                                     "s=np.tan(np.float32(45.0)*np.float32(0.01745329251994))\n"
                                                     "i=np.arange(216,dtype=np.float32)\n"
                                                     "v=s*(i/np.float32(215)*np.float32(255)-np.float32(128))+np.float32(128)\n"
                                                     "v=np.clip(v,0,255).astype(np.float32)\n"
                                                     "print(' '.join(str(int(x)) for x in np.trunc(v)))\n");
    ASSERT_EQ(ref.size(), 216u);
    for (size_t i = 0; i < ref.size(); ++i)
        EXPECT_EQ(doc.GreyTableR[i], static_cast<int>(ref[i])) << "entry " << i;
}

TEST_F(DocumentFields, OverlayRampsAndTheirInitialCopies)
{
    const CerebrixZnDoc doc;
    EXPECT_EQ(doc.OverlayTableR[0], 255);
    EXPECT_EQ(doc.OverlayTableG[0], 75);
    EXPECT_EQ(doc.OverlayTableR[9], 255);
    EXPECT_EQ(doc.OverlayTableG[9], 255);
    EXPECT_EQ(doc.OverlayTableB[9], 0);
    EXPECT_EQ(doc.OverlayTableR[10], 0);
    EXPECT_EQ(doc.OverlayTableG[10], 75);
    EXPECT_EQ(doc.OverlayTableB[10], 255);
    EXPECT_EQ(doc.OverlayTableB[19], 75);
    EXPECT_EQ(doc.OverlayTableR, doc.OverlayTableInitR);
    EXPECT_EQ(doc.OverlayTableG, doc.OverlayTableInitG);
    EXPECT_EQ(doc.OverlayTableB, doc.OverlayTableInitB);
}

TEST_F(DocumentFields, GlobalDocumentPointerFollowsConstructionAndDestruction)
{
    auto first = std::make_unique<CerebrixZnDoc>();
    EXPECT_EQ(g_pDoc, first.get());
    auto second = std::make_unique<CerebrixZnDoc>();
    EXPECT_EQ(g_pDoc, second.get());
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
    for (const Case c : {Case{".vmr", 17}, Case{".fmr", 10}, Case{"", 10}}) {
        resetDocumentGlobals();
        {
            CerebrixZnDoc doc;
            doc.TypeExtension = c.type;
            doc.SpreadAllDims = doc.SpreadX = doc.SpreadY = doc.SpreadZ = 17;
        }
        EXPECT_EQ(g_DefaultFuncSpreadAllDims, c.expectedDefault) << c.type;
        EXPECT_EQ(g_DefaultFuncSpreadZ, c.expectedDefault) << c.type;
        const CerebrixZnDoc next;
        EXPECT_EQ(next.SpreadY, c.expectedDefault) << c.type;
    }
}

TEST_F(DocumentFields, EveryDocumentWritesItsGlmInterpolationBack)
{
    {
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
    g_DocumentHooks.detachClosingDocument = [&](CerebrixZnDoc* d) { detached.push_back(d); };
    g_DocumentHooks.clearDocumentOfWindow = [&](QObject* w) { cleared.push_back(w); };

    QObject view3d;
    QPointer<QObject> plot = new QObject;
    auto doc = std::make_unique<CerebrixZnDoc>();
    CerebrixZnDoc* raw = doc.get();
    doc->Has3DView = true;
    doc->Linked3DView = &view3d;
    doc->TimeCourseWindows.append(plot);
    doc->NrOfTimeCourseWindows = 1;
    doc.reset();

    EXPECT_EQ(detached, std::vector<CerebrixZnDoc*>{raw});
    ASSERT_EQ(cleared.size(), 2u);
    EXPECT_EQ(cleared[0], &view3d);
    EXPECT_TRUE(plot.isNull());   // the time-course window was deleted
}

}   // namespace
