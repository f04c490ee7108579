/*
 * Walks the tagged elements of DICOM data in memory and gathers a series' header values, pixel
 * format and data set offsets for the importers. A scan settles byte order and value
 * representation, then a DicomWalker steps from element to element until a group past 0028 ends
 * the header; finiteness and bit layout checks close a successful walk. Functions taking
 * DicomFileBytes may hold only a file's head: when they need more they set a beyondHead flag, and
 * what they return then is not a verdict on the file. The functions taking only a file name and
 * records load the bytes, run the byte-level code with an ImportReport and show that report only
 * on failure.
 */
#include "import/headers/dicom_header.h"

#include "foundation/regular_file.h"

#include "foundation/feedback.h"
#include "foundation/string_helpers.h"
#include "import/headers/dicom_walk.h"
#include "import/headers/scanner_file.h"
#include "import/headers/text_numbers.h"
#include "import/import_globals.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

constexpr qint64 kScanPairs = kDicomHeaderScanPairs;
// Bound in bytes on the value of an element that is read or stepped over. Pixel data is exempt,
// because both header walks recognise it before they apply this bound.
constexpr quint32 kMaxElementLength = 1050000;
constexpr qint64 kMaxInstanceNumber = 1000000;   // larger instance numbers are ignored
constexpr int kInitialTableCapacity = 200;
constexpr int kTableGrowth = 100;
// The first part of a file its header read takes; far beyond the scan's 100001 pairs.
constexpr qint64 kFirstHeaderPart = qint64(1) << 20;

// Ten bytes with the closing zero. It stands in a text field whose value was too long, so a reader
// can tell such a field from an empty one.
const char kSkipped[] = "<skipped>";

// The refusal of a walk that leaves the data, with the file and the cause.
QString readPastEndMessage(const QString& fileName, const QString& cause)
{
    // Both texts go in through one two-argument call, which fills %1 and %2 together. Chained
    // calls would take a "%2" inside a file name for the place of the cause.
    return QStringLiteral("ERROR: Read past the end of file, can not read file as regular DICOM!\n(\"%1\": %2)")
        .arg(fileName, cause);
}

QString elementText(const DicomElement& e)
{
    // Four upper-case hex digits, as tags are usually written: group 0x28 with element 0x10 is
    // shown as (0028,0010).
    const auto hex = [](quint16 v) { return QString::number(v, 16).toUpper().rightJustified(4, QLatin1Char('0')); };
    return QStringLiteral("the element (%1,%2) at byte %3").arg(hex(e.group), hex(e.element)).arg(e.headerStart);
}

// An element whose value does not fit into the file.
QString pastEndCause(const DicomElement& e, qint64 size)
{
    // An element whose header itself touches the end would give a negative remainder, so the shown
    // count stops at 0. For example, a value starting at byte 900 of a 1000-byte file with length
    // 400 is reported with 100 bytes left.
    return QStringLiteral("%1 gives a length of %2 bytes, but the file ends %3 bytes after its header")
        .arg(elementText(e))
        .arg(e.length)
        .arg(std::max<qint64>(0, size - e.valueStart));
}

// Copies the value bytes and a zero byte, or "<skipped>" when it does not fit.
template <size_t N>
void copyText(std::array<char, N>& field, const unsigned char* value, quint32 length)
{
    // Equality counts as too long because the closing zero needs a place: a field of 16 takes 15
    // value bytes. The rest of the field is cleared in either case, so nothing of an earlier,
    // longer value stays behind.
    if (length >= N) {
        field.fill(0);
        std::memcpy(field.data(), kSkipped, std::min(sizeof(kSkipped), N));
        // In a field shorter than the marker the copy is cut off before its own zero, so the last
        // byte is set here to keep the text terminated.
        field[N - 1] = 0;
        return;
    }
    std::memcpy(field.data(), value, length);
    std::memset(field.data() + length, 0, N - length);
}

// Numbers are short; a longer value is consumed but only its start is read.
struct ValueText {
    // Points into the file's bytes and has no closing zero, so the readers must keep to `size` and
    // the bytes must outlive it.
    const char* text;
    qsizetype size;
};

ValueText valueText(const unsigned char* value, quint32 length)
{
    return {reinterpret_cast<const char*>(value), qsizetype(std::min<quint32>(length, 64))};
}

float floatOf(ValueText v)
{
    return leadingFloat(v.text, v.size);
}

int intOf(ValueText v)
{
    return leadingInt(v.text, v.size);
}

// Whether the leading number (when any) fits the signed 32-bit range of an
// integer string; intOf reads one that does not as 0.
bool leadingIntInRange(ValueText v)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by
    // hand first.
    const char* p = v.text;
    const char* end = v.text + v.size;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f'))
        ++p;
    if (p < end && *p == '+')
        ++p;
    // Parsing in 64 bits separates a number from its 32-bit limit: 3000000000 parses here and then
    // fails the range test, while one too long even for 64 bits gives result_out_of_range. A value
    // with no number in it counts as in range, since nothing was lost.
    long long x = 0;
    const auto r = std::from_chars(p, end, x);
    if (r.ec == std::errc::result_out_of_range)
        return false;
    return r.ec != std::errc() || (x >= std::numeric_limits<qint32>::min() && x <= std::numeric_limits<qint32>::max());
}

void readPixelSpacing(dcmhdr& hdr, ValueText v)
{
    // The value holds two numbers parted by a backslash, row spacing first: "0.5\0.6" has its
    // backslash at index 3, giving 0.5 for rows and 0.6 for columns. A single number serves for
    // both directions.
    const void* hit = std::memchr(v.text, '\\', size_t(v.size));
    if (!hit) {
        hdr.RowSpacing = hdr.ColumnSpacing = floatOf(v);
        return;
    }
    // The blanks around the first value go either way: the number reads past
    // leading blanks and stops at trailing ones.
    const qsizetype slash = static_cast<const char*>(hit) - v.text;
    hdr.RowSpacing = leadingFloat(v.text, slash);
    hdr.ColumnSpacing = leadingFloat(v.text + slash + 1, v.size - slash - 1);
}

