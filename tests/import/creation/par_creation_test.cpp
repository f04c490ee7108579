// A diffusion project from nibabel's DTI.PAR with a numpy-made REC: the
// gradient table lists the converted volumes' rows of nibabel's table, and
// the directions of volume j are row K + j.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "import/headers/philips_par.h"
#include "import/import_globals.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

// Makes the input of two tests and prints the numbers they compare with. The REC holds a running
// count modulo 3001, so each value fits a signed 16-bit word. Rows with slice number 1 stand for
// one volume each; the first max_gradient_orient of them give the gradients as x, y, z, b. In the
// shifted PAR one description is added and the one after the recon resolution dropped, so the
// number of description lines stays the same.
const char* kScript = R"(
import json, os, shutil, sys, warnings
import numpy as np
from nibabel import parrec
warnings.simplefilter("ignore")
out = sys.argv[1]
data = os.path.join(os.path.dirname(parrec.__file__), "tests", "data")
shutil.copy(os.path.join(data, "DTI.PAR"), os.path.join(out, "DTI.PAR"))
with open(os.path.join(data, "DTI.PAR")) as f:
    gi, idefs = parrec.parse_PAR_header(f)
x, y = (int(v) for v in idefs["recon resolution"][0])
images = np.arange(len(idefs) * x * y, dtype=np.int64).reshape(len(idefs), y, x) % 3001
images.astype("<i2").tofile(os.path.join(out, "DTI.REC"))
orients = int(gi["max_gradient_orient"])
rows = np.nonzero(idefs["slice number"] == 1)[0][:orients]
grad = [list(map(float, idefs["diffusion"][i])) + [float(idefs["diffusion_b_factor"][i])] for i in rows]
# The same pair with the recon resolution's description one column late (a
# description too many before it, one too few after it): its columns then read
# a size of 0, while every other column stays in place.
lines = open(os.path.join(data, "DTI.PAR")).read().split("\n")
at = next(i for i, l in enumerate(lines) if l.startswith("#  recon resolution"))
assert lines[at + 1].startswith("#  rescale intercept")
lines = lines[:at] + ["#  extra column                             (integer) ", lines[at]] + lines[at + 2:]
open(os.path.join(out, "shifted.PAR"), "w").write("\n".join(lines))
shutil.copy(os.path.join(out, "DTI.REC"), os.path.join(out, "shifted.REC"))
print(json.dumps({"slices": int(gi["max_slices"]), "orients": orients, "columns": x, "rows": y,
                  "gradients": grad}))
)";

// What a creation from a PAR/REC pair asks of the document.
struct RecRequest
{
    // True asks for a diffusion project (createDMR), false for a functional one (createFMR).
    bool diffusion;
    QString source, target, prefix, extension;
    // volumes counts the volumes to convert, without the skipped ones: a table of N with one
    // skipped is asked for as N - 1 and 1.
    int slices, volumes, skipped, columns, rows;
};

// Sets one of the two project flags and does not reset the other, so each call needs a fresh
// document. Settings outside RecRequest, such as DataStorageFormat, stay with the caller.
void request(CerebrixZnDoc& doc, const RecRequest& r)
{
    (r.diffusion ? doc.createDMR : doc.createFMR) = true;
    doc.createSourceFormat = QStringLiteral("PHILIPS_REC");
    doc.createFirstSourceFile = r.source;
    doc.createTargetFolder = r.target;
    doc.createNrOfSlices = r.slices;
    doc.createNrOfSkippedVolumes = r.skipped;
    doc.createNrOfVolumes = r.volumes;
    doc.createImageColumns = r.columns;
    doc.createImageRows = r.rows;
    // The scripts write and read REC values as "<i2", two bytes each.
    doc.createBytesPerPixel = 2;
    doc.createDataPrefix = r.prefix;
    doc.createDataExtension = r.extension;
}

