// The protocol time-course plot rendered offscreen: the band of an interval,
// the grid, a mark at half height and an empty plot.
#include "protocols/protocol_plot.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

TEST(ProtocolPlot, RenderedBandsGridAndMarks)
{
    ProtocolWorkingCopy protocol;
    ProtocolCondition c;
    c.from = {11};
    c.to = {20};
    c.nrOfIntervals = 1;
    c.red = 200;
    protocol.conditions.push_back(c);
    protocol.backgroundColor = {0, 0, 30};
    QImage image(565, 145, QImage::Format_RGB32);
    ProtocolPlotInput in{&protocol, 100, std::vector<float>(100, -1.0f), 10, 0, true, true, QString()};
    in.marks[50] = 0.5f;
    drawProtocolPlot(image, in);
    const ProtocolPlotGeometry g = protocolPlotGeometry(565, 145, 100);
    EXPECT_EQ(image.pixelColor(g.x(14), 60), QColor(200, 0, 0));                      // band of volumes 11..20
    EXPECT_EQ(image.pixelColor(g.x(30), 60), QColor(150, 150, 180));                  // grid at 30
    EXPECT_EQ(image.pixelColor(g.x(35), 60), QColor(0, 0, 30));                       // background
    EXPECT_EQ(image.pixelColor(g.x(50) + 1, 145 - 30 - 50), QColor(255, 255, 255));   // mark at half height
    QImage empty(200, 100, QImage::Format_RGB32);
    in.nrOfTimePoints = 0;
    drawProtocolPlot(empty, in);
    EXPECT_EQ(empty.pixelColor(100, 50), QColor(0, 0, 30));
}

}  // namespace
