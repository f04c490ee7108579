// The head-marker frame, the pen tip and the coil pose against numpy; the
// left-handed marker frames (ey = ex x ez) on a hand-made fixture; unseen,
// coincident or collinear markers keeping the last values; and the pen
// button on a fake clock.

#include "emeg/neuronavigation/coil_model.h"
#include "emeg/neuronavigation/head_marker_frame.h"
#include "emeg/neuronavigation/neuronavigation_state.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

namespace {

// Raw markers in the default channel order: head 1..3, coil 1..3, stick 2, stick 1.
MarkerPositions oddMarkers()
{
    return {C3dVector(12.f, -40.f, 310.f), C3dVector(95.f, -31.f, 298.f), C3dVector(40.f, 30.f, 305.f),
            C3dVector(-20.f, 60.f, 420.f), C3dVector(35.f, 72.f, 433.f),  C3dVector(-8.f, 120.f, 415.f),
            C3dVector(150.f, 10.f, 380.f), C3dVector(210.f, 25.f, 395.f)};
}

const C3dVector kScale(1.03f, 0.98f, 1.01f);

QStringList markerArgs(const MarkerPositions& m)
{
    QStringList a;
    for (const C3dVector& p : m)
        a << QString::number(double(p.x)) << QString::number(double(p.y)) << QString::number(double(p.z));
    a << QString::number(double(kScale.x)) << QString::number(double(kScale.y)) << QString::number(double(kScale.z));
    return a;
}

// The frame of three markers as numpy builds it (left-handed: ey = ex x ez).
const char* kReference = R"(
import sys, numpy as np
v = np.array([float(a) for a in sys.argv[1:]])
m = v[:24].reshape(8, 3); s = v[24:27]
def frame(a, b, c):
    a, b, c = a * s, b * s, c * s
    o = (a + b) / 2
    ex = (b - a) / np.linalg.norm(b - a)
    w = (c - a) / np.linalg.norm(c - a)
    ez = np.cross(ex, w); ez /= np.linalg.norm(ez)
    ey = np.cross(ex, ez); ey /= np.linalg.norm(ey)
    return o, np.array([ex, ey, ez])
o, R = frame(m[0], m[1], m[2])
M = np.eye(4); M[:3, :3] = R; M[:3, 3] = -R @ o
print(*M[:3].ravel())
d = (m[6] - m[7]) * s
u = d / np.linalg.norm(d)
tip = m[6] * s + 170.0 * u
print(*(R @ (tip - o)), *(R @ u), np.linalg.norm(d))
co, C = frame(m[3], m[4], m[5])
P = np.eye(4); P[:3, :3] = (R @ C.T); P[:3, 3] = R @ (co - o)
print(*P[:3].ravel())
)";

TEST(HeadMarkerFrame, FramePenTipAndCoilPoseAgreeWithNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const MarkerPositions m = oddMarkers();
    const auto ref = referenceLines(QLatin1String(kReference), markerArgs(m));
    ASSERT_EQ(ref.size(), 3u);
    const DigitizerSetup setup = defaultDigitizerSetup();
    HeadMarkerFrame frame;
    ASSERT_TRUE(frame.determine(m, setup, kScale));
    // Millimetre coordinates of a few hundred: 1e-3 is float rounding.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(frame.headMarkerCoordSystem(r, c), ref[0][size_t(4 * r + c)], 1e-3) << r << "," << c;
    PenTip pen;
    ASSERT_TRUE(pen.compute(m, setup, kScale, frame));
    const float tip[3] = {pen.digitizerTip.x, pen.digitizerTip.y, pen.digitizerTip.z};
    const float dir[3] = {pen.digitizerDirection.x, pen.digitizerDirection.y, pen.digitizerDirection.z};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(tip[k], ref[1][k], 2e-3);
        EXPECT_NEAR(dir[k], ref[1][3 + k], 1e-5);
    }
    EXPECT_NEAR(pen.digitizerMarkerDistance, ref[1][6], 1e-3);
    const auto pose = coilPose(m, setup, kScale, frame);
    ASSERT_TRUE(pose);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(pose->matrix(r, c), ref[2][size_t(4 * r + c)], 1e-3) << r << "," << c;
}

TEST(HeadMarkerFrame, LeftHandedAxesFlipThePenAcrossTheHeadMarkerPlane)
{
    // Head markers on x and y: ex = x, ez = x cross y = z, ey = ex cross ez = -y.
    MarkerPositions m = oddMarkers();
    m[0] = C3dVector(-10.f, 0.f, 0.f);
    m[1] = C3dVector(10.f, 0.f, 0.f);
    m[2] = C3dVector(0.f, 30.f, 0.f);
    m[7] = C3dVector(0.f, -100.f, 0.f);   // stick 1
    m[6] = C3dVector(0.f, -50.f, 0.f);    // stick 2: the pen points along +y
    const C3dVector one(1.f, 1.f, 1.f);
    const DigitizerSetup setup = defaultDigitizerSetup();
    HeadMarkerFrame frame;
    ASSERT_TRUE(frame.determine(m, setup, one));
    PenTip pen;
    ASSERT_TRUE(pen.compute(m, setup, one, frame));
    // The tip 170 mm past stick 2 lies at y = +120 in the device, at y = -120 in the head frame.
    EXPECT_NEAR(pen.digitizerTip.x, 0.f, 1e-4);
    EXPECT_NEAR(pen.digitizerTip.y, -120.f, 1e-4);
    EXPECT_NEAR(pen.digitizerTip.z, 0.f, 1e-4);
    EXPECT_NEAR(pen.digitizerDirection.y, -1.f, 1e-6);
}

