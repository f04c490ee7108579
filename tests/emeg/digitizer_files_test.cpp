// Digitizer channel set-ups (DCP) and marker movies (DMP): the default
// set-up's text exactly, its round trip; movies of versions 1 and 2 written
// by an independent Python writer; zeros and non-numbers as unseen markers,
// a movie cut inside a sample; refusals that name the problem and leave the
// old state; and the three-sample averaging window.

#include "emeg/neuronavigation/digitizer_setup.h"
#include "emeg/neuronavigation/marker_movie.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(DigitizerSetupFile, DefaultSetupTextAndRoundTrip)
{
    const DigitizerSetup s = defaultDigitizerSetup();
    ASSERT_EQ(s.count(), 8);
    EXPECT_EQ(s.channelOf(kDigitizerStick2), 6);
    EXPECT_EQ(s.channelOf(kDigitizerStick1), 7);
    const QByteArray text = dcpText(s.channels);
    const QList<QByteArray> lines = text.split('\n');
    // split returns an empty piece after the final line break, which is the eleventh entry.
    ASSERT_EQ(lines.size(), 11);   // two header lines, eight channels, the last line break
    EXPECT_EQ(lines[0], "FileVersion:       1");
    EXPECT_EQ(lines[1], "NrOfChannels:      8");
    EXPECT_EQ(lines[2], "\"Head marker 1\"   200 0 200  3");
    EXPECT_EQ(lines[5], "\"Coil marker 1\"   0 0 200  3");
    EXPECT_EQ(lines[9], "\"Digitizer stick 1\"   255 30 50  3");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setup.dcp"));
    QString why;
    ASSERT_TRUE(writeDcpFile(path, s.channels, why)) << why.toStdString();
    // The file must hold the same bytes as dcpText, with no line break changed on the way to the
    // disk.
    EXPECT_EQ(fileBytes(path), text);
    std::vector<DigitizerChannel> back;
    ASSERT_TRUE(readDcpFile(path, back, why)) << why.toStdString();
    // The sizes are compared first, because the loop below indexes both lists with the same
    // number.
    ASSERT_EQ(back.size(), s.channels.size());
    for (size_t c = 0; c < back.size(); ++c) {
        EXPECT_EQ(back[c].name, s.channels[c].name);
        EXPECT_EQ(back[c].red, s.channels[c].red);
        EXPECT_EQ(back[c].green, s.channels[c].green);
        EXPECT_EQ(back[c].blue, s.channels[c].blue);
        EXPECT_EQ(back[c].size, s.channels[c].size);
    }
}

// A good and a bad text go through the same loop; an empty reason marks the one that must be read.
// Counts below 1 or above 8 are refused, and so is a file that ends inside its second channel
// after a good first one.
TEST(DigitizerSetupFile, RefusesBadFilesWithAReasonAndKeepsTheOldSetup)
{
    const std::string longName(80, 'n');
    struct Case {
        const char* what;
        QByteArray text;
        const char* reason;   // empty: read
    } cases[] = {
        {"nine channels", "FileVersion: 1\nNrOfChannels: 9\n", "9 channels"},
        {"no channels", "FileVersion: 1\nNrOfChannels: 0\n", "0 channels"},
        {"negative count", "FileVersion: 1\nNrOfChannels: -3\n", "-3 channels"},
        {"short file", "FileVersion: 1\nNrOfChannels: 2\n\"A\" 1 2 3 4\n\"B\" 1 2\n", "ends before its 2 channels"},
        {"no count", "FileVersion: 1\n", "no channel count"},
        {"long name cut", "FileVersion: 1\nNrOfChannels: 1\n\"" + QByteArray::fromStdString(longName) + "\" 1 2 3 4.5\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two channels, the first named "old", stand for the set-up in use. Both the count and the
        // name are checked after a refusal, so a half-filled result would be noticed.
        std::vector<DigitizerChannel> out(2);
        out[0].name = QStringLiteral("old");
        QString why;
        const bool read = parseDcp(c.text, QStringLiteral("x.dcp"), out, why);
        if (!*c.reason) {
            ASSERT_TRUE(read) << why.toStdString();
            ASSERT_EQ(out.size(), 1u);
            // The name has 80 characters and is cut to the limit. The rest of it must still be
            // skipped up to the closing quote, or the size of 4.5 would not be found after the
            // colours.
            EXPECT_EQ(out[0].name.size(), kChannelNameLength);
            EXPECT_EQ(out[0].size, 4.5f);
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
        EXPECT_TRUE(why.contains(QLatin1String("x.dcp"))) << why.toStdString();
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].name, QStringLiteral("old"));
    }
    QString why;
    std::vector<DigitizerChannel> out;
    EXPECT_FALSE(readDcpFile(QStringLiteral("/nonexistent/a.dcp"), out, why));
    EXPECT_EQ(why, QStringLiteral("WARNING: Can not open digitizer channel setup file (.DCP) file: /nonexistent/a.dcp"));
    EXPECT_FALSE(writeDcpFile(QStringLiteral("/nonexistent/a.dcp"), defaultDigitizerSetup().channels, why));
    EXPECT_TRUE(why.startsWith(QLatin1String("ERROR - Can not write"))) << why.toStdString();
}

