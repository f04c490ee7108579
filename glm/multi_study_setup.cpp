/*
 * Builds the default GLM file name from the study list and the model options, and keeps the option
 * boxes consistent after a click. The name grows from left to right: a base cut from the first
 * data file, the data type, the hemisphere for mesh data, the study count, then one suffix per
 * active option. The interlock works on states that already include the click and changes only the
 * other boxes, except where it refuses the click.
 */
#include "glm/multi_study_setup.h"

#include "document/functional_data_type.h"

#include <QFileInfo>

// Takes the piece between the first two underscores. With fewer underscores it settles for less:
// faces.vtc gives faces, S01_FACES.vtc gives FACES. The group test needs a second underscore, so
// S01_G2.vtc still gives G2.
QString multiStudyNameBase(const QString& functionalFile)
{
    const QString b = QFileInfo(functionalFile).completeBaseName();
    const qsizetype first = b.indexOf(QLatin1Char('_'));
    if (first < 0)
        return b;
    const QString r = b.mid(first + 1);
    const qsizetype second = r.indexOf(QLatin1Char('_'));
    if (second < 0)
        return r;
    const QString t = r.left(second);
    // A group piece ("G" and a digit) is skipped: S01_G2_FACES_run3 gives FACES.
    if (t.size() >= 2 && t[0] == QLatin1Char('G') && t[1].isDigit()) {
        const QString rest = r.mid(second + 1);
        const qsizetype next = rest.indexOf(QLatin1Char('_'));
        return next < 0 ? rest : rest.left(next);
    }
    return t;
}

QString multiStudyGLMFileName(const MultiStudyNameValues& v)
{
    QString name = v.nrOfStudies > 0 && !v.firstFunctionalFile.isEmpty() ? multiStudyNameBase(v.firstFunctionalFile)
                                                                         : QStringLiteral("Model");
    name += v.dataType == FunctionalDataType::FMR   ? QStringLiteral("_STC")
            : v.dataType == FunctionalDataType::MTC ? QStringLiteral("_MTC")
                                                    : QStringLiteral("_VTC");
    if (v.dataType == FunctionalDataType::MTC && !v.currentMeshFile.isEmpty()) {
        // Must be tested first, because a name with _LHRH also contains _LH.
        if (v.currentMeshFile.contains(QLatin1String("_LHRH")))
            name += QStringLiteral("_LHRH");
        else if (v.currentMeshFile.contains(QLatin1String("_LH")))
            name += QStringLiteral("_LH");
        else if (v.currentMeshFile.contains(QLatin1String("_RH")))
            name += QStringLiteral("_RH");
    }
    name += QStringLiteral("_N-%1").arg(v.nrOfStudies);
    // RFX hides the subject suffix, while the one for separate studies is added independently.
    // _FFX appears only when none of the three is set.
    if (v.rfx)
        name += QStringLiteral("_RFX");
    else if (v.separateSubjects)
        name += QStringLiteral("_SPSB");
    if (v.separateStudies)
        name += QStringLiteral("_SPST");
    if (!v.rfx && !v.separateSubjects && !v.separateStudies)
        name += QStringLiteral("_FFX");
    if (v.psc)
        name += QStringLiteral("_PT");
    // Six significant digits hide the float's rounding: a threshold of 0.1 gives _ZTB-0.1.
    if (v.zTransform)
        name += v.zBaselineOnly ? QStringLiteral("_ZTB-%1").arg(double(v.zBaselineThreshold), 0, 'g', 6) : QStringLiteral("_ZT");
    if (v.serialCorrection)
        name += QStringLiteral("_AR-1");
    if (v.maskUsed)
        name += QStringLiteral("_MSK-") + QFileInfo(v.maskFile).completeBaseName();
    if (v.intensityThreshold > 0)
        name += QStringLiteral("_ITHR-%1").arg(v.intensityThreshold);
    return name + QStringLiteral(".glm");
}

bool applyMultiStudyInterlock(MultiStudyBoxes& b, MultiStudyBox clicked, int dataType)
{
    switch (clicked) {
    case MultiStudyBox::RFX:
        // Only ticking changes the others; unticking RFX leaves them as they stand.
        if (b.rfx) {
            b.psc = false;
            b.z = true;
            b.serial = false;
            b.separateSubjects = true;
            b.separateStudies = false;
        }
        return true;
    case MultiStudyBox::PSC:
        // Cleared on unticking as well, so both PSC and z can end up off, but a click on either
        // never leaves both on.
        b.z = false;
        return true;
    case MultiStudyBox::Z:
        b.psc = false;
        return true;
    case MultiStudyBox::Serial:
        return true;
    case MultiStudyBox::SeparateSubjects:
        if (dataType <= FunctionalDataType::FMR && b.separateSubjects) {
            b.separateSubjects = false;
            return false;
        }
        b.separateStudies = false;
        // RFX ticks separate subjects along with itself, so taking them away takes RFX away too.
        if (!b.separateSubjects)
            b.rfx = false;
        return true;
    case MultiStudyBox::SeparateStudies:
        // Applies whether the box was ticked or unticked.
        b.separateSubjects = false;
        b.rfx = false;
        return true;
    }
    return true;
}
