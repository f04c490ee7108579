// The values the 3D view's option dialogs exchange with the view: viewpoint
// mapping and rounding, lighting, projection and axes texts, matrix texts and
// the names that follow a simplified mesh's target count.

#include "foundation/3dmath/c3d_matrix.h"
#include "surface/mesh/mesh_decimation.h"
#include "surface/scene/scene_option_values.h"

#include <gtest/gtest.h>

TEST(ViewpointValues, MappingAndRounding)
{
    ViewingParams view;  // tz -350, rx 187, ry -35
    const struct
    {
        ViewpointAxis axis;
        int expected;
    } defaults[] = {{ViewpointAxis::TranslationX, 350}, {ViewpointAxis::TranslationY, 0},
                    {ViewpointAxis::TranslationZ, 0},   {ViewpointAxis::RotationX, 0},
                    {ViewpointAxis::RotationY, 187},    {ViewpointAxis::RotationZ, -35}};
    for (const auto& c : defaults)
        EXPECT_EQ(viewpointValueOf(view, c.axis), c.expected) << int(c.axis);

    // Halves away from zero; fractions are shown whole but not written.
    const struct
    {
        double field;
        int shown;
    } rounding[] = {{-35.5, -36}, {35.5, 36}, {12.4, 12}, {-0.4, 0}};
    for (const auto& c : rounding) {
        view.rotationY = c.field;
        EXPECT_EQ(viewpointValueOf(view, ViewpointAxis::RotationZ), c.shown) << c.field;
        // Reading must not round the field itself, otherwise merely showing -35.5 would turn the
        // view to -36.
        EXPECT_EQ(view.rotationY, c.field);
    }

    // The X translation slider writes the depth axis reversed; an equal value writes nothing.
    EXPECT_TRUE(setViewpointValue(view, ViewpointAxis::TranslationX, 800));
    EXPECT_EQ(view.translationZ, -800);
    // The return value tells whether the view changed, so a repeated 800 gives false.
    EXPECT_FALSE(setViewpointValue(view, ViewpointAxis::TranslationX, 800));
    EXPECT_TRUE(setViewpointValue(view, ViewpointAxis::RotationY, 20));
    EXPECT_EQ(view.rotationX, 20);
}

TEST(ViewpointValues, OpeningKeepsWholeDegreesBelowOneTurn)
{
    const struct
    {
        double angle, expected;
    } cases[] = {{400, 40}, {-725, -5}, {-35.5, -36}, {187, 187}, {360, 0}};
    // Whole turns are dropped with the sign kept: -725 + 720 = -5, not 355. The remainder is
    // rounded as well, so -35.5 becomes -36.
    for (const auto& c : cases) {
        ViewingParams view;
        view.rotationX = c.angle;
        // Takes the view by reference and writes the reduced angle back, so afterwards the slider
        // and the field hold the same whole number.
        const ViewpointSliders s = viewpointSlidersFor(view);
        EXPECT_EQ(view.rotationX, c.expected) << c.angle;
        EXPECT_EQ(s.rotationY, int(c.expected)) << c.angle;
    }
}

TEST(ViewpointValues, StandardViews)
{
    const struct
    {
        StandardView which;
        int yAxis, zAxis;
    } cases[] = {{StandardView::Left, 180, 0},  {StandardView::Right, 180, 180}, {StandardView::Top, -90, 90},
                 {StandardView::Bottom, 90, -90}, {StandardView::Front, -180, -90}, {StandardView::Back, -180, 90}};
    for (const auto& c : cases) {
        ViewingParams view;
        // Start values away from zero, so the zeros expected below prove that the standard view
        // resets these fields and does not just leave them.
        view.rotationZ = 33;
        view.translationX = 7;
        applyStandardView(view, c.which);
        EXPECT_EQ(viewpointValueOf(view, ViewpointAxis::TranslationX), 500);
        EXPECT_EQ(viewpointValueOf(view, ViewpointAxis::TranslationY), 0);
        EXPECT_EQ(viewpointValueOf(view, ViewpointAxis::TranslationZ), 0);
        EXPECT_EQ(viewpointValueOf(view, ViewpointAxis::RotationX), 0);
        // yAxis and zAxis are dialog axes, stored in rotationX and rotationY. The distance of 500
        // is the same for the six views.
        EXPECT_EQ(viewpointValueOf(view, ViewpointAxis::RotationY), c.yAxis);
        EXPECT_EQ(viewpointValueOf(view, ViewpointAxis::RotationZ), c.zAxis);
    }
}