bool readUnsigned16(const DicomWalker& w, const DicomElement& e, qint32& field, const char* key, const char* tag,
                    ImportReport& report)
{
    // Rows, Columns and BitsAllocated decide how the pixels are laid out, so a wrong length ends
    // the import here instead of leaving the field unset. readOptionalUnsigned16 is the lenient
    // counterpart.
    if (e.length != 2)
        return report.fail(MessageKind::Critical,
                           QStringLiteral("CRITICAL ERROR: Inconsistent information in DICOM file at \"%1\" key %2!")
                               .arg(QLatin1String(key), QLatin1String(tag)));
    field = w.u16(e.valueStart);
    return true;
}

// An element that only refines how the pixels are read: one of another
// length is passed over.
void readOptionalUnsigned16(const DicomWalker& w, const DicomElement& e, qint32& field)
{
    if (e.length == 2)
        field = w.u16(e.valueStart);
}

// Takes one element of groups 0008 to 0028 into the record.
bool dispatchElement(const DicomWalker& w, const DicomElement& e, dcmhdr& hdr, ImportReport& report)
{
    // The caller has already made sure that the whole value lies within the readable bytes; the
    // text copies below rely on that. A tag met twice overwrites its field, so the later value
    // stands. False comes only from the three mandatory 16-bit fields.
    const unsigned char* v = w.data() + e.valueStart;
    const quint32 n = e.length;
    const quint32 tag = (quint32(e.group) << 16) | e.element;
    switch (tag) {
    case 0x00080008: copyText(hdr.ImageType, v, n); break;
    case 0x00080060: copyText(hdr.Modality, v, n); break;
    case 0x00080070: copyText(hdr.Manufacturer, v, n); break;
    case 0x00080080: copyText(hdr.InstitutionName, v, n); break;
    case 0x00081030: copyText(hdr.StudyDescription, v, n); break;
    case 0x0008103E: copyText(hdr.SeriesDescription, v, n); break;
    case 0x00081090: copyText(hdr.ManufacturersModelName, v, n); break;
    case kDicomTagPatientName: copyText(hdr.PatientsName, v, n); break;
    case 0x00180050: hdr.SliceThickness = floatOf(valueText(v, n)); break;
    case 0x00180080: copyText(hdr.RepetitionTime, v, n); break;
    case 0x00180087: copyText(hdr.MagneticFieldStrength, v, n); break;
    case 0x00180088:
        hdr.SpacingBetweenSlices = floatOf(valueText(v, n));
        hdr.HasSpacingBetweenSlices = true;
        break;
    case 0x00185100: copyText(hdr.PatientPosition, v, n); break;
    case 0x0020000E: copyText(hdr.SeriesInstanceUID, v, n); break;
    case kDicomTagSeriesNumber: hdr.SeriesNumber = intOf(valueText(v, n)); break;
    case kDicomTagAcquisitionNumber: hdr.AcquisitionNumber = intOf(valueText(v, n)); break;
    case kDicomTagInstanceNumber:
        hdr.InstanceNumber = intOf(valueText(v, n));
        // intOf turns a number outside 32 bits into 0, which could pass for a real instance number
        // of 0. This flag keeps the two apart.
        hdr.InstanceNumberOutOfRange = !leadingIntInRange(valueText(v, n));
        break;
    case 0x00200032: copyText(hdr.ImagePositionPatient, v, n); break;
    case 0x00200037: copyText(hdr.ImageOrientationPatient, v, n); break;
    case 0x00200105: copyText(hdr.NrOfTemporalPositions, v, n); break;
    case 0x00280010: return readUnsigned16(w, e, hdr.Rows, "Rows", "(0028,0010)", report);
    case 0x00280011: return readUnsigned16(w, e, hdr.Columns, "Columns", "(0028,0011)", report);
    case 0x00280030: readPixelSpacing(hdr, valueText(v, n)); break;
    case 0x00280100: return readUnsigned16(w, e, hdr.BitsAllocated, "BitsAllocated", "(0028,0100)", report);
    case 0x00280101: readOptionalUnsigned16(w, e, hdr.BitsStored); break;
    case 0x00280102: readOptionalUnsigned16(w, e, hdr.HighBit); break;
    case 0x00280103: readOptionalUnsigned16(w, e, hdr.PixelRepresentation); break;
    case 0x00281052: hdr.RescaleIntercept = floatOf(valueText(v, n)); break;
    case 0x00281053: hdr.RescaleSlope = floatOf(valueText(v, n)); break;
    default: break;
    }
    return true;
}

enum class GroupAction { Dispatch, Skip, End };

// Decides by group whether an element is read, stepped over or ends the header. Only the low byte
// is tested for the end, so 0029 and 7FE0 both end the walk, while 0009 and 2001 are skipped. The
// meta group 0002 is skipped too, which is why the transfer syntax is picked up separately in the
// walk.
GroupAction groupAction(quint16 group)
{
    const int low = group & 0xFF;
    const int high = group >> 8;
    if (high == 0 && (low == 0x08 || low == 0x10 || low == 0x18 || low == 0x20 || low == 0x28))
        return GroupAction::Dispatch;
    if (low > 0x28)
        return GroupAction::End;
    return GroupAction::Skip;
}

QByteArray trimmedUid(const unsigned char* v, quint32 n)
{
    // Values are padded to an even length, with a zero byte for a UID. The padding must go because
    // the transfer syntax is later compared as an exact string.
    QByteArray uid(reinterpret_cast<const char*>(v), qsizetype(std::min<quint32>(n, 64)));
    while (!uid.isEmpty() && (uid.back() == 0 || uid.back() == ' '))
        uid.chop(1);
    return uid;
}

