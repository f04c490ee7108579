// The legend painted offscreen with the application font: colour boxes where
// the layout puts them, texts in the legend colour near their baselines.
#include "views/slice/stat_legend.h"

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

TEST(StatLegendPaint, BoxesAndTextsLandWhereTheLayoutPutsThem)
{
    LegendInput in;
    in.width = 1024;
    in.mapType = 1;
    in.df1 = 22;
    for (int i = 0; i < 20; ++i)
        in.lutR[size_t(i)] = 10 * i, in.lutG[size_t(i)] = 5 + i, in.lutB[size_t(i)] = 250 - i;
    const VmrLegendGeometry g{256, false, false};
    const float s = vmrLegendScale(in.width, g);
    const QFont font = legendFont(QApplication::font(), vmrLegendPointSize(s));
    EXPECT_EQ(font.pointSize(), 14);
    EXPECT_EQ(font.weight(), QFont::Bold);
    const QFontMetrics fm(font);
    const StatLegend legend =
        layoutVmrLegend(in, g, [&fm](const QString& t) { return fm.horizontalAdvance(t); }, fm.height());
    QImage target(1024, 1024, QImage::Format_RGB32);
    target.fill(qRgb(255, 255, 255));
    paintStatLegend(target, legend, font);

    ASSERT_EQ(legend.boxes.size(), 20u);
    for (size_t i = 0; i < legend.boxes.size(); ++i) {
        const LegendBox& b = legend.boxes[i];
        const int e = 19 - int(i);
        EXPECT_EQ(target.pixel(b.rect.center()), qRgb(10 * e, 5 + e, 250 - e)) << i;
        EXPECT_EQ(target.pixel(b.rect.topLeft()), qRgb(10 * e, 5 + e, 250 - e)) << i;
    }
    // Every text leaves black pixels just above its baseline.
    for (const LegendText& t : legend.texts) {
        int black = 0;
        const QRect area(t.position.x(), t.position.y() - fm.ascent(), fm.horizontalAdvance(t.text), fm.ascent());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                black += target.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
        EXPECT_GT(black, 3) << t.text.toStdString();
    }
}

TEST(StatLegendPaint, TextsShowOnDarkAndLightPictures)
{
    // The anatomical legend sits over a black quadrant as often as over a
    // light one: each text takes the colour that shows on its own background.
    LegendInput in;
    in.width = 1024;
    in.mapType = 1;
    in.df1 = 22;
    in.bonferroni = 100;
    const VmrLegendGeometry g{256, false, false};
    const QFont font = legendFont(QApplication::font(), vmrLegendPointSize(vmrLegendScale(in.width, g)));
    const QFontMetrics fm(font);
    const StatLegend legend =
        layoutVmrLegend(in, g, [&fm](const QString& t) { return fm.horizontalAdvance(t); }, fm.height());
    ASSERT_FALSE(legend.texts.empty());
    const QRgb backgrounds[] = {qRgb(0, 0, 0), qRgb(40, 40, 40), qRgb(200, 200, 200), qRgb(255, 255, 255)};
    for (const QRgb background : backgrounds) {
        QImage target(1024, 1024, QImage::Format_RGB32);
        target.fill(background);
        paintStatLegend(target, legend, font);
        for (const LegendText& t : legend.texts) {
            // The strongest contrast of a text pixel against the background.
            int contrast = 0;
            const QRect area(t.position.x(), t.position.y() - fm.ascent(), fm.horizontalAdvance(t.text), fm.ascent());
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    contrast = std::max(contrast, std::abs(qGray(target.pixel(x, y)) - qGray(background)));
            EXPECT_GE(contrast, 128) << t.text.toStdString() << " on grey " << qGray(background);
        }
    }
}
