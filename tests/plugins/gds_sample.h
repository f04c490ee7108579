/*
 * Keeps a control file as text fragments, so a test can replace one of them, with a good or a
 * malformed value, and get the others unchanged from text(). The fragments are strings and
 * independent of one another: changing a count does not change the blocks it counts, which lets a
 * test make the two disagree.
 */
#pragma once
// A control file of the group data simulator, with the pieces tests change.
#include <string>

struct GdsSample {
    std::string version = "1";
    std::string within = "2", between = "1";
    std::string experiment = "\"Faces Houses\"";
    // Pieces of several lines bring their own line ends, so a replacement must end with a newline
    // or it runs into the next keyword. The twelve effects agree with the level counts here, 2 * 3
    // * 2.
    std::string factors = "WithinFactor: \"Category\"\nNrOfLevels: 2\n"
                          "Level: 200 0 0 \"Faces\"\nLevel: 100 200 0 \"Houses\"\n"
                          "WithinFactor: \"Task\"\nNrOfLevels: 3\n"
                          "Level: 100 0 0 \"Passive\"\nLevel: 0 0 100 \"Memory\"\nLevel: 0 100 200 \"Attention\"\n"
                          "BetweenFactor: \"Group\"\nNrOfLevels: 2\n"
                          "Level: 0 0 0 \"Patients\"\nLevel: 0 0 0 \"Controls\"\n";
    std::string balanced = "Yes";
    std::string rest = "RestPeriods: Yes\nRestDuration: 8\n";
    std::string subjects = "3";
    std::string trial = "10", repetitions = "1", before = "5", after = "5";
    std::string box = "ZRange: 120 150\nXRange: 110 140\nYRange: 100 130\nResolution: 3\nTR: 2000\n";
    std::string mean = "200";
    std::string noise = "SDSubjectLevel: 10\nSDSpatial: 5.0\nSDTemporal: 1.5\n";
    std::string regions = "NrOfRegions: 1\nCentre: -7 3 13\nRadius: 1\nJitter: 0\n";
    std::string effects = "Effects: 1 2 3 4 5 6 7 8 9 10 11 12\n";

    std::string text() const
    {
        return "FileVersion: " + version + "\nNrOfWithinFactors: " + within + "\nNrOfBetweenFactors: " + between +
               "\nUnused: 0\nExperimentName: " + experiment + "\n" + factors + "BalancedDesign: " + balanced + "\n" +
               rest + "SubjectsPerGroup: " + subjects + "\nUnused: 0\nTrialDuration: " + trial +
               "\nRepetitions: " + repetitions + "\nVolumesBefore: " + before + "\nVolumesAfter: " + after + "\n" +
               box + "MeanSignal: " + mean + "\n" + noise + regions + "Unused: No\nSDSubjectEffect: 0.5\nUnused: No\n" +
               effects;
    }
};
