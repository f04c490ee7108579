#pragma once
// Pieces the scanner loaders share among their source files.

#include "import/loaders/scanner_image.h"

#include <QByteArray>

// IMA header values of the first (stage 1) or last (stage 2) slice; the
// pixel sizes divide by the size the geometry holds (previous load or tile).
void applyImaHeaderGeometry(const QByteArray& header, bool bigEndian, int stage, ScanGeometry& geometry);

// Decodes pixel i of a mosaic's pixel stream: 16-bit (two bytes, in the
// given order), 8-bit (one byte) or 12-bit (six bytes hold four values).
// bytesNeeded gives the stream bytes pixels 0 .. count-1 take.
qint64 mosaicStreamBytes(qint64 count, int bits);
std::uint16_t mosaicSample(const unsigned char* stream, qint64 i, int bits, bool bigEndian);
