/*
 * Stacks the designs of single studies into one matrix and moves vertex maps from one mesh to
 * another. The stacking first sums rows and confounds over the studies to fix the matrix size,
 * then walks the studies once more with a running row and a running confound column. Predictors of
 * interest land in the columns of the study's group, confounds in columns no other study uses, and
 * what is not written stays 0.
 */
#include "glm/multi_study_design.h"

#include <algorithm>

MultiStudyDesign stackMultiStudyDesign(const std::vector<StudyDesign>& studies, int separate,
                                       const std::vector<int>& studySubject, const QStringList& subjectIDs)
{
    MultiStudyDesign d;
    const int S = int(studies.size());
    if (S == 0)
        return d;
    d.K = studies[0].firstConfound;
    // With K = 3 and 4 studies having one confound each, separate 1 gives 4 groups, firstConfound
    // 12 and P 16; separate 0 gives 1 group, firstConfound 3 and P 7.
    const int groups = separate == 2 ? int(subjectIDs.size()) : separate == 1 ? S : 1;
    for (const StudyDesign& s : studies) {
        d.T += s.timePoints;
        d.confounds += s.confounds;
    }
    d.firstConfound = d.K * groups;
    d.P = d.firstConfound + d.confounds;
    d.X.assign(size_t(d.T) * size_t(d.P), 0.0f);
    d.red.assign(size_t(d.P), 255);
    d.green.assign(size_t(d.P), 255);
    d.blue.assign(size_t(d.P), 255);
    QStringList confoundNames;
    std::vector<bool> subjectSeen(size_t(std::max<qsizetype>(subjectIDs.size(), 0)), false);
    int r = 0, confoundColumn = d.firstConfound;
    for (int s = 0; s < S; ++s) {
        const StudyDesign& sd = studies[size_t(s)];
        const int D = sd.designTimePoints;
        // The study's values lie predictor after predictor while X lies row after row, so the copy
        // transposes. A values array that is too short reads as 0.
        const auto v = [&](int j, int t) {
            const size_t i = size_t(j) * size_t(D) + size_t(t);
            return i < sd.values.size() ? sd.values[i] : 0.0f;
        };
        int g = 0;
        bool firstOfSubject = false;
        if (separate == 2) {
            g = s < int(studySubject.size()) ? studySubject[size_t(s)] : 0;
            // True only at the first study of a subject, so that the subject's K names are
            // appended once however many studies it has.
            firstOfSubject = g >= 0 && size_t(g) < subjectSeen.size() && !subjectSeen[size_t(g)];
            if (firstOfSubject)
                subjectSeen[size_t(g)] = true;
        } else if (separate == 1) {
            g = s;
        }
        // Design points beyond the study's data are dropped, and data rows beyond the design stay
        // 0. With D = 200 and 198 time points, 198 rows are filled and the next study starts 198
        // rows further down.
        const int rows = std::min(D, sd.timePoints);
        for (int j = 0; j < d.K; ++j) {
            // With K = 3, group 2 and predictor 1 this is column 7. Studies of the same group
            // share the column in different rows.
            const int c = g * d.K + j;
            for (int t = 0; t < rows; ++t)
                d.X[size_t(r + t) * size_t(d.P) + size_t(c)] = v(j, t);
            const QString name = sd.names.value(j);
            if (s == 0)
                d.studyPredictorNames.append(name);
            if (separate == 2 && firstOfSubject)
                d.names.append(QStringLiteral("Subject %1: %2").arg(subjectIDs.value(g), name));
            else if (separate == 1)
                d.names.append(QStringLiteral("Study %1: %2").arg(s + 1).arg(name));
            else if (separate == 0 && s == 0)
                d.names.append(name);
            if (s > 0 && name != d.studyPredictorNames.value(j))
                d.namesMismatch = true;
            // Runs for each study, so in a column shared by several studies the last one decides
            // the colour.
            if (sd.fromSdm && size_t(j) < sd.colors.size()) {
                d.red[size_t(c)] = sd.colors[size_t(j)][0];
                d.green[size_t(c)] = sd.colors[size_t(j)][1];
                d.blue[size_t(c)] = sd.colors[size_t(j)][2];
            } else {
                d.red[size_t(c)] = d.green[size_t(c)] = d.blue[size_t(c)] = 255;
            }
        }
        for (int k = 0; k < sd.confounds; ++k) {
            const int c = confoundColumn + k;
            const int i = sd.firstConfound + k;
            // Confounds the file does not hold, and those of a design not from an SDM, become a
            // column of ones over this study's rows.
            const bool fromFile = sd.fromSdm && i < sd.nrOfPredictors;
            for (int t = 0; t < rows; ++t)
                d.X[size_t(r + t) * size_t(d.P) + size_t(c)] = fromFile ? v(i, t) : 1.0f;
            if (fromFile) {
                confoundNames.append(QStringLiteral("Study %1: %2").arg(s + 1).arg(sd.names.value(i)));
                if (size_t(i) < sd.colors.size()) {
                    d.red[size_t(c)] = sd.colors[size_t(i)][0];
                    d.green[size_t(c)] = sd.colors[size_t(i)][1];
                    d.blue[size_t(c)] = sd.colors[size_t(i)][2];
                }
            } else {
                confoundNames.append(QStringLiteral("Study %1: Constant").arg(s + 1));
            }
        }
        r += sd.timePoints;
        confoundColumn += sd.confounds;
    }
    // Held back until here because the confound columns follow the predictors of all groups.
    d.names += confoundNames;
    return d;
}

// The mapping's length is also the stride of the source maps, so these must hold that many values
// each. With 3 vertices and mapping {2, 0, 0}, vertex 0 of map 1 takes maps[3 + 2].
MapValues projectMapsOnVertices(const MapValues& maps, std::int64_t mapCount, const std::vector<int>& mapping)
{
    const std::int64_t V = std::int64_t(mapping.size());
    MapValues out;
    out.resize(size_t(mapCount) * size_t(V));
    for (std::int64_t m = 0; m < mapCount; ++m)
        for (std::int64_t v = 0; v < V; ++v)
            out[size_t(m * V + v)] = maps[size_t(m * V + mapping[size_t(v)])];
    return out;
}
