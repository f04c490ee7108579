// The simulator's control file reader: the model it fills, the refusals of
// the format, and files that are short, malformed or beyond the model's limits.
#include "plugins/data_simulator/gds_file.h"
#include "tests/plugins/gds_sample.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

// Feeds control-file text to parseGds and checks either the model it fills or the reason it gives
// for refusing. parsed expects success and returns the model; refusal expects failure and returns
// the reason. The tests start from the default GdsSample, change one or more pieces of it and join
// them with text(), so a failing case points to the piece that was changed. Values are read in
// sequence, so a missing one makes the next value take its place.
GdsDesign parsed(const std::string& text)
{
    GdsDesign d;
    std::string why;
    EXPECT_TRUE(parseGds(text, d, why)) << why;
    return d;
}

std::string refusal(const std::string& text)
{
    GdsDesign d;
    // A marker that would be overwritten if parseGds wrote to the caller's model before it had
    // accepted the whole text.
    d.experiment = "untouched";
    std::string why;
    EXPECT_FALSE(parseGds(text, d, why));
    EXPECT_EQ(d.experiment, "untouched"); // a refused file leaves the model alone
    return why;
}

} // namespace

TEST(GdsFile, ReadsTheModelAndItsDerivedCounts)
{
    const GdsDesign d = parsed(GdsSample().text());
    EXPECT_EQ(d.experiment, "Faces Houses"); // blanks inside quotes
    ASSERT_EQ(d.within.size(), 2u);
    EXPECT_EQ(d.within[1].name, "Task");
    ASSERT_EQ(d.within[1].levels.size(), 3u);
    EXPECT_EQ(d.within[1].levels[2].name, "Attention");
    EXPECT_EQ(d.within[1].levels[2].blue, 200);
    EXPECT_EQ(d.withinCells(), 6);
    EXPECT_EQ(d.betweenCells(), 2);
    // Three subjects in each of two groups.
    EXPECT_EQ(d.nrOfSubjects(), 6);
    EXPECT_TRUE(d.restPeriods);
    EXPECT_EQ(d.restDuration, 8);
    EXPECT_EQ(d.subjectsPerGroup, 3);
    // Six trials of 10, seven rests of 8 because one also follows the last trial, and five volumes
    // at each end: 126.
    EXPECT_EQ(d.nrOfVolumes(), 6 * 10 + 7 * 8 + 5 + 5);
    EXPECT_EQ(d.zStart, 120);
    EXPECT_EQ(d.xEnd, 140);
    EXPECT_EQ(d.yStart, 100);
    EXPECT_FLOAT_EQ(d.sdTemporalNoise, 1.5f);
    ASSERT_EQ(d.regions.size(), 1u);
    EXPECT_EQ(d.regions[0].centre, (std::array<int, 3>{-7, 3, 13}));
    // Effects: region, between cell, within cell.
    EXPECT_FLOAT_EQ(d.effect(0, 0, 0), 1.0f);
    // The within cell changes fastest: group 1, cell 5 is at 1 x 6 + 5 = 11 counting from 0, which
    // is the twelfth value.
    EXPECT_FLOAT_EQ(d.effect(0, 1, 5), 12.0f);

    // W = 4 (2 x 2), 5 repetitions, trials of 10, rests of 8, 5 before and 5 after: 378 volumes.
    GdsSample s;
    s.within = "2", s.between = "0", s.repetitions = "5";
    s.factors = "W: \"A\" N: 2 L: 1 1 1 \"a1\" L: 1 1 1 \"a2\" W: \"B\" N: 2 L: 1 1 1 \"b1\" L: 1 1 1 \"b2\"\n";
    s.effects = "Effects: 1 2 3 4\n";
    const GdsDesign e = parsed(s.text());
    EXPECT_EQ(e.trialsPerSubject(), 20);
    // 20 x 10 for the trials, 21 x 8 for the rests and 5 + 5 make 378.
    EXPECT_EQ(e.nrOfVolumes(), 378);
    // Without a between factor the subjects still form one group, so the count is 1 and not 0.
    EXPECT_EQ(e.betweenCells(), 1);
}

TEST(GdsFile, AnswersAndTheAbsentRestDuration)
{
    // "Y" switches rest periods on but lower-case "yes" does not. That row has no RestDuration, so
    // a reader that took it as a yes would use up the subject count as the duration.
    struct Case {
        const char* rest;
        bool restPeriods;
        int subjects;
    };
    // Without rest periods the next value is the subject count.
    for (const Case& c : {Case{"RestPeriods: No\n", false, 3}, Case{"RestPeriods: Y\nRestDuration: 4\n", true, 3},
                          Case{"RestPeriods: yes\n", false, 3}}) {
        GdsSample s;
        s.rest = c.rest;
        const GdsDesign d = parsed(s.text());
        EXPECT_EQ(d.restPeriods, c.restPeriods) << c.rest;
        // Where there are no rests the duration must stay 0 and not pick up the next number in the
        // text.
        EXPECT_EQ(d.restDuration, c.restPeriods ? 4 : 0) << c.rest;
        EXPECT_EQ(d.subjectsPerGroup, c.subjects) << c.rest;
    }
}

