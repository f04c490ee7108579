#include "import/creation/dicom_stack_order.h"

#include "import/creation/series_files.h"
#include "import/headers/dicom_header.h"
#include "import/headers/scanner_file.h"
#include "import/project_creation_settings.h"
#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

const QString kUneven = QStringLiteral("ERROR: The DICOM files do not make one evenly spaced series of %1 slices: %2 "
                                       "The DICOM renaming puts files in order by their numbers.");

QString fileNameOf(const DicomStackImage& im)
{
    const qsizetype slash = im.file.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? im.file : im.file.mid(slash + 1);
}

void sliceNormal(const DicomStackImage& im, double normal[3])
{
    const double* r = im.orientation;
    const double* c = im.orientation + 3;
    normal[0] = r[1] * c[2] - r[2] * c[1];
    normal[1] = r[2] * c[0] - r[0] * c[2];
    normal[2] = r[0] * c[1] - r[1] * c[0];
}

double along(const DicomStackImage& im, const double normal[3])
{
    return im.position[0] * normal[0] + im.position[1] * normal[1] + im.position[2] * normal[2];
}

bool sameOrientation(const DicomStackImage& a, const DicomStackImage& b)
{
    for (int i = 0; i < 6; ++i)
        if (std::abs(a.orientation[i] - b.orientation[i]) > 1e-3)
            return false;
    return true;
}

// The reason the images `order` (in that order, all with positions and of
// one orientation) make no evenly spaced stack; empty when they do. The
// slices' step is the median of their steps; scanner positions are written
// to a few decimals, so steps within 2 % of it (at least 0.02 mm) are even.
QString unevenReason(const std::vector<DicomStackImage>& images, const std::vector<int>& order)
{
    const int n = int(order.size());
    if (n < 2)
        return QString();
    double normal[3];
    sliceNormal(images[size_t(order[0])], normal);
    std::vector<double> steps;
    for (int k = 0; k + 1 < n; ++k)
        steps.push_back(along(images[size_t(order[size_t(k + 1)])], normal) -
                        along(images[size_t(order[size_t(k)])], normal));
    std::vector<double> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    const double step = sorted[sorted.size() / 2];
    const double tolerance = std::max(0.02, 0.02 * std::abs(step));
    for (int k = 0; k + 1 < n; ++k) {
        const DicomStackImage& a = images[size_t(order[size_t(k)])];
        const DicomStackImage& b = images[size_t(order[size_t(k + 1)])];
        if (std::abs(steps[size_t(k)]) < 1e-4)
            return QStringLiteral("\"%1\" and \"%2\" lie at the same place along the slice normal.")
                .arg(fileNameOf(a), fileNameOf(b));
        if (std::abs(steps[size_t(k)] - step) > tolerance)
            return QStringLiteral("\"%1\" and \"%2\" lie %3 mm apart along the slice normal, the other slices "
                                  "%4 mm.")
                .arg(fileNameOf(a), fileNameOf(b))
                .arg(std::abs(steps[size_t(k)]), 0, 'f', 3)
                .arg(std::abs(step), 0, 'f', 3);
    }
    return QString();
}

// Why `im` can not take its place in a stack of n slices whose other images
// are placed (`othersPlaced`); empty when it can.
QString placeRefusal(const DicomStackImage& im, int n, bool othersPlaced)
{
    if (im.instanceOutOfRange)
        return kUneven.arg(n).arg(QStringLiteral("\"%1\" gives an Instance Number (0020,0013) outside the range of "
                                                 "32-bit numbers.")
                                      .arg(fileNameOf(im)));
    if (!im.hasPosition && othersPlaced)
        return kUneven.arg(n).arg(QStringLiteral("\"%1\" %2.").arg(fileNameOf(im), im.noPlace));
    return QString();
}

}  // namespace