// Reports a walker step that is not an element, naming the file and the cause; false always.
bool walkFailure(DicomWalker::Step step, const DicomElement& e, qint64 size, const QString& fileName,
                 ImportReport& report)
{
    if (step == DicomWalker::Step::NoMetaGroup)
        return report.warn(QStringLiteral("ERROR: Could not find expected metaheader group (02,00) in DICOM file!"));
    // The order of the cases matters: an undefined length is named before the general causes,
    // since a search for its delimiter may also finish at the end of the file and would otherwise
    // be reported merely as a file that stops early.
    QString cause;
    if (step == DicomWalker::Step::TooLong)
        cause = QStringLiteral("%1 gives a length of %2 bytes, more than a header element may hold (%3)")
                    .arg(elementText(e))
                    .arg(e.length)
                    .arg(kMaxElementLength);
    else if (e.undefinedLength)
        cause = QStringLiteral("%1 has an undefined length and no end before the end of the file").arg(elementText(e));
    else if (step == DicomWalker::Step::End)
        cause = QStringLiteral("the file ends at byte %1 before its pixel data").arg(size);
    else
        cause = QStringLiteral("the file ends at byte %1 inside the element header at byte %2").arg(size).arg(e.headerStart);
    return report.warn(readPastEndMessage(fileName, cause));
}

}  // namespace

QString nonFiniteDicomValueMessage(const QString& fileName, const char* tagName, const char* tag)
{
    return QStringLiteral("ERROR: DICOM file \"%1\" gives %2 %3 as a value that is not a finite number!")
        .arg(fileName, QLatin1String(tagName), QLatin1String(tag));
}

bool checkFiniteDicomNumbers(const dcmhdr& hdr, const QString& fileName, ImportReport& report,
                             DicomGeometryNumbers* numbers)
{
    DicomGeometryNumbers read;
    // The test is made on the value as a float: 1e300 is finite as a double but has no finite
    // float, so it is refused as well. All numbers of the field are split into `v` before any is
    // judged.
    const auto finiteText = [](const auto& field, int count, double* v) {
        splitDicomField(field, v, count);
        return std::all_of(v, v + count, [](double x) { return std::isfinite(float(x)); });
    };
    // The chain stops at the first value that is not finite, and the message names that one alone.
    // The position and orientation are split only when everything before them passed, so `read` is
    // complete only if no name was set.
    const char* name = nullptr;
    const char* tag = nullptr;
    if (!std::isfinite(hdr.SliceThickness))
        name = "Slice Thickness", tag = "(0018,0050)";
    else if (!std::isfinite(hdr.SpacingBetweenSlices))
        name = "Spacing Between Slices", tag = "(0018,0088)";
    else if (!std::isfinite(hdr.RowSpacing) || !std::isfinite(hdr.ColumnSpacing))
        name = "Pixel Spacing", tag = "(0028,0030)";
    else if (!finiteText(hdr.ImagePositionPatient, 3, read.position))
        name = "Image Position (Patient)", tag = "(0020,0032)";
    else if (!finiteText(hdr.ImageOrientationPatient, 6, read.orientation))
        name = "Image Orientation (Patient)", tag = "(0020,0037)";
    if (!name) {
        // The split numbers are handed out only after every check passed, and their `read` flag
        // tells the receiver that it need not split the texts again.
        if (numbers) {
            *numbers = read;
            numbers->read = true;
        }
        return true;
    }
    return report.warn(nonFiniteDicomValueMessage(fileName, name, tag));
}

bool checkDicomStoredBits(const dcmhdr& hdr, const QString& fileName, ImportReport& report)
{
    if (hdr.PixelRepresentation > 1)
        return report.warn(QStringLiteral("ERROR: DICOM file \"%1\" gives Pixel Representation (0028,0103) as %2; "
                                          "only 0 (unsigned) and 1 (two's complement) are read!")
                               .arg(fileName)
                               .arg(hdr.PixelRepresentation));
    // A negative high bit means that none was given. There is nothing to contradict then, and
    // dicomStoredBits takes the bit just below BitsStored instead.
    if (hdr.HighBit < 0)
        return true;
    // The high bit lies in the word and leaves room below it for the bits stored.
    const int allocated = hdr.BitsAllocated > 0 ? hdr.BitsAllocated : 16;
    const int stored = hdr.BitsStored > 0 ? hdr.BitsStored : 1;
    // With 12 bits stored in 16-bit words, a high bit of 11 (values at the bottom of the word) up
    // to 15 (values at the top) is accepted. A high bit of 10 leaves room for only 11 bits and is
    // refused, as is 16, which lies outside the word.
    if (hdr.HighBit < allocated && hdr.HighBit >= stored - 1)
        return true;
    return report.warn(QStringLiteral("ERROR: DICOM file \"%1\" gives High Bit (0028,0102) as %2 for %3 bits stored "
                                      "(0028,0101) in %4-bit words!")
                           .arg(fileName)
                           .arg(hdr.HighBit)
                           .arg(hdr.BitsStored > 0 ? hdr.BitsStored : allocated)
                           .arg(allocated));
}

DicomStoredBits dicomStoredBits(const dcmhdr& hdr)
{
    DicomStoredBits b;
    b.unsignedValues = hdr.PixelRepresentation == 0;
    // Only a stored depth of 1 to 15 bits needs cutting out of the 16-bit word. For 16 bits, or
    // none given, the result keeps the defaults of DicomStoredBits for depth and shift.
    if (hdr.BitsStored >= 1 && hdr.BitsStored < 16) {
        const int high = hdr.HighBit < 0 ? hdr.BitsStored - 1 : hdr.HighBit;
        if (high >= hdr.BitsStored - 1 && high <= 15) {
            b.bits = hdr.BitsStored;
            // The shift is the number of unused bits below the value: 12 bits with high bit 15
            // give 15 + 1 - 12 = 4, and with high bit 11 they give 0.
            b.shift = high + 1 - hdr.BitsStored;
        }
    }
    return b;
}

void initDicomHeader(dcmhdr* hdr)
{
    // The byte orders and the value representation survive the reset: they are saved first because
    // the assignment below replaces the whole record.
    const qint32 byteOrder = hdr->ByteOrder;
    const qint32 dataByteOrder = hdr->DataByteOrder;
    const quint8 explicitVR = hdr->ExplicitVR;
    *hdr = dcmhdr{};
    hdr->ByteOrder = byteOrder;
    hdr->DataByteOrder = dataByteOrder;
    hdr->ExplicitVR = explicitVR;
}

