// Overlay colour tables (".olt"): reading by position, low 8 bits, the
// global copy, and refusals that keep the colours.
#include "document/cerebrix_zn_doc.h"
#include "foundation/file_list.h"
#include "foundation/recording_feedback.h"
#include "maps/overlay_lut.h"
#include "views/slice/marker_tables.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The local QFile closes and flushes on return, so the caller gets the path of a complete file. It
// is opened without QIODevice::Text, so the "\r\n" ends used below reach the disk unchanged.
QString writeText(const QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

}  // namespace

TEST(OverlayLut, DefaultTableRoundTripsInTheFixedLayout)
{
    QTemporaryDir dir;
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    const QString path = dir.filePath("default.olt");
    doc.saveOverlayLUT(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // The label is padded to nine characters, so the numbers start in the same column for
    // "Color1:" and "Color20:".
    EXPECT_EQ(lines[0], "Color1:  255 75 0");
    EXPECT_EQ(lines[9], "Color10: 255 255 0");
    EXPECT_EQ(lines[19], "Color20: 0 255 75");
    const auto r = doc.overlayColorR, g = doc.overlayColorG;
    // Spoils the global copy first, so that the match with r further down can only come from the
    // load.
    g_lut_r.fill(1);
    doc.loadOverlayLUT(path, false);
    EXPECT_EQ(doc.overlayColorR, r);
    EXPECT_EQ(doc.overlayColorG, g);
    EXPECT_EQ(g_lut_r, r);
    EXPECT_TRUE(rec.messages.empty());
}

TEST(OverlayLut, ValuesKeepTheirLowBitsAndOnlyPositionsCount)
{
    QTemporaryDir dir;
    RecordingFeedback rec;
    QByteArray text;
    for (int k = 1; k <= 20; ++k)
        text += "anyword " + QByteArray::number(k == 1 ? 300 : k) + " " + QByteArray::number(k == 1 ? -1 : 2 * k) +
                "\t" + QByteArray::number(k == 20 ? 511 : 3 * k) + "\r\n";
    const QString path = writeText(dir, "words.olt", text);
    CerebrixZnDoc doc;
    const auto globalBefore = g_lut_g;
    doc.loadOverlayLUT(path, true);
    // 300 is 256 + 44, so 44 stays; -1 has all bits set and 511 is 256 + 255, so both give 255.
    EXPECT_EQ(doc.mapLUTColorR[0], 44);    // 300
    EXPECT_EQ(doc.mapLUTColorG[0], 255);   // -1
    EXPECT_EQ(doc.mapLUTColorB[19], 255);  // 511
    // Index 5 is the sixth line, k = 6, whose green value is 2 * 6 = 12.
    EXPECT_EQ(doc.mapLUTColorG[5], 12);
    EXPECT_EQ(g_lut_g, globalBefore);      // the second table never reaches the global copy
    // With true the file went to the mapLUT table only, so the overlay table still holds its
    // default red of 255.
    EXPECT_EQ(doc.overlayColorR[0], 255);
    doc.loadOverlayLUT(path, false);
    EXPECT_EQ(doc.overlayColorR[0], 44);
    EXPECT_EQ(g_lut_r[0], 44);
    EXPECT_EQ(g_lut_g[0], 255);
}

TEST(OverlayLut, ShortOrMissingTablesKeepTheColoursAndSaySo)
{
    QTemporaryDir dir;
    RecordingFeedback rec;
    QByteArray text;
    for (int k = 1; k <= 19; ++k)
        text += "Color" + QByteArray::number(k) + ": 1 2 3\n";
    const struct {
        const char* what;
        QString path;
    } rows[] = {
        {"nineteen lines", writeText(dir, "short.olt", text)},
        {"a word for a number", writeText(dir, "word.olt", text + "Color20: 1 x 3\n")},
        {"missing", dir.filePath("none.olt")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // A new document per row, so that each refusal is measured against the default colours and
        // not against what an earlier row left.
        CerebrixZnDoc doc;
        const auto before = doc.overlayColorB;
        rec.clear();
        doc.loadOverlayLUT(r.path, false);
        EXPECT_EQ(doc.overlayColorB, before);
        EXPECT_TRUE(rec.hasMessageContaining("Can not read the colour table"));
    }
    CerebrixZnDoc doc;
    rec.clear();
    doc.saveOverlayLUT(dir.filePath("no/such/dir.olt"));
    EXPECT_TRUE(rec.hasMessageContaining("Can not write the colour table"));
    // The plot's reader keeps its lenient reading of the same parser.
    int colours[60] = {};
    // Three ints per colour put Color20 at 19 * 3 = 57. The line "1 x 3", which the document
    // refused above, gives red 1 here and leaves green at 0.
    loadOverlayLUTIntoMat(rows[1].path, colours);
    EXPECT_EQ(colours[57], 1);
    EXPECT_EQ(colours[58], 0);
}
