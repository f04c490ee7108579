#pragma once
// Shared pieces of the fuzz programs. Each program feeds libFuzzer's bytes to
// one family of readers and checks what must hold for any input: the reader
// reads the file or refuses it with a reason (or a message through the
// recording feedback sink), no single allocation is larger than the input's
// size can justify, and the sanitizers see no fault, leak or hang.
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
//   {
//       FuzzInput input(data, size, ".msk");
//       MskFileRecord mask; QString why;
//       input.requireReason(readMskFile(input.path(), mask, why), why, "readMskFile");
//       return 0;
//   }

#include "foundation/recording_feedback.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>

class FuzzInput
{
public:
    // Writes the bytes to a file with the given suffix in the program's own
    // temporary folder, clears the recorded feedback and starts watching
    // allocations: none may exceed `fixedAllowance` plus 64 bytes per input byte.
    FuzzInput(const std::uint8_t* data, std::size_t size, const char* suffix,
              std::size_t fixedAllowance = kDefaultFixedAllowance);
    // Stops watching; an allocation above the allowance aborts at once.
    ~FuzzInput();
    FuzzInput(const FuzzInput&) = delete;
    FuzzInput& operator=(const FuzzInput&) = delete;

    const QString& path() const { return m_path; }
    const QByteArray& bytes() const { return m_bytes; }
    RecordingFeedback& feedback();
    // A second file name in the same folder, for writing what was read and reading it again.
    QString scratchPath(const char* suffix) const;
    // A project of several files in one input: the parts between separator
    // lines (kProjectSeparator) are written, in order, under the given names
    // into a fresh folder, which is returned. Beside them lie what a mutated
    // linked name may reach: a pipe, links to /dev/zero and a folder, each
    // under the names of kHostileEntries.
    QString writeProject(const QStringList& names) const;

    // A refusal must say why.
    void requireReason(bool ok, const QString& why, const char* what) const;
    // Starts a new operation: requireMessage looks only at messages shown after this.
    void beginOperation();
    // A refusal must have shown a message since beginOperation.
    void requireMessage(bool ok, const char* what) const;
    // Aborts with `what` when the condition fails.
    void require(bool condition, const char* what) const;

    // Room for the stream buffers, strings and small tables every reader needs.
    static constexpr std::size_t kDefaultFixedAllowance = std::size_t(1) << 20;

private:
    QString m_path;
    QByteArray m_bytes;
    std::size_t m_messagesBefore = 0;
};

// Inputs and targets no reader or writer may take as files, made once per
// program in its temporary folder with the given suffix. checkHostileInputs
// gives `read` (true when it took the file) a sparse file of 6 GB (it costs
// no disk) and a pipe nobody writes to: each must be refused at once with a
// reason, without reading the file into memory. checkHostileTargets gives
// `write` a pipe nobody reads, a link to it and a folder: each must be
// refused at once with a reason (a write in place into the pipe fails too),
// and none may be replaced. Each runs once per suffix and program, inside an
// input's allocation watch.
using HostileReader = std::function<bool(const QString& path, QString& why)>;
void checkHostileInputs(const char* suffix, const HostileReader& read);
void checkHostileTargets(const char* suffix, const HostileReader& write);

// A time bound a reader slower than linear exceeds. For each of the first
// inputs of a program (its seeds come first), once per suffix: the input with
// a run of kStretchBlanks blanks put before its first double quote, before
// its first digit and in its middle is given to `read`, which must be done
// within kStretchSeconds (a linear reader takes milliseconds).
inline constexpr int kStretchBlanks = 200000;
inline constexpr int kStretchSeconds = 3;
inline constexpr int kStretchedInputs = 8;
void checkStretchedInput(const FuzzInput& input, const char* suffix, const std::function<void(const QString& path)>& read);

// Separates the files of a project input.
inline constexpr char kProjectSeparator[] = "\n==cxzn-file==\n";
// Entries of every project folder that are no regular files: pipes
// ("pipe.*"), links to /dev/zero ("zero.*") and folders ("folder.*").
inline constexpr const char* kHostileEntries[] = {"pipe.prt", "pipe.vtc", "zero.amr", "zero.stc", "zero.prt",
                                                 "folder.stc", "folder.amr"};

// Prints the reason and aborts, so libFuzzer keeps the input as a finding.
[[noreturn]] void fuzzFinding(const char* what, const QString& detail = QString());
