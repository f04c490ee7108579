// Finding and appending conditions, their default colours and colour texts.

#include "protocols/protocol_model.h"

#include "document/cerebrix_zn_doc.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Gives the three channels as one array, so that a single comparison covers them and a failure
// prints them together.
std::array<int, 3> colorOf(const ProtocolState& p, int i)
{
    const auto& c = p.conditions[std::size_t(i)];
    return {c.red, c.green, c.blue};
}

TEST(ProtocolModel, AppendedConditionsTakeTheDefaultColourOfTheirPosition)
{
    // Positions 0 to 5 have a colour of their own; from 6 on the colour of position 6 is used
    // again, so 7 and 8 do not wrap round to grey.
    const std::array<std::array<int, 3>, 9> expected{{{128, 128, 128},
                                                      {255, 0, 0},
                                                      {0, 255, 0},
                                                      {0, 0, 255},
                                                      {255, 255, 0},
                                                      {255, 0, 255},
                                                      {0, 255, 255},
                                                      {0, 255, 255},
                                                      {0, 255, 255}}};
    ProtocolState p;
    for (int i = 0; i < int(expected.size()); ++i) {
        EXPECT_EQ(getConditionIndex(p, QStringLiteral("C%1").arg(i)), i);
        EXPECT_EQ(colorOf(p, i), expected[std::size_t(i)]) << i;
    }
    EXPECT_EQ(p.nrOfConditions, 9);
}

TEST(ProtocolModel, SearchIsExactAndCaseSensitiveAndOnlyGetConditionIndexAppends)
{
    // "rest" and "Res" are looked up while "Rest" exists, and neither may match or append. Asked
    // through getConditionIndex, "rest" becomes a second condition at 1, while "Rest" is still
    // found at 0.
    ProtocolState p;
    EXPECT_EQ(getConditionIndex(p, QStringLiteral("Rest")), 0);
    EXPECT_EQ(getExistingConditionIndex(p, QStringLiteral("rest")), -1);
    EXPECT_EQ(getExistingConditionIndex(p, QStringLiteral("Res")), -1);
    EXPECT_EQ(p.nrOfConditions, 1);
    EXPECT_EQ(getConditionIndex(p, QStringLiteral("rest")), 1);
    EXPECT_EQ(getConditionIndex(p, QStringLiteral("Rest")), 0);
    EXPECT_EQ(p.nrOfConditions, 2);
    // nrOfConditions is kept beside the vector, so the two must agree after each append.
    EXPECT_EQ(p.conditions.size(), 2u);
}

TEST(ProtocolModel, LongNamesAreCutTo255AndStillFound)
{
    ProtocolState p;
    // The search has to cut the name to 255 as the append does. If it compared all 300 characters,
    // the stored name would not be found and asking again would append a duplicate.
    const QString longName(300, QLatin1Char('x'));
    EXPECT_EQ(getConditionIndex(p, longName), 0);
    EXPECT_EQ(p.conditions[0].name.size(), 255);
    EXPECT_EQ(getExistingConditionIndex(p, longName), 0);
}

TEST(ProtocolModel, IntervalsKeepTheirOrderAndColourIndexOutOfRangeIsIgnored)
{
    ProtocolState p;
    const int c = getConditionIndex(p, QStringLiteral("A"));
    addIntervalAndAllocMem(p, c, 5, 6);
    addIntervalAndAllocMem(p, c, 1, 2);
    // The start lies after the end, and the interval is stored as given. Intervals are neither
    // sorted nor swapped nor checked.
    addIntervalAndAllocMem(p, c, 9, 3);
    EXPECT_EQ(p.conditions[0].nrOfIntervals, 3);
    EXPECT_EQ(p.conditions[0].from, (std::vector<int>{5, 1, 9}));
    EXPECT_EQ(p.conditions[0].to, (std::vector<int>{6, 2, 3}));
    // Index 1 is one past the single condition and -1 is what a failed search returns, so both
    // must leave the colour of position 0 as it was.
    setConditionColor(p, 1, 1, 2, 3);
    setConditionColor(p, -1, 1, 2, 3);
    EXPECT_EQ(colorOf(p, 0), (std::array<int, 3>{128, 128, 128}));
}

