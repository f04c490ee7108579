// Every caller that turns a p value into a map threshold, in one table
// against the roots of the tail probabilities in 50-digit arithmetic
// (mpmath): volume maps (with Bonferroni over the map's values or the grid),
// the FDR threshold of a table of p alone, and surface maps (with Bonferroni
// over the vertices or the map's own count), down to p 1e-30.

#include "maps/map_statistics.h"
#include "maps/native_maps.h"
#include "surface/maps/surface_map_controls.h"
#include "tests/support/python_reference.h"
#include "tests/support/tail_roots.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

VolumeMapNR volumeMap(int type, int df1, int df2, int nrOfPValues = 0)
{
    VolumeMapNR m;
    m.cmpMapType = type, m.cmpDF1 = df1, m.cmpDF2 = df2, m.cmpFDRNrOfPValues = nrOfPValues;
    return m;
}

float surfaceThreshold(int type, int df1, int df2, float p, bool bonferroni, int bonferroniValue, int vertices)
{
    SurfaceMap m;
    m.smpType = type, m.smpDF1 = df1, m.smpDF2 = df2, m.smpBonferroniValue = bonferroniValue;
    return applyThreshFromP(m, p, bonferroni, vertices) ? m.smpThreshMin : -1.0f;
}

}  // namespace

TEST(ThresholdsFromP, EveryCallerMatchesTheHighPrecisionRoot)
{
    SKIP_WITHOUT_PYTHON("mpmath");
    struct Caller {
        const char* name;
        TailRoot converted;   // the p the caller converts, after its Bonferroni division
        std::function<float()> threshold;
    };
    const auto volume = [](double p, VolumeMapNR m, bool bonferroni, std::int64_t grid) {
        return [=] { return thresholdFromP(p, m, bonferroni, grid).value_or(-1.0f); };
    };
    const float pSurface = 0.001f / float(40962);
    const Caller callers[] = {
        {"volume F(2, 157), p 0.001 over the map's 60998 values", {TailRoot::F, 0.001 / 60998, 2, 157},
         volume(0.001, volumeMap(4, 2, 157, 60998), true, 150000)},
        {"volume t(475), p 0.05 over the grid's 150000 voxels", {TailRoot::T, 0.05 / 150000, 475},
         volume(0.05, volumeMap(1, 475, 0), true, 150000)},
        {"volume F(4, 100), p 1e-20", {TailRoot::F, 1e-20, 4, 100}, volume(1e-20, volumeMap(4, 4, 100), false, 1000)},
        {"volume r(60), p 1e-9", {TailRoot::R, double(1e-9f), 60}, volume(1e-9, volumeMap(2, 60, 0), false, 1000)},
        {"volume lag r(30), p 1e-25", {TailRoot::R, double(1e-25f), 30},
         volume(1e-25, volumeMap(3, 30, 0), false, 1000)},
        {"volume z, p 1e-12", {TailRoot::Z, 1e-12}, volume(1e-12, volumeMap(5, 0, 0), false, 1000)},
        {"FDR table of p: F(2, 60) at 1e-8", {TailRoot::F, double(1e-8f), 2, 60},
         [] { return statisticOfP(1e-8f, 4, 2, 60); }},
        {"FDR table of p: t(157) at 1e-15", {TailRoot::T, double(1e-15f), 157},
         [] { return statisticOfP(1e-15f, 1, 157, 0); }},
        {"FDR table of p: r(15) at 1e-6", {TailRoot::R, double(1e-6f), 15}, [] { return statisticOfP(1e-6f, 2, 15, 0); }},
        {"FDR table of p: z at 1e-30", {TailRoot::Z, double(1e-30f)}, [] { return statisticOfP(1e-30f, 5, 0, 0); }},
        {"surface F(2, 157), p 0.001 over 40962 vertices", {TailRoot::F, double(pSurface), 2, 157},
         [] { return surfaceThreshold(kSmpTypeF, 2, 157, 0.001f, true, 0, 40962); }},
        {"surface t(60), p 0.01 over the map's 1000", {TailRoot::T, double(0.01f / 1000.0f), 60},
         [] { return surfaceThreshold(kSmpTypeT, 60, 0, 0.01f, true, 1000, 40962); }},
        {"surface F(3, 30), p 1e-20", {TailRoot::F, double(1e-20f), 3, 30},
         [] { return surfaceThreshold(kSmpTypeF, 3, 30, 1e-20f, false, 0, 40962); }},
        {"surface r(475), p 1e-10", {TailRoot::R, double(1e-10f), 475},
         [] { return surfaceThreshold(kSmpTypeR, 475, 0, 1e-10f, false, 0, 40962); }},
        {"surface z, p 1e-7", {TailRoot::Z, double(1e-7f)},
         [] { return surfaceThreshold(kSmpTypeZ, 0, 0, 1e-7f, false, 0, 40962); }},
    };
    std::vector<TailRoot> queries;
    for (const Caller& c : callers)
        queries.push_back(c.converted);
    const std::vector<double> roots = tailRoots(queries);
    ASSERT_EQ(roots.size(), std::size(callers));
    for (size_t i = 0; i < roots.size(); ++i)
        EXPECT_NEAR(callers[i].threshold(), roots[i], 1e-6 * roots[i]) << callers[i].name;
    // The two thresholds users saw wrong: 31.75 and 28.68 before.
    EXPECT_NEAR(roots[0], 20.14, 0.01);
    EXPECT_NEAR(roots[10], 19.64, 0.01);
}

// p values that give no threshold are refused alike by both stores, for every
// type with a conversion and with or without Bonferroni, and leave the map as
// it was (a threshold of 0 would colour every value).
TEST(ThresholdsFromP, BothStoresRefuseTheSamePValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        int type, df1, df2;
    } types[] = {{kMapTypeT, 40, 0}, {kMapTypeR, 30, 0}, {kMapTypeCrossCorrelation, 30, 0}, {kMapTypeF, 3, 40},
                 {kMapTypeZ, 0, 0}};
    for (const auto& t : types)
        for (const double p : {0.0, 1.0, 1.5, -0.01, nan, std::numeric_limits<double>::infinity()})
            for (const bool bonferroni : {false, true}) {
                SCOPED_TRACE(testing::Message() << "type " << t.type << ", p " << p << ", Bonferroni " << bonferroni);
                EXPECT_FALSE(thresholdFromP(p, volumeMap(t.type, t.df1, t.df2), bonferroni, 150000));
                SurfaceMap m;
                m.smpType = t.type, m.smpDF1 = t.df1, m.smpDF2 = t.df2, m.smpThreshMin = 3.0f;
                EXPECT_FALSE(applyThreshFromP(m, p, bonferroni, 40962));
                EXPECT_EQ(m.smpThreshMin, 3.0f);
            }
}