namespace {

// Whether the images `order` run along the normal in one direction.
bool monotone(const std::vector<DicomStackImage>& images, const std::vector<int>& order, const double normal[3])
{
    if (order.size() < 2)
        return true;
    const double first = along(images[size_t(order[1])], normal) - along(images[size_t(order[0])], normal);
    for (size_t k = 0; k + 1 < order.size(); ++k)
        if ((along(images[size_t(order[k + 1])], normal) - along(images[size_t(order[k])], normal)) * first <= 0.0)
            return false;
    return true;
}

// Whether block b of n images lies where block 0 lies, slice by slice.
bool samePlaces(const std::vector<DicomStackImage>& images, const std::vector<int>& order, int n, int b,
                const double normal[3])
{
    for (int k = 0; k < n; ++k) {
        const double t0 = along(images[size_t(order[size_t(k)])], normal);
        const double t = along(images[size_t(order[size_t(b * n + k)])], normal);
        if (std::abs(t - t0) > 0.02)
            return false;
    }
    return true;
}

// Whether the images `order`, where every one gives an instance number, are
// numbered one after the other (up or down): names in another order than
// the numbers (UIDs) may put the slices of several volumes in one place.
bool numberedInTurn(const std::vector<DicomStackImage>& images, const std::vector<int>& order)
{
    for (int k : order)
        if (images[size_t(k)].instance < 0)
            return true;
    if (order.size() < 2)
        return true;
    const long long step = (long long)(images[size_t(order[1])].instance) - images[size_t(order[0])].instance;
    if (step != 1 && step != -1)
        return false;
    for (size_t k = 0; k + 1 < order.size(); ++k)
        if ((long long)(images[size_t(order[k + 1])].instance) - images[size_t(order[k])].instance != step)
            return false;
    return true;
}

std::vector<int> block(const std::vector<int>& order, int n, int b)
{
    return std::vector<int>(order.begin() + std::ptrdiff_t(b) * n, order.begin() + std::ptrdiff_t(b + 1) * n);
}

}  // namespace

bool givenDicomStackOrderHolds(const std::vector<DicomStackImage>& images, int n, int volumes, QString& why)
{
    why.clear();
    const int count = std::min<int>(n * std::max(volumes, 1), int(images.size()));
    std::vector<int> order(size_t(std::max(count, 0)));
    std::iota(order.begin(), order.end(), 0);
    bool positions = true, anyPosition = false;
    for (int k : order) {
        if (images[size_t(k)].seriesUid != images[0].seriesUid)
            return false;
        positions = positions && images[size_t(k)].hasPosition;
        anyPosition = anyPosition || images[size_t(k)].hasPosition;
    }
    for (int k : order) {
        why = placeRefusal(images[size_t(k)], n, anyPosition);
        if (!why.isEmpty())
            return false;
    }
    if (!positions || count < 2 || n < 2)
        return true;   // nothing tells another order
    for (int k : order)
        if (!sameOrientation(images[size_t(k)], images[0]))
            return false;
    double normal[3];
    sliceNormal(images[0], normal);
    const int blocks = count / n;
    for (int b = 0; b < blocks; ++b)
        if (!monotone(images, block(order, n, b), normal) || (b > 0 && !samePlaces(images, order, n, b, normal)) ||
            !numberedInTurn(images, block(order, n, b)))
            return false;   // not along the normal in one direction, volumes apart, or slices of several volumes
    const QString reason = unevenReason(images, blocks > 0 ? block(order, n, 0) : order);
    if (reason.isEmpty())
        return true;
    why = kUneven.arg(n).arg(reason);
    return false;
}