QString dicomByteOrderStatusText(int byteOrder, bool explicitVR)
{
    // Built once: the loaders show it for every file of a series.
    static const QString texts[2][2] = {
        {QStringLiteral(" Auto-dection of byte order: LITTLE Endian   Auto-detection of value representation: IMPLICIT"),
         QStringLiteral(" Auto-dection of byte order: LITTLE Endian   Auto-detection of value representation: EXPLICIT")},
        {QStringLiteral(" Auto-dection of byte order: BIG Endian   Auto-detection of value representation: IMPLICIT"),
         QStringLiteral(" Auto-dection of byte order: BIG Endian   Auto-detection of value representation: EXPLICIT")}};
    // Only 2 selects the big-endian texts; any other number, an unset one included, is shown as
    // little-endian.
    return texts[byteOrder == 2 ? 1 : 0][explicitVR ? 1 : 0];
}

bool readDicomHeaderBytes(const QByteArray& bytes, const QString& fileName, dcmhdr& hdr, const multi_dcm_info* multi,
                          int dataSetIndex, ImportReport& report, DicomWalkInfo* info, const DicomTagList* tags)
{
    return readDicomHeaderBytes(DicomFileBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size()),
                                fileName, hdr, multi, dataSetIndex, report, info, tags);
}

bool readDicomHeaderBytes(const DicomFileBytes& bytes, const QString& fileName, dcmhdr& hdr, const multi_dcm_info* multi,
                          int dataSetIndex, ImportReport& report, DicomWalkInfo* info, const DicomTagList* tags)
{
    // `size` is the length of the file and `readable` that of the part in memory. A value past
    // `size` is an error in the file, while one past `readable` only means that the caller must
    // come back with more bytes. Elements that do not occur leave their fields in `hdr` as the
    // caller set them, so the record should be initialised beforehand.
    const unsigned char* data = bytes.head;
    const qint64 size = bytes.size;
    const qint64 readable = bytes.headSize;
    const DicomByteOrderScan scan = tags ? lastByteOrderScan(*tags, bytes, kScanPairs)
                                         : scanDicomByteOrder(bytes, kScanPairs, false);
    if (!scan.found)
        return report.warn(QStringLiteral("INFO: The file \"%1\" appears not to be a Dicom file!").arg(fileName));
    // Both orders start out the same. ByteOrder is replaced further down by the order of the meta
    // group where there is one, while DataByteOrder keeps the order of the data set, which later
    // reads of the pixels depend on.
    hdr.ByteOrder = hdr.DataByteOrder = scan.byteOrder;
    hdr.ExplicitVR = scan.explicitVR ? 1 : 0;
    if (info)
        info->byteOrderFound = true;

    DicomWalker walker(data, size, scan.byteOrder, scan.explicitVR, readable);
    // Every way out tells whether the walk stopped for want of the file's later part.
    DicomWalkInfo unused;
    // Its destructor runs at every return below, so no exit can forget to pass on the walker's
    // state. It holds references to the walker and to the info, and therefore has to be declared
    // after both: locals are destroyed in reverse order. A flag that was already set stays set.
    struct BeyondHead {
        const DicomWalker& walker;
        DicomWalkInfo& info;
        ~BeyondHead() { info.beyondHead = info.beyondHead || walker.beyondReadable(); }
    } beyondHead{walker, info ? *info : unused};
    const auto needsMore = [&] {
        beyondHead.info.beyondHead = true;
        return false;
    };
    qint64 start = 0;
    bool metaRequired = false;
    if (multi && multi->IsYokogawa) {
        // The index counts from 0 and is tested against both the number of data sets and the
        // table's length, because the table is allotted with spare entries: a fresh one has 200
        // places even for three data sets. The message counts from 1.
        if (dataSetIndex < 0 || dataSetIndex >= multi->NrOfDataSets ||
            dataSetIndex >= qint64(multi->DataSetOffsets.size()))
            return report.warn(QStringLiteral("ERROR: Data set %1 is not in the multi-slice DICOM file \"%2\"!")
                                   .arg(dataSetIndex + 1)
                                   .arg(fileName));
        start = multi->DataSetOffsets[size_t(dataSetIndex)];
        if (start < 0)
            return false;   // silent, as for a damaged table
        metaRequired = true;
    } else {
        // The mark "DICM" lies at bytes 128 to 131. If the file is long enough to have it but the
        // head is not, the comparison below would read past the memory held, so more is asked for
        // first. A file without the mark is walked from byte 0, with no meta group demanded.
        if (size >= 132 && readable < 132)
            return needsMore();
        if (size >= 132 && std::memcmp(data + 128, "DICM", 4) == 0) {
            start = 132;
            metaRequired = true;
        }
    }
    // The walk stops at the end of the bytes: a later part of the file may go on.
    const auto ranOut = [info](bool r) {
        if (info)
            info->ranOutOfData = true;
        return r;
    };
    // Only End and Truncated can be cured by reading more of the file, so only they set
    // ranOutOfData. An overlong element or a missing meta group would fail again with any number
    // of bytes. readDicomHeaderStart uses this to decide whether to go on.
    const auto stepFailure = [&](DicomWalker::Step step, const DicomElement& at) {
        const bool r = walkFailure(step, at, size, fileName, report);
        return step == DicomWalker::Step::End || step == DicomWalker::Step::Truncated ? ranOut(r) : r;
    };
    DicomWalker::Step step = walker.startAt(start, metaRequired);
    DicomElement e;
    // Gives a failure of startAt a position to name, as no element has been read yet.
    e.headerStart = start;
    if (step != DicomWalker::Step::Element)
        return stepFailure(step, e);
    if (metaRequired)
        hdr.ByteOrder = walker.metaByteOrder();

    while (true) {
        // The length bound is for the elements read or stepped over, not for
        // the one that ends the walk (the pixel data of a large image).
        step = walker.next(e, 0);
        if (step != DicomWalker::Step::Element)
            return stepFailure(step, e);
        // The group's action is Skip, so the head check for dispatched elements further down does
        // not cover this value and it needs its own. A value past the end of the file is left to
        // the general test below, which reports it.
        if (e.group == 0x0002 && e.element == 0x0010 && info && e.valueStart + e.length <= size) {
            if (e.valueStart + e.length > readable)
                return needsMore();
            info->transferSyntax = trimmedUid(data + e.valueStart, e.length);
        }
        const GroupAction action = groupAction(e.group);
        // This comes before the length tests because the element that ends the header may be huge
        // pixel data, whose value may lie outside the head or even past the end of the bytes.
        // Nothing of that value is needed here.
        if (action == GroupAction::End) {
            // The checked spacing is taken over only if neither number is negative. Since a
            // comparison with NaN is false, such a value is not taken over either, and the finite
            // check that follows then refuses the file.
            if (hdr.SpacingBetweenSlices >= 0.0f && hdr.SliceThickness >= 0.0f)
                hdr.CheckedSliceSpacing = hdr.SpacingBetweenSlices;
            return checkFiniteDicomNumbers(hdr, fileName, report, info ? &info->numbers : nullptr) &&
                   checkDicomStoredBits(hdr, fileName, report);
        }
        if (e.length > kMaxElementLength)
            return stepFailure(DicomWalker::Step::TooLong, e);
        if (e.valueStart + qint64(e.length) > size)
            return ranOut(report.warn(readPastEndMessage(fileName, pastEndCause(e, size))));
        // Only values that are really read have to lie in the head. Skipped ones are stepped over
        // by their length.
        if (action == GroupAction::Dispatch && e.valueStart + qint64(e.length) > readable)
            return needsMore();
        if (action == GroupAction::Dispatch && !dispatchElement(walker, e, hdr, report))
            return false;
        if (!walker.skipValue(e))
            return ranOut(report.warn(readPastEndMessage(fileName, pastEndCause(e, size))));
    }
}

