#include "import/loaders/pixel_scale.h"

#include "import/headers/dicom_header.h"

#include <cmath>

PixelScale pixelScale(double slope, double intercept)
{
    PixelScale s;
    s.slope = std::isfinite(slope) && slope != 0.0 ? slope : 1.0;
    s.intercept = std::isfinite(intercept) ? intercept : 0.0;
    return s;
}

PixelScale dicomPixelScale(const dcmhdr& hdr)
{
    return pixelScale(hdr.RescaleSlope, hdr.RescaleIntercept);
}

bool putOnScale(std::uint16_t* values, size_t count, const PixelScale& from, const PixelScale& to,
                StoredValues kind, const QString& file, QString& why)
{
    const double gain = from.slope / to.slope;
    const double offset = (from.intercept - to.intercept) / to.slope;
    const bool unsignedValues = kind == StoredValues::Unsigned;
    const double low = unsignedValues ? 0.0 : -32768.0, high = unsignedValues ? 65535.0 : 32767.0;
    for (size_t i = 0; i < count; ++i) {
        const double stored = unsignedValues ? double(values[i]) : double(std::int16_t(values[i]));
        double v = std::floor(stored * gain + offset + 0.5);
        if (kind == StoredValues::SignedNegativesToZero && v < 0.0)
            v = 0.0;
        if (!(v >= low && v <= high)) {
            why = QStringLiteral("ERROR: The images of this series are stored at different rescale slopes and "
                                 "intercepts, and the values of \"%1\" (slope %2, intercept %3) do not fit the "
                                 "16-bit values of the series' scale (slope %4, intercept %5)!")
                      .arg(file)
                      .arg(from.slope, 0, 'g', 6)
                      .arg(from.intercept, 0, 'g', 6)
                      .arg(to.slope, 0, 'g', 6)
                      .arg(to.intercept, 0, 'g', 6);
            return false;
        }
        values[i] = unsignedValues ? std::uint16_t(v) : std::uint16_t(std::int16_t(v));
    }
    return true;
}