std::vector<int> dicomStackOrder(const std::vector<DicomStackImage>& images, int n, int volumes, QString& why)
{
    why.clear();
    volumes = std::max(volumes, 1);
    if (images.empty() || n < 1)
        return {};
    if (givenDicomStackOrderHolds(images, n, volumes, why)) {
        std::vector<int> order(size_t(std::min<int>(n * volumes, int(images.size()))));
        std::iota(order.begin(), order.end(), 0);
        return order;
    }
    if (!why.isEmpty())
        return {};
    const DicomStackImage& first = images[0];
    std::vector<int> series;
    for (int k = 0; k < int(images.size()); ++k)
        if (images[size_t(k)].seriesUid == first.seriesUid)
            series.push_back(k);
    for (int k : series) {
        const DicomStackImage& im = images[size_t(k)];
        why = placeRefusal(im, n, true);
        if (!why.isEmpty())
            return {};
        if (!sameOrientation(im, first)) {
            why = kUneven.arg(n).arg(QStringLiteral("\"%1\" lies in another orientation than \"%2\".")
                                         .arg(fileNameOf(im), fileNameOf(first)));
            return {};
        }
    }
    const int need = n * volumes;
    if (int(series.size()) < need) {
        QString reason = QStringLiteral("the series of \"%1\" holds %2 images.").arg(fileNameOf(first)).arg(series.size());
        // An image of another series where the list puts one of the run's.
        for (int k = 0; k < std::min<int>(need, int(images.size())); ++k)
            if (images[size_t(k)].seriesUid != first.seriesUid) {
                reason += QStringLiteral(" \"%1\" belongs to another series.").arg(fileNameOf(images[size_t(k)]));
                break;
            }
        why = kUneven.arg(n).arg(reason);
        return {};
    }
    double normal[3];
    sliceNormal(first, normal);
    // Instance number order; volumes follow each other in it.
    std::vector<int> order = series;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return images[size_t(a)].instance < images[size_t(b)].instance; });
    bool numbered = images[size_t(order[0])].instance >= 0;
    for (size_t k = 0; numbered && k + 1 < order.size(); ++k)
        numbered = images[size_t(order[k])].instance < images[size_t(order[k + 1])].instance;
    if (volumes > 1 && !numbered) {
        why = kUneven.arg(n).arg(QStringLiteral("the images of the series of \"%1\" give no instance numbers that "
                                                "tell their volumes apart.")
                                     .arg(fileNameOf(first)));
        return {};
    }
    // One volume of a series of several (the first-volume project of a run):
    // the first images by number, the second volume's lying where they lie.
    const bool severalVolumes = numbered && int(order.size()) >= 2 * n && samePlaces(images, order, n, 1, normal);
    if (volumes == 1 && !severalVolumes && !(numbered && monotone(images, order, normal))) {
        // By place where the instance numbers do not run along the normal.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return along(images[size_t(a)], normal) < along(images[size_t(b)], normal);
        });
    }
    order.resize(size_t(need));
    for (int b = 0; b < volumes; ++b) {
        std::vector<int> slices = block(order, n, b);
        if (!monotone(images, slices, normal)) {
            std::stable_sort(slices.begin(), slices.end(), [&](int x, int y) {
                return along(images[size_t(x)], normal) < along(images[size_t(y)], normal);
            });
            std::copy(slices.begin(), slices.end(), order.begin() + std::ptrdiff_t(b) * n);
        }
        const QString reason = unevenReason(images, slices);
        if (!reason.isEmpty()) {
            why = kUneven.arg(n).arg(reason);
            return {};
        }
        if (b > 0 && !samePlaces(images, order, n, b, normal)) {
            why = kUneven.arg(n).arg(QStringLiteral("volume %1 does not lie where the first volume lies.").arg(b + 1));
            return {};
        }
    }
    return order;
}

bool readDicomStackImage(const QString& path, DicomStackImage& im, DicomHeadRescale* rescale, QString* failure)
{
    if (rescale)
        *rescale = DicomHeadRescale();
    if (failure)
        failure->clear();
    QByteArray data;
    ImportReport report;
    dcmhdr hdr;
    initDicomHeader(&hdr);
    // The elements up to group 0028 mostly lie in the first 64 KiB; the
    // header reader's own parts where they do not.
    qint64 size = 0;
    QString why;
    DicomWalkInfo info;
    const auto failed = [&] {
        if (failure)
            *failure = report.text.isEmpty() ? why : report.text;
        return false;
    };
    if (!readScannerFileStart(path, qint64(1) << 16, data, size, why))
        return failed();
    // The byte order comes from the pixel-data tag: a part that shows none,
    // or ends inside the elements, is read again as the header reader reads it.
    const bool read = readDicomHeaderBytes(data, path, hdr, nullptr, 0, report, &info);
    const bool whole = data.size() >= size;
    if (!whole && (!info.byteOrderFound || (!read && info.ranOutOfData))) {
        initDicomHeader(&hdr);
        if (!readDicomHeaderStart(path, data, report) || !readDicomHeaderBytes(data, path, hdr, nullptr, 0, report))
            return failed();
    } else if (!read) {
        return failed();
    } else if (rescale) {
        // The same start a plan of the series' scale reads.
        if (whole)
            rescale->file = data;
        rescale->dataByteOrder = hdr.DataByteOrder;
        rescale->explicitVR = hdr.ExplicitVR != 0;
        rescale->read = readDicomRescale(
            DicomFileBytes(reinterpret_cast<const unsigned char*>(data.constData()), data.size()), hdr,
            rescale->intercept, rescale->slope);
    }
    im.file = path;
    im.seriesUid = dicomFieldText(hdr.SeriesInstanceUID).trimmed();
    im.instance = hdr.InstanceNumber;
    im.instanceOutOfRange = hdr.InstanceNumberOutOfRange;
    DicomGeometryNumbers numbers;
    ImportReport ignored;
    im.noPlace.clear();
    im.hasPosition = false;
    if (hdr.ImagePositionPatient[0] == 0)
        im.noPlace = QStringLiteral("gives no Image Position (Patient) (0020,0032)");
    else if (hdr.ImageOrientationPatient[0] == 0)
        im.noPlace = QStringLiteral("gives no Image Orientation (Patient) (0020,0037)");
    else if (!checkFiniteDicomNumbers(hdr, path, ignored, &numbers) || !numbers.read)
        im.noPlace = ignored.text;   // not reached: the header read refuses such numbers
    if (!im.noPlace.isEmpty())
        return true;
    std::copy(numbers.position, numbers.position + 3, im.position);
    std::copy(numbers.orientation, numbers.orientation + 6, im.orientation);
    double normal[3];
    sliceNormal(im, normal);
    // Directions that make no plane give no place along a normal.
    im.hasPosition = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]) > 0.5;
    if (!im.hasPosition)
        im.noPlace = QStringLiteral("gives an Image Orientation (Patient) (0020,0037) whose row and column make no "
                                    "plane");
    return true;
}

