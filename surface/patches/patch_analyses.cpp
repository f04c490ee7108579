/*
 * Turns per-subject results for surface patches into ANCOVA table files, and carries patches into
 * aligned space. Both table writers take the patches in the given order, get a
 * subjects-by-conditions block of values for each, wrap it as a design and pass it to one shared
 * file writer, which records it in the run. GLM values come from the betas of a fit callback; map
 * values are patch means, with the conditions read off the map names beforehand. The alignment
 * checks that the SSM files exist, reads them, builds the new vertex blocks aside and changes the
 * store last.
 */
#include "surface/patches/patch_analyses.h"

#include "ancova/ancova_dialog_model.h"
#include "ancova/ancova_hooks.h"
#include "ancova/atd_file.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/glm_publish.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/mtc_file.h"
#include "surface/maps/surface_map_block.h"
#include "surface/patches/mesh_patches.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <new>
#include <utility>

// ---- Option boxes ----

std::vector<PatchOptionBox> patchOptionBoxesClearedBy(PatchOptionBox clicked)
{
    using B = PatchOptionBox;
    // The boxes form two independent groups, subjects against studies and the three transforms. A
    // click clears the rest of its own group and leaves the other group as it is.
    switch (clicked) {
    case B::SeparateSubjects: return {B::SeparateStudies};
    case B::SeparateStudies: return {B::SeparateSubjects};
    case B::ZTransform: return {B::PSC, B::ZBaseline};
    case B::PSC: return {B::ZTransform, B::ZBaseline};
    case B::ZBaseline: return {B::PSC, B::ZTransform};
    }
    // Reached only for a value outside the enumerators, which clears nothing.
    return {};
}

// ---- ANCOVA tables ----

QString patchLevelName(const QString& predictorName)
{
    // The offset of 2 skips the colon and the blank after it. A name without a colon is returned
    // whole, and one that ends at the colon gives an empty name.
    const qsizetype colon = predictorName.indexOf(QLatin1Char(':'));
    return colon < 0 ? predictorName : predictorName.mid(colon + 2);
}

bool patchAncovaTable(const std::vector<float>& betas, int S, int C, const QStringList& predictorNames,
                      const QStringList& subjectNames, PatchAncovaTable& out, QString& why)
{
    const qint64 V = qint64(betas.size());
    const QString unequal = QStringLiteral("ERROR - RFX analysis requires same number of betas for each subject");
    // S < 1 is tested first so that the remainder below cannot divide by zero, and V < C keeps the
    // difference from going negative.
    if (S < 1 || C < 0 || V < C || (V - C) % S != 0) {
        why = unequal;
        return false;
    }
    // L counts the conditions plus the constant. With S = 3, C = 3 and 9 betas, L is (9 - 3) / 3 +
    // 1 = 3, and the 3 blocks fill the list exactly. With C = 1 and 7 betas L is also 3, but 3
    // blocks need 9 values, so the next test refuses the list.
    const qint64 L = (V - C) / S + 1;
    if (qint64(S) * L > V) {   // blocks of L betas must lie inside the list
        why = unequal;
        return false;
    }
    PatchAncovaTable t;
    t.nrOfSubjects = S;
    t.valuesPerSubject = int(L);
    t.rows.resize(size_t(S) * size_t(L));
    // The constant moves from the end of the block to the front of the row, and is added to each
    // condition beta. A block of 2, 3, 10 becomes the row 10, 12, 13.
    for (qint64 s = 0; s < S; ++s) {
        const float* block = betas.data() + s * L;
        const float constant = block[L - 1];
        float* row = t.rows.data() + s * L;
        row[0] = constant;
        for (qint64 c = 1; c < L; ++c)
            row[c] = block[c - 1] + constant;
    }
    t.levelNames << QStringLiteral("Baseline");
    // Level numbers count from 1 with the baseline as the first, so a missing name for condition c
    // = 0 becomes "Level 2".
    for (int c = 0; c + 1 < L; ++c)
        t.levelNames << (c < predictorNames.size() ? patchLevelName(predictorNames[c])
                                                   : QStringLiteral("Level %1").arg(c + 2));
    // Names are used only when there is one for each subject. Otherwise rowNames stays empty, and
    // writePatchGlmTables numbers the rows instead.
    if (subjectNames.size() == S)
        for (const QString& name : subjectNames)
            t.rowNames << QStringLiteral("Subject ") + name;
    // out is assigned only here, so a refused call leaves the caller's table as it was.
    out = std::move(t);
    return true;
}

