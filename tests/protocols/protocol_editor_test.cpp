// The protocol editor's working copy: conditions, intervals, units, the
// overlap check, shifting, intervals from plot marks, time points, the apply
// button table and the plot geometry.

#include "protocols/protocol_editor.h"
#include "protocols/protocol_plot.h"

#include <gtest/gtest.h>


namespace {

using Spans = std::vector<std::pair<int, int>>;

// Returns the intervals as pairs that can be compared in one step. Each use also checks that
// nrOfIntervals still matches the vector, so tests that compare spans cover the stored count too.
// It reads to[i] for each from, so both vectors must be equally long.
Spans spansOf(const ProtocolCondition& c)
{
    Spans s;
    for (size_t i = 0; i < c.from.size(); ++i)
        s.emplace_back(c.from[i], c.to[i]);
    EXPECT_EQ(c.nrOfIntervals, int(c.from.size()));
    return s;
}

// Builds a protocol with one condition per entry, where an empty entry gives a condition without
// intervals. The interval numbers are stored as given, without the rules of the editing methods,
// so reversed or overlapping spans are possible.
ProtocolEditor withIntervals(const std::vector<Spans>& conditions, int resolution = 1, int tr = 2000)
{
    ProtocolEditor e;
    e.copy.tr = tr;
    for (const Spans& spans : conditions) {
        e.addCondition();
        for (const auto& [from, to] : spans) {
            ProtocolCondition& c = e.copy.conditions.back();
            c.from.push_back(from);
            c.to.push_back(to);
            c.nrOfIntervals = int(c.from.size());
        }
    }
    // Sets the unit directly, because toMilliseconds would convert the numbers that were just
    // stored.
    e.copy.resolutionOfTime = resolution;
    return e;
}

TEST(ProtocolEditor, AddedConditionsTakeTheColourTableAndInsertedOnesBlue)
{
    ProtocolEditor e;
    for (int i = 0; i < 11; ++i)
        e.addCondition();
    // The last two entries are equal: the tenth condition takes the last colour of the table, and
    // further ones repeat it.
    const std::array<int, 3> want[] = {{195, 195, 195}, {75, 255, 165}, {40, 150, 255}, {68, 84, 107},
                                       {122, 107, 79},  {117, 58, 68},  {72, 130, 72},  {34, 42, 107},
                                       {120, 130, 20},  {117, 40, 68},  {117, 40, 68}};
    for (int i = 0; i < 11; ++i) {
        const ProtocolCondition& c = e.copy.conditions[size_t(i)];
        EXPECT_EQ((std::array<int, 3>{c.red, c.green, c.blue}), want[i]) << i;
        EXPECT_EQ(c.name, QStringLiteral("<untitled>"));
    }
    EXPECT_EQ(e.currentCondition, 10);

    // Insert before the current one; with the last one current it appends.
    e.currentCondition = 2;
    // The new condition takes index 2 and stays current, and the former condition 2, recognised by
    // its red of 40, moves to index 3.
    ASSERT_TRUE(e.insertCondition());
    EXPECT_EQ(e.nrOfConditions(), 12);
    EXPECT_EQ(e.currentCondition, 2);
    EXPECT_EQ(e.copy.conditions[2].blue, 200);
    EXPECT_EQ(e.copy.conditions[3].red, 40);
    e.currentCondition = 11;
    ASSERT_TRUE(e.insertCondition());
    EXPECT_EQ(e.currentCondition, 12);
    // An insert that appends uses the colour table like addCondition, so red is 117 again and not
    // the blue of a real insert.
    EXPECT_EQ(e.copy.conditions[12].red, 117);
    e.currentCondition = -1;
    EXPECT_FALSE(e.insertCondition());   // nothing current in a non-empty protocol
    EXPECT_EQ(e.nrOfConditions(), 13);

    ProtocolEditor one;
    one.addCondition();
    // Deleting the only condition leaves -1 as the current one, and the interval count must then
    // be 0 without reading a condition.
    ASSERT_TRUE(one.deleteCondition());
    EXPECT_EQ(one.currentCondition, -1);
    EXPECT_EQ(one.currentIntervalCount(), 0);
    ProtocolEditor empty;
    ASSERT_TRUE(empty.insertCondition());   // -1 == count - 1: appends
    EXPECT_EQ(empty.nrOfConditions(), 1);
}

TEST(ProtocolEditor, IntervalEdits)
{
    ProtocolEditor e;
    e.copy.tr = 2000;
    e.addCondition();
    // The return value is the number of the new interval. The methods count intervals from 1,
    // while the from and to vectors are indexed from 0.
    EXPECT_EQ(e.addInterval(), 1);
    e.setDuration(3);
    ASSERT_TRUE(e.setIntervalFrom(1, 10));
    // Volume intervals include both ends, so a duration of 3 from volume 10 ends at 10 + 3 - 1 =
    // 12.
    EXPECT_EQ(spansOf(e.copy.conditions[0]), (Spans{{10, 12}}));
    EXPECT_FALSE(e.setIntervalFrom(2, 10));   // no interval 2

    QString why;
    ASSERT_TRUE(e.toMilliseconds(why));
    // In ms the end is the moment the last volume is over: (10 - 1) * 2000 = 18000 and 12 * 2000 =
    // 24000.
    EXPECT_EQ(spansOf(e.copy.conditions[0]), (Spans{{18000, 24000}}));
    e.setDuration(1000);
    // The duration in ms is kept apart from the one in volumes, so setting 1000 leaves the 3
    // alone.
    EXPECT_EQ(e.blockDuration, 3);
    ASSERT_TRUE(e.setFromVolumeAndOffset(1, 4, 200, why));
    // The volume given here counts from 0: 4 * 2000 + 200 = 8200. The end follows from the ms
    // duration without the - 1 used for volumes, 8200 + 1000 = 9200.
    EXPECT_EQ(spansOf(e.copy.conditions[0]), (Spans{{8200, 9200}}));
    ASSERT_TRUE(e.setToVolumeAndOffset(1, 5, 7, why));
    // 5 * 2000 + 7 = 10007; setting the end moves only the end.
    EXPECT_EQ(e.copy.conditions[0].to[0], 10007);
    int volume = 0, offset = 0;
    e.volumeAndOffsetOf(500, volume, offset);
    EXPECT_EQ(volume, 0);   // shown as volume 0, offset 500
    EXPECT_EQ(offset, 500);

    e.addInterval();
    e.addInterval();
    EXPECT_EQ(spansOf(e.copy.conditions[0]), (Spans{{8200, 10007}, {0, 0}, {0, 0}}));
    // Marks the third interval, since the second and third are both {0, 0} and the deletion could
    // not be told apart otherwise. After it, the marked one has moved up to second place.
    e.copy.conditions[0].from[2] = 5;
    ASSERT_TRUE(e.deleteInterval(2));
    EXPECT_EQ(spansOf(e.copy.conditions[0]), (Spans{{8200, 10007}, {5, 0}}));
    EXPECT_FALSE(e.deleteInterval(3));

    e.copy.tr = 0;   // refused, not divided by
    EXPECT_FALSE(e.setFromVolumeAndOffset(1, 4, 200, why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(e.toVolumes(why));
    // The refused conversion must leave the unit as it was, or the unchanged ms numbers would be
    // read as volumes.
    EXPECT_TRUE(e.inMilliseconds());
    e.volumeAndOffsetOf(500, volume, offset);
    EXPECT_EQ(volume, 0);
}

TEST(ProtocolEditor, UnitConversions)
{
    // The expected values follow from rounding ms / TR to the nearest volume, adding 1 for the
    // start and not for the end, and raising the end to at least the start. For 2999 to 3001,
    // 1.4995 gives 1 + 1 = 2 and 1.5005 gives 2. For 4000 to 1000 the start is 3 and the end of 1
    // is raised to 3.
    const struct {
        int from, to, wantFrom, wantTo;
    } toVolumes[] = {{1000, 1000, 2, 2}, {0, 0, 1, 1}, {8000, 16000, 5, 8}, {2999, 3001, 2, 2}, {4000, 1000, 3, 3}};
    for (const auto& c : toVolumes) {
        ProtocolEditor e = withIntervals({{{c.from, c.to}}}, 2, 2000);
        QString why;
        ASSERT_TRUE(e.toVolumes(why));
        EXPECT_EQ(spansOf(e.copy.conditions[0]), (Spans{{c.wantFrom, c.wantTo}})) << c.from << ".." << c.to;
        EXPECT_EQ(e.copy.resolutionOfTime, 1);
    }
    ProtocolEditor e = withIntervals({{{5, 8}}}, 1, 2000);
    QString why;
    ASSERT_TRUE(e.toMilliseconds(why));
    EXPECT_EQ(spansOf(e.copy.conditions[0]), (Spans{{8000, 16000}}));
    // Whole volumes survive the way to ms and back, because the start loses one volume and regains
    // it.
    ASSERT_TRUE(e.toVolumes(why));
    EXPECT_EQ(spansOf(e.copy.conditions[0]), (Spans{{5, 8}}));
    ProtocolEditor empty;
    ASSERT_TRUE(empty.toMilliseconds(why));
    EXPECT_EQ(empty.copy.resolutionOfTime, 1);   // an empty protocol keeps its unit
}

TEST(ProtocolEditor, OverlapCheck)
{
    // The results fit a test of pairs: two intervals overlap if each starts no later than the
    // other ends, and in ms strictly before it. So 1-5 and 5-9 share volume 5, while 0-2000 and
    // 2000-4000 only touch. A zero-length interval at 10 lies inside 0-2000, but one at 0 does
    // not.
    const struct {
        const char* what;
        std::vector<Spans> conditions;
        int resolution;
        bool ok;
    } cases[] = {
        {"empty", {}, 1, true},
        {"1-5 / 5-9 volumes", {{{1, 5}}, {{5, 9}}}, 1, false},
        {"1-4 / 5-9 volumes", {{{1, 4}}, {{5, 9}}}, 1, true},
        {"0-2000 / 2000-4000 ms", {{{0, 2000}}, {{2000, 4000}}}, 2, true},
        {"0-2001 / 2000-4000 ms", {{{0, 2001}}, {{2000, 4000}}}, 2, false},
        {"same condition", {{{10, 20}, {15, 16}}}, 1, false},
        {"late overlap after a long one", {{{1, 100}}, {{150, 160}, {50, 60}}}, 1, false},
        {"zero length ms inside", {{{0, 0}, {10, 10}}, {{0, 2000}}}, 2, false},
        {"zero length ms at the start", {{{0, 0}}, {{0, 2000}}}, 2, true},
        {"reversed over another", {{{9, 3}}, {{2, 10}}}, 1, false},
        {"reversed beside another", {{{9, 3}}, {{4, 5}}}, 1, true},
    };
    // Reversed spans are compared as they stand: 9-3 against 2-10 meets both conditions (9 <= 10,
    // 2 <= 3), but against 4-5 it fails the first (9 > 5). In the late overlap case 50-60 is
    // listed after 150-160, so comparing it only with its predecessor would miss the clash with
    // 1-100.
    for (const auto& c : cases)
        EXPECT_EQ(withIntervals(c.conditions, c.resolution).checkProtocol(), c.ok) << c.what;
}

TEST(ProtocolEditor, Shift)
{
    ProtocolEditor e = withIntervals({{{96, 100}, {94, 98}, {10, 20}}, {{3, 6}, {2, 4}}});
    QString why;
    // With 100 as the last volume, 96-100 would become 101-105 and is dropped, while 94-98 becomes
    // 99-103 and is cut to 99-100.
    ASSERT_TRUE(e.shift(5, 100, why));
    EXPECT_EQ(spansOf(e.copy.conditions[0]), (Spans{{99, 100}, {15, 25}}));
    ASSERT_TRUE(e.shift(-5, 100, why));
    // Shifting back does not undo the cut: the dropped interval stays away and the shortened one
    // returns as 94-95. The second condition never reached a limit and comes back unchanged.
    EXPECT_EQ(spansOf(e.copy.conditions[0]), (Spans{{94, 95}, {10, 20}}));
    EXPECT_EQ(spansOf(e.copy.conditions[1]), (Spans{{3, 6}, {2, 4}}));

    ProtocolEditor f = withIntervals({{{3, 6}, {2, 4}}});
    ASSERT_TRUE(f.shift(-5, 100, why));
    // At the lower end 3-6 becomes -2 to 1 and is cut to 1-1, while 2-4 becomes -3 to -1 and is
    // dropped.
    EXPECT_EQ(spansOf(f.copy.conditions[0]), (Spans{{1, 1}}));

    ProtocolEditor ms = withIntervals({{{0, 2000}}}, 2);
    EXPECT_FALSE(ms.shift(5, 100, why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("INFO - Shifting of protocol intervals")));
    EXPECT_EQ(spansOf(ms.copy.conditions[0]), (Spans{{0, 2000}}));
}

TEST(ProtocolEditor, IntervalsFromPlotMarks)
{
    // Entries of -1 are unmarked. Indexes 0 to 2 form one block, and index 7 is the last entry, so
    // its block has to be closed by the end of the vector and not by an unmarked entry.
    std::vector<float> marks(8, -1.0f);
    for (int i : {0, 1, 2, 7})
        marks[size_t(i)] = 0.5f;
    QString why;
    ProtocolEditor v = withIntervals({{}});
    v.currentCondition = 0;
    ASSERT_TRUE(v.addIntervalsFromMarks(marks, why));
    EXPECT_EQ(spansOf(v.copy.conditions[0]), (Spans{{1, 3}, {8, 8}}));
    ProtocolEditor ms = withIntervals({{}}, 2, 2000);
    ms.currentCondition = 0;
    ASSERT_TRUE(ms.addIntervalsFromMarks(marks, why));
    // Index i covers i * TR to (i + 1) * TR: indexes 0 to 2 give 0 to 6000 and index 7 gives 14000
    // to 16000.
    EXPECT_EQ(spansOf(ms.copy.conditions[0]), (Spans{{0, 6000}, {14000, 16000}}));
    ProtocolEditor none = withIntervals({{}});
    // A condition exists but none is current, so there is no place for the intervals and the call
    // refuses.
    none.currentCondition = -1;
    EXPECT_FALSE(none.addIntervalsFromMarks(marks, why));
}

TEST(ProtocolEditor, TimePointsNeverBelowTheDataOrTheLastInterval)
{
    ProtocolEditor e;
    EXPECT_EQ(e.maxTimePoint(300, 7), 7);   // no condition: the spin box
    e = withIntervals({{{5, 120}}});
    // The larger of the data length and the last interval end wins, 120 over 100 and then 300 over
    // 120; the spin box value of 7 no longer counts.
    EXPECT_EQ(e.maxTimePoint(100, 7), 120);
    EXPECT_EQ(e.maxTimePoint(300, 7), 300);
    e = withIntervals({{{0, 240000}}}, 2, 2000);
    // For ms the end is converted to volumes: 240000 / 2000 = 120.
    EXPECT_EQ(e.maxIntervalTimePoint(), 120);
}

TEST(ProtocolEditor, ExchangeWithADocumentsProtocol)
{
    ProtocolState doc;
    doc.experimentName = QStringLiteral("Faces");
    doc.conditions.resize(1);
    doc.conditions[0].name = QStringLiteral("Rest");
    doc.conditions[0].from = {1, 20};
    doc.conditions[0].to = {10, 30};
    doc.conditions[0].nrOfIntervals = 2;
    doc.nrOfConditions = 1;
    doc.textColor = {1, 2, 3};
    doc.protocolFileName = QStringLiteral("a.prt");
    ProtocolEditor e;
    e.takeFrom(doc, 1999.7f);
    // The editor holds the TR as an integer and cuts off the fraction, so applyTo later hands back
    // 1999 and not 1999.7.
    EXPECT_EQ(e.copy.tr, 1999);
    EXPECT_EQ(e.copy.textColor, (std::array<int, 3>{1, 2, 3}));
    e.addCondition();
    e.copy.experimentName = QStringLiteral("New");
    ProtocolState target;
    float tr = 0;
    e.applyTo(target, tr);
    // The target receives the original condition and the added one, while doc keeps its single
    // condition because edits go to the copy.
    EXPECT_EQ(target.nrOfConditions, 2);
    EXPECT_EQ(target.conditions[0].to, (std::vector<int>{10, 30}));
    EXPECT_EQ(target.protocolFileName, QStringLiteral("a.prt"));
    EXPECT_EQ(tr, 1999.0f);
    EXPECT_EQ(doc.nrOfConditions, 1);   // the source is untouched
}

TEST(ProtocolEditor, ApplyButtonTable)
{
    using K = ActiveWindowKind2D3D;
    // In the rows that change the button, it is enabled only with a target, and a .vmr also needs
    // VTC volumes. A 3D scene needs a mesh for any change.
    const struct {
        K kind;
        bool target;
        const char* type;
        int vtcVolumes;
        bool mesh;
        bool change, enabled;
        const char* text;
    } cases[] = {
        {K::None, false, "", 0, false, true, false, "Apply"},
        {K::Scene3D, false, "", 0, false, false, false, ""},
        {K::Scene3D, true, "", 0, true, true, true, "Apply To SRF"},
        {K::Scene3D, false, "", 0, true, true, false, "Apply"},
        {K::Document2D, true, ".dmr", 0, false, false, false, ""},
        {K::Document2D, false, ".fmr", 0, false, true, false, "Apply"},
        {K::Document2D, true, ".fmr", 0, false, true, true, "Apply To FMR"},
        {K::Document2D, true, ".vmr", 3, false, true, true, "Apply To VMR"},
        {K::Document2D, true, ".vmr", 0, false, true, false, "Apply"},
        {K::Other, true, ".fmr", 0, false, false, false, ""},
    };
    for (const auto& c : cases) {
        const ApplyButtonState s = applyButtonState(c.kind, c.target, QLatin1String(c.type), c.vtcVolumes, c.mesh);
        EXPECT_EQ(s.change, c.change) << c.text << c.type;
        // Without a change the state gives no new text, so enabled and text are compared only for
        // the rows that set them.
        if (s.change) {
            EXPECT_EQ(s.enabled, c.enabled) << c.text;
            EXPECT_EQ(s.text, QLatin1String(c.text));
        }
    }
}

TEST(ProtocolPlot, Geometry)
{
    const ProtocolPlotGeometry g = protocolPlotGeometry(565, 145, 100);
    EXPECT_EQ(g.bottom, 30);
    EXPECT_EQ(g.top, 15);
    EXPECT_EQ(g.tick, 5);
    // The width right of x0 is spread over the 100 points: (565 - 5) / 100 = 5.6 pixels each.
    EXPECT_FLOAT_EQ(g.scale, 5.6f);
    EXPECT_EQ(g.x0, 5);
    const ProtocolPlotGeometry big = protocolPlotGeometry(1130, 290, 100);
    // Doubling both width and height doubles the tick and the bottom margin.
    EXPECT_EQ(big.tick, 10);
    EXPECT_EQ(big.bottom, 60);
}

TEST(ProtocolPlot, PressMarksTheSegmentUnderIt)
{
    ProtocolWorkingCopy protocol;
    // At width 565 the first 10 points end at x = 5 + 10 * 5.6 = 61, so 60 hits the first segment
    // and 62 the second. An offset of 3 makes a short first segment, 1 to 3, and the full ones
    // start at 4: x = 25 is (25 - 5) / 5.6 = 3.57, the fourth point, so 4 to 13 is marked.
    const struct {
        int w, x, size, offset, first, last;
    } cases[] = {
        {565, 10, 10, 0, 1, 10},  {565, 60, 10, 0, 1, 10},   {565, 62, 10, 0, 11, 20},
        {565, 10, 10, 3, 1, 3},   {565, 25, 10, 3, 4, 13},   {565, 560, 10, 0, 91, 100},
        {1130, 20, 10, 0, 1, 10}, {1130, 121, 10, 0, 11, 20},
    };
    for (const auto& c : cases) {
        int first = 0, last = 0;
        ASSERT_TRUE(protocolPlotPress(c.w, 145, 100, c.x, 50, c.size, c.offset, false, protocol, first, last))
            << c.x;
        EXPECT_EQ(first, c.first) << "x " << c.x << " offset " << c.offset;
        EXPECT_EQ(last, c.last) << "x " << c.x << " offset " << c.offset;
    }
    int first = 0, last = 0;
    // x = 600 lies to the right of the 565 pixel plot, so no segment is found.
    EXPECT_FALSE(protocolPlotPress(565, 145, 100, 600, 50, 10, 0, false, protocol, first, last));
    // Inside a shown interval nothing is marked; hidden, the segment is.
    ProtocolCondition c;
    c.from = {1};
    c.to = {5};
    c.nrOfIntervals = 1;
    protocol.conditions.push_back(c);
    // x = 20 is (20 - 5) / 5.6 = 2.68, the third point, which lies inside the interval 1 to 5.
    EXPECT_FALSE(protocolPlotPress(565, 145, 100, 20, 50, 10, 0, true, protocol, first, last));
    EXPECT_TRUE(protocolPlotPress(565, 145, 100, 20, 50, 10, 0, false, protocol, first, last));
}

}  // namespace