TEST(LightingValues, TextsAndRoundTrip)
{
    ViewingParams view;
    view.light1Position = {-0.12345f, 0.25f, 0.5f};
    view.light2Diffuse = {0.7f, 1.5f, 0.0f};
    LightingValues v = lightingValuesOf(view, true);
    // The x and y of a light position are shown with the opposite sign, z as it is. Texts have
    // three decimals at most and no trailing zeros, so -0.12345 becomes 0.123 and 0.5 stays 0.5.
    EXPECT_EQ(v.position[0][0], QStringLiteral("0.123"));
    EXPECT_EQ(v.position[0][1], QStringLiteral("-0.25"));
    EXPECT_EQ(v.position[0][2], QStringLiteral("0.5"));
    EXPECT_EQ(v.position[1][0], QStringLiteral("0.8"));
    EXPECT_EQ(v.diffuse[1][1], QStringLiteral("1.5"));

    v.light2On = false;
    v.moveLightsWithViewpoint = false;
    v.diffuse[0][0] = QStringLiteral("x");
    bool move = true;
    applyLightingValues(v, view, move);
    // The sign is turned back on writing, but the digits cut from the text are gone: -0.12345
    // returns as -0.123.
    EXPECT_FLOAT_EQ(view.light1Position[0], -0.123f);
    EXPECT_FLOAT_EQ(view.light1Position[1], 0.25f);
    EXPECT_FLOAT_EQ(view.light2Position[0], -0.8f);
    EXPECT_FLOAT_EQ(view.light2Diffuse[1], 1.5f) << "no range is enforced";
    EXPECT_EQ(view.light1Diffuse[0], 0.0f) << "a text that is not a number";
    EXPECT_FALSE(view.light2On);
    // This switch is not part of the view, so it travels through a separate reference argument,
    // set to true beforehand to make the change visible.
    EXPECT_FALSE(move);
}

TEST(ProjectionValues, LimitsAndRefusedValues)
{
    ViewingParams shown;
    shown.frustumNear = 1.5f;
    // The planes are shown as whole numbers, 1.5 as 2.
    EXPECT_EQ(projectionValuesOf(shown).nearPlane, QStringLiteral("2"));
    EXPECT_EQ(projectionValuesOf(ViewingParams{}).farPlane, QStringLiteral("1100"));

    const struct
    {
        const char* fov;
        const char* nearPlane;
        const char* farPlane;
        bool ok;
        // The last three members are what the view must hold afterwards. Where a value is refused
        // they are its starting values: field of view 30, near 1, far 1100.
        float expectedFov, expectedNear, expectedFar;
    } cases[] = {
        {"45", "0.5", "1.5", true, 45, 1, 2},
        {"30", "x", "2", true, 30, 1, 2},
        {"30", "10", "500", true, 30, 10, 500},
        {"30", "600", "500", false, 30, 1, 1100},   // far not beyond near: both kept
        {"30", "2", "2", false, 30, 1, 1100},
        {"", "1", "1100", false, 30, 1, 1100},      // empty field of view
        {"180", "1", "1100", false, 30, 1, 1100},
        {"-5", "5", "900", false, 30, 5, 900},      // only the bad value is kept
    };
    for (const auto& c : cases) {
        // Names the row in a failure message. The std::string in the middle is needed because two
        // C strings cannot be added.
        SCOPED_TRACE(c.fov + std::string(" ") + c.nearPlane + " " + c.farPlane);
        // A fresh view for each row, so a refused value is compared with the defaults and not with
        // what the row before wrote.
        ViewingParams view;
        ProjectionValues v = projectionValuesOf(view);
        v.perspective = false;
        v.fieldOfView = QString::fromLatin1(c.fov);
        v.nearPlane = QString::fromLatin1(c.nearPlane);
        v.farPlane = QString::fromLatin1(c.farPlane);
        v.orthoRange = QStringLiteral("250");
        QString why;
        EXPECT_EQ(applyProjectionValues(v, view, why), c.ok);
        // The reason is filled exactly when a value was refused.
        EXPECT_EQ(why.isEmpty(), c.ok) << why.toStdString();
        EXPECT_EQ(view.perspectiveFoV, c.expectedFov);
        EXPECT_EQ(view.frustumNear, c.expectedNear);
        EXPECT_EQ(view.frustumFar, c.expectedFar);
        // The projection switch and the ortho range are written in each row, also when the field
        // of view or the planes are refused.
        EXPECT_FALSE(view.perspectiveProjection);
        EXPECT_EQ(view.orthoRange, 250);
    }
}

