#pragma once

// The control file of the group data simulator (".gds") and the design model
// it describes. A pure reader without Qt: the plug-in, the tests and the fuzz
// program use it alike.
//
//   GdsDesign d; std::string why;
//   if (!readGdsFile("study.gds", d, why)) znMessageBox(why.c_str());
//   int nVols = d.nrOfVolumes();
//
// The file is a sequence of entries separated by white space; each starts
// with one label word (skipped unread) followed by its values: integers,
// floats, answers (yes when the word starts with "Y") and quoted names.

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct GdsLevel {
    std::string name; // at most 99 characters
    int red = 0, green = 0, blue = 0;
};

struct GdsFactor {
    std::string name; // at most 199 characters
    std::vector<GdsLevel> levels; // 1 to 20
};

struct GdsRegion {
    std::array<int, 3> centre{}; // relative to the middle (128) of the anatomical volume
    int radius = 0;              // time-course voxels
    int jitter = 0;              // standard deviation of the centre's shift per subject
};

struct GdsDesign {
    static constexpr int kMaxWithinFactors = 3;
    static constexpr int kMaxBetweenFactors = 1;
    static constexpr int kMaxLevels = 20;
    static constexpr int kMaxRegions = 20;
    static constexpr int kMaxCells = 100;
    static constexpr int kMaxTrials = 100;
    static constexpr int kMaxVolumes = 100000;

    int version = 1;
    std::vector<GdsFactor> within;  // 0 to 3
    std::vector<GdsFactor> between; // 0 or 1
    std::string experiment;         // at most 299 characters; names every output file
    bool balanced = true;
    bool restPeriods = false;
    int restDuration = 0; // volumes; 0 without rest periods
    int subjectsPerGroup = 0;
    int trialDuration = 0; // volumes
    int repetitions = 0;   // of each within cell per subject
    int volumesBefore = 0, volumesAfter = 0;
    int zStart = 0, zEnd = 0, xStart = 0, xEnd = 0, yStart = 0, yEnd = 0; // anatomical voxels
    int resolution = 3;
    int tr = 2000; // ms
    int meanLevel = 0;
    float sdSubjectLevel = 0, sdSpatialNoise = 0, sdTemporalNoise = 0;
    std::vector<GdsRegion> regions;
    float sdSubjectEffect = 0;
    // Mean effects: region after region, between cell after between cell,
    // within cells in cell order inside each.
    std::vector<float> effects;

    // Within cells: the product of the within factors' level counts (1 without any).
    int withinCells() const;
    // Between cells (groups): the between factor's level count, 1 without one.
    int betweenCells() const;
    int trialsPerSubject() const { return withinCells() * repetitions; }
    int nrOfVolumes() const;
    int nrOfSubjects() const { return betweenCells() * subjectsPerGroup; }
    float effect(int region, int betweenCell, int withinCell) const;
};

// Reads `text` into `design`. False with the message for the user; the four
// refusals of the format use their fixed texts, a malformed or short file
// names the entry that could not be read.
bool parseGds(std::string_view text, GdsDesign& design, std::string& message);
// Far above a design of a hundred cells and regions.
inline constexpr long long kMaxGdsFileSize = 16LL << 20;
// The same on a file; a file that can not be read, is no regular file or is
// larger than kMaxGdsFileSize is refused with a message.
bool readGdsFile(const char* path, GdsDesign& design, std::string& message);
