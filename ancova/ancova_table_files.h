#pragma once
// The ANCOVA dialog's text files: the full table (ATD), the design (ADS), the
// condition assignment (CAS) and the dependent values, group numbers and
// covariate values (DPV, GPA, COV). Each is a record, a reader that checks
// every count before it allocates and refuses a short file, and a writer
// that replaces the old file only when the whole new one was written.
// Files are Latin-1 text; keys are padded, names quoted; readers take
// tokens and quoted names in order and never compare keys.
//
//   AtdTable t;  QString why;
//   if (!readAtdFile(path, t, why)) showWarningMessageBox(why);
//   if (!writeAdsFile(path, design, why)) showWarningMessageBox(why);

#include "ancova/atd_file.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

class QTextStream;

// Largest count of subjects, columns, conditions a file may declare.
inline constexpr int kAncovaFileMaxCount = 1000000;

// Tokens, numbers and quoted names of one text file, read in order.
class AncovaTokenReader
{
public:
    // `size`: the stream's length in characters, an upper bound of what is left.
    AncovaTokenReader(QTextStream& stream, qint64 size) : m_stream(stream), m_size(size) {}
    // The next run of non-blank characters; false at the end.
    bool token(QString& out);
    bool token()
    {
        QString ignored;
        return token(ignored);
    }
    // The next token as a whole decimal number; false at the end or for anything else.
    bool integer(int& out);
    // The next token as a real number within single precision's range.
    bool real(double& out);
    // A key token, then a whole number.
    bool keyAndInteger(int& out) { return token() && integer(out); }
    // The text between the next two double quotes.
    bool quoted(QString& out);
    qint64 remaining() const { return m_size + 1; }

private:
    QTextStream& m_stream;
    qint64 m_size = 0;
};

// ---- ATD: the full table (record and writer in ancova/atd_file.h) ----
// Refuses a first token without "FileVersion", a version above 2, counts
// out of range and a file that ends early. Group and covariate cells hold
// the numbers read, as the table shows them.
[[nodiscard]] bool readAtdFile(const QString& path, AtdTable& out, QString& why);
[[nodiscard]] bool readAtdBytes(const QByteArray& bytes, AtdTable& out, QString& why);

// ---- ADS: the design ----
struct AdsFileRecord {
    int version = 1;
    int nrOfWithinFactors = 0;
    int nrOfBetweenFactors = 0;
    int nrOfCovariates = 0;
    std::array<QString, 3> withinFactorNames;
    std::array<QStringList, 3> levelNames;      // the level count is the list's size
    std::array<QString, 2> betweenFactorNames;
    std::array<QStringList, 2> groupNames;
    QStringList covariateNames;
    // The example-data block (never written): present when the file says "YES".
    bool hasExampleData = false;
    QString exampleDataProblem;   // why the block cannot be read; empty when it was
    int exampleSubjects = 0;
    QVector<float> exampleValues;       // subjects x data columns
    QVector<int> exampleGroups;         // subjects x B (truncated)
    QVector<float> exampleCovariates;   // subjects x C
    int exampleConditions = 0;          // without within factor
    QVector<int> exampleWeights;
    QVector<float> exampleInput;        // subjects x conditions
    // Product of the within factors' level counts, 1 without within factor.
    int dataColumns() const;
};
QByteArray adsFileBytes(const AdsFileRecord& d);
[[nodiscard]] bool writeAdsFile(const QString& path, const AdsFileRecord& d, QString& why);
// Refuses more than 3 within factors, more than 1 between factor or more than
// 99 covariates (the messages the dialog shows), level and group counts
// outside 2..99, negative counts and a file that ends early in the design.
[[nodiscard]] bool readAdsFile(const QString& path, AdsFileRecord& out, QString& why);
[[nodiscard]] bool readAdsBytes(const QByteArray& bytes, AdsFileRecord& out, QString& why);

// ---- CAS: the condition assignment ----
struct CasFileRecord {
    int version = 1;
    QStringList conditionNames;
    int nrOfWithinFactors = 0;
    std::array<int, 3> nrOfLevels{};
    QVector<int> assignment;   // per cell, factor 1 fastest; condition index from 0
    int cells() const;
};
QByteArray casFileBytes(const CasFileRecord& c);
[[nodiscard]] bool writeCasFile(const QString& path, const CasFileRecord& c, QString& why);
// Refuses condition numbers outside 1..N, counts out of range and a short file.
[[nodiscard]] bool readCasFile(const QString& path, CasFileRecord& out, QString& why);
[[nodiscard]] bool readCasBytes(const QByteArray& bytes, CasFileRecord& out, QString& why);

// ---- DPV, GPA, COV: one matrix of values per file ----
enum class AncovaValueFileKind { Dependent, Groups, Covariates };
struct AncovaValueFileRecord {
    int rows = 0;
    int columns = 0;
    bool countsRead = false;   // set by the reader once both counts were read
    QVector<double> values;    // rows x columns (whole numbers for GPA)
};
QByteArray valueFileBytes(AncovaValueFileKind kind, const AncovaValueFileRecord& v);
[[nodiscard]] bool writeValueFile(const QString& path, AncovaValueFileKind kind, const AncovaValueFileRecord& v,
                                  QString& why);
// On a refusal after the counts, `out` still holds them (countsRead).
[[nodiscard]] bool readValueFile(const QString& path, AncovaValueFileKind kind, AncovaValueFileRecord& out,
                                 QString& why);
[[nodiscard]] bool readValueBytes(const QByteArray& bytes, AncovaValueFileKind kind, AncovaValueFileRecord& out,
                                  QString& why);

