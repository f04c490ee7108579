// SBT files (exact text written, versions 1 and 2 read, refusals keeping what
// was there) and the placed-slice picture against scipy's trilinear sampling.
#include "spatial/slice_alignment.h"

#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Writes the bytes as they stand, without QIODevice::Text, so no line end is converted and byte
// comparisons hold on every platform. The file is closed when f goes out of scope, before a caller
// gets to use the path. A failed open is a non-fatal failure: the path is still returned and the
// test goes on.
QString writeText(const QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

// Sample contents shared by the write, read-back and refusal tests. The initialisers run name,
// angle, translationX, translationY, while the file text puts the angle last, so a mixed-up order
// shows. The first name holds a space, which needs the quotes of version 2, and the angle
// 0.0000001 forces exponent notation.
SbtContents twoSlices()
{
    SbtContents sbt;
    sbt.records = {{QStringLiteral("slice one.bmp"), 1.5f, 0.0f, -2.25f}, {QStringLiteral("b"), 0.0000001f, 3.0f, 4.0f}};
    sbt.secondVolume = {1, 2, 3, 10, 20, 30, 1, 1.5f, 2};
    return sbt;
}

}   // namespace

TEST(SbtFile, WritesTheVersion2TextAndReadsItBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.sbt"));
    QString why;
    ASSERT_TRUE(writeSbtFile(path, twoSlices(), why)) << why.toStdString();
    // The whole file is compared byte for byte, blank lines and column padding included. Numbers
    // appear in their shortest form, 0.0f as 0 and 0.0000001f as 1e-07, and the nine values of the
    // second volume stand in three rows of three.
    EXPECT_EQ(fileBytes(path), QByteArray("\nFileVersion:        2\n\nNrOfSlices:         2\n\n"
                                        "SliceName:    \"slice one.bmp\"\nTranslationX: 0\nTranslationY: -2.25\nAngle:        1.5\n\n"
                                        "SliceName:    \"b\"\nTranslationX: 3\nTranslationY: 4\nAngle:        1e-07\n\n"
                                        "VMR2ToVMR1AlignmentMatrix:\n1 2 3\n10 20 30\n1 1.5 2\n\n"));
    // Starts from empty contents, so what is checked below can only come from the file.
    SbtContents back;
    ASSERT_TRUE(readSbtFile(path, 2, back, why)) << why.toStdString();
    ASSERT_EQ(back.records.size(), 2u);
    EXPECT_EQ(back.records[0].name, QStringLiteral("slice one.bmp"));
    EXPECT_EQ(back.records[0].translationY, -2.25f);
    // Exact equality is meant: the float must survive the way through text unchanged, even in
    // exponent form.
    EXPECT_EQ(back.records[1].angle, 1e-07f);
    EXPECT_EQ(back.secondVolume, twoSlices().secondVolume);
}

TEST(SbtFile, Version1ReadsOneWordNamesAndKeepsTheSecondVolume)
{
    QTemporaryDir dir;
    // Version 1 names stand without quotes and end at white space. The text has no matrix block at
    // all, which is legal in this version.
    const QString path = writeText(dir, "v1.sbt",
                                   "FileVersion: 1\nNrOfSlices: 2\nSliceName: a.bmp\nTranslationX: 1\nTranslationY: 2\n"
                                   "Angle: 3\nSliceName: b.bmp\nTranslationX: 4\nTranslationY: 5\nAngle: 6\n");
    SbtContents sbt;
    // Nines mark the matrix beforehand. A reader that reset the whole structure on a version 1
    // file would wipe out a second-volume placement the file says nothing about.
    sbt.secondVolume = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    QString why;
    ASSERT_TRUE(readSbtFile(path, 2, sbt, why)) << why.toStdString();
    EXPECT_EQ(sbt.records[1].name, QStringLiteral("b.bmp"));
    EXPECT_EQ(sbt.records[1].angle, 6.0f);
    EXPECT_EQ(sbt.secondVolume[0], 9.0f);
}

TEST(SbtFile, AVersion1NameWithADoubleQuoteIsReadButNotWrittenAsVersion2)
{
    // A one-word name may hold a double quote; a version-2 name stands between
    // two of them, so the writer refuses it rather than write a file that
    // reads back another name. The file it would replace stays.
    QTemporaryDir dir;
    const QString path = writeText(dir, "v1.sbt",
                                   "FileVersion: 1\nNrOfSlices: 1\nSliceName: \"<noname>\nTranslationX: 1\n"
                                   "TranslationY: 2\nAngle: 3\n");
    SbtContents sbt;
    QString why;
    ASSERT_TRUE(readSbtFile(path, 1, sbt, why)) << why.toStdString();
    // The reader takes the quote as an ordinary character of the word, so the name arrives with
    // it, unclosed.
    EXPECT_EQ(sbt.records[0].name, QStringLiteral("\"<noname>"));
    // The target exists beforehand with known content. A writer that opened it for writing before
    // checking the names would leave it empty or half written.
    const QString out = writeText(dir, "out.sbt", "kept");
    EXPECT_FALSE(writeSbtFile(out, sbt, why));
    EXPECT_EQ(why, QStringLiteral("ERROR: The slice name \"\"<noname>\" holds a double quote and can not be written "
                                  "to the SBT file."));
    EXPECT_EQ(fileBytes(out), QByteArray("kept"));
}

