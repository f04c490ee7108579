#pragma once
// The frame shared by the preprocessing steps: the progress dialog with its
// cancel button, and the safe writing of slice-wise results. A slice-wise step
// writes every slice under a temporary name and puts the files in place only
// after the last slice, so a cancel or failure leaves the old data (also when
// the output prefix is the input prefix) and no partial output.
//
//   StepProgress progress("  Linear Trend Removal...");
//   SliceStepOutput out;
//   if (!out.open(outputLocation, geometry, why)) ...
//   for (int s = 0; s < S; ++s) {
//       if (!progress.unit(s + 1, S)) return false;      // cancelled: out discards
//       ... out.writeSlice(s, images, why) ...
//   }
//   if (!out.commit(why)) ...
//   progress.finish();

#include "preprocessing/stc_files.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class ProgressDialogHandle;

class StepProgress
{
public:
    // Opens the dialog (range 0 .. 100, object name "ProgressDlg") and sets 1.
    explicit StepProgress(const QString& title, bool show = true);
    ~StepProgress(); // sets 100
    StepProgress(const StepProgress&) = delete;
    StepProgress& operator=(const StepProgress&) = delete;

    // Before unit u of count (from 1): sets the integer part of u / count * 99,
    // lets events run; false when the user cancelled.
    [[nodiscard]] bool unit(int u, int count);
    // True when the user asked to stop (dialog or the global stop flag).
    bool cancelled() const;
    void finish();

private:
    std::unique_ptr<ProgressDialogHandle> m_dialog;
};

// The integer part of u / count * 99 in single precision.
int stepProgressValue(int u, int count);

class SliceStepOutput
{
public:
    SliceStepOutput() = default;
    ~SliceStepOutput(); // discards unless committed
    SliceStepOutput(const SliceStepOutput&) = delete;
    SliceStepOutput& operator=(const SliceStepOutput&) = delete;

    // The output location (folder, new prefix, extension, format 1 or 2).
    // False with a reason for another format or a bad prefix; nothing is written.
    [[nodiscard]] bool open(const StcLocation& output, const StcGeometry& geometry, QString& why);
    // Writes the images of slice (from 0) under a temporary name. Slices are
    // written in order.
    [[nodiscard]] bool writeSlice(int slice, const std::int16_t* images, QString& why);
    // Renames the temporaries over the final names; false when a rename fails.
    [[nodiscard]] bool commit(QString& why);
    // Removes every temporary written so far.
    void discard();

    // The final files (format 1: one per slice; format 2: one).
    QStringList finalFileNames() const;

private:
    QString temporaryName(int slice) const;

    StcLocation m_at;
    StcGeometry m_geometry;
    QStringList m_written; // temporaries on disk
    bool m_open = false;
};
