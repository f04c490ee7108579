#pragma once
// Claims on the output names of a preprocessing step that writes a new
// project, so that two runs (in one program or in two, on one machine or on
// several sharing the folder) never both write one output: a claim is a lock
// file beside the name, made exclusively and removed when the claim ends.
// A claim whose program has died is free again: at once on the same machine,
// after kClaimStaleMinutes from another (a living claim is renewed every
// minute while events run). The run that takes it over removes the dead
// run's intermediate files of that name (those tagged with its
// processTemporaryTag()).
// Callers claim first and only then look whether the output exists.
//
//   OutputClaim claim;
//   if (!claim.claim({fmrFile, dataName})) refuse(claim.heldName());
//   ... write, then the claim ends with the object

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLockFile;
class QTimer;

inline constexpr int kClaimStaleMinutes = 10;

// While a step puts its outputs in place one after another (its data files,
// then the header that names them), a record beside them names those that
// did not exist before (foundation/replacement_file.h): a run ended before
// its last output is in place (by the watchdog, a KILL) leaves none of them,
// as the end after a signal and a rerun's take-over of the dead run's claim
// remove what the record names. Outputs lie in the folder of `beside`.
//
//   PlacementRecord placing(fmrPath, {stcPath, fmrPath});   // before the first is placed
//   ... place the data, then the header; the record goes with the object
//   if (failed) placing.removeOutputs();
class PlacementRecord
{
public:
    PlacementRecord(const QString& beside, const QStringList& outputs);
    ~PlacementRecord();
    // The step failed after it placed some: what the record names goes, and the record.
    void removeOutputs();
    PlacementRecord(const PlacementRecord&) = delete;
    PlacementRecord& operator=(const PlacementRecord&) = delete;

private:
    QString m_record;   // empty when nothing was new
};

class OutputClaim
{
public:
    OutputClaim();
    ~OutputClaim();
    OutputClaim(const OutputClaim&) = delete;
    OutputClaim& operator=(const OutputClaim&) = delete;

    // Claims every name (releasing what it held before). False when another
    // run holds one of them: nothing is claimed then and heldName() names it.
    // A folder that takes no claim file claims nothing and passes (the step
    // then fails on its own writes).
    [[nodiscard]] bool claim(const QStringList& names);
    void release();
    const QString& heldName() const { return m_held; }
    // The names claimed, in the order given.
    const QStringList& names() const { return m_names; }

    // The lock file of a name.
    static QString claimFileName(const QString& name);

private:
    void renew();

    std::vector<std::unique_ptr<QLockFile>> m_locks;
    QStringList m_files;
    QStringList m_names;
    std::unique_ptr<QTimer> m_renewal;
    QString m_held;
};
