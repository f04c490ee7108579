// The neuronavigation state of a scene: set-up and movie counts that must
// agree, marker records filled from their channels (at the origin until
// seen), samples made current, coil marks that follow the coil while head
// marks stay with their fiducials, and the replay source that plays a movie
// as if live with the pen button read from its channel, which must carry no marker.

#include "emeg/neuronavigation/digitizer_source.h"
#include "emeg/neuronavigation/neuronavigation_state.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// Eight channels over `samples` samples; the coil markers move 1 mm in x per sample.
MarkerMovie movie(int samples)
{
    MarkerMovie m;
    m.version = 2;
    m.channels = 8;
    m.samples = samples;
    const C3dVector base[8] = {{-10, 0, 300}, {10, 0, 300}, {0, 30, 300}, {-20, 60, 420},
                               {35, 72, 433}, {-8, 120, 415}, {150, 10, 380}, {210, 25, 395}};
    for (int s = 0; s < samples; ++s)
        for (int c = 0; c < 8; ++c) {
            C3dVector p = base[c];
            if (c >= 3 && c <= 5)
                p.x += float(s);
            m.data.insert(m.data.end(), {p.x, p.y, p.z});
        }
    return m;
}

TEST(NeuronavigationState, SetupAndMovieCountsMustAgree)
{
    Neuronavigation n;
    std::vector<DipoleRecord> dipoles(3);
    QString why;
    EXPECT_FALSE(n.loadMovie(movie(3), dipoles, why));   // no set-up yet
    n.installDefaultSetup();
    MarkerMovie seven = movie(3);
    seven.channels = 7;
    EXPECT_FALSE(n.loadMovie(seven, dipoles, why));
    EXPECT_TRUE(why.contains(QLatin1String("7 channels"))) << why.toStdString();
    EXPECT_FALSE(n.movie.loaded());
    EXPECT_EQ(dipoles.size(), 3u);

    ASSERT_TRUE(n.loadMovie(movie(4), dipoles, why)) << why.toStdString();
    ASSERT_EQ(dipoles.size(), 8u);
    std::vector<DigitizerChannel> six(6);
    EXPECT_FALSE(n.loadSetup(six, dipoles, why));
    EXPECT_EQ(n.setup.count(), 8);
    EXPECT_TRUE(why.contains(QLatin1String("6 channels"))) << why.toStdString();
}

TEST(NeuronavigationState, MarkerRecordsComeFromTheirChannelsAtTheOriginUntilSeen)
{
    Neuronavigation n;
    n.installDefaultSetup();
    MarkerMovie m = movie(5);
    m.data[(0 * 8 + 4) * 3] = kMarkerNotSeen;   // coil marker 2 unseen in sample 0
    std::vector<DipoleRecord> dipoles{DipoleRecord()};
    QString why;
    ASSERT_TRUE(n.loadMovie(m, dipoles, why));
    ASSERT_EQ(dipoles.size(), 8u);
    for (int c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(dipoles[size_t(c)].name, n.setup.channels[size_t(c)].name);
        EXPECT_EQ(dipoles[size_t(c)].red, n.setup.channels[size_t(c)].red);
        EXPECT_EQ(dipoles[size_t(c)].size, 3.0f);
        EXPECT_EQ(dipoles[size_t(c)].nearestVertex, -1);
    }
    EXPECT_TRUE(dipoles[4].position.IsNull());
    EXPECT_EQ(n.showDigitizerPen, 2);
    EXPECT_TRUE(n.showCoilModel && n.showCoilImage && n.showCoilBeam);
    // Head marker 1 sits at x = -10.3 in the head frame (origin between 1 and 2, scale 1.03).
    EXPECT_NEAR(dipoles[0].position.x, -10.3f, 1e-4);

    const C3dVector coilAt0 = n.coilCenter;   // coil marker 2 unseen: the pose keeps its start
    EXPECT_TRUE(coilAt0.IsNull());
    ASSERT_TRUE(n.showSample(2, dipoles));     // averaged over samples 0..2 (coil marker 2 over 1..2)
    EXPECT_EQ(n.currentDigitizedSample, 2);
    EXPECT_FALSE(dipoles[4].position.IsNull());
    EXPECT_FLOAT_EQ(n.markerPos[3].x, -20.f + 1.f);
    EXPECT_FLOAT_EQ(n.markerPos[4].x, 35.f + 1.5f);
    for (int outside : {-1, 5}) {
        EXPECT_FALSE(n.updateDigitizedPoint(outside, dipoles));
        EXPECT_EQ(n.currentDigitizedSample, 2);
    }
}

