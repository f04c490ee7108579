// The folder scan that finds the transformation files of a run, the result
// names the VTC creation proposes and the listing of a folder's files.

#include "spatial/vtc_autofill.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// One row of the scan table: the file names given to the scan, then the results expected from it.
// An empty expected string means that nothing was found.
struct ScanCase {
    const char* name;
    QStringList trf;
    QStringList tal;
    QString functional;
    QString ia, fa, acpc, talFound, acpcTarget;
};

}  // namespace

TEST(VtcFolderScan, FindsTheFilesOfTheRunAndTheAnatomy)
{
    // The rows share these names and vary their order, to separate choices made by name from
    // choices made by position.
    const QString runs[] = {"run1-TO-anat_IA.trf", "run2-TO-anat_IA.trf", "run1_firstvol-TO-anat_FA.trf"};
    // An exact name match wins wherever it stands; among inexact ones the last in the list wins,
    // as B over a. The target name is the part between "-TO-" and ".trf". For "tal" the scan takes
    // tal_1.tal; for "xyz", which no TAL file carries, it falls back to the anatomy's own file.
    const ScanCase cases[] = {
        {"exact initial and fine alignment", {runs[0], runs[1], runs[2]}, {}, "run1.fmr",
         "/d/run1-TO-anat_IA.trf", "/d/run1_firstvol-TO-anat_FA.trf", "", "", ""},
        {"exact match wins in any order", {runs[2], runs[1], runs[0]}, {}, "run1.fmr",
         "/d/run1-TO-anat_IA.trf", "/d/run1_firstvol-TO-anat_FA.trf", "", "", ""},
        {"an exact match is not replaced by a later inexact one", {runs[0], "zz-TO-anat_IA.trf"}, {}, "run1.fmr",
         "/d/run1-TO-anat_IA.trf", "", "", "", ""},
        {"only inexact files: the last one", {"a-TO-anat_IA.trf", "B-TO-anat_IA.trf", "c-TO-anat_FA.trf"}, {},
         "run1.fmr", "/d/B-TO-anat_IA.trf", "/d/c-TO-anat_FA.trf", "", "", ""},
        {"a _firstvol run matches without the suffix", {runs[0], "zz-TO-anat_IA.trf"}, {}, "run1_firstvol.fmr",
         "/d/run1-TO-anat_IA.trf", "", "", "", ""},
        {"names compare case-sensitively", {"run1-to-anat_IA.trf", "run1-TO-anat_ia.trf"}, {}, "run1.fmr", "", "",
         "", "", ""},
        {"AC-PC file of the anatomy", {runs[0], "anat_ACPC.trf", "other_ACPC.trf"}, {}, "run1.fmr",
         "/d/run1-TO-anat_IA.trf", "", "/d/anat_ACPC.trf", "", ""},
        {"anat-TO-tal wins over anat_ACPC and prefers tal files",
         {"anat-TO-tal.trf", "anat_ACPC.trf", runs[0]}, {"anat_ACPC.tal", "other.tal", "tal_1.tal", "zz.tal"},
         "run1.fmr", "/d/run1-TO-anat_IA.trf", "", "/d/anat-TO-tal.trf", "/d/tal_1.tal", "tal"},
        {"anat-named TAL files are preferred over others", {"anat-TO-xyz.trf", runs[0]},
         {"anat_ACPC.tal", "other.tal"}, "run1.fmr", "/d/run1-TO-anat_IA.trf", "", "/d/anat-TO-xyz.trf",
         "/d/anat_ACPC.tal", "xyz"},
        {"without a -TO- AC-PC file every TAL file qualifies: zz.tal", {"anat_ACPC.trf", runs[0]},
         {"anat_ACPC.tal", "zz.tal"}, "run1.fmr", "/d/run1-TO-anat_IA.trf", "", "/d/anat_ACPC.trf", "/d/zz.tal", ""},
        {"a TAL file without an AC-PC file", {runs[0]}, {"anat.tal"}, "run1.fmr", "/d/run1-TO-anat_IA.trf", "", "",
         "/d/anat.tal", ""},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The scan gets its names as lists, so "/d" need not exist; found names come back joined
        // to that folder.
        const VtcFolderScan s = checkForAutoFill({"/d", c.trf, c.tal, c.functional, "anat.vmr"});
        EXPECT_EQ(s.iaTRF, c.ia);
        EXPECT_EQ(s.faTRF, c.fa);
        EXPECT_EQ(s.acpcTRF, c.acpc);
        EXPECT_EQ(s.tal, c.talFound);
        EXPECT_EQ(s.acpcTargetName, c.acpcTarget);
        // Either alignment file is enough. The case-sensitivity row is the one that expects false.
        EXPECT_EQ(s.hasAlignment(), !c.ia.isEmpty() || !c.fa.isEmpty());
    }
}