TEST(HeadMarkerFrame, UnseenCoincidentOrCollinearMarkersKeepTheLastValues)
{
    const DigitizerSetup setup = defaultDigitizerSetup();
    HeadMarkerFrame frame;
    PenTip pen;
    ASSERT_TRUE(frame.determine(oddMarkers(), setup, kScale));
    ASSERT_TRUE(pen.compute(oddMarkers(), setup, kScale, frame));
    const auto pose = coilPose(oddMarkers(), setup, kScale, frame);
    ASSERT_TRUE(pose);
    const C3dMatrix lastFrame = frame.headMarkerCoordSystem;
    const C3dVector lastTip = pen.digitizerTip;
    struct Case {
        const char* what;
        size_t channel;
        C3dVector p;
    } cases[] = {
        {"head marker 2 unseen", 1, C3dVector(9999.f, 0.f, 0.f)},
        {"head marker 2 on marker 1", 1, oddMarkers()[0]},
        {"head marker 3 on the line of 1 and 2", 2, oddMarkers()[0] * 2.f - oddMarkers()[1]},
        {"stick 1 unseen", 7, C3dVector(-9001.f, 0.f, 0.f)},
        {"stick 1 on stick 2", 7, oddMarkers()[6]},
        {"coil marker 3 on the line of 1 and 2", 5, oddMarkers()[3] * 2.f - oddMarkers()[4]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkerPositions m = oddMarkers();
        m[c.channel] = c.p;
        const bool head = c.channel < 3, stick = c.channel >= 6;
        EXPECT_EQ(frame.determine(m, setup, kScale), !head);
        EXPECT_TRUE(frame.headMarkerCoordSystem == lastFrame);
        EXPECT_EQ(pen.compute(m, setup, kScale, frame), !stick);
        EXPECT_EQ(pen.digitizerTip.x, lastTip.x);
        EXPECT_EQ(coilPose(m, setup, kScale, frame).has_value(), head || stick);
    }
    // Fewer than eight channels: the frame stays as it was.
    DigitizerSetup seven = setup;
    seven.channels.pop_back();
    seven.buildRoleToChannelMap();
    HeadMarkerFrame fresh;
    EXPECT_FALSE(fresh.determine(oddMarkers(), seven, kScale));
    EXPECT_TRUE(fresh.headMarkerCoordSystem.isIdentity());
}

TEST(PenButton, AShortPressRecordsALongOneWithdrawsTheLastFiducial)
{
    qint64 now = 0;
    Neuronavigation n;
    n.penButton = PenButton([&now] { return now; });
    n.installDefaultSetup();
    std::vector<DipoleRecord> dipoles;
    auto change = [&](bool down, qint64 at) {
        now = at;
        n.penButton.penButtonWasDown = n.penButton.penButtonDown;
        n.penButton.penButtonDown = down;
        const PenAction a = n.penButton.check(true, n.currentFiducialIndex);
        if (a.kind == PenAction::Kind::Record)
            n.recordFiducial(a.fiducial, C3dVector(1.f, 2.f, 3.f), dipoles);
        else if (a.kind == PenAction::Kind::Withdraw)
            n.clearFiducial(a.fiducial);
        return a;
    };
    n.recordFiducial(0, C3dVector(0.f, 0.f, 0.f), dipoles);
    n.recordFiducial(1, C3dVector(0.f, 0.f, 0.f), dipoles);
    ASSERT_EQ(n.currentFiducialIndex, 2);

    EXPECT_EQ(change(true, 100).kind, PenAction::Kind::None);
    const PenAction shortPress = change(false, 1100);   // exactly the cancel duration
    EXPECT_EQ(shortPress.kind, PenAction::Kind::Record);
    EXPECT_EQ(shortPress.fiducial, 2);
    EXPECT_TRUE(n.digitizedHeadSet[2]);
    EXPECT_EQ(n.currentFiducialIndex, 3);

    n.clearFiducial(2);   // back to fiducial 2
    change(true, 2000);
    n.penButton.penButtonWasDown = true;   // held: checked again while down
    const PenAction held = n.penButton.check(true, n.currentFiducialIndex);
    EXPECT_EQ(held.kind, PenAction::Kind::None);
    now = 3001;
    const PenAction cancel = n.penButton.check(true, n.currentFiducialIndex);
    ASSERT_EQ(cancel.kind, PenAction::Kind::Withdraw);
    EXPECT_EQ(cancel.fiducial, 1);
    n.clearFiducial(cancel.fiducial);
    EXPECT_FALSE(n.digitizedHeadSet[1]);
    EXPECT_EQ(n.currentFiducialIndex, 1);
    EXPECT_EQ(change(false, 3100).kind, PenAction::Kind::None);   // its release records nothing
    EXPECT_FALSE(n.digitizedHeadSet[1]);
    EXPECT_FALSE(n.penButton.penButtonCancelled);
    // Without an open panel a press records nothing.
    change(true, 4000);
    n.penButton.penButtonWasDown = true;
    n.penButton.penButtonDown = false;
    now = 4100;
    EXPECT_EQ(n.penButton.check(false, n.currentFiducialIndex).kind, PenAction::Kind::None);
}

}  // namespace
