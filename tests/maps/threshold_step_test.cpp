// Threshold steps of the shown map: step sizes by type, the bound at 0, the
// q sequence of a map in FDR mode and leaving that mode at either end.
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "maps/threshold_step.h"

#include <gtest/gtest.h>

TEST(ThresholdStep, StepSizesAndVolumeMaps)
{
    struct Type {
        int type;
        float step;
    };
    for (const Type t : {Type{1, 0.5f}, Type{2, 0.02f}, Type{3, 0.02f}, Type{4, 1.0f}, Type{5, 0.5f}, Type{11, 0.25f},
                         Type{12, 0.25f}, Type{13, 0.02f}, Type{14, 0.5f}, Type{15, 0.5f}, Type{16, 10.0f}})
        EXPECT_EQ(thresholdStepForType(t.type), t.step) << t.type;

    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.TypeExtension = ".vmr";
    EXPECT_FALSE(stepMapThreshold(doc, true));   // no shown map
    doc.vmpXStart = doc.vmpYStart = doc.vmpZStart = 0;
    doc.vmpXEnd = doc.vmpYEnd = doc.vmpZEnd = 3;
    doc.vmpNrOfMaps = 1;
    EXPECT_TRUE(doc.allocateVMPMemory1(1));
    doc.allocateVMPMemory2(1);
    doc.vmpShownMaps = {0};
    doc.vmpNrOfShownMaps = 1;
    // m refers to an element of VMPs, so it is taken after the allocations that create the
    // element.
    VolumeMapAR& m = doc.VMPs[0];
    m.vmpMapType = 1;
    m.vmpThreshMin = 0.3f;
    m.vmpThreshMax = 8.0f;
    m.vmpUseFDR = true;
    int redraws = 0;
    QObject::connect(&doc, &CerebrixZnDoc::documentChanged, [&] { ++redraws; });
    // Type 1 steps by 0.5, so 0.3 would fall below 0 and is held there. A step by hand also ends
    // the map's FDR mode.
    ASSERT_TRUE(stepMapThreshold(doc, false));
    EXPECT_EQ(m.vmpThreshMin, 0.0f);   // not -0.2
    EXPECT_FALSE(m.vmpUseFDR);
    ASSERT_TRUE(stepMapThreshold(doc, true));
    EXPECT_EQ(m.vmpThreshMin, 0.5f);
    // One signal for each of the two steps; the refused call came before the connection.
    EXPECT_EQ(redraws, 2);
    // The upper threshold moves ahead of the lower one.
    m.vmpThreshMin = 7.8f;
    // 7.8 + 0.5 = 8.3 would pass the upper threshold of 8, so that one has to move as well.
    stepMapThreshold(doc, true);
    EXPECT_GT(m.vmpThreshMax, m.vmpThreshMin);
}

TEST(ThresholdStep, FunctionalMapInFdrModeStepsQ)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.TypeExtension = ".fmr";
    doc.currentMapType = 1;
    doc.currentDF1 = 40;
    for (int i = 1; i <= 1000; ++i)
        doc.fdrPValues.p.push_back(float(i) / 1000.0f * 0.5f);
    // Raising the threshold means a stricter, smaller q, so increase takes 0.05 to 0.04. The step
    // follows the leading digit of q: 0.005 goes to 0.004 and 0.0005 to 0.0006. At either end,
    // 0.001 upwards or 0.21 downwards, the map leaves FDR mode and q returns to 0.05.
    struct Case {
        float q;
        bool increase;
        bool staysInFdr;
        float nextQ;
    };
    const Case cases[] = {
        {0.05f, false, true, 0.06f},   {0.05f, true, true, 0.04f},    {0.005f, true, true, 0.004f},
        {0.0005f, false, true, 0.0006f}, {0.005f, false, true, 0.006f}, {0.001f, true, false, 0.05f},
        {0.21f, false, false, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.q << (c.increase ? " up" : " down"));
        // Set again for every case, because a case that leaves FDR mode changes the flag, q and
        // the threshold.
        doc.fdrEnabled = true;
        doc.fdrQ = c.q;
        doc.currentThreshMin = 3.0f;
        doc.currentThreshMax = 8.0f;
        ASSERT_TRUE(stepMapThreshold(doc, c.increase));
        EXPECT_EQ(doc.fdrEnabled, c.staysInFdr);
        EXPECT_NEAR(doc.fdrQ, c.nextQ, 1e-6);
        if (!c.staysInFdr) {
            // The step that leaves the mode is already an ordinary one of 0.5, from 3.0 to 3.5 or
            // 2.5.
            EXPECT_NEAR(doc.currentThreshMin, c.increase ? 3.5f : 2.5f, 1e-6);
        }
    }
    // Without FDR: below 0 the lower threshold is held at 0 and the upper moves ahead.
    doc.fdrEnabled = false;
    doc.currentThreshMin = 0.2f;
    stepMapThreshold(doc, false);
    EXPECT_EQ(doc.currentThreshMin, 0.0f);
    doc.currentThreshMin = 7.9f;
    doc.currentThreshMax = 8.0f;
    stepMapThreshold(doc, true);
    // 7.9 + 0.5 = 8.4 lies above the old upper threshold of 8, which must have moved for the next
    // check to hold.
    EXPECT_NEAR(doc.currentThreshMin, 8.4f, 1e-5);
    EXPECT_GT(doc.currentThreshMax, doc.currentThreshMin);
}