bool conditionsFromMapNames(const QStringList& mapNames, QStringList& conditions, int& nrOfSubjects, QString& why)
{
    // The message is set up front because each early return below needs it; success clears it
    // again.
    why = QStringLiteral("ERROR - Can not assign maps to subject's conditions!\nPlease edit individual map names or "
                         "load appropriate SMP file.");
    QStringList found;
    bool repeated = false;
    for (const QString& name : mapNames) {
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return false;
        const QString condition = name.mid(colon + 2);
        // The first repeated condition marks the start of the second subject's block and ends the
        // scan; later names count towards the total but are not read. "S1: Face", "S1: House",
        // "S2: Face", "S2: House" stop at the third name with 2 conditions, and 4 maps / 2 gives 2
        // subjects.
        if (found.contains(condition)) {
            repeated = true;
            break;
        }
        found << condition;
    }
    if (!repeated || found.isEmpty() || mapNames.size() % found.size() != 0)
        return false;
    why.clear();
    conditions = found;
    nrOfSubjects = int(mapNames.size() / found.size());
    return true;
}

bool smpPatchMeans(const SurfaceMapSet& maps, const std::vector<int>& vertices, int K, int S, std::vector<float>& out,
                   QString& why)
{
    // The product is taken in 64 bits, so large counts cannot overflow before the comparison.
    // Having more maps than K * S is accepted, and the extra ones are not read.
    if (K < 1 || S < 1 || qint64(K) * S > maps.smpNrOfMaps()) {
        why = QStringLiteral("ERROR - Can not assign maps to subject's conditions!");
        return false;
    }
    std::vector<float> means(size_t(K) * size_t(S), 0.0f);
    // The running index m equals s * K + k, so the means come out row by row per subject, the
    // layout smpTableDesign receives them in.
    for (int m = 0; m < K * S; ++m) {
        const std::vector<float>& values = maps.maps[size_t(m)].smpData;
        double sum = 0.0;
        qint64 n = 0;
        // Indices outside the map are skipped and do not enter the divisor. A vertex listed twice
        // weighs twice in the mean.
        for (const int v : vertices)
            if (v >= 0 && size_t(v) < values.size()) {
                sum += values[size_t(v)];
                ++n;
            }
        // This also keeps the division below from running with n = 0.
        if (n == 0) {
            why = QStringLiteral("ERROR - The POI has no vertex on the surface maps.");
            return false;
        }
        means[size_t(m)] = float(sum / double(n));
    }
    out = std::move(means);
    return true;
}

bool patchAtdFileName(const QString& poiName, const QString& designName, QString& fileName, QString& why)
{
    for (const QString* part : {&poiName, &designName})
        if (part->contains(QLatin1String(".."))) {
            why = QStringLiteral("ERROR - The name \"%1\" can not be part of a table file name (it holds \"..\").")
                      .arg(*part);
            return false;
        }
    // Both names go into one arg call, so a "%2" inside the patch name is not taken for a
    // placeholder. Separators are replaced afterwards: patch "a/b" with design "Group" gives
    // "POI-a_b_Group.atd".
    QString name = QStringLiteral("POI-%1_%2.atd").arg(poiName, designName);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    fileName = name;
    return true;
}

namespace {

// Writes one patch's table; false (reported) when it can not.
bool writePatchTable(const QString& folder, const QString& poiName, const QString& designName,
                     const AncovaDesign& design, PatchTablesRun& run)
{
    QString name, why;
    if (!patchAtdFileName(poiName, designName, name, why)) {
        showWarningMessageBox(why);
        return false;
    }
    const QString path = QDir(folder).filePath(name);
    if (!writeAtdFile(path, atdTableFromDesign(design), why)) {
        showWarningMessageBox(QStringLiteral("ERROR - The ANCOVA table \"%1\" could not be written: %2").arg(path, why));
        return false;
    }
    // The run is updated only after the write succeeded, so last and lastName describe the newest
    // file in written.
    run.written << path;
    run.last = design;
    run.lastName = poiName;
    return true;
}

QStringList numberedSubjects(int S)
{
    QStringList names;
    for (int s = 0; s < S; ++s)
        names << QStringLiteral("Subject %1").arg(s + 1);
    return names;
}

// One condition: its value per subject under one between factor; else a
// within factor over the conditions.
AncovaDesign smpTableDesign(const QStringList& subjects, const QStringList& conditions, const std::vector<float>& values)
{
    AncovaDesign d = tableDesignFor(subjects, conditions, QVector<float>(values.begin(), values.end()));
    if (conditions.size() != 1)
        return d;
    // A single condition offers nothing to compare within a subject. The within factor is
    // therefore dropped for a two-group between factor, whose dependent value is condition 0.
    d.nrOfWithinFactors = 0;
    d.levelNames[0].clear();
    d.nrOfBetweenFactors = 1;
    d.betweenFactorNames[0] = QStringLiteral("Between Factor 1");
    d.nrOfGroups[0] = 2;
    d.groupNames[0].clear();
    ensureTwoLevelNames(d, true, true);
    d.nrOfLevels[0] = 2;
    d.assignedConditions1W.clear();
    d.assignedCondition1B0W = 0;
    d.groupingMatrix = QVector<int>(subjects.size(), 0);   // groups are the user's to assign
    return d;
}

}  // namespace

