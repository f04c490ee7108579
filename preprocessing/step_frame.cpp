/*
 * Drives a progress dialog for a slice-wise computation and stages its output files until the
 * whole result exists. A step calls unit() before each slice and stops when it returns false. On
 * the output side, open() fixes location and geometry, writeSlice() fills temporaries and records
 * their names, and commit() renames them to the final names. That list of names is the shared
 * state: discard(), also run by the destructor, deletes whatever it still holds.
 */
#include "preprocessing/step_frame.h"
#include "foundation/safe_write.h"

#include "foundation/feedback.h"
#include "foundation/process_temporary_tag.h"

#include <QFile>

#include <cstdio>

// The last unit gives 99, so 100 is left to finish(). Unit 50 of 100 gives 49.5, cut to 49; a
// count of zero or less gives 99 without dividing.
int stepProgressValue(int u, int count)
{
    if (count <= 0)
        return 99;
    return int(float(u) / float(count) * 99.0f);
}

StepProgress::StepProgress(const QString& title, bool show)
{
    if (!show)
        return;
    m_dialog = newProgressDialog(title, QStringLiteral(" Abort computation "), 100, nullptr,
                                 QStringLiteral("ProgressDlg"), true);
    processPendingEvents();
    if (m_dialog)
        m_dialog->setValue(1);
    processPendingEvents();
}

StepProgress::~StepProgress()
{
    finish();
}

bool StepProgress::unit(int u, int count)
{
    if (m_dialog)
        m_dialog->setValue(stepProgressValue(u, count));
    // Events run before the cancel test, so a click on the abort button already waiting is seen by
    // this call.
    processPendingEvents();
    return !cancelled();
}

bool StepProgress::cancelled() const
{
    return g_StopComputations != 0 || (m_dialog && m_dialog->wasCanceled());
}

void StepProgress::finish()
{
    if (m_dialog && m_dialog->value() != 100)
        m_dialog->setValue(100);
}

namespace {

} // namespace

SliceStepOutput::~SliceStepOutput()
{
    discard();
}

bool SliceStepOutput::open(const StcLocation& output, const StcGeometry& geometry, QString& why)
{
    // Closes any earlier output first, so a refused open() leaves writeSlice() and commit()
    // refusing too.
    discard();
    if (output.format != 1 && output.format != 2) {
        why = QStringLiteral("ERROR - data format not supported for saving slice time corrected FMR project");
        return false;
    }
    if (!checkStcPrefix(output.prefix, why) || !checkStcGeometry(geometry, why))
        return false;
    m_at = output;
    m_geometry = geometry;
    m_open = true;
    return true;
}

QString SliceStepOutput::temporaryName(int slice) const
{
    // The program's own name beside the final one: another program writing
    // the same output at once keeps its own temporaries.
    return taggedTemporaryName(m_at.format == 1 ? stcSliceFileName(m_at, slice) : stcDataFileName(m_at));
}

bool SliceStepOutput::writeSlice(int slice, const std::int16_t* images, QString& why)
{
    if (!m_open) {
        why = QStringLiteral("no output is open");
        return false;
    }
    const QString name = temporaryName(slice);
    if (m_at.format == 1) {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            why = QStringLiteral("can not open \"%1\" for writing: %2").arg(name, file.errorString());
            return false;
        }
        // Recorded before the samples go out, so discard() also removes a half-written file. A
        // slice written twice keeps one entry, which the count in commit() relies on.
        if (!m_written.contains(name))
            m_written << name;
        const std::int16_t header[2] = {std::int16_t(m_geometry.rows), std::int16_t(m_geometry.columns)};
        // Computed in 64 bits: 64 x 64 pixels and 200 volumes give 1638400 bytes.
        const qint64 bytes = m_geometry.imageSamples() * m_geometry.volumes * qint64(sizeof(std::int16_t));
        // Samples are little-endian in the file, as in memory on the supported machines.
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
        // The flush brings buffered write errors out here, while they can still be returned.
        if (file.write(reinterpret_cast<const char*>(header), sizeof header) != qint64(sizeof header) ||
            file.write(reinterpret_cast<const char*>(images), bytes) != bytes || !file.flush()) {
            why = QStringLiteral("can not write \"%1\": %2").arg(name, file.errorString());
            return false;
        }
        return true;
    }
    if (!m_written.contains(name))
        m_written << name;
    return appendStcFormat2Slice(name, m_geometry, slice, images, why);
}

bool SliceStepOutput::commit(QString& why)
{
    if (!m_open) {
        why = QStringLiteral("no output is open");
        return false;
    }
    const QStringList finals = finalFileNames();
    if (m_written.size() != finals.size()) {
        why = QStringLiteral("not every slice was written");
        return false;
    }
    // Names are paired by position, so slices must have been written in the order of the final
    // names.
    for (int i = 0; i < finals.size(); ++i) {
        if (!renameOverSafely(m_written[i], finals[i], why))
            return false; // the rest stay temporaries and are discarded
        // An emptied entry keeps its position but tells discard() that this temporary is gone.
        m_written[i].clear();
    }
    m_written.clear();
    m_open = false;
    return true;
}

void SliceStepOutput::discard()
{
    for (const QString& name : std::as_const(m_written))
        if (!name.isEmpty())
            QFile::remove(name);
    m_written.clear();
    m_open = false;
}

QStringList SliceStepOutput::finalFileNames() const
{
    return stcFileNames(m_at, m_geometry.slices);
}
