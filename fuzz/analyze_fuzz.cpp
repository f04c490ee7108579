// ANALYZE headers: the 348-byte header in either byte order, the image size it
// promises, its header page, the check of the image file beside it, and the
// pair's placement (its NIfTI forms, its orient field); the same bytes as an
// orientation file (MATLAB level 4 or 5, compressed or not).

#include "fuzz/fuzz_support.h"
#include "import/headers/analyze_header.h"
#include "import/headers/analyze_orientation.h"
#include "import/headers/header_pages.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".hdr");
    dsr hdr;
    QString order;
    const bool ok = readAnalyzeHeaderBytes(input.bytes(), order, hdr);
    if (ok) {
        qint64 bytes = 0;
        QString why;
        const bool sized = analyzeImageByteCount(hdr, bytes, why);
        input.requireReason(sized, why, "analyzeImageByteCount");
        input.require(!sized || bytes >= 0, "a negative image size");
        (void)makeAnalyzeHeaderHTML(input.path(), order, &hdr);
        // The image file beside it: missing, then the input's own bytes.
        QString image = input.path();
        image.replace(image.size() - 4, 4, QStringLiteral(".img"));
        QFile::remove(image);
        (void)checkAnalyzeImageFile(input.path(), hdr, why);
        QFile::copy(input.path(), image);
        const bool fits = checkAnalyzeImageFile(input.path(), hdr, why);
        input.requireReason(fits, why, "checkAnalyzeImageFile");
        QFile::remove(image);
    }
    dsr fromFile;
    QString fileOrder;
    (void)readAnalyzeHeader(input.path(), fileOrder, &fromFile);
    AnalyzePairPlace place;
    QString placeWhy;
    input.requireReason(analyzePairPlace(input.path(), place, placeWhy), placeWhy, "analyzePairPlace");

    std::vector<MatlabMatrix> matrices;
    QString matWhy;
    const bool read = readMatlabMatrices(input.bytes(), matrices, matWhy);
    input.requireReason(read, matWhy, "readMatlabMatrices");
    for (const MatlabMatrix& m : matrices) {
        qint64 count = 1;
        for (const qint64 n : m.dims)
            count *= n;
        input.require(count == qint64(m.values.size()), "a matrix whose values do not fill its sizes");
    }
    AnalyzeAffine affine{};
    std::optional<AnalyzeAffine> source;
    matWhy.clear();
    input.requireReason(spmOrientationFromBytes(input.bytes(), affine, source, matWhy), matWhy,
                        "spmOrientationFromBytes");
    return 0;
}