// An extension counts whatever its case, so "a.DCP" stays. A different one is kept as part of the
// name, which turns "a.txt" into "a.txt.dcp".
TEST(DigitizerSetupFile, SaveNamesAndRoleAssignment)
{
    EXPECT_EQ(saveNameWithExtension(QStringLiteral("a.DCP"), QStringLiteral("dcp")), QStringLiteral("a.DCP"));
    EXPECT_EQ(saveNameWithExtension(QStringLiteral("a"), QStringLiteral("dcp")), QStringLiteral("a.dcp"));
    EXPECT_EQ(saveNameWithExtension(QStringLiteral("a.txt"), QStringLiteral("dcp")), QStringLiteral("a.txt.dcp"));

    DigitizerSetup s = defaultDigitizerSetup();
    // -2 is neither a channel nor the -1 that channelOf uses for "none", so the check below proves
    // that assignRole wrote the value.
    int taken = -2;
    s.assignRole(3, kHeadMarker1, &taken);   // a role belongs to one channel
    EXPECT_EQ(taken, 0);
    // Channel 0 held the role and loses it. Channel 3 gives up its own former role, coil marker 1,
    // which then belongs to no channel.
    EXPECT_EQ(s.channels[0].name, kNoRole);
    EXPECT_EQ(s.channelOf(kHeadMarker1), 3);
    EXPECT_EQ(s.channelOf(kCoilMarker1), -1);
}

// An independent writer of marker movies: "(x, y, z)" triples, one sample per line.
const char* kDmpWriter = R"py(
import sys
path, version, channels, samples, cut = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
with open(path, "w") as f:
    f.write("FileVersion: %d\nNrOfChannels: %d\nNrOfSamples: %d\n" % (version, channels, samples))
    if version == 2:
        for name, v in zip(["Nasion", "LeftPreauricular", "RightPreauricular"], [3, 4, 5]):
            f.write("%sSample: %d\n" % (name, v))
        for i in range(5):
            f.write("Coil%dSample: %d\n" % (i + 1, 6 + i))
    for s in range(samples):
        row = []
        for c in range(channels):
            x, y, z = 10.5 * c + s, -2.25 * s - c, 80 + c
            if (s, c) == (1, 2): x = 0
            if (s, c) == (2, 3): y = "abc"
            row.append("(%s, %s, %s)" % (x, y, z))
        line = "   ".join(row)
        if s == cut:
            line = line[: len(line) // 2]
            f.write(line + "\n")
            break
        f.write(line + "\n")
)py";

// Runs the Python writer and returns the path of the movie. A cut of -1 matches no sample, so the
// movie is complete; otherwise half of that sample's line is written and the file ends there.
// EXPECT is used because ASSERT cannot return from a function with a result.
QString writeMovie(const QTemporaryDir& dir, const char* name, int version, int channels, int samples, int cut)
{
    const QString path = dir.filePath(QLatin1String(name));
    QString out;
    EXPECT_TRUE(runPython(QLatin1String(kDmpWriter), out,
                          {path, QString::number(version), QString::number(channels), QString::number(samples),
                           QString::number(cut)}))
        << out.toStdString();
    return path;
}

// Version 0 is read like version 1, without fiducial samples. The last case announces nine samples
// but breaks off inside sample 5, so the five complete ones, 0 to 4, are kept and the count is
// lowered to match.
TEST(MarkerMovieFile, ReadsMoviesOfAnIndependentWriter)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    struct Case {
        int version, channels, samples, cut;
        int expectedSamples;
    } cases[] = {{1, 8, 7, -1, 7}, {2, 8, 7, -1, 7}, {0, 3, 4, -1, 4}, {2, 8, 9, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " cut " << c.cut);
        // Every case writes the same file name, so each movie replaces the one before.
        const QString path = writeMovie(dir, "m.dmp", c.version, c.channels, c.samples, c.cut);
        MarkerMovie m;
        QString why;
        ASSERT_TRUE(readDmpFile(path, m, why)) << why.toStdString();
        EXPECT_EQ(m.channels, c.channels);
        EXPECT_EQ(m.samples, c.expectedSamples);
        ASSERT_EQ(m.data.size(), size_t(c.expectedSamples * c.channels * 3));
        // Sample 3 of channel 1 follows from the writer's formula: x = 10.5 + 3 = 13.5, y = -2.25
        // * 3 - 1 = -7.75, z = 80 + 1 = 81.
        const C3dVector p = m.raw(3, 1);
        EXPECT_FLOAT_EQ(p.x, 13.5f);
        EXPECT_FLOAT_EQ(p.y, -7.75f);
        EXPECT_FLOAT_EQ(p.z, 81.f);
        EXPECT_EQ(m.raw(1, 2).x, kMarkerNotSeen);   // a zero
        // The writer puts the word "abc" into channel 3, which the movie with three channels does
        // not have; asking for it there would read another marker's data.
        if (c.channels > 3) {
            EXPECT_EQ(m.raw(2, 3).y, kMarkerNotSeen);   // no number
        }
        // Version 2 carries three head fiducials, 3 to 5, and then five coil fiducials, 6 to 10.
        // The other versions must leave all eight at zero.
        const std::array<int, 8> samples =
            c.version == 2 ? std::array<int, 8>{3, 4, 5, 6, 7, 8, 9, 10} : std::array<int, 8>{};
        EXPECT_EQ(m.fiducialSamples, samples);
    }
}