bool orderDicomStack(const ProjectCreationSettings& s, CreationRun& run, QString& why)
{
    why.clear();
    const int n = s.createNrOfSlices;
    const bool functional = s.createFMR || s.createDMR;
    // Functional images by the list: volume after volume, the slices of each in turn.
    const int volumes = functional ? run.volumeEnd : 1;
    if (!isSourceFormat(s, "DICOM") || s.createDicomLayout == 2 || !(s.createVMR || functional) ||
        (functional && (s.createMosaic || s.createSlicesTimeLooping)) || run.namingScheme != 4 ||
        run.firstFileIndex < 0 || n < 2 || volumes < 1)
        return true;
    const int listed = int(run.sourceFileList.size());
    // The first file, the files after it, then those before it.
    std::vector<int> entries;
    for (int e = run.firstFileIndex; e < listed; ++e)
        entries.push_back(e);
    for (int e = 0; e < run.firstFileIndex; ++e)
        entries.push_back(e);
    const int need = n * volumes;
    if (int(entries.size()) < need)
        return true;   // too few files: the series check says so
    // The headers of the entries at `picks` (indexes into entries), read on
    // the run's workers (each file once for the run); whether each read.
    struct Read {
        bool ok = false;
        DicomStackImage image;
        DicomHeadRescale rescale;
        QString failure;
    };
    std::vector<Read> reads(entries.size());
    constexpr qint64 kMostKeptFileBytes = qint64(256) << 20;
    qint64 kept = 0;
    const auto readAll = [&](int from, int to) {
        forEachIndexOnWorkers(run.threads, to - from, [&](int i) {
            Read& r = reads[size_t(from + i)];
            r.ok = readDicomStackImage(run.sourcePath(run.sourceFileList.at(entries[size_t(from + i)])), r.image,
                                       &r.rescale, &r.failure);
        });
        for (int k = from; k < to; ++k) {
            Read& r = reads[size_t(k)];
            // The files a load takes as read here (each small): a few hundred MB at most.
            kept += r.rescale.file.size();
            if (kept > kMostKeptFileBytes)
                r.rescale.file.clear();
            if (r.ok)
                run.dicomHeadRescales.insert(run.sourcePath(run.sourceFileList.at(entries[size_t(k)])), r.rescale);
        }
    };
    // Every image the run takes, in list order from the first source file:
    // each one's own header decides.
    std::vector<DicomStackImage> images;
    std::vector<int> read;   // list entry of each image
    readAll(0, need);
    for (int k = 0; k < need; ++k) {
        if (!reads[size_t(k)].ok)
            return true;   // the load of this file says what is wrong with it
        images.push_back(reads[size_t(k)].image);
        read.push_back(entries[size_t(k)]);
    }
    if (givenDicomStackOrderHolds(images, n, volumes, why))
        return true;
    if (!why.isEmpty())
        return false;
    // The rest of the folder: files that are no DICOM images are no slices.
    readAll(need, int(entries.size()));
    for (size_t k = read.size(); k < entries.size(); ++k)
        if (reads[k].ok) {
            images.push_back(reads[k].image);
            read.push_back(entries[k]);
        }
    const std::vector<int> order = dicomStackOrder(images, n, volumes, why);
    if (order.empty())
        return false;
    QStringList list;
    for (int k : order)
        list << run.sourceFileList.at(read[size_t(k)]);
    run.sourceFileList = list;
    run.firstFileIndex = 0;
    return true;
}