TEST(AxesValues, ModesAndLength)
{
    const struct
    {
        int mode;
        bool tal, gl;
    } modes[] = {{0, false, false}, {1, true, true}, {2, true, false}, {3, false, true}};
    for (const auto& c : modes) {
        const AxesValues v = axesValuesOf(c.mode, 120, false);
        EXPECT_EQ(v.showTalAxes, c.tal) << c.mode;
        EXPECT_EQ(v.showOpenGLAxes, c.gl) << c.mode;
        EXPECT_EQ(axesModeOf(c.tal, c.gl), c.mode);
    }
    const AxesValues start = axesValuesOf(1, 12.7f, true);
    // The shown length drops its fraction, 12.7 becoming 12, whereas a typed 12.7 below is taken
    // in full.
    EXPECT_EQ(start.length, QStringLiteral("12"));
    EXPECT_EQ(start.gridThickness, QStringLiteral("0.2"));
    EXPECT_EQ(start.gridBlue, 255);

    const struct
    {
        const char* text;
        float length;
    } lengths[] = {{"5000", 1000}, {"0", 1}, {"x", 1}, {"12.7", 12.7f}, {"1000", 1000}};
    for (const auto& c : lengths)
        EXPECT_FLOAT_EQ(axesLengthFrom(QString::fromLatin1(c.text)), c.length) << c.text;
}

TEST(MatrixTexts, FourDecimalsWithoutTrailingZeros)
{
    C3dMatrix m;  // identity
    m(0, 1) = -0.70711f;
    m(0, 2) = 0.00004f;
    m(1, 3) = 12.5f;
    m(2, 3) = 0.25f;
    // Texts run row by row, so m(row, column) is found at row * 4 + column: m(1, 3) at 7 and m(2,
    // 3) at 11.
    const std::array<QString, 16> t = matrixTexts(m);
    EXPECT_EQ(t[0], QStringLiteral("1"));
    EXPECT_EQ(t[1], QStringLiteral("-0.7071"));
    // 0.00004 rounds to 0.0000 at four decimals, and trimming leaves a plain 0.
    EXPECT_EQ(t[2], QStringLiteral("0"));
    EXPECT_EQ(t[3], QStringLiteral("0"));
    EXPECT_EQ(t[7], QStringLiteral("12.5"));
    EXPECT_EQ(t[11], QStringLiteral("0.25"));
    EXPECT_EQ(t[15], QStringLiteral("1"));
}

TEST(DecimatedNames, SuffixAndSuggestion)
{
    const struct
    {
        int target;
        // Whole thousands are shortened with k, others are written out: 80000 gives _D80k, but
        // 80001 and 1500 keep their digits.
        const char* suffix;
    } suffixes[] = {{80000, "_D80k.srf"}, {1000, "_D1k.srf"}, {999, "_D999.srf"}, {80001, "_D80001.srf"},
                    {1500, "_D1500.srf"}};
    for (const auto& c : suffixes)
        EXPECT_EQ(decimatedNameSuffix(c.target), QString::fromLatin1(c.suffix)) << c.target;

    const struct
    {
        const char* name;
        int target;
        // The name is cut at its last "_D", which is why the one in subj_DTI survives. A name
        // without "_D" is dropped altogether and only the suffix is left, as for "renamed".
        const char* expected;
    } names[] = {
        {"subj_DTI_lh_D80k.srf", 1000, "subj_DTI_lh_D1k.srf"},
        {"lh_D80k.srf", 999, "lh_D999.srf"},
        {"renamed", 2000, "_D2k.srf"},
        {"", 300, "_D300.srf"},
    };
    for (const auto& c : names)
        EXPECT_EQ(suggestedDecimatedName(QString::fromLatin1(c.name), c.target), QString::fromLatin1(c.expected))
            << c.name;

    // A base name that holds "_D" keeps it: the suffix is added once and then replaced.
    QString name = QStringLiteral("subj_DTI_lh") + decimatedNameSuffix(80000);
    name = suggestedDecimatedName(name, 1000);
    EXPECT_EQ(name, QStringLiteral("subj_DTI_lh_D1k.srf"));

    // Both proposals are whole thousands, so the names made from them take the short form, _D1k
    // and _D80k.
    EXPECT_EQ(proposedDecimationTarget(3000), 1000);
    EXPECT_EQ(proposedDecimationTarget(100001), 80000);
}
