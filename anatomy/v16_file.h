#pragma once

// The V16 file of a 16-bit anatomical volume: three little-endian int16
// dimensions, then the unsigned 16-bit values, x fastest, then y, then z.
//
//   QString why;
//   if (!writeV16File(path, data.data(), 256, 256, 256, why)) showWarningMessageBox(why);

#include <QString>

#include <cstdint>

[[nodiscard]] bool writeV16File(const QString& path, const std::uint16_t* data, int dimX, int dimY, int dimZ,
                                QString& why);