bool readDicomRescale(const DicomFileBytes& bytes, const dcmhdr& hdr, float& intercept, float& slope)
{
    // Relies on the byte order and value representation an earlier header read left in `hdr`
    // instead of scanning again. On false, `intercept` and `slope` are untouched, whether the data
    // is damaged or the head is too short.
    const unsigned char* data = bytes.head;
    const qint64 readable = bytes.headSize;
    const bool meta = bytes.size >= 132 && readable >= 132 && std::memcmp(data + 128, "DICM", 4) == 0;
    DicomWalker walker(data, bytes.size, hdr.DataByteOrder, hdr.ExplicitVR != 0, readable);
    if (walker.startAt(meta ? 132 : 0, meta) != DicomWalker::Step::Element)
        return false;
    // Identity values for a file that gives no rescaling. They are collected in locals and written
    // out only when the walk reaches the end of the header, so the caller cannot receive one new
    // number and one old.
    float b = 0.0f, m = 1.0f;
    DicomElement e;
    while (walker.next(e, kMaxElementLength) == DicomWalker::Step::Element) {
        if (groupAction(e.group) == GroupAction::End) {
            intercept = b;
            slope = m;
            return true;
        }
        if (e.group == 0x0028 && (e.element == 0x1052 || e.element == 0x1053)) {
            if (e.valueStart + qint64(e.length) > readable)
                return false;
            (e.element == 0x1052 ? b : m) = floatOf(valueText(data + e.valueStart, e.length));
        }
        if (!walker.skipValue(e))
            return false;
    }
    return false;
}

bool parseMultiSliceDicomBytes(const QByteArray& bytes, const QString& fileName, dcmhdr& hdr, multi_dcm_info& multi,
                               ImportReport& report)
{
    // Cuts a file of several data sets, one after the other, into the tables of `multi`, from
    // which readDicomHeaderBytes later takes its starting offset. IsYokogawa must be set
    // beforehand, as it decides where the first set begins. Of `hdr`, only the byte orders and the
    // value representation are filled.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qint64 size = bytes.size();
    const DicomByteOrderScan scan = scanDicomByteOrder(data, size, kScanPairs, true);
    if (!scan.found)
        return report.warn(QStringLiteral("INFO: The file \"%1\" appears not to be a Dicom file!").arg(fileName));
    hdr.ByteOrder = hdr.DataByteOrder = scan.byteOrder;
    hdr.ExplicitVR = scan.explicitVR ? 1 : 0;

    qint64 start = 0;
    bool metaRequired = false;
    if (multi.IsYokogawa) {
        // The meta group begins at byte 1024 here, the same place checkYokogawaMRIFile looks at to
        // recognise such a file.
        start = 1024;
        metaRequired = true;
    } else if (size >= 132 && std::memcmp(data + 128, "DICM", 4) == 0) {
        start = 132;
        metaRequired = true;
    }
    DicomWalker walker(data, size, scan.byteOrder, scan.explicitVR);
    const DicomWalker::Step first = walker.startAt(start, metaRequired);
    if (first != DicomWalker::Step::Element) {
        DicomElement at;
        at.headerStart = start;
        return walkFailure(first, at, size, fileName, report);
    }
    if (metaRequired)
        hdr.ByteOrder = walker.metaByteOrder();

    // The tables are longer than the number of data sets, and NrOfDataSets alone tells how many
    // entries count. In DataSetByInstance, -1 marks an instance number that no data set has.
    multi.TableCapacity = kInitialTableCapacity;
    multi.NrOfDataSets = 0;
    multi.DataSetOffsets.assign(size_t(kInitialTableCapacity), 0);
    multi.PixelDataOffsets.assign(size_t(kInitialTableCapacity), 0);
    multi.DataSetByInstance.assign(size_t(kInitialTableCapacity), -1);

    qint64 instance = 0;
    for (int k = 0;; ++k) {
        // A single byte left after the last pixel data is taken as padding, not as the start of
        // another data set.
        if (walker.pos() >= size - 1)
            return true;
        // Grows one step early so that the entry after `k` also exists: with 200 places, k = 199
        // raises the capacity to 300. DataSetByInstance may already be longer because of a large
        // instance number, so it is only enlarged and its entries are kept.
        if (k > multi.TableCapacity - 2) {
            multi.TableCapacity += kTableGrowth;
            multi.DataSetOffsets.resize(size_t(multi.TableCapacity), 0);
            multi.PixelDataOffsets.resize(size_t(multi.TableCapacity), 0);
            if (qint64(multi.DataSetByInstance.size()) < multi.TableCapacity)
                multi.DataSetByInstance.resize(size_t(multi.TableCapacity), -1);
        }
        multi.DataSetOffsets[size_t(k)] = qint32(walker.pos());
        DicomElement e;
        while (true) {
            const DicomWalker::Step step = walker.next(e, 0);
            // Once one data set is complete, elements that run out at the end of the file without
            // pixel data close the parse normally. They are not counted in NrOfDataSets. In the
            // first data set the same ending is an error.
            if (step == DicomWalker::Step::End && k > 0 && e.headerStart >= size - 1)
                return true;
            if (step != DicomWalker::Step::Element)
                return walkFailure(step, e, size, fileName, report);
            const bool pixels = e.group == 0x7FE0 && e.element == 0x0010;
            // Pixel data may be larger than any header element.
            if (!pixels && e.length > kMaxElementLength)
                return walkFailure(DicomWalker::Step::TooLong, e, size, fileName, report);
            if (e.valueStart + qint64(e.length) > size)
                return report.warn(readPastEndMessage(fileName, pastEndCause(e, size)));
            if (e.group == 0x0020 && e.element == 0x0013)
                instance = leadingInt(QByteArray(reinterpret_cast<const char*>(data + e.valueStart),
                                                 qsizetype(std::min<quint32>(e.length, 64))));
            if (pixels)
                multi.PixelDataOffsets[size_t(k)] = qint32(e.valueStart);   // the first pixel byte
            if (!walker.skipValue(e))
                return report.warn(readPastEndMessage(fileName, pastEndCause(e, size)));
            if (!pixels)
                continue;
            // A data set counts only after its pixel data was found to fit and was stepped over,
            // so every counted entry has both its offsets.
            ++multi.NrOfDataSets;
            // The table is sized by a number from the file, hence the bounds: each data set takes
            // more than one byte, so an instance number above the file size cannot be genuine and
            // would only claim memory.
            if (instance > 0 && instance <= kMaxInstanceNumber && instance <= size) {
                if (qint64(multi.DataSetByInstance.size()) < instance)
                    multi.DataSetByInstance.resize(size_t(instance), -1);
                // Instance numbers count from 1 and data sets from 0: instance 5 found in the
                // third data set sets entry 4 to 2. If two data sets share a number, the later one
                // replaces the earlier.
                multi.DataSetByInstance[size_t(instance - 1)] = k;
            }
            break;
        }
    }
}