TEST(GdsFile, RefusalsOfTheFormat)
{
    struct Case {
        std::function<void(GdsSample&)> change;
        const char* message;
    };
    const Case cases[] = {
        // The version comes first: nothing after it is looked at.
        {[](GdsSample& s) { s.version = "2"; s.within = "x"; }, "INFO - New GDS File Format, use updated plugin."},
        {[](GdsSample& s) { s.within = "4"; }, "Too many within factors!"},
        {[](GdsSample& s) { s.between = "2"; }, "In this version of the plugin, only 1 between factor is supported!"},
        {[](GdsSample& s) { s.balanced = "yes"; }, "Unbalanced designs not yet supported!"},
        {[](GdsSample& s) { s.balanced = "No"; }, "Unbalanced designs not yet supported!"},
    };
    for (const Case& c : cases) {
        GdsSample s;
        c.change(s);
        // The whole message is compared here, whereas the limits test below only looks for the
        // name of the value.
        EXPECT_EQ(refusal(s.text()), c.message);
    }
}

TEST(GdsFile, LimitsAndMalformedValuesAreRefusedByName)
{
    std::string longName(300, 'n');
    struct Case {
        std::function<void(GdsSample&)> change;
        const char* named;
    };
    // Each row breaks one value and names it as the message must. "200x" shows that characters
    // after a number are not ignored, and "nan" that a value must be a real number. find returns
    // the first match, so the edits to levels and colours land in within factor 1. Three effects
    // are too few, since 2 groups x 6 cells need 12.
    const Case cases[] = {
        {[](GdsSample& s) { s.mean = "abc"; }, "the mean signal level"},
        {[](GdsSample& s) { s.mean = "200x"; }, "the mean signal level"},
        {[](GdsSample& s) { s.within = "-1"; }, "the number of within factors"},
        {[](GdsSample& s) { s.experiment = "\"" + std::string(300, 'e') + "\""; }, "the experiment name"},
        {[](GdsSample& s) { s.factors.replace(s.factors.find("NrOfLevels: 2"), 13, "NrOfLevels: 21"); },
         "the number of levels of within factor 1"},
        {[](GdsSample& s) { s.factors.replace(s.factors.find("NrOfLevels: 2"), 13, "NrOfLevels: 0"); },
         "the number of levels of within factor 1"},
        {[](GdsSample& s) { s.factors.replace(s.factors.find("200 0 0"), 7, "300 0 0"); },
         "the red value of level 1 of within factor 1"},
        {[](GdsSample& s) { s.regions = "NrOfRegions: 21\n"; }, "the number of regions"},
        {[](GdsSample& s) { s.regions = "NrOfRegions: 1\nCentre: -7 3 13\nRadius: 1000\nJitter: 0\n"; },
         "the radius of region 1"},
        {[](GdsSample& s) { s.repetitions = "17"; }, "the number of trials per subject"}, // 6 x 17 > 100
        {[](GdsSample& s) { s.trial = "0"; }, "the trial duration"},
        {[](GdsSample& s) { s.box = "ZRange: 120 150\nXRange: 110 140\nYRange: 100 130\nResolution: 0\nTR: 2000\n"; },
         "the resolution"},
        {[](GdsSample& s) { s.effects = "Effects: 1 2 3\n"; }, "the effects of region 1"},
        {[](GdsSample& s) { s.noise = "SDSubjectLevel: 10\nSDSpatial: nan\nSDTemporal: 1.5\n"; },
         "the standard deviation of the spatial noise"},
    };
    for (const Case& c : cases) {
        GdsSample s;
        c.change(s);
        const std::string why = refusal(s.text());
        // Only the name of the value has to appear, so the rest of the wording may change without
        // breaking the test.
        EXPECT_NE(why.find(c.named), std::string::npos) << why << " / " << c.named;
    }
    // Three within factors of 5 levels: 125 cells.
    GdsSample s;
    // Five levels are allowed for a factor, so no single count is at fault here. The refusal has
    // to come from the product, 5 x 5 x 5 = 125.
    s.within = "3", s.between = "0";
    s.factors.clear();
    for (int f = 0; f < 3; ++f) {
        s.factors += "W: \"F\" N: 5\n";
        for (int l = 0; l < 5; ++l)
            s.factors += "L: 0 0 0 \"x\"\n";
    }
    EXPECT_NE(refusal(s.text()).find("the number of within cells"), std::string::npos);
}

TEST(GdsFile, EveryShortenedFileIsRefused)
{
    const std::string text = GdsSample().text();
    // Cut just before the last value (the final effect) and at every line end before it.
    const size_t last = text.find_last_of(' ');
    // Cuts fall only on blanks and line ends, because a cut inside a number can leave a shorter
    // valid one, such as 12 becoming 1. Position 0 tests the empty text, and the blank in "Faces
    // Houses" leaves a quote open.
    for (size_t cut = 0; cut < last; ++cut)
        if (cut == 0 || text[cut] == '\n' || text[cut] == ' ') {
            GdsDesign d;
            std::string why;
            EXPECT_FALSE(parseGds(text.substr(0, cut), d, why)) << cut;
            EXPECT_FALSE(why.empty());
        }
    GdsDesign d;
    std::string why;
    // A file that cannot be opened gives no text to parse, yet the caller must still get a reason.
    EXPECT_FALSE(readGdsFile("/nonexistent/folder/study.gds", d, why));
    EXPECT_NE(why.find("Unable to open"), std::string::npos);
}