bool writePatchGlmTables(const MeshPatchesOfInterest& store, const QVector<int>& patches, const PatchSubjectFit& fit,
                         const QString& folder, const QString& designName, PatchTablesRun& run)
{
    for (const int k : patches) {
        RegionGlmStore r;
        // No message is shown here because the fit has already reported its failure.
        if (!fit(k, r))
            return false;
        PatchAncovaTable t;
        QString why;
        if (!patchAncovaTable(r.roiGLMResults, r.roiGLMNrOfSubjects, r.roiGLMNrOfConstantBetas, r.roiGLMPredictorNames,
                              r.roiGLMSubjectIDs, t, why)) {
            showInfoMessageBox(why);
            return false;
        }
        const QStringList rows = t.rowNames.isEmpty() ? numberedSubjects(t.nrOfSubjects) : t.rowNames;
        const AncovaDesign design = tableDesignFor(rows, t.levelNames, QVector<float>(t.rows.begin(), t.rows.end()));
        if (!writePatchTable(folder, store.m_POINames.value(k), designName, design, run))
            return false;
    }
    return true;
}

bool writePatchSmpTables(const MeshPatchesOfInterest& store, const SurfaceMapSet& maps, const QVector<int>& patches,
                         const QString& folder, const QString& designName, PatchTablesRun& run)
{
    QStringList names, conditions;
    for (const SurfaceMap& m : maps.maps)
        names << m.smpMapName;
    int S = 0;
    QString why;
    // The conditions are settled once, before the loop, so unusable map names end the call before
    // a file is written.
    if (!conditionsFromMapNames(names, conditions, S, why)) {
        showInfoMessageBox(why);
        return false;
    }
    for (const int k : patches) {
        std::vector<float> means;
        const std::vector<std::int32_t> vertices = store.verticesOf(k);
        if (!smpPatchMeans(maps, std::vector<int>(vertices.begin(), vertices.end()), int(conditions.size()), S, means,
                           why)) {
            showInfoMessageBox(why);
            return false;
        }
        const AncovaDesign design = smpTableDesign(numberedSubjects(S), conditions, means);
        if (!writePatchTable(folder, store.m_POINames.value(k), designName, design, run))
            return false;
    }
    return true;
}

// ---- Design state ----

GLMState snapshotGLMDesign(GLMState& state)
{
    return glmStateSnapshot(state, GlmSnapshotKeeps::Maps);
}

void restoreGLMDesign(GLMState& state, const GLMState& snapshot)
{
    restoreGlmState(state, snapshot, GlmSnapshotKeeps::Maps);
}

// ---- Aligned patches ----

bool alignPatchVertices(const MeshPatchesOfInterest& store, int N, const std::vector<const std::vector<int>*>& mappings,
                        AlignedPatches& out, QString& why)
{
    const int P = store.m_NrOfPOIs;
    if (N < 0 || int(mappings.size()) != P) {
        why = QStringLiteral("ERROR - alignment transformation accesses non-existing vertex index!");
        return false;
    }
    AlignedPatches next;
    next.offsets.assign(size_t(P), 0);
    next.counts.assign(size_t(P), 0);
    std::vector<std::uint8_t> marked(size_t(N), 0);
    for (int p = 0; p < P; ++p) {
        // The map is read backwards: each mesh vertex v asks whether its entry m belonged to the
        // old patch. If the old patch is {5} and entries 2 and 7 both hold 5, the new patch is {2,
        // 7}. A patch can thus grow, shrink or become empty, and its vertices come out in
        // ascending order.
        const std::vector<int>& map = *mappings[size_t(p)];
        next.offsets[size_t(p)] = std::int32_t(next.vertices.size());
        // The marks are shared between patches and must be cleared, or vertices of the previous
        // patch would leak into this one.
        std::fill(marked.begin(), marked.end(), std::uint8_t(0));
        for (const std::int32_t v : store.verticesOf(p))
            if (v >= 0 && v < N)
                marked[size_t(v)] = 1;
        for (int v = 0; v < N; ++v) {
            // A mapping shorter than N yields -1 here and is refused like an entry outside the
            // mesh.
            const int m = size_t(v) < map.size() ? map[size_t(v)] : -1;
            if (m < 0 || m >= N) {
                why = QStringLiteral("ERROR - alignment transformation accesses non-existing vertex index!");
                return false;
            }
            if (marked[size_t(m)])
                next.vertices.push_back(v);
        }
        next.counts[size_t(p)] = std::int32_t(next.vertices.size()) - next.offsets[size_t(p)];
    }
    out = std::move(next);
    return true;
}

