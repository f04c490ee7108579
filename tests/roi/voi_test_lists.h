#pragma once
// Builds VOI lists for the tests: one VOI appended from its stored triples.

#include "roi/voi_list.h"

inline void addTestVoi(VoiList& l, const QString& name, const std::vector<std::int32_t>& triples)
{
    l.voiFirstVoxel.push_back(l.nrOfVOIs ? l.voiFirstVoxel.back() + l.voiNrOfVoxels.back() : 0);
    l.voiNrOfVoxels.push_back(std::int32_t(triples.size() / 3));
    l.voiVoxels.insert(l.voiVoxels.end(), triples.begin(), triples.end());
    l.voiNames.append(name);
    ++l.nrOfVOIs;
}
