#pragma once
// The list files of cortex-based alignment: GAL (group alignment list, one
// quoted curvature SMP path per line) and CAL / SAL (curvature or shape
// averaging lists, two quoted paths per line: an SMP or folded sphere SRF,
// and the SSM file of that subject). Paths are Latin-1.
//
//   FileVersion: 1
//
//   NrOfEntries: 2
//   "/data/s1 lh/S1_SPH_CURVATURE.smp" "/data/s1 lh/S1.ssm"
//   ...
//
//   AlignmentList list;
//   QString why;
//   if (!readAlignmentListFile(path, true, list, why)) showWarningMessageBox(why);

#include <QString>
#include <QStringList>

struct AlignmentList
{
    QStringList first;   // GAL: the entries; CAL / SAL: the first path of each pair
    QStringList second;  // CAL / SAL: the SSM file of each pair; empty for GAL
};

enum class AlignmentListKind { Group, Curvature, Shape };

// "gal", "cal" or "sal".
QString alignmentListExtension(AlignmentListKind kind);
// The file's text; pairs (CAL / SAL) when `pairs`.
QString alignmentListText(const AlignmentList& list, bool pairs);

// Reads a list with one (GAL) or two (pairs) quoted paths per entry. A file
// that can not be read, has a bad count or fewer entries than its count is
// refused with the reason; `list` is then unchanged.
bool readAlignmentListFile(const QString& fileName, bool pairs, AlignmentList& list, QString& why);
// Writes the list safely (the old file kept on failure); false with the
// reason, also for a path holding a double quote, which the format can not
// carry, or pairs of unequal length.
bool writeAlignmentListFile(const QString& fileName, const AlignmentList& list, bool pairs, QString& why);