TEST(ParCreation, DiffusionProjectsListTheConvertedVolumesGradients)
{
    SKIP_WITHOUT_PYTHON("numpy", "nibabel");
    QTemporaryDir dir;
    QString out;
    ASSERT_TRUE(runPython(QString::fromUtf8(kScript), out, {dir.path()})) << out.toStdString();
    const QJsonObject r = QJsonDocument::fromJson(out.toUtf8()).object();
    const int orients = r["orients"].toInt();
    // One volume is skipped, so more than two leaves at least two rows to compare; a single row
    // could not show a wrong order.
    ASSERT_GT(orients, 2);
    const QString cwd = QDir::currentPath();
    resetImportGlobals();
    RecordingFeedback rec;
    QDir(dir.path()).mkpath("out");
    CerebrixZnDoc doc;
    // Skips the first volume and converts the other orients - 1.
    request(doc, {true, dir.filePath("DTI.REC"), dir.filePath("out"), QStringLiteral("dw"), QStringLiteral("dwi"),
                  r["slices"].toInt(), orients - 1, 1, r["columns"].toInt(), r["rows"].toInt()});
    const bool ok = doc.createProject(false);
    // Put back before the assertion on ok, which leaves the test when it fails; a changed working
    // directory would otherwise carry over into later tests.
    QDir::setCurrent(cwd);
    ASSERT_TRUE(ok) << rec.lastMessageText().toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("out/dw1.dwi")));
    EXPECT_EQ(doc.TypeExtension, QStringLiteral(".dmr"));
    EXPECT_EQ(doc.gradientXDirInterpretation, 3);
    EXPECT_FLOAT_EQ(doc.TR, 1167.0f);   // the PAR repetition time, whole milliseconds

    // The table is named after the DTI pair, not after the data prefix "dw".
    QFile grb(dir.filePath("out/DTI.grb"));
    ASSERT_TRUE(grb.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&grb);
    const QStringList lines = in.readAll().split('\n');
    // Index 5 is the sixth line of the file, the count; index 6 holds the column titles and the
    // values start at index 7.
    EXPECT_EQ(lines.value(5), QStringLiteral("NrOfEntries:          %1").arg(orients - 1));
    EXPECT_EQ(lines.value(6), QStringLiteral("X\tY\tZ\tb"));
    const QJsonArray g = r["gradients"].toArray();
    for (int j = 0; j < orients - 1; ++j) {
        // value() gives an empty string past the last line, which splits into one field, so a
        // table that is too short fails the size check below instead of reading out of range.
        const QStringList values = lines.value(7 + j).split('\t');
        ASSERT_EQ(values.size(), 4) << j;
        for (int c = 0; c < 4; ++c) {
            // The first volume was skipped, so project volume 0 is compared with row 1 of
            // nibabel's list.
            const double want = g[j + 1][c].toDouble();
            // The tolerance is absolute up to 1 and relative above it: 1e-5 for a component of
            // 0.5, 0.01 for a b value of 1000.
            EXPECT_NEAR(values[c].toDouble(), want, 1e-5 * std::max(1.0, std::abs(want))) << j << " " << c;
        }
        EXPECT_NEAR(doc.gradientDirections[size_t(j)].x, g[j + 1][0].toDouble(), 1e-5);
        EXPECT_NEAR(doc.bValues[size_t(j)], g[j + 1][3].toDouble(), 1e-3);
    }
}

}  // namespace

namespace {

// Runs in two modes, told apart by the number of arguments alone. With the folder only, it copies
// the pair and prints its sizes; with one more argument it compares the created epi.stc with the
// REC. The slice data are read as slice, dynamic, row, column: with 3 dynamics, slice 2 of dynamic
// 1 is image 1 * 3 + 0 = 3. The PAR's "index in REC file" says which REC image belongs there.
const char* kEpiScript = R"(
import json, os, shutil, sys, warnings
import numpy as np
from nibabel import parrec
warnings.simplefilter("ignore")
out = sys.argv[1]
data = os.path.join(os.path.dirname(parrec.__file__), "tests", "data")
for ext in ("PAR", "REC"):
    shutil.copy(os.path.join(data, "phantom_EPI_asc_CLEAR_2_1." + ext), os.path.join(out, "epi." + ext))
with open(os.path.join(data, "phantom_EPI_asc_CLEAR_2_1.PAR")) as f:
    gi, idefs = parrec.parse_PAR_header(f)
x, y = (int(v) for v in idefs["recon resolution"][0])
n, t = int(gi["max_slices"]), int(gi["max_dynamics"])
if len(sys.argv) > 2:
    images = np.fromfile(os.path.join(out, "epi.REC"), "<i2").reshape(-1, y, x)
    got = np.fromfile(os.path.join(out, "out", "epi.stc"), "<i2").reshape(n, t, y, x)
    ok = True
    for line in range(len(idefs)):
        s, d = int(idefs["slice number"][line]) - 1, int(idefs["dynamic scan number"][line]) - 1
        ok = ok and np.array_equal(got[s, d], images[int(idefs["index in REC file"][line])])
    print(json.dumps({"equal": bool(ok)}))
else:
    print(json.dumps({"slices": n, "dynamics": t, "columns": x, "rows": y}))
)";

