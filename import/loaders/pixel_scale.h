#pragma once
// The scale of an image's stored values (real value = stored x slope +
// intercept) and the one scale of a series: images stored at another scale
// are put on the series' scale, so a series keeps one meaning per value.
//
//   const PixelScale own = dicomPixelScale(doc.dicomHeader);
//   if (own != series && !putOnScale(pixels, n, own, series, true, why)) fail(why);

#include <QString>

#include <cstddef>
#include <cstdint>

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

// Each stored value v (signed 16-bit) becomes round((v x from.slope +
// from.intercept - to.intercept) / to.slope). With negativesToZero a
// negative result becomes 0, as the DICOM loader clears negatives. False
// (with the reason, naming `file`) when a result does not fit a signed
// 16-bit value; the values are then partly changed.
[[nodiscard]] bool putOnScale(std::uint16_t* values, size_t count, const PixelScale& from, const PixelScale& to,
                              bool negativesToZero, const QString& file, QString& why);