QByteArray dicomTransferSyntax(const QByteArray& bytes)
{
    bool beyondHead = false;
    return dicomTransferSyntax(DicomFileBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size()),
                               beyondHead);
}

QByteArray dicomTransferSyntax(const DicomFileBytes& bytes, bool& beyondHead)
{
    // Walks the meta group only, leaving at the first element of another group. An empty result
    // means that the file has no "DICM" mark or gives no transfer syntax, unless `beyondHead` is
    // set, in which case the answer is still open.
    const unsigned char* data = bytes.head;
    const qint64 size = bytes.size;
    const qint64 readable = bytes.headSize;
    if (size >= 132 && readable < 132) {
        beyondHead = true;
        return {};
    }
    if (size < 132 || std::memcmp(data + 128, "DICM", 4) != 0)
        return {};
    // The meta group is explicit little-endian whatever the data set is.
    DicomWalker walker(data, size, 1, true, readable);
    QByteArray uid;
    if (walker.startAt(132, true) == DicomWalker::Step::Element) {
        DicomElement e;
        while (walker.next(e, kMaxElementLength) == DicomWalker::Step::Element && e.group == 0x0002) {
            if (e.element == 0x0010 && e.valueStart + e.length <= size) {
                if (e.valueStart + e.length > readable)
                    beyondHead = true;
                else
                    uid = trimmedUid(data + e.valueStart, e.length);
                break;
            }
            if (!walker.skipValue(e))
                break;
        }
    }
    beyondHead = beyondHead || walker.beyondReadable();
    return uid;
}

DicomImageFormat describeDicomImage(const QByteArray& bytes)
{
    return describeDicomImage(bytes, dicomTransferSyntax(bytes));
}

DicomImageFormat describeDicomImage(const QByteArray& bytes, const QByteArray& syntax)
{
    bool beyondHead = false;
    return describeDicomImage(DicomFileBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size()),
                              syntax, beyondHead);
}

namespace {

// What describeDicomImage's walk finds, the photometric interpretation as
// the bytes of its value (at most 64), made a text only where it is shown.
struct DescribedImage {
    DicomImageFormat f;
    // Points into the bytes that were walked, so those must outlive this record. It stays null if
    // the element was not met.
    const unsigned char* photometric = nullptr;
    quint32 photometricLength = 0;

    QString photometricText() const
    {
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(photometric), qsizetype(photometricLength)))
            .trimmed()
            .remove(QChar(0));
    }
};

