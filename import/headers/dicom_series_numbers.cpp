/*
 * Takes the series, volume and image numbers and the patient's name from the first bytes of a
 * DICOM file, and builds file names from such values. A byte-order scan of the block runs first,
 * since DicomWalker needs its result; the walk then fills a DicomSeriesNumbers. Reading only
 * returns that struct, failures included, and reportDicomSeriesNumbers passes it on to the global
 * byte order, the log and the warning box.
 */
#include "import/headers/dicom_series_numbers.h"

#include "foundation/feedback.h"
#include "foundation/regular_file.h"
#include "import/headers/dicom_walk.h"
#include "import/headers/text_numbers.h"
#include "import/import_globals.h"

#include <QFile>

namespace {

// Values longer than this are cut: valid numbers hold at most 12
// characters, a patient's name three components of 64.
constexpr quint32 kMaxValueChars = 3 * 64 + 2;
// A longer defined length makes next() return TooLong, which ends the walk as a failed read.
constexpr quint32 kMaxElementLength = 1050000;

QByteArray valueText(const DicomWalker& w, const DicomElement& e)
{
    // The length comes from the file and skipValue checks it only afterwards, so the copy is held
    // to the bytes present.
    const qint64 available = std::max<qint64>(0, w.size() - e.valueStart);
    const qint64 n = std::min<qint64>({qint64(e.length), qint64(kMaxValueChars), available});
    return QByteArray(reinterpret_cast<const char*>(w.data() + e.valueStart), n);
}

const QString kReadPastEndOfFile =
    QStringLiteral("// ERROR - Read past the end of file, can not read file as regular DICOM!");

}  // namespace

DicomSeriesNumbers readDicomSeriesNumbers(const QByteArray& block, const QString& fileName)
{
    DicomSeriesNumbers r;
    const auto* d = reinterpret_cast<const unsigned char*>(block.constData());
    const qint64 n = block.size();
    if (n == 0)
        return r;
    // Covers the whole block, odd sizes too: 1001 bytes give 501 pairs, cut back to 1001. A block
    // that ends before the pixel-data tag is reported as no DICOM file.
    const DicomByteOrderScan scan = scanDicomByteOrder(d, n, n / 2 + 1, false);
    if (!scan.found) {
        r.logLine = QStringLiteral("// INFO - The file \"%1\" appears not to be a DICOM file!").arg(fileName);
        return r;
    }
    // Set before the later checks, so a walk that fails still reports its byte order.
    r.byteOrder = scan.byteOrder;
    if (n < 128) {
        r.warning = QStringLiteral("ERROR: Can not set file pointer in file !");
        return r;
    }
    const bool preamble = n >= 132 && d[128] == 'D' && d[129] == 'I' && d[130] == 'C' && d[131] == 'M';
    // Explicit pixel data are "OW" or, for 8-bit images, "OB"; an implicit
    // length never starts with those letters in a file this size.
    const qint64 vrAt = scan.position + 4;
    const bool ob = vrAt + 1 < n && d[vrAt] == 'O' && d[vrAt + 1] == 'B';
    DicomWalker w(d, n, scan.byteOrder, scan.explicitVR || ob);
    if (w.startAt(preamble ? 132 : 0, preamble) == DicomWalker::Step::NoMetaGroup) {
        r.logLine = QStringLiteral("// ERROR: Could not find expected metaheader group (02,00) in DICOM file!");
        return r;
    }
    DicomElement e;
    for (;;) {
        // End, Truncated and TooLong all stop here; values found so far stay in r, with complete
        // false.
        if (w.next(e, kMaxElementLength) != DicomWalker::Step::Element) {
            r.logLine = kReadPastEndOfFile;
            return r;
        }
        switch ((quint32(e.group) << 16) | e.element) {
        case kDicomTagSeriesNumber: r.series = leadingInt(valueText(w, e)); break;
        case kDicomTagAcquisitionNumber: r.volume = leadingInt(valueText(w, e)); break;
        case kDicomTagInstanceNumber: r.image = leadingInt(valueText(w, e)); break;
        case kDicomTagPatientName: r.patientName = QString::fromLocal8Bit(valueText(w, e)); break;
        default:
            // Past the groups that can hold the four values.
            if ((e.group & 0xFF) > 0x28)
                return r;
            // Tested at elements other than the four, so completion shows one element after the
            // last number; the name, in the lower group 0010, has normally been read by then.
            if (r.series >= 0 && r.volume >= 0 && r.image >= 0) {
                r.complete = true;
                return r;
            }
            break;
        }
        if (!w.skipValue(e)) {
            r.logLine = QStringLiteral("ERROR - Read past the end of data, can not read file as regular DICOM!");
            return r;
        }
    }
}

DicomSeriesNumbers readDicomSeriesNumbersOfFile(const QString& path, const QString& fileName, int maxBytes)
{
    QFile file(path);
    QString why;
    if (!openRegularFile(file, why)) {
        DicomSeriesNumbers r;
        r.logLine = QStringLiteral("// Error - Can not open file: \"%1\" !").arg(fileName);
        return r;
    }
    // A negative maxBytes counts as 0 and gives the empty result below.
    const qint64 wanted = std::min<qint64>(file.size(), std::max(maxBytes, 0));
    if (wanted <= 0)
        return {};
    return readDicomSeriesNumbers(file.read(wanted), fileName);
}

void reportDicomSeriesNumbers(const DicomSeriesNumbers& numbers)
{
    if (numbers.byteOrder != 0)
        RawDataEndianType = numbers.byteOrder;
    if (!numbers.logLine.isEmpty())
        appendLogLine(numbers.logLine);
    if (!numbers.warning.isEmpty())
        showWarningMessageBox(numbers.warning);
}

bool getDICOMSeriesVolumeImageNumbers(const QString& fileName, int& series, int& volume, int& image,
                                      QString& patientName, int maxBytes)
{
    const DicomSeriesNumbers r = readDicomSeriesNumbersOfFile(fileName, fileName, maxBytes);
    reportDicomSeriesNumbers(r);
    // The outputs are overwritten on failure too: a number not found becomes -1.
    series = r.series;
    volume = r.volume;
    image = r.image;
    patientName = r.patientName;
    return r.complete;
}

QString sanitizedPatientName(const QString& patientName)
{
    QString name = patientName;
    // Padding goes first; a trailing NUL is a control character and would otherwise become "_".
    while (!name.isEmpty() && (name.back() == QLatin1Char(' ') || name.back() == QChar(0)))
        name.chop(1);
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    // Runs after the separators are replaced: "../x" becomes ".._x", then "__x".
    name.replace(QStringLiteral(".."), QStringLiteral("_"));
    return name;
}

QString dicomSeriesFileName(const QString& patientName, int series, int volume, int image)
{
    return QStringLiteral("%1-%2-%3-%4.dcm")
        .arg(sanitizedPatientName(patientName))
        .arg(series, 4, 10, QLatin1Char('0'))
        .arg(volume, 4, 10, QLatin1Char('0'))
        .arg(image, 5, 10, QLatin1Char('0'));
}