TEST(SbtFile, RefusalsLeaveTheRecordsAsTheyWere)
{
    QTemporaryDir dir;
    QString why;
    ASSERT_TRUE(writeSbtFile(dir.filePath(QStringLiteral("good.sbt")), twoSlices(), why));
    // The bytes of a valid file are the raw material for the two cut cases, which keep a leading
    // part of them.
    const QByteArray good = fileBytes(dir.filePath(QStringLiteral("good.sbt")));
    // Each case pairs a file with the slice count the caller expects and a piece of the message.
    // The first cut ends after "TranslationX: 3" of the second record. The second drops the last
    // six bytes, ".5 2" and two line ends, so the last row reads "1 1" and eight of nine matrix
    // values remain. Both cuts come after a complete first record, so a reader that stored records
    // as it went would be caught.
    struct Case {
        const char* label;
        QString path;
        int dimZ;
        const char* reason;
    } cases[] = {
        {"missing", dir.filePath(QStringLiteral("none.sbt")), 2, "Can not open file"},
        {"other slice count", dir.filePath(QStringLiteral("good.sbt")), 3, "does not correspond to number of slices"},
        {"cut in a record", writeText(dir, "cut.sbt", good.left(good.indexOf("TranslationY: 4"))), 2, "ends early"},
        {"cut in the second volume", writeText(dir, "cut2.sbt", good.left(good.size() - 6)), 2, "ends early"},
        {"unclosed name", writeText(dir, "q.sbt", "FileVersion: 2 NrOfSlices: 1 SliceName: \"abc"), 1, "ends early"},
    };
    for (const Case& c : cases) {
        // The records are set up afresh for every case with an angle of 7 as marker. Finding the
        // marker and the old count afterwards shows that nothing of a partly read file got into
        // them.
        SbtContents kept;
        kept.records = emptySliceAlignment(c.dimZ);
        kept.records[0].angle = 7.0f;
        EXPECT_FALSE(readSbtFile(c.path, c.dimZ, kept, why)) << c.label;
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << c.label << ": " << why.toStdString();
        EXPECT_EQ(kept.records[0].angle, 7.0f) << c.label;
        EXPECT_EQ(kept.records.size(), size_t(c.dimZ)) << c.label;
    }
    // A name past 255 characters is cut.
    const QString longName(300, QLatin1Char('n'));
    // Everything stands on one line and the labels are shortened to X:, Y:, A: and M:. The read
    // still succeeds, so values are found by their position and not by the spelling of these
    // labels.
    const QString path =
        writeText(dir, "long.sbt", QStringLiteral("FileVersion: 2 NrOfSlices: 1 SliceName: \"%1\" X: 1 Y: 2 A: 3 M: 0 0 0 0 0 0 1 1 1")
                                       .arg(longName)
                                       .toUtf8());
    SbtContents sbt;
    ASSERT_TRUE(readSbtFile(path, 1, sbt, why)) << why.toStdString();
    EXPECT_EQ(sbt.records[0].name, longName.left(255));
}

