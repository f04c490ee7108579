/*
 * Keeps the flat VOI storage coherent and translates its coordinates and names. Each VOI is a
 * start and a count, both in voxels, into one vector of integer triples; voxel readers go through
 * validVoi first and then convert only if the list is stored in the other system. Names carry a
 * subject and a VOI part around an underscore, and the subject tables built from them let a VOI be
 * found by VTC file name. Those tables are a snapshot, to be rebuilt after names change.
 */
#include "roi/voi_list.h"

#include "foundation/path_helpers.h"

void VoiList::resetColours()
{
    overlayColorsR.fill(255);
    overlayColorsG.fill(255);
    overlayColorsB.fill(255);
    static constexpr std::uint8_t kFirst[6][3] = {{138, 169, 217}, {169, 214, 115}, {245, 219, 158},
                                                  {237, 120, 255}, {51, 153, 51},   {153, 51, 51}};
    for (int i = 0; i < 6; ++i) {
        overlayColorsR[size_t(i)] = kFirst[i][0];
        overlayColorsG[size_t(i)] = kFirst[i][1];
        overlayColorsB[size_t(i)] = kFirst[i][2];
    }
    overlayColorsR[255] = overlayColorsG[255] = overlayColorsB[255] = 0;
}

int VoiList::getVOIIndexFromVOIName(const QString& name) const
{
    return static_cast<int>(voiNames.indexOf(name));
}

// Start and count are in voxels, the vector in integers, hence the factor 3: start 10 with 5
// voxels needs 45 integers. The sum is done in 64 bits so that large values can not wrap. A VOI of
// no voxels is valid.
bool VoiList::validVoi(int i) const
{
    if (i < 0 || i >= nrOfVOIs || size_t(i) >= voiNrOfVoxels.size() || size_t(i) >= voiFirstVoxel.size())
        return false;
    const qint64 n = voiNrOfVoxels[size_t(i)], f = voiFirstVoxel[size_t(i)];
    return n >= 0 && f >= 0 && (f + n) * 3 <= qint64(voiVoxels.size());
}

// Vectors and their counts must be emptied together, or consistent() fails. The file name and the
// modified mark stay as they are.
void VoiList::clearVois()
{
    voiNames.clear();
    voiVTCFiles.clear();
    nrOfVOIs = 0;
    nrOfVOIVTCs = 0;
    voiNrOfVoxels.clear();
    voiFirstVoxel.clear();
    voiVoxels.clear();
    voiCombinationIndices.clear();
    voiSubjects.clear();
    voiPureNames.clear();
    nrOfVOISubjects = 0;
    nrOfPureVOIs = 0;
}

// Stricter than validVoi: VOIs must follow each other without gaps or overlap. Counts 4 and 6 need
// starts 0 and 4 and exactly 30 integers.
bool VoiList::consistent() const
{
    if (nrOfVOIs < 0 || voiNames.size() != nrOfVOIs || voiNrOfVoxels.size() != size_t(nrOfVOIs) ||
        voiFirstVoxel.size() != size_t(nrOfVOIs) || voiVTCFiles.size() != nrOfVOIVTCs)
        return false;
    qint64 next = 0;
    for (int i = 0; i < nrOfVOIs; ++i) {
        if (voiFirstVoxel[size_t(i)] != next || voiNrOfVoxels[size_t(i)] < 0)
            return false;
        next += voiNrOfVoxels[size_t(i)];
    }
    return qint64(voiVoxels.size()) == next * 3;
}

// ---- Coordinates ----

VoiVoxel internalToTalairach(const VoiVoxel& v, const AcPoint& ac, bool radiological)
{
    // With the AC at (128, 128, 128) and radiological order, internal (100, 120, 90) becomes
    // Talairach (38, 28, 8); in the other order X is -38.
    return {radiological ? ac.z - v.z : v.z - ac.z, ac.x - v.x, ac.y - v.y};
}

VoiVoxel talairachToInternal(const VoiVoxel& t, const AcPoint& ac, bool radiological)
{
    // Exact inverse of internalToTalairach, provided the AC point and the convention are the same
    // in both calls.
    return {ac.x - t.y, ac.y - t.z, radiological ? ac.z - t.x : ac.z + t.x};
}

VoiVoxel talairachToGrid(const VoiVoxel& t)
{
    // Same as talairachToInternal with the AC at 128 on each axis and radiological order. Nothing
    // is clamped: Y = -128 gives column 256, so callers check onWorkGrid before indexing.
    return {128 - t.y, 128 - t.z, 128 - t.x};
}