// A movie with one complete sample is usable, one without is refused. The version, the channel
// count of 1 to 8 and the sample count are checked too. The announced count cannot be relied on:
// two billion samples followed by half a triple must end in a message, with the end of the text as
// the limit.
TEST(MarkerMovieFile, RefusesAndKeepsTheLoadedMovie)
{
    struct Case {
        const char* what;
        QByteArray text;
        const char* reason;   // a part of the message
    } cases[] = {
        {"version 3", "FileVersion: 3\nNrOfChannels: 1\nNrOfSamples: 1\n(1, 2, 3)\n", "ERROR: Unknown DMP file version."},
        {"nine channels", "FileVersion: 1\nNrOfChannels: 9\nNrOfSamples: 1\n", "9 channels"},
        {"no samples", "FileVersion: 1\nNrOfChannels: 2\nNrOfSamples: 0\n(1, 2, 3) (4, 5, 6)\n", "no samples"},
        {"negative samples",
         "FileVersion: 2\nNrOfChannels: 1\nNrOfSamples: -3\nA: 1 B: 1 C: 1 D: 1 E: 1 F: 1 G: 1 H: 1\n", "no samples"},
        {"no channels", "FileVersion: 1\nNrOfChannels: 0\nNrOfSamples: 4\n", "no channels"},
        {"huge count, one sample short", "FileVersion: 1\nNrOfChannels: 1\nNrOfSamples: 2000000000\n(1, 2,",
         "before its first complete sample"},
        {"cut inside the first sample", "FileVersion: 1\nNrOfChannels: 3\nNrOfSamples: 5\n(1, 2, 3) (4, 5, 6) (7,",
         "before its first complete sample"},
        {"header only", "FileVersion: 1\nNrOfChannels: 3\nNrOfSamples: 5\n", "before its first complete sample"},
        {"short header", "FileVersion: 2\nNrOfChannels: 1\nNrOfSamples: 1\nNasionSample: 1\n", "fiducial sample"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkerMovie m;
        // A small loaded movie that every refusal must leave as it is, both the count and the
        // data.
        m.channels = 1;
        m.samples = 1;
        m.data = {1, 2, 3};
        // The old text must be replaced by the reason; a message left from an earlier call would
        // mislead the user.
        QString why = QStringLiteral("stale");
        EXPECT_FALSE(parseDmp(c.text, m, why));
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
        EXPECT_EQ(m.samples, 1);
        EXPECT_EQ(m.data, (std::vector<float>{1, 2, 3}));
    }
    MarkerMovie m;
    QString why;
    EXPECT_FALSE(readDmpFile(QStringLiteral("/nonexistent/m.dmp"), m, why));
    EXPECT_EQ(why, QStringLiteral("WARNING: Can not open digitized points (.DMP) file: /nonexistent/m.dmp"));
}

// The window reaches back: sample s is averaged with the two before it, as far as they exist.
// Sample 1 gives (3 + 6) / 2 = 4.5 and sample 2 gives (3 + 6 + 9) / 3 = 6.
TEST(MarkerMovieFile, AveragesOverTheSeenSamplesOfAThreeSampleWindow)
{
    MarkerMovie m;
    m.channels = 1;
    const float n = kMarkerNotSeen;
    // x of five samples; y and z follow x, except sample 3 whose z alone is unseen.
    const std::vector<float> x{3, 6, 9, 12, n};
    // One unseen coordinate drops the whole triple. Sample 3 has x = 12 but no z, so its average
    // is (6 + 9) / 2 = 7.5; with the 12 it would be 9.
    for (size_t s = 0; s < x.size(); ++s)
        m.data.insert(m.data.end(), {x[s], x[s], s == 3 ? n : x[s]});
    m.data.insert(m.data.end(), {n, n, n});   // sample 5: unseen, window 3..5 has no seen triple
    // Set by hand after the data, and it must match it: six samples of one channel are 18 floats.
    m.samples = 6;
    struct Case {
        int sample;
        float x;
    } cases[] = {{0, 3}, {1, 4.5f}, {2, 6}, {3, 7.5f}, {4, 9}, {5, n}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        EXPECT_FLOAT_EQ(averagedMarker(m, c.sample, 0).x, c.x);
    }
}

}  // namespace