// describeDicomImage's walk; with Big the data set (not the meta group) is big-endian.
template <bool Big>
void describeWalk(const DicomFileBytes& bytes, bool explicitVR, bool& beyondHead, DescribedImage& found)
{
    DicomImageFormat& f = found.f;
    const unsigned char* d = bytes.head;
    const qint64 size = bytes.size;
    const qint64 readable = bytes.headSize;
    // A look past the head stops the walk: the caller then reads the file whole.
    const auto beyond = [&](qint64 end) {
        // `end` is the position just after the bytes about to be read. The early returns this
        // causes leave `known` unset, so a partial result cannot pass for a complete one.
        if (end <= readable)
            return false;
        beyondHead = true;
        return true;
    };
    // Its own walk, which enters sequences and items of undefined length (and
    // counts their nesting) rather than searching for the next delimiter, so
    // that the elements after a nested sequence are met where they are.
    qint64 pos = 132;
    int depth = 0;
    // Eight bytes are the shortest element header: the tag, and either a 4-byte length or two VR
    // letters with a 2-byte length.
    while (pos + 8 <= size) {
        if (beyond(pos + 8))
            return;
        // The group is read as little-endian before the real order is applied, because the meta
        // group has that order even in a big-endian file. A big-endian data group 0008 reads as
        // 0800 here and is not mistaken for meta.
        const bool meta = (d[pos] | (d[pos + 1] << 8)) == 0x0002;
        const bool be = Big && !meta;
        const auto u16 = [&](qint64 at) { return be ? quint16((d[at] << 8) | d[at + 1]) : quint16(d[at] | (d[at + 1] << 8)); };
        const auto u32 = [&](qint64 at) {
            return be ? (quint32(u16(at)) << 16) | u16(at + 2) : quint32(u16(at)) | (quint32(u16(at + 2)) << 16);
        };
        const quint16 group = u16(pos), element = u16(pos + 2);
        quint32 length = 0;
        qint64 value = 0;
        if (group == 0xFFFE) {   // item or delimiter: no VR
            length = u32(pos + 4);
            value = pos + 8;
            // A delimiter closes one level. A sequence and an item of undefined length raise the
            // depth to 2, the item's end brings it to 1 and the sequence's end to 0. A stray
            // delimiter is held at 0, since a negative depth would hide every later element from
            // the test for the top level.
            if (element == 0xE00D || element == 0xE0DD) {
                depth = std::max(0, depth - 1);
                pos = value;
                continue;
            }
            // an item: entered below when its length is undefined
        } else if (explicitVR || meta) {
            const char vr[2] = {char(d[pos + 4]), char(d[pos + 5])};
            // These VRs have two reserved bytes after their letters and then a 4-byte length, so
            // the value starts at 12. The others have a 2-byte length at 6 and their value at 8.
            if (dicomVrHasLongLength(vr)) {
                if (pos + 12 > size)
                    break;
                if (beyond(pos + 12))
                    return;
                length = u32(pos + 8);
                value = pos + 12;
            } else {
                length = u16(pos + 6);
                value = pos + 8;
            }
        } else {
            length = u32(pos + 4);
            value = pos + 8;
        }
        // Has to come before the test against the file size: read as a number, this length would
        // be about 4 GB and would end the walk.
        if (length == 0xFFFFFFFFu) {   // a sequence or item of undefined length: step in
            ++depth;
            pos = value;
            continue;
        }
        // A value that runs past the file ends the walk, but what was found up to there still
        // counts as known. Reporting the damage is left to the header walk.
        if (value + qint64(length) > size)
            break;
        if (depth == 0) {
            // Elements of a data set stand in ascending order, so nothing of group 0028 can follow
            // at this level. Inside a sequence the numbering starts afresh, which is why both this
            // test and the reads below are limited to depth 0.
            if (group > 0x0028)
                break;
            if (beyond(value + qint64(length)))
                return;
            if (group == 0x0028) {
                const auto text = [&] {
                    return QByteArray(reinterpret_cast<const char*>(d + value),
                                      qsizetype(std::min<quint32>(length, 64)));
                };
                // A 16-bit field of another length is passed over and keeps its default. The frame
                // count is a text, and an empty or zero one becomes 1.
                if (element == 0x0002 && length == 2)
                    f.samplesPerPixel = u16(value);
                else if (element == 0x0004) {
                    found.photometric = d + value;
                    found.photometricLength = std::min<quint32>(length, 64);
                }
                else if (element == 0x0008)
                    f.frames = std::max(1, leadingInt(text()));
                else if (element == 0x0100 && length == 2)
                    f.bits = u16(value);
            }
        }
        pos = value + qint64(length);
    }
    f.known = true;
}

}  // namespace

namespace {

DescribedImage describeImage(const DicomFileBytes& bytes, const QByteArray& syntax, bool& beyondHead)
{
    DescribedImage found;
    // Without a transfer syntax the layout of the elements is not known, so nothing is walked and
    // `known` stays unset.
    if (syntax.isEmpty())
        return found;
    // Big-endian has one syntax of its own and implicit VR another. Every other syntax, the
    // compressed ones included, has an explicit little-endian header. The comparison is exact, so
    // the UID has to arrive without padding.
    const bool big = syntax == QByteArrayLiteral("1.2.840.10008.1.2.2");
    const bool explicitVR = syntax != QByteArrayLiteral("1.2.840.10008.1.2");
    if (big)
        describeWalk<true>(bytes, explicitVR, beyondHead, found);
    else
        describeWalk<false>(bytes, explicitVR, beyondHead, found);
    return found;
}

}  // namespace

DicomImageFormat describeDicomImage(const DicomFileBytes& bytes, const QByteArray& syntax, bool& beyondHead)
{
    DescribedImage found = describeImage(bytes, syntax, beyondHead);
    if (found.photometric)
        found.f.photometric = found.photometricText();
    return found.f;
}

bool refuseUnreadDicomImage(const QByteArray& bytes, const QString& fileName, bool multiFrameAllowed,
                            ImportReport& report, const QByteArray* syntax)
{
    bool beyondHead = false;
    return refuseUnreadDicomImage(DicomFileBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size()),
                                  fileName, multiFrameAllowed, report, syntax ? *syntax : dicomTransferSyntax(bytes),
                                  beyondHead);
}

// Despite the name, true means that the image may be read. False comes with a message for an image
// that is refused, or without one when `beyondHead` is set, and the caller must then ask again
// with more of the file. A bit depth of 0 means that none was found and is not refused here.
bool refuseUnreadDicomImage(const DicomFileBytes& bytes, const QString& fileName, bool multiFrameAllowed,
                            ImportReport& report, const QByteArray& syntax, bool& beyondHead)
{
    const DescribedImage found = describeImage(bytes, syntax, beyondHead);
    const DicomImageFormat& f = found.f;
    // Tested before any finding is used, since a walk that stopped early may have missed the
    // elements that decide.
    if (beyondHead)
        return false;
    // An image that could not be described is let through: the header read judges such a file on
    // its own.
    if (!f.known)
        return true;
    if (f.frames > 1 && !multiFrameAllowed)
        return report.warn(QStringLiteral("ERROR: \"%1\" is a multi-frame DICOM file (%2 frames); multi-frame "
                                          "images are not read!")
                               .arg(fileName)
                               .arg(f.frames));
    if (f.samplesPerPixel != 1)
        return report.warn(QStringLiteral("ERROR: The pixels of DICOM file \"%1\" are %2-bit samples, %3 per pixel "
                                          "(%4); only 16-bit images of one sample per pixel are read!")
                               .arg(fileName)
                               .arg(f.bits)
                               .arg(f.samplesPerPixel)
                               .arg(found.photometricText().isEmpty() ? QStringLiteral("no photometric interpretation")
                                                                      : found.photometricText()));
    // The header walk may stop early in nested sequences; this walk does not,
    // so the depth is named here (as 1-bit segmentations need).
    if (f.bits != 0 && f.bits != 16)
        return report.fail(MessageKind::Critical, dicomBitDepthMessage(f.bits, fileName));
    return true;
}

