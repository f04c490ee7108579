#pragma once
// A copy of a DICOM file given an identity of its own, for files whose
// pixels are no longer their source's: a new SOP instance UID (also in the
// file meta group), a new series instance UID, number and description and
// the image type DERIVED\SECONDARY (further values kept). Every other element stays byte
// for byte; group lengths follow the new values.
//
//   const QByteArray series = newDicomUid();   // one per exported series
//   QByteArray out;
//   QString why;
//   if (!giveDerivedIdentity(copy, series, newDicomUid(), out, why)) fail(why);

#include <QByteArray>
#include <QString>

// "2.25." followed by a random 128-bit number in decimal (a UUID-derived UID).
QByteArray newDicomUid();

// The range of pixel values a derived image holds.
struct DerivedPixelRange {
    int low = 0;
    int high = 0;
};

// False, with the reason, when the elements before the pixel data can not
// be walked (a length past the end of the file, unended sequences). The
// series gets a number of its own (the source's + 1000) and a description
// saying it is derived. With `pixels`, the rescale (slope 1, intercept 0)
// and the window (over the range) are those of the new pixels.
[[nodiscard]] bool giveDerivedIdentity(const QByteArray& file, const QByteArray& seriesUid,
                                       const QByteArray& instanceUid, QByteArray& out, QString& why,
                                       const DerivedPixelRange* pixels = nullptr);