TEST(NeuronavigationState, CoilMarksFollowTheCoilHeadMarksStayWithTheirFiducials)
{
    Neuronavigation n;
    n.installDefaultSetup();
    std::vector<DipoleRecord> dipoles;
    QString why;
    ASSERT_TRUE(n.loadMovie(movie(6), dipoles, why));
    const C3dVector tip = n.coilCenter + C3dVector(0.f, 0.f, 5.f);
    n.recordFiducial(3, tip, dipoles);   // coil fiducial 1 at the coil centre, 5 mm off
    n.recordFiducial(0, C3dVector(1.f, 2.f, 3.f), dipoles);
    n.recordFiducial(0, C3dVector(4.f, 5.f, 6.f), dipoles);   // the nasion re-recorded
    ASSERT_EQ(dipoles.size(), 11u);
    EXPECT_EQ(n.currentFiducialIndex, 1);
    EXPECT_EQ(dipoles[8].green, 255);   // the coil mark is green, head marks red
    EXPECT_EQ(dipoles[9].red, 255);
    const C3dVector before = dipoles[8].position;
    ASSERT_TRUE(n.showSample(5, dipoles));
    ASSERT_EQ(dipoles.size(), 11u);
    // Averaged over samples 3 to 5 the coil moved by 4 scaled millimetres; the coil mark with it.
    const C3dVector moved = dipoles[8].position - before;
    EXPECT_NEAR(moved.Mag(), 4.f * 1.03f, 1e-3);
    EXPECT_NEAR((dipoles[8].position - n.coilCenter).Mag(), 5.f, 1e-3);
    EXPECT_NEAR(dipoles[9].position.x, 1.f, 1e-5);    // both nasion marks stay
    EXPECT_NEAR(dipoles[10].position.x, 4.f, 1e-5);
    EXPECT_NEAR(n.digitizedHead[0].z, 6.f, 1e-5);     // the second recording counts
    n.clearFiducial(3);
    EXPECT_FALSE(n.coilFiducialDigitized[0]);
    EXPECT_EQ(n.currentFiducialIndex, 3);
    EXPECT_EQ(dipoles.size(), 11u);   // the mark stays
}

TEST(DmpReplaySource, PlaysEverySampleOnceWithTheButtonFromItsChannel)
{
    MarkerMovie m = movie(4);
    m.data[(2 * 8 + 7) * 3] = kMarkerNotSeen;   // the button channel (7) unseen at sample 2
    DmpReplaySource source(m, 7, 1);
    std::vector<float> xs;
    std::vector<bool> buttons;
    int finished = 0;
    QObject::connect(&source, &DigitizerSource::frameArrived, [&](const std::vector<C3dVector>& t, bool down) {
        ASSERT_EQ(t.size(), 8u);
        xs.push_back(t[3].x);
        buttons.push_back(down);
    });
    QObject::connect(&source, &DigitizerSource::finished, [&] { ++finished; });
    source.start();
    EXPECT_TRUE(source.isRunning());
    QElapsedTimer clock;
    clock.start();
    while (finished == 0 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(source.isRunning());
    EXPECT_EQ(xs, (std::vector<float>{-20, -19, -18, -17}));
    EXPECT_EQ(buttons, (std::vector<bool>{true, true, false, true}));

    // Without a button channel the markers come and the button stays up.
    source.setPenButtonChannel(-1);
    buttons.clear();
    source.start();
    while (finished == 1 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(buttons, (std::vector<bool>(4, false)));
}

TEST(DmpReplaySource, ThePenButtonIsReadOnlyFromAChannelWithoutAMarker)
{
    Neuronavigation n;
    n.installDefaultSetup();
    QString why;
    struct Case {
        int channel;
        const char* renamed;   // the channel's new role, or null
        int expected;
        const char* reason;    // a part of the message, empty: none
    } cases[] = {
        {0, nullptr, -1, "channel 1 carries the marker \"Head marker 1\""},   // the default
        {7, nullptr, -1, "\"Digitizer stick 1\""},
        {7, "<none>", 7, ""},
        {7, "Pen button", 7, ""},
        {9, nullptr, 9, ""},   // beyond the set-up: no marker there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        n.installDefaultSetup();
        if (c.renamed)
            n.setup.assignRole(c.channel, QLatin1String(c.renamed));
        n.penButtonChannel = c.channel;
        EXPECT_EQ(n.penButtonChannelForRecording(why), c.expected);
        if (*c.reason)
            EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
        else
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    }
}

}  // namespace