bool alignPOIsThroughSSMs(SurfaceMesh& mesh, const std::map<QString, QString>& subjectToSSM)
{
    MeshPatchesOfInterest* store = patchesOf(mesh);
    if (!store || store->m_NrOfPOIs < 1)
        return false;
    const QStringList subjects = store->getSubjectIDsFromPOINames();
    if (subjects.isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO - Could not retrieve subject ID's from POI names.\n\nRename POIs as "
                                          "\"<SubjectID>_<AreaaName>\" or \"<AreaName>_<SubjectID>\" and try again."));
        return false;
    }
    // All files are checked before the first is parsed, so a missing one is reported without a
    // long wait.
    for (const QString& subject : subjects) {
        const auto it = subjectToSSM.find(subject);
        const QString file = it == subjectToSSM.end() ? QString() : it->second;
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            showInfoMessageBox(
                QStringLiteral("ERROR - Can not open SSMFile: \"%1\" for subject \"%2\".").arg(file, subject));
            return false;
        }
    }
    const int N = mesh.nrOfVertices;
    const QString count = QStringLiteral("ERROR: Number of expected vertices does not match with those in current mesh.");
    const SsmMessages messages{count, count,
                               QStringLiteral("ERROR: A referenced vertex not found in mesh - incompatible SSM file?")};
    // mappings holds pointers into this map. That works because std::map does not move its
    // elements on insertion; a container that relocates them would leave the pointers dangling.
    std::map<QString, std::vector<int>> read;   // each subject's SSM, read once
    std::vector<const std::vector<int>*> mappings;
    QString lastFile;
    showBusyCursor();
    try {
        for (int p = 0; p < store->m_NrOfPOIs; ++p) {
            const QString subject = store->getSubjectIDFromPOI(p);
            const auto entry = subjectToSSM.find(subject);
            // The subject of a single patch comes from a different call than the list checked
            // above, so the entry is tested again before it is dereferenced.
            if (entry == subjectToSSM.end()) {
                hideBusyCursor();
                showInfoMessageBox(
                    QStringLiteral("ERROR - Can not open SSMFile: \"\" for subject \"%1\".").arg(subject));
                return false;
            }
            auto it = read.find(subject);
            if (it == read.end()) {
                std::vector<int> entries;
                if (!parseSsmFile(entry->second, N, N, messages, entries)) {
                    hideBusyCursor();
                    return false;
                }
                it = read.emplace(subject, std::move(entries)).first;
            }
            mappings.push_back(&it->second);
            lastFile = entry->second;
        }
        AlignedPatches aligned;
        QString why;
        if (!alignPatchVertices(*store, N, mappings, aligned, why)) {
            hideBusyCursor();
            showWarningMessageBox(why);
            return false;
        }
        // The copy of the last mapping is made before the store changes. If memory runs out here,
        // the handler leaves the patches as they were; the vector moves that follow do not
        // allocate. back() is valid because the store holds at least one patch.
        auto own = std::make_unique<SphereMapping>();
        own->entries = *mappings.back();
        own->fileName = lastFile;
        store->m_VertexOffsets = std::move(aligned.offsets);
        store->m_NrOfVertices = std::move(aligned.counts);
        store->m_Vertices = std::move(aligned.vertices);
        store->m_Modified = true;
        (void)replaceSphereMapping(mesh, std::move(own));   // a mapping the user keeps stays
    } catch (const std::bad_alloc&) {
        hideBusyCursor();
        showWarningMessageBox(QStringLiteral("Insufficient memory!"));
        return false;
    }
    hideBusyCursor();
    return true;
}

QString alignedPOIFileName(const QString& poiFileName, const QString& folder)
{
    if (poiFileName.isEmpty())
        return combinePathAndFileName(folder, QStringLiteral("_ALIGNED.poi"));
    return removeExtension(poiFileName) + QStringLiteral("_ALIGNED.poi");
}