QString dicomBitDepthMessage(int bits, const QString& fileName)
{
    return QStringLiteral("ERROR: Data type (bit depth not 16 bit) not supported. Please contact Quellmark for "
                          "help!\n(%1 bits in \"%2\")")
        .arg(bits)
        .arg(fileName);
}

QString scannerFileFailure(const QString& fileName, const QString& why, const QString& message,
                           const QString& memoryMessage)
{
    // The causes are told apart by comparing texts, so `why` must be passed on exactly as the file
    // reader gave it. Both message patterns need a %1 for the file name.
    if (why == noMemoryForFile(fileName))
        return memoryMessage.arg(fileName);
    return withOpenReason(message.arg(fileName), fileName, why);
}

namespace {

QString dicomFileFailure(const QString& fileName, const QString& why)
{
    return scannerFileFailure(fileName, why, QStringLiteral("Can not open DICOM file: \"%1\" !"),
                              QStringLiteral("ERROR: Could not allocate memory to read DICOM file:%1 !"));
}

}  // namespace

bool readWholeDicomFile(const QString& fileName, QByteArray& data, ImportReport& report)
{
    QString why;
    if (readScannerFile(fileName, data, why))
        return true;
    return report.fail(MessageKind::Plain, dicomFileFailure(fileName, why));
}

bool readDicomHeaderStart(const QString& fileName, QByteArray& data, ImportReport& report)
{
    // Tries 1 MiB, then 4, then 16 and so on, so that large files are seldom read whole. The loop
    // ends at the latest when the part covers the file. Each round reads again from the start.
    for (qint64 part = kFirstHeaderPart;; part *= 4) {
        qint64 fileSize = 0;
        QString why;
        if (!readScannerFileStart(fileName, part, data, fileSize, why))
            return report.fail(MessageKind::Plain, dicomFileFailure(fileName, why));
        // With the whole file in memory no trial parse is needed: whatever is wrong with it will
        // be found by the caller's own parse.
        if (data.size() >= fileSize)
            return true;
        // The trial fills a throwaway record and report, fresh in each round. The parse takes the
        // part for the whole file, so ranOutOfData shows that the part was too short. Any other
        // failure also returns true, because the caller parses the same bytes again and reports it
        // then.
        dcmhdr scratch;
        initDicomHeader(&scratch);
        ImportReport ignored;
        DicomWalkInfo info;
        if (readDicomHeaderBytes(data, fileName, scratch, nullptr, 0, ignored, &info) || !info.ranOutOfData)
            return true;
    }
}

bool readDicomHeader(const QString& fileName, dcmhdr* hdr, multi_dcm_info* multi, int dataSetIndex)
{
    ImportReport report;
    QByteArray data;
    // A data set of a multi-slice file may lie anywhere in it.
    const bool whole = multi && multi->IsYokogawa;
    if (!(whole ? readWholeDicomFile(fileName, data, report) : readDicomHeaderStart(fileName, data, report))) {
        showImportReport(report);
        return false;
    }
    // The byte order is published as soon as the scan has found it, even if the walk fails
    // afterwards. The file is read without resetting `hdr`, so the caller has to initialise it.
    DicomWalkInfo info;
    const bool ok = readDicomHeaderBytes(data, fileName, *hdr, multi, dataSetIndex, report, &info);
    if (info.byteOrderFound) {
        RawDataEndianType = hdr->DataByteOrder;
        setStatusBarString(dicomByteOrderStatusText(hdr->DataByteOrder, hdr->ExplicitVR != 0));
    }
    if (!ok)
        showImportReport(report);
    return ok;
}

bool parseMultiSliceDicomFile(const QString& fileName, dcmhdr* hdr, multi_dcm_info* multi)
{
    if (!multi)
        return false;
    ImportReport report;
    QByteArray data;
    if (!readWholeDicomFile(fileName, data, report)) {
        showImportReport(report);
        return false;
    }
    const bool ok = parseMultiSliceDicomBytes(data, fileName, *hdr, *multi, report);
    // The parse can fail before the scan has set an order, leaving whatever the caller had in the
    // record. Only the two valid codes are passed on to the global.
    if (hdr->DataByteOrder == 1 || hdr->DataByteOrder == 2)
        RawDataEndianType = hdr->DataByteOrder;
    if (!ok)
        showImportReport(report);
    return ok;
}

bool checkYokogawaMRIFile(const QString& fileName)
{
    QFile file(fileName);
    if (!openRegularFile(file) || !file.seek(1024))
        return false;
    const QByteArray b = file.read(4);
    // These are the bytes of tag (0002,0000), the start of a meta group, in little-endian order.
    // The length is given explicitly because the literal contains zero bytes and would otherwise
    // be cut after the first byte.
    return b.size() == 4 && b == QByteArray("\x02\x00\x00\x00", 4);
}

bool isUncompressedTransferSyntax(const QByteArray& uid)
{
    // The three plain syntaxes are implicit little-endian, explicit little-endian and explicit
    // big-endian. An empty UID, as from a file without a meta group, counts as uncompressed. The
    // match is exact, so a longer UID that merely begins with one of these is not accepted.
    return uid.isEmpty() || uid == "1.2.840.10008.1.2" || uid == "1.2.840.10008.1.2.1" || uid == "1.2.840.10008.1.2.2";
}