TEST(ProtocolModel, ColourLookupByContainedName)
{
    struct Case {
        const char* name;
        std::optional<std::uint32_t> expected;
    };
    // A condition matches when its name is contained in the name asked for, not the other way
    // round. "Faces_pred" contains both "Face" and "Faces", and "Face" wins because it was
    // appended first.
    ProtocolState p;
    setConditionColor(p, getConditionIndex(p, QStringLiteral("Face")), 300, 0, 0);
    setConditionColor(p, getConditionIndex(p, QStringLiteral("Faces")), 0, 9, 0);
    setConditionColor(p, getConditionIndex(p, QStringLiteral("House")), 255, 255, 255);
    // The result is packed as 0xAARRGGBB with full alpha, and a channel keeps its low 8 bits: 300
    // - 256 = 44 = 0x2C. White fills all bits, so "not found" needs an empty optional instead of a
    // special colour.
    const Case cases[] = {
        {"Faces_pred", 0xFF2C0000u},   // lower index wins; 300 -> 44
        {"House", 0xFFFFFFFFu},        // white is found, not "none"
        {"house", std::nullopt},       // case-sensitive
        {"Tools", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getConditionColorFromLinkedProtocol(p, QString::fromLatin1(c.name)), c.expected) << c.name;

    EXPECT_EQ(getConditionColorFromLinkedProtocol(ProtocolState{}, QStringLiteral("A")), std::nullopt);
    // A condition without a name is contained in whatever name is asked for, so it answers with
    // the grey of position 0, where 128 is 0x80.
    ProtocolState empty;
    getConditionIndex(empty, QString());
    EXPECT_EQ(getConditionColorFromLinkedProtocol(empty, QStringLiteral("anything")), 0xFF808080u);
}

TEST(ProtocolModel, ColourTexts)
{
    struct Case {
        const char* text;
        std::array<int, 3> expected;   // from 7, 7, 7
    };
    // Without a comma nothing is set, and with one comma just the first channel is, so "10,20"
    // gives 10, 7, 7. A part that is not a number becomes 0, and blanks around a number do no
    // harm.
    const Case cases[] = {
        {"1,2,3", {1, 2, 3}}, {"10,20", {10, 7, 7}}, {"nocomma", {7, 7, 7}},
        {"x,5,y", {0, 5, 0}}, {" 4, 5 ,6", {4, 5, 6}},
    };
    for (const Case& c : cases) {
        std::array<int, 3> rgb{7, 7, 7};
        parseConditionColors(QString::fromLatin1(c.text), rgb[0], rgb[1], rgb[2]);
        EXPECT_EQ(rgb, c.expected) << c.text;
    }
}

TEST(ProtocolModel, ColourListWithAndWithoutFinalSemicolon)
{
    for (const char* text : {"A:1,2,3;B:4,5,6", "A:1,2,3;B:4,5,6;"}) {
        ProtocolState p;
        // B exists before the list is read, so its entry recolours index 0 while A is appended at
        // 1. The last entry must count with or without its semicolon.
        getConditionIndex(p, QStringLiteral("B"));
        setProtocolConditionColors(p, QString::fromLatin1(text));
        ASSERT_EQ(p.nrOfConditions, 2) << text;
        EXPECT_EQ(p.conditions[1].name, QStringLiteral("A"));
        EXPECT_EQ(colorOf(p, 1), (std::array<int, 3>{1, 2, 3}));
        EXPECT_EQ(colorOf(p, 0), (std::array<int, 3>{4, 5, 6}));
    }
    ProtocolState p;
    setProtocolConditionColors(p, QString());
    EXPECT_EQ(p.nrOfConditions, 0);
}

// The document's own methods act on its protocol.
TEST(ProtocolModel, DocumentMethodsWorkOnTheDocumentsProtocol)
{
    CerebrixZnDoc doc;
    EXPECT_EQ(doc.getConditionIndex(QStringLiteral("Rest")), 0);
    EXPECT_EQ(doc.getExistingConditionIndex(QStringLiteral("Faces")), -1);
    // Appends Faces behind Rest, which makes it index 1, the one the interval is added to next.
    doc.setProtocolConditionColors(QStringLiteral("Faces:255,255,255;"));
    doc.addIntervalAndAllocMem(1, 5, 9);
    doc.setConditionColor(0, 1, 2, 3);
    ASSERT_EQ(doc.nrOfConditions, 2);
    EXPECT_EQ(doc.conditions[1].from, std::vector<int>{5});
    // "Rest 1" contains "Rest", so it gets the colour 1, 2, 3 set above, packed as 0xFF010203.
    EXPECT_EQ(doc.getConditionColorFromLinkedProtocol(QStringLiteral("Rest 1")), 0xFF010203u);
    EXPECT_EQ(doc.getConditionColorFromLinkedProtocol(QStringLiteral("Faces")), 0xFFFFFFFFu);   // white is found
    EXPECT_FALSE(doc.getConditionColorFromLinkedProtocol(QStringLiteral("Houses")).has_value());
    int r = 0, g = 0, b = 0;
    doc.parseConditionColors(QStringLiteral("10,20"), r, g, b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 0);   // without a second "," only r is set
}

} // namespace