TEST(ParCreation, FunctionalProjectsTakeEachSliceOfEachDynamicFromTheRec)
{
    SKIP_WITHOUT_PYTHON("numpy", "nibabel");
    QTemporaryDir dir;
    QString out;
    ASSERT_TRUE(runPython(QString::fromUtf8(kEpiScript), out, {dir.path()})) << out.toStdString();
    const QJsonObject r = QJsonDocument::fromJson(out.toUtf8()).object();
    const QString cwd = QDir::currentPath();
    resetImportGlobals();
    RecordingFeedback rec;
    QDir(dir.path()).mkpath("out");
    CerebrixZnDoc doc;
    // Shared by the whole and the shortened pairs, so that those runs ask for the same sizes and
    // differ in their paths.
    const auto epi = [&](const QString& source, const QString& target) {
        return RecRequest{false, source, target, QStringLiteral("epi"), QStringLiteral("stc"), r["slices"].toInt(),
                          r["dynamics"].toInt(), 0, r["columns"].toInt(), r["rows"].toInt()};
    };
    // Format 2 puts all slices into one file, the epi.stc that the script's second mode opens.
    doc.DataStorageFormat = 2;
    request(doc, epi(dir.filePath("epi.REC"), dir.filePath("out")));
    const bool ok = doc.createProject(true);
    QDir::setCurrent(cwd);
    ASSERT_TRUE(ok) << rec.lastMessageText().toStdString();
    // The extra argument switches the script to comparing, so this has to follow the creation.
    ASSERT_TRUE(runPython(QString::fromUtf8(kEpiScript), out, {dir.path(), "check"})) << out.toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(out.toUtf8()).object()["equal"].toBool()) << out.toStdString();
    EXPECT_EQ(doc.FunctionalPosition.PosInfosVerified, 1);   // positions from the PAR header
    EXPECT_TRUE(QFile::exists(dir.filePath("out/untitled_FMR.pos")));

    // A REC short of the images the PAR lists is refused and leaves nothing behind:
    // half of it, and all but its last byte.
    QFile whole(dir.filePath("epi.REC"));
    const qint64 size = whole.size();
    // Above 2 bytes the two lengths below differ; a size of 2 would give 1 and 1.
    ASSERT_GT(size, 2);
    for (const qint64 kept : {size / 2, size - 1}) {
        SCOPED_TRACE(kept);
        const QString folder = dir.filePath(QStringLiteral("cut%1").arg(kept));
        const QString source = folder + QStringLiteral("/epi.REC"), target = folder + QStringLiteral("/out");
        ASSERT_TRUE(QDir().mkpath(target));
        // The PAR is copied whole under the same base name, so only the REC's length is at odds
        // with it.
        ASSERT_TRUE(QFile::copy(dir.filePath("epi.PAR"), folder + QStringLiteral("/epi.PAR")));
        ASSERT_TRUE(QFile::copy(dir.filePath("epi.REC"), source));
        QFile cutRec(source);
        ASSERT_TRUE(cutRec.resize(kept));
        CerebrixZnDoc cut;
        request(cut, epi(source, target));
        // Drops earlier messages, so that the check for a message below can only be met by this
        // run.
        rec.clear();
        EXPECT_FALSE(cut.createProject(true));
        QDir::setCurrent(cwd);
        EXPECT_FALSE(rec.messages.empty());
        // Hidden files are listed too, so a leftover temporary file with a dotted name would fail
        // here.
        EXPECT_TRUE(QDir(target).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST(ParCreation, AHeaderOfNoRowsOrColumnsIsRefusedAndNothingWritten)
{
    SKIP_WITHOUT_PYTHON("numpy", "nibabel");
    QTemporaryDir dir;
    QString out;
    ASSERT_TRUE(runPython(QString::fromUtf8(kScript), out, {dir.path()})) << out.toStdString();
    const QJsonObject r = QJsonDocument::fromJson(out.toUtf8()).object();
    philipshdr hdr;
    // The header itself reads without an error, so the refusals below come from the creation.
    ASSERT_TRUE(readPhilipsHeader(dir.filePath("shifted.PAR"), &hdr));
    ASSERT_EQ(hdr.ReconResolutionY, 0);   // the shifted description reads a float column
    const QString cwd = QDir::currentPath();
    resetImportGlobals();
    RecordingFeedback rec;
    QDir(dir.path()).mkpath("out");
    // 0 makes a functional, 1 a diffusion and 2 an anatomical project; all three must refuse with
    // the same words.
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        const bool dmr = kind == 1;
        CerebrixZnDoc doc;
        (kind == 0 ? doc.createFMR : kind == 1 ? doc.createDMR : doc.createVMR) = true;
        doc.createSourceFormat = QStringLiteral("PHILIPS_REC");
        doc.createFirstSourceFile = dir.filePath("shifted.REC");
        doc.createTargetFolder = dir.filePath("out");
        doc.createNrOfSlices = r["slices"].toInt();
        doc.createNrOfVolumes = 2;
        // The header's sizes, in fields that hold at least 1.
        doc.createImageColumns = std::max(hdr.ReconResolutionX, 1);
        // The header's 0 rows become 1 here, so the document's own setting looks valid and the
        // refusal has to rest on the PAR.
        doc.createImageRows = std::max(hdr.ReconResolutionY, 1);
        doc.createBytesPerPixel = 2;
        doc.createDataPrefix = QStringLiteral("sh");
        doc.createDataExtension = dmr ? QStringLiteral("dwi") : QStringLiteral("stc");
        rec.clear();
        EXPECT_FALSE(doc.createProject(false));
        QDir::setCurrent(cwd);
        // The message names the PAR although the REC was given as the source, and reports the
        // header's 0 rows rather than the 1 set above.
        EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR: The PAR file \"%1\" gives images of %2 columns and 0 "
                                                        "rows (its recon resolution); its image information "
                                                        "definition may not fit its image lines!")
                                             .arg(dir.filePath("shifted.PAR"))
                                             .arg(hdr.ReconResolutionX));
        // Folders count here as well as files. The kinds share this folder, so anything one of
        // them left would also fail the next.
        EXPECT_TRUE(QDir(dir.filePath("out")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
}

}  // namespace
