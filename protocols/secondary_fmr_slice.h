#pragma once

// One slice of another functional run, kept by the region extraction so that
// the next pixels on that slice of that file are not read again.

#include <QString>

#include <cstdint>
#include <vector>

struct SecondaryFmrSlice {
    std::vector<std::int16_t> images;   // volumes x R x C, the run's order
    int loadedSlice = -1;               // from 1; -1 for none
    QString loadedFile;                 // full name of the run read
    void clear()
    {
        images.clear();
        loadedSlice = -1;
        loadedFile.clear();
    }
};
