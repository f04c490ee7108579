// The starting target of the slice-project contrast window per linked AMR.
#include "views/slice/contrast_targets.h"

#include <QSet>

#include <gtest/gtest.h>

// Gives chooseContrastTarget a project extension, a linked AMR name and a format number, and
// checks which target starts selected, which are enabled and what the linked project is called.
// Whether a file can be opened is answered by a callback that looks the name up in the row's own
// set.
TEST(ContrastTargets, ChoiceFollowsTheLinkedFiles)
{
    struct Case {
        const char* ext;
        const char* amr;
        int format;
        QSet<QString> present;
        ContrastTarget selected;
        bool show, linkedFMR, linkedAMR;
        // Filled where the linked project is selected: run1_as_anat.amr loses _as_anat.amr and
        // takes the project's extension in lower case, so .DMR leads to dwi.dmr.
        const char* name;
        // Format 1 puts a dash after the stem, as in run1-, while format 2 gives the bare stem, as
        // in dwi.
        const char* prefix;
    } cases[] = {
        {".amr", "", 2, {}, ContrastTarget::LinkedAMR, false, true, true, "", ""},
        {".fmr", "", 2, {}, ContrastTarget::CurrentFMR, true, false, false, "", ""},
        {".fmr", "run1_as_anat.amr", 1, {"run1.fmr"}, ContrastTarget::LinkedFMR, true, true, true, "run1.fmr",
         "run1-"},
        {".DMR", "dwi_as_anat.amr", 2, {"dwi.dmr"}, ContrastTarget::LinkedFMR, true, true, true, "dwi.dmr", "dwi"},
        // The project beside it is missing: the AMR itself remains.
        {".fmr", "run1_as_anat.amr", 1, {"run1_as_anat.amr"}, ContrastTarget::CurrentFMR, true, false, true, "", ""},
        {".fmr", "anat.amr", 2, {"anat.amr"}, ContrastTarget::CurrentFMR, true, false, true, "", ""},
        {".fmr", "anat.amr", 2, {}, ContrastTarget::CurrentFMR, true, false, false, "", ""},
        // The suffix is compared case-sensitively.
        {".fmr", "run1_AS_ANAT.amr", 2, {"run1.fmr", "run1_AS_ANAT.amr"}, ContrastTarget::CurrentFMR, true, false,
         true, "", ""},
    };
    for (const Case& c : cases) {
        const auto canOpen = [&](const QString& n) { return c.present.contains(n); };
        const ContrastTargetChoice r =
            chooseContrastTarget(QString::fromLatin1(c.ext), QString::fromLatin1(c.amr), c.format, canOpen);
        SCOPED_TRACE(std::string(c.ext) + " " + c.amr);
        EXPECT_EQ(r.selected, c.selected);
        EXPECT_EQ(r.showTargets, c.show);
        EXPECT_EQ(r.linkedFMREnabled, c.linkedFMR);
        EXPECT_EQ(r.linkedAMREnabled, c.linkedAMR);
        EXPECT_EQ(r.linkedFMRName, QString::fromLatin1(c.name));
        EXPECT_EQ(r.linkedFMRPrefix, QString::fromLatin1(c.prefix));
    }
}
