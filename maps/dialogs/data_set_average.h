#pragma once
// Voxel-wise averages of anatomical volumes (VMR) and of volume time
// courses (VTC) of equal dimensions: each value becomes floor(sum / k + 0.5),
// the quotient in single precision. All inputs are checked before anything
// is written; a file that cannot be read stops the averaging with the
// reader's reason, and the output is replaced only by a whole result.
//
//   QString why;
//   if (!averageVtcFileList({"/d/run1.vtc", "/d/run2.vtc"}, "/d/Average.vtc", why)) report(why);

#include <QString>
#include <QStringList>

// The sums run on `threads` workers; the result is the same for every count.
// The VMR result is written in the bare form (dimensions and voxels).
[[nodiscard]] bool averageVmrFileList(const QStringList& files, const QString& outFile, QString& why,
                                      int threads = 1);
// The VTC result takes the first file's header with the source project "Averaged".
[[nodiscard]] bool averageVtcFileList(const QStringList& files, const QString& outFile, QString& why,
                                      int threads = 1);
