#pragma once
// The single-study design files: SDM design matrices (version 1), RTC
// reference time courses (version 2 written, 1 and 2 read) and CTR
// contrasts (version 1). Each reader parses the whole file into a record
// and refuses it with a reason when a count, a name or a value is missing or
// malformed; each text function gives the bytes the writer stores.
//
//   SdmRecord sdm; QString why;
//   if (!readSdmFile(path, sdm, why)) showWarningMessageBox(why);

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

struct SdmRecord {
    int version = 1;
    int nrOfPredictors = 0;
    int nrOfDataPoints = 0;
    bool includesConstant = false;
    int firstConfoundPredictor = 1;                 // 1-based, as in the file
    std::vector<std::array<int, 3>> colors;         // red, green, blue per predictor
    QStringList names;
    std::vector<float> values;                      // predictor p, time point t at p x nrOfDataPoints + t
};

// headerOnly: the five header pairs alone.
[[nodiscard]] bool readSdmFile(const QString& path, SdmRecord& out, QString& why, bool headerOnly = false);
QByteArray sdmText(const SdmRecord& sdm);
// Writes sdmText safely; refuses a name the reader could not read back (one
// holding a double quote).
[[nodiscard]] bool writeSdmFile(const QString& path, const SdmRecord& sdm, QString& why);

struct RtcRecord {
    int version = 2;
    QString type;                 // "DesignMatrix" or "CorrelationReference"; empty in version 1
    int count = 0;                // the file's predictor or RTC count
    int nrOfDataPoints = 0;
    QStringList names;            // version 2: the names of the file
    std::vector<std::vector<float>> courses;   // the time courses read, nrOfDataPoints values each
};

// headerOnly: version, type, count and number of data points alone.
[[nodiscard]] bool readRtcFile(const QString& path, RtcRecord& out, QString& why, bool headerOnly = false);
// Version 2: design matrix form (all courses with their names) or, with
// correlationReference, the first course alone.
QByteArray rtcText(const QStringList& names, const std::vector<std::vector<float>>& courses, int nrOfDataPoints,
                   bool correlationReference);

struct CtrRecord {
    int nrOfContrasts = 0;
    int nrOfValues = 0;
    QStringList names;
    std::vector<int> weights;   // contrast c, predictor p at c x nrOfValues + p
};

[[nodiscard]] bool readCtrFile(const QString& path, CtrRecord& out, QString& why);
QByteArray ctrText(const CtrRecord& ctr);

// Messages of the readers.
inline const char* const kRtcUnknownFormat = "ERROR: Can not read file - Unknown file format!";
inline const char* const kRtcShortFile = "ERROR: The RTC file ends before its last value.";
// %1: the token that is no finite number ("nan", "1,5", ...).
inline const char* const kRtcUnreadableValue = "ERROR: The RTC file holds a value that is no number: \"%1\".";