TEST(VtcResultNames, FollowTheStageAndTheKind)
{
    using K = VtcResultKind;
    using S = VtcNameStep;
    // The kind picks the extension and the step picks the suffix, while the folder in the base
    // name is kept. VOI is the exception: browsing for an AC-PC file leaves run1.voi plain, but
    // auto-fill gives run1_ACPC.voi. Clearing returns to the plain name.
    const struct {
        QString base;
        K kind;
        S step;
        QString expected;
    } cases[] = {
        {"/d/run1.fmr", K::VTC, S::SourceChosen, "/d/run1.vtc"},
        {"/d/run1.dmr", K::VDW, S::SourceChosen, "/d/run1.vdw"},
        {"/d/run1.roi", K::VOI, S::SourceChosen, "/d/run1.voi"},
        {"run1.fmr", K::VTC, S::ACPCBrowsed, "run1_ACPC.vtc"},
        {"run1.dmr", K::VDW, S::ACPCBrowsed, "run1_ACPC.vdw"},
        {"run1.roi", K::VOI, S::ACPCBrowsed, "run1.voi"},
        {"run1.roi", K::VOI, S::ACPCAutoFilled, "run1_ACPC.voi"},
        {"run1.fmr", K::VTC, S::ACPCAutoFilled, "run1_ACPC.vtc"},
        {"run1.fmr", K::VTC, S::TALChosen, "run1_TAL.vtc"},
        {"run1.dmr", K::VDW, S::TALChosen, "run1_TAL.vdw"},
        {"run1.roi", K::VOI, S::TALChosen, "run1_TAL.voi"},
        {"run1.fmr", K::VTC, S::Cleared, "run1.vtc"},
        {"run1.dmr", K::VDW, S::Cleared, "run1.vdw"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vtcResultName(c.base, c.kind, c.step), c.expected) << c.base.toStdString();

    // The proposal supplies the folder and the field the file name. An extension of the right kind
    // is kept in whatever case it was typed. One of another kind counts as part of the name, so
    // "x.vtc" becomes x.vtc.vdw. A blank field gives an empty result, not a bare extension.
    const struct {
        QString proposal, field;
        K kind;
        QString expected;
    } targets[] = {
        {"/d/run1.vtc", "mytc", K::VTC, "/d/mytc.vtc"},
        {"/d/run1.vtc", "mytc.VTC", K::VTC, "/d/mytc.VTC"},
        {"run1_TAL.vtc", "run1_TAL.vtc", K::VTC, "run1_TAL.vtc"},
        {"/d/run1.vdw", "x.vtc", K::VDW, "/d/x.vtc.vdw"},
        {"/d/run1.voi", "regions", K::VOI, "/d/regions.voi"},
        {"/d/run1.vtc", " ", K::VTC, ""},
    };
    for (const auto& t : targets)
        EXPECT_EQ(vtcTargetFileName(t.proposal, t.field, t.kind), t.expected) << t.field.toStdString();
}

TEST(VtcFolderScan, ListsPlainFilesInCaseInsensitiveOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The names are created out of order. A case-sensitive sort would put B.trf ahead of a.TRF,
    // and a.TRF also shows that the filter ignores case.
    for (const char* name : {"c.trf", "a.TRF", "B.trf", "note.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder and a symbolic link whose names match the filter must both stay out of the list.
    ASSERT_TRUE(QDir(dir.path()).mkdir("d.trf"));
    ASSERT_TRUE(QFile::link(dir.filePath("c.trf"), dir.filePath("e.trf")));
    EXPECT_EQ(listPlainFiles(dir.path(), "*.trf"), (QStringList{"a.TRF", "B.trf", "c.trf"}));
    // A folder that does not exist gives an empty list, just as one without matches would.
    EXPECT_TRUE(listPlainFiles(dir.filePath("missing"), "*.trf").isEmpty());
}