// The placed slice (raw grey) equals scipy's trilinear sample at the same
// positions, +0.5 and truncated, black where it is 10 or less or outside;
// the last slice, row and column are sampled too.
TEST(SliceAlignmentPicture, PlacedSliceMatchesScipy)
{
    // Three different sizes, so swapped axes or a wrong row stride change the picture. The Python
    // script repeats them as 9, 7, 4 and must be changed along with them.
    const int dimX = 9, dimY = 7, dimZ = 4;
    std::vector<std::uint8_t> vol(size_t(dimX * dimY * dimZ));
    // 251 is prime, so a value comes back only after 251 voxels. Of the 252 voxels just the first
    // and the last share one, 11, and a sample from a wrong position stands out.
    for (size_t i = 0; i < vol.size(); ++i)
        vol[i] = std::uint8_t((i * 37 + 11) % 251);
    QStringList values;
    for (auto v : vol)
        values << QString::number(v);
    const AlignedVolume volume{vol.data(), dimX, dimY, dimZ};
    // Two unmoved slices, the second of them the last one, then a general rotation with a shift,
    // then a quarter turn of a picture that is not square. With -90 degrees the column x = 0 maps
    // to row -1 and x = 8 to row 7, both outside rows 0 to 6, so these two columns must stay
    // black.
    struct Case {
        int k;
        SliceAlignmentRecord placement;
    } cases[] = {{1, {QString(), 0.0f, 0.0f, 0.0f}}, {3, {QString(), 0.0f, 0.0f, 0.0f}}, {2, {QString(), 23.0f, 1.25f, -0.5f}},
                 {3, {QString(), -90.0f, 0.0f, 0.0f}}};
    for (const Case& c : cases) {
        QImage image(dimX, dimY, QImage::Format_RGB32);
        // The layer leaves dark and outside pixels as they were, so the black fill is what makes
        // them comparable with the zeros of the reference.
        image.fill(Qt::black);
        drawAlignedSliceLayer(image, volume, c.k, c.placement, SliceLayer::Current, {});
        // The script goes from picture to volume: it turns each pixel by minus the angle about the
        // slice centre, then takes the translation off. The placement is narrowed to float32
        // first, as the record stores it. The margin of 1e-4 keeps border pixels inside when
        // rounding pushes them slightly over.
        const QString script = QStringLiteral(R"(
import sys, numpy as np
from scipy.ndimage import map_coordinates
X, Y, Z, k = 9, 7, 4, %1
a, tx, ty = np.float32(%2), np.float32(%3), np.float32(%4)
vol = np.array([%5], dtype=np.float64).reshape(Z, Y, X)
cx, cy = (X - 1) / 2, (Y - 1) / 2
y, x = np.mgrid[0:Y, 0:X].astype(np.float64)
r = np.deg2rad(-float(a))
px = np.cos(r) * (x - cx) - np.sin(r) * (y - cy) - tx + cx
py = np.sin(r) * (x - cx) + np.cos(r) * (y - cy) - ty + cy
pz = np.full_like(px, k)
v = map_coordinates(vol, [pz, py, px], order=1, mode='nearest')
inside = (px >= -1e-4) & (px <= X - 1 + 1e-4) & (py >= -1e-4) & (py <= Y - 1 + 1e-4)
out = np.where(inside, np.floor(v + 0.5), 0)
out[out <= 10] = 0
for row in out: print(' '.join(str(int(q)) for q in row))
)")
                                   .arg(c.k)
                                   .arg(double(c.placement.angle))
                                   .arg(double(c.placement.translationX))
                                   .arg(double(c.placement.translationY))
                                   .arg(values.join(QLatin1Char(',')));
        const auto expected = referenceLines(script);
        ASSERT_EQ(expected.size(), size_t(dimY));
        int differing = 0;
        // Red stands for all three channels, since the current layer is drawn in grey. A
        // difference of one grey level is accepted, as +0.5 with truncation can tip either way.
        for (int y = 0; y < dimY; ++y)
            for (int x = 0; x < dimX; ++x)
                if (std::abs(qRed(image.pixel(x, y)) - int(expected[size_t(y)][size_t(x)])) > 1)
                    ++differing;
        // Positions on a cell border may fall either side in single precision.
        EXPECT_LE(differing, c.placement.angle == 0.0f ? 0 : 2) << "slice " << c.k << " angle " << c.placement.angle;
    }
}

TEST(SliceAlignmentPicture, LayersAreTintedAndDarkValuesLeftOut)
{
    std::vector<std::uint8_t> vol = {5, 100, 200, 250};   // 4 x 1 x 1
    const AlignedVolume volume{vol.data(), 4, 1, 1};
    // The expected colours belong to the voxel with value 200 at x = 2. The current slice shows it
    // as grey; for the other layers two channels are halved to 100 and one is full, blue for the
    // slice behind and green for the one before.
    struct Case {
        SliceLayer layer;
        QRgb at2;
    } cases[] = {{SliceLayer::Current, qRgb(200, 200, 200)},
                 {SliceLayer::Behind, qRgb(100, 100, 255)},
                 {SliceLayer::Before, qRgb(100, 255, 100)}};
    for (const Case& c : cases) {
        QImage image(4, 1, QImage::Format_RGB32);
        // A background that is neither black nor grey tells an untouched pixel from one painted
        // black.
        image.fill(qRgb(1, 2, 3));
        drawAlignedSliceLayer(image, volume, 0, {}, c.layer, {});
        EXPECT_EQ(image.pixel(0, 0), qRgb(1, 2, 3));   // 5 is not above 10: left as it was
        EXPECT_EQ(image.pixel(2, 0), c.at2);
    }
    // One placeholder record per slice; the dialog shows this name until an SBT file is loaded.
    const std::vector<SliceAlignmentRecord> empty = emptySliceAlignment(3);
    ASSERT_EQ(empty.size(), 3u);
    EXPECT_EQ(empty[2].name, QStringLiteral("<noname> - Load SBT file"));
}
