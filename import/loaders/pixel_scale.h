#pragma once
// The scale of an image's stored values (real value = stored x slope +
// intercept) and the one scale of a series: images stored at another scale
// are put on the series' scale, so a series keeps one meaning per value.
//
//   if (!seriesPixelScale(scalesOfEveryImage, kind, series, why)) refuse(why);
//   const PixelScale own = dicomPixelScale(doc.dicomHeader);
//   if (own != series && !putOnScale(pixels, n, own, series, StoredValues::SignedNegativesToZero, file, why))
//       fail(why);

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

struct dcmhdr;

struct PixelScale {
    double slope = 1.0;
    double intercept = 0.0;
    bool operator==(const PixelScale&) const = default;
};

// A header's scale; a slope of 0 or none that is a number counts as 1, an
// intercept that is no number as 0.
PixelScale dicomPixelScale(const dcmhdr& hdr);
PixelScale pixelScale(double slope, double intercept);

// How a loader keeps its 16-bit values: signed (with the negatives cleared,
// as the DICOM loader clears them), or unsigned as a mosaic's samples.
enum class StoredValues { Signed, SignedNegativesToZero, Unsigned };

// The one scale of a series whose images are stored at `scales` (the first
// image's first; repeats count once): the first image's where every image's
// values lie on its steps (and, for values that are never negative, not below
// its zero); else the coarsest steps every image's values lie on, with the
// zero at the lowest intercept (the first image's for signed values), so no
// value is rounded or clipped. False, with a message naming the slopes and
// intercepts, when no such scale exists.
[[nodiscard]] bool seriesPixelScale(const std::vector<PixelScale>& scales, StoredValues kind, PixelScale& series,
                                    QString& why);

// Each stored value v becomes round((v x from.slope + from.intercept -
// to.intercept) / to.slope), a negative one 0 for SignedNegativesToZero.
// False (with the reason, naming `file`) when a result does not fit the
// values' kind; the values are then partly changed.
[[nodiscard]] bool putOnScale(std::uint16_t* values, size_t count, const PixelScale& from, const PixelScale& to,
                              StoredValues kind, const QString& file, QString& why);