VoiVoxel gridToTalairach(const VoiVoxel& g)
{
    return {128 - g.z, 128 - g.x, 128 - g.y};
}

std::vector<VoiVoxel> voiStoredVoxels(const VoiList& list, int i)
{
    std::vector<VoiVoxel> out;
    if (!list.validVoi(i))
        return out;
    const size_t n = size_t(list.voiNrOfVoxels[size_t(i)]);
    // The pointer is formed only after validVoi has shown that all n triples lie inside the
    // vector.
    const int* c = list.voiVoxels.data() + size_t(list.voiFirstVoxel[size_t(i)]) * 3;
    out.resize(n);
    for (size_t k = 0; k < n; ++k, c += 3)
        out[k] = {c[0], c[1], c[2]};
    return out;
}

std::vector<VoiVoxel> voiInternalVoxels(const VoiList& list, int i, const AcPoint& ac, bool radiological)
{
    std::vector<VoiVoxel> out = voiStoredVoxels(list, i);
    if (list.voiCoordsTAL)
        for (VoiVoxel& v : out)
            v = talairachToInternal(v, ac, radiological);
    return out;
}

std::vector<VoiVoxel> voiTalairachVoxels(const VoiList& list, int i, const AcPoint& ac, bool radiological)
{
    std::vector<VoiVoxel> out = voiStoredVoxels(list, i);
    if (!list.voiCoordsTAL)
        for (VoiVoxel& v : out)
            v = internalToTalairach(v, ac, radiological);
    return out;
}

VoiVoxel voiGridCell(const VoiList& list, const int* c)
{
    const VoiVoxel v{c[0], c[1], c[2]};
    return list.voiCoordsTAL ? talairachToGrid(v) : v;
}

// ---- Names and subjects ----

bool splitVoiName(const QString& name, bool voiThenSubject, QString& subject, QString& pureName)
{
    // The cut lets the VOI part hold underscores but not the subject: "FFA_left_S01" splits into
    // FFA_left and S01, and "S01_FFA_left" in the other order gives the same parts. Without an
    // underscore the outputs stay untouched.
    const qsizetype cut = voiThenSubject ? name.lastIndexOf(QLatin1Char('_')) : name.indexOf(QLatin1Char('_'));
    if (cut < 0)
        return false;
    const QString before = name.left(cut), after = name.mid(cut + 1);
    subject = voiThenSubject ? after : before;
    pureName = voiThenSubject ? before : after;
    return true;
}

QString joinVoiName(const QString& subject, const QString& pureName, bool voiThenSubject)
{
    return voiThenSubject ? pureName + QLatin1Char('_') + subject : subject + QLatin1Char('_') + pureName;
}

// The old tables are cleared first and the new ones collected in locals, so a false result leaves
// them empty, not stale or half filled. Entries keep the order of first appearance. That each
// subject has each VOI is not checked here.
bool createVOIsSubjectsRepresentation(VoiList& list)
{
    list.voiSubjects.clear();
    list.voiPureNames.clear();
    list.nrOfVOISubjects = 0;
    list.nrOfPureVOIs = 0;
    if (list.nrOfVOIs < 2)
        return false;
    QStringList subjects, pure;
    for (const QString& name : list.voiNames) {
        QString s, p;
        if (!splitVoiName(name, list.voiNamingVOISubj, s, p))
            return false;
        if (!subjects.contains(s))
            subjects.append(s);
        if (!pure.contains(p))
            pure.append(p);
    }
    list.voiSubjects = subjects;
    list.voiPureNames = pure;
    list.nrOfVOISubjects = int(subjects.size());
    list.nrOfPureVOIs = int(pure.size());
    return true;
}

QString getSubjectIDFromVTCFileName(const QString& vtcFile)
{
    return getPartUntilUnderscore(getFileNameFromFullFileName(vtcFile));
}

int getVOIIndexFromPureVOIIndexAndVTCFileName(const VoiList& list, int pureIndex, const QString& vtcFile)
{
    const QString subject = getSubjectIDFromVTCFileName(vtcFile);
    // Needs the tables of createVOIsSubjectsRepresentation; before that each index is out of
    // range. For "S01_run1.vtc" and pure name FFA the name looked up is "FFA_S01" when the VOI
    // part comes first.
    if (subject.isEmpty() || pureIndex < 0 || pureIndex >= list.voiPureNames.size())
        return -1;
    return list.getVOIIndexFromVOIName(joinVoiName(subject, list.voiPureNames[pureIndex], list.voiNamingVOISubj));
}
