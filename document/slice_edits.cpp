// Slice order and orientation edits of projects. The slice data are written
// to temporary files first and swapped in only when every slice was written
// (undone when a swap fails); projects stored in formats 3 and 4 are refused
// before anything is touched. Renames of per-slice files run as one step.

#include "document/slice_edits.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "document/linked_file_renames.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/process_temporary_tag.h"
#include "preprocessing/stc_files.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <new>

// An empty image fits no edit. A half turn fits every shape, quarter turns only square ones, and
// any other angle is refused. A shift must be smaller than the side it moves along: with 64
// columns, -63 fits and 64 does not.
bool sliceEditFits(const SliceImageEdit& edit, int rows, int columns)
{
    if (rows < 1 || columns < 1)
        return false;
    switch (edit.kind) {
    case SliceImageEdit::Kind::Rotate:
        if (edit.amount == 180)
            return true;
        return (edit.amount == 90 || edit.amount == 270) && rows == columns;
    case SliceImageEdit::Kind::Shift:
        return std::abs(edit.amount) < (edit.horizontal ? columns : rows);
    default:
        return true;
    }
}

// Element i names the stored slice that moves to position i, the form the reorder functions take.
// For n = 4 the result is 3, 2, 1, 0; zero or a negative n gives an empty order.
std::vector<int> reversedSliceOrder(int n)
{
    std::vector<int> order(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = n - 1 - i;
    return order;
}

std::vector<int> uninterleavedSliceOrder(int n)
{
    // The first h stored slices go to the even positions and the rest to the odd ones. With n odd
    // the first group has one slice more: n = 5 gives h = 3 and the order 0, 3, 1, 4, 2.
    const int h = (n + 1) / 2;
    std::vector<int> order(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i % 2 == 0 ? i / 2 : h + (i - 1) / 2;
    return order;
}

namespace {

const QString kNotSupported =
    QStringLiteral("ERROR - data format not supported for saving slice time corrected FMR project");
const QString kCannotSave = QStringLiteral("ERROR: Can not save .STC file!");

// The slice file of slice s (from 0), under the upper-case extension when only that one exists.
QString existingSliceFile(const StcLocation& at, int s)
{
    const QString lower = stcSliceFileName(at, s);
    if (QFileInfo::exists(lower))
        return lower;
    StcLocation upper = at;
    upper.extension = at.extension.toUpper();
    const QString alt = stcSliceFileName(upper, s);
    // When neither spelling exists the normal name is returned, so callers that need the file must
    // test for it again.
    return QFileInfo::exists(alt) ? alt : lower;
}

// Results are ignored on purpose: a name in the list may not have been created yet when an edit
// stops early.
void removeFiles(const QStringList& names)
{
    for (const QString& n : names)
        QFile::remove(n);
}

// Moves each temporary over its final name; all or nothing.
bool swapIn(const QStringList& temporaries, const QStringList& finals)
{
    // The two lists run in parallel, element i of one replacing element i of the other.
    FileRenameTransaction swap;
    QString why;
    for (qsizetype i = 0; i < temporaries.size(); ++i) {
        if (!swap.rename(temporaries[i], finals[i], why)) {
            // The rollback has to come first. It gives temporaries already moved their old names
            // again, so that the removal after it finds them all.
            swap.rollback();
            removeFiles(temporaries);
            showCriticalErrorMessageBox(kCannotSave + QLatin1Char('\n') + why);
            return false;
        }
    }
    swap.commit();
    return true;
}

}   // namespace

namespace {

// Applies fn to the time course of every slice (stored slice storedOf[i] becomes
// slice i) and writes the result through temporaries.
bool rewriteSliceData(CerebrixZnDoc& doc, const std::vector<int>& storedOf,
                      const std::function<void(std::vector<std::int16_t>&)>& fn)
{
    // Until swapIn at the end only temporaries are written, so each earlier return leaves the
    // project's slice data as they were.
    const StcLocation at = doc.stcLocation();
    const StcGeometry g = doc.stcGeometry();
    QString why;
    if (at.format != 1 && at.format != 2) {
        showWarningMessageBox(kNotSupported);
        return false;
    }
    if (!checkStcGeometry(g, why)) {
        showWarningMessageBox(why);
        return false;
    }
    QStringList temporaries, finals;
    // Format 2 keeps all slices in one file, so one temporary serves the whole loop. Format 1 adds
    // a pair of names for each slice inside it.
    if (at.format == 2) {
        finals << stcDataFileName(at);
        temporaries << taggedTemporaryName(finals.front());
    }
    // Samples of one slice over all volumes, used to tell whether the time course in memory is
    // complete.
    const qint64 expected = g.imageSamples() * g.volumes;
    std::vector<std::int16_t> images;
    for (int i = 0; i < g.slices; ++i) {
        const int stored = storedOf[size_t(i)];
        // loadedSTCSlice counts from 1 and stored from 0, so a loaded slice 3 matches stored 2.
        // The time course in memory is then used instead of the file. It is copied, because fn
        // changes images and the document's data must stay as they are if a later slice fails.
        if (stored + 1 == doc.loadedSTCSlice && qint64(doc.sliceTimeCourse.size()) == expected) {
            images = doc.sliceTimeCourse;
        } else if (!readStcSliceTimeCourse(at, g, stored, images, why)) {
            removeFiles(temporaries);
            showCriticalErrorMessageBox(why);
            return false;
        }
        fn(images);
        bool written = false;
        if (at.format == 1) {
            // The final name is that of the file really present, so one with an upper-case
            // extension is replaced and not left beside a new file. Both names enter the lists
            // before the write, so a partly written temporary is removed on failure.
            finals << existingSliceFile(at, i);
            temporaries << taggedTemporaryName(stcSliceFileName(at, i));
            written = writeStcSliceFile(temporaries.back(), g, images.data(), why);
        } else {
            // Slices are appended, so the loop must run in the new order, from slice 0 up.
            written = appendStcFormat2Slice(temporaries.front(), g, i, images.data(), why);
        }
        if (!written) {
            removeFiles(temporaries);
            showCriticalErrorMessageBox(kCannotSave);
            return false;
        }
        processPendingEvents();
    }
    return swapIn(temporaries, finals);
}

// The slice images after the edit, or none when the edit does not fit one of them.
bool editSliceImages(std::vector<QImage>& images, const SliceImageEdit& edit)
{
    // Results are collected apart and swapped in at the end, so an image that does not fit leaves
    // the whole set unchanged.
    std::vector<QImage> edited;
    edited.reserve(images.size());
    for (const QImage& image : images) {
        // A missing image keeps its place, otherwise the later images would move to other slices.
        if (image.isNull()) {
            edited.push_back(image);
            continue;
        }
        if (!sliceEditFits(edit, image.height(), image.width()))
            return false;
        // At four bytes a pixel a row has no padding, so the pixels can be handled as one block of
        // height times width. The edited images stay in this format.
        const QImage in = image.convertToFormat(QImage::Format_ARGB32);
        QImage out(in.size(), QImage::Format_ARGB32);
        // The last argument is opaque black, where the edit of the slice data passes 0.
        transformSliceImage(edit, reinterpret_cast<const QRgb*>(in.constBits()), reinterpret_cast<QRgb*>(out.bits()),
                            in.height(), in.width(), qRgba(0, 0, 0, 255));
        edited.push_back(out);
    }
    images.swap(edited);
    return true;
}

bool hasSliceImages(const CerebrixZnDoc& doc)
{
    // The first image stands for the whole set, and the message is shown here, so callers just
    // return.
    if (!doc.SlicePixmaps.empty() && !doc.SlicePixmaps.front().isNull())
        return true;
    showInfoMessageBox(QStringLiteral("ERROR: No AMR images found!"));
    return false;
}

const QString kRotations = QStringLiteral("INFO: Only rotations of 90, 180 and 270 are supported at present.");

// A slice shift in image pixels: the count times the whole-number ratio of image to slice size.
int scaledShift(const CerebrixZnDoc& doc, int count, bool horizontal)
{
    if (doc.SlicePixmaps.empty() || doc.SlicePixmaps.front().isNull())
        return count;
    const QImage& first = doc.SlicePixmaps.front();
    const int slice = horizontal ? doc.ResolutionX : doc.ResolutionY;
    const int image = horizontal ? first.width() : first.height();
    // With slices 64 wide and images 256 wide the ratio is 4, so a shift by 3 becomes 12 image
    // pixels. An unset slice size leaves the count as it is, which avoids a division by zero.
    return slice > 0 ? count * (image / slice) : count;
}

}   // namespace

bool CerebrixZnDoc::flipAMRBmps(bool leftRight)
{
    // Changes only the images in memory; runSliceImageEdit saves the linked AMR afterwards.
    if (!hasSliceImages(*this))
        return false;
    SliceImageEdit edit;
    edit.kind = leftRight ? SliceImageEdit::Kind::FlipLeftRight : SliceImageEdit::Kind::FlipUpDown;
    return editSliceImages(SlicePixmaps, edit);
}

bool CerebrixZnDoc::rotateAMRBmps(int angle)
{
    if (!hasSliceImages(*this))
        return false;
    if (angle != 90 && angle != 180 && angle != 270) {
        showInfoMessageBox(kRotations);
        return false;
    }
    // The angle has been checked, so the one remaining reason for a failure is an image that is
    // not square, as the message says.
    if (!editSliceImages(SlicePixmaps, {SliceImageEdit::Kind::Rotate, angle})) {
        showInfoMessageBox(QStringLiteral("INFO: Quarter turns need square slice images."));
        return false;
    }
    return true;
}

bool CerebrixZnDoc::shiftAMRBmps(int count, bool horizontal, bool wrap)
{
    if (!hasSliceImages(*this))
        return false;
    // The shift is worked out once from the first image and used for all of them.
    const SliceImageEdit edit{SliceImageEdit::Kind::Shift, scaledShift(*this, count, horizontal), horizontal, wrap};
    return editSliceImages(SlicePixmaps, edit);   // a shift past the image size does nothing
}

namespace {

// Edits every image of every slice, then the slice images, and saves the linked AMR.
bool runSliceImageEdit(CerebrixZnDoc& doc, const SliceImageEdit& edit, const std::function<bool()>& editImages)
{
    const int R = doc.ResolutionY, C = doc.ResolutionX;
    // Tested before any file is read or written. Only a rotation gets a message; its angle was
    // checked by the caller, so the shape is what does not fit.
    if (!sliceEditFits(edit, R, C)) {
        if (edit.kind == SliceImageEdit::Kind::Rotate)
            showInfoMessageBox(QStringLiteral("INFO: Quarter turns need square slices."));
        return false;   // a shift by the whole side or more does nothing
    }
    const qint64 plane = qint64(R) * C;
    std::vector<std::int16_t> work;
    // The identity order: each slice is edited in place, none changes its position.
    std::vector<int> sameOrder(size_t(std::max(doc.NrOfSlices, 0)));
    for (size_t i = 0; i < sameOrder.size(); ++i)
        sameOrder[i] = int(i);
    const bool written = rewriteSliceData(doc, sameOrder, [&](std::vector<std::int16_t>& images) {
        work.resize(size_t(plane));
        // The time course is a row of images of R times C samples. For 64 by 64 slices a plane is
        // 4096 samples, and 409600 samples take 100 passes. Each image is edited into work and
        // copied back, so the source is not overwritten while it is being read.
        for (qint64 off = 0; off + plane <= qint64(images.size()); off += plane) {
            transformSliceImage(edit, images.data() + off, work.data(), R, C, std::int16_t(0));
            std::copy(work.begin(), work.end(), images.begin() + off);
        }
    });
    if (!written)
        return false;
    // The document still holds the time course from before the edit. Without loading it again the
    // next edit would take this old copy in rewriteSliceData and undo the change for that slice.
    if (doc.loadedSTCSlice >= 1 && doc.loadedSTCSlice <= doc.NrOfSlices)
        (void)doc.loadTimeCourseSTC(doc.loadedSTCSlice);
    // The slice data are already in place here, so a failure with the images only skips saving the
    // AMR; the edit still counts as done.
    if (editImages())
        doc.saveLinkedAMR();
    emit doc.documentChanged();
    return true;
}

}   // namespace

bool CerebrixZnDoc::flipSTCSlices(bool leftRight)
{
    SliceImageEdit edit;
    edit.kind = leftRight ? SliceImageEdit::Kind::FlipLeftRight : SliceImageEdit::Kind::FlipUpDown;
    // The same edit goes to the data and, through the callback, to the images, so both keep the
    // same orientation.
    return runSliceImageEdit(*this, edit, [&] { return flipAMRBmps(leftRight); });
}

bool CerebrixZnDoc::rotateSTCSlices(int angle)
{
    // Refused here so that a wrong angle gets the message about angles and not the one about
    // square slices.
    if (angle != 90 && angle != 180 && angle != 270) {
        showWarningMessageBox(kRotations);
        return false;
    }
    return runSliceImageEdit(*this, {SliceImageEdit::Kind::Rotate, angle}, [&] { return rotateAMRBmps(angle); });
}

bool CerebrixZnDoc::shiftSTCSlices(int count, bool horizontal, bool wrap)
{
    // The count is in slice pixels; shiftAMRBmps scales it for the images itself.
    const SliceImageEdit edit{SliceImageEdit::Kind::Shift, count, horizontal, wrap};
    return runSliceImageEdit(*this, edit, [&] { return shiftAMRBmps(count, horizontal, wrap); });
}

namespace {

// Puts stored slice storedOf[i] at slice i: renames per-slice files (through
// "$temp$" names of this program and project) or rewrites the one file through a temporary copy.
bool reorderSliceData(CerebrixZnDoc& doc, const std::vector<int>& storedOf)
{
    const StcLocation at = doc.stcLocation();
    // A single data file cannot be reordered by renaming, so it is rewritten in the new order with
    // a function that leaves the samples alone.
    if (at.format != 1)
        return rewriteSliceData(doc, storedOf, [](std::vector<std::int16_t>&) {});
    const int n = doc.NrOfSlices;
    FileRenameTransaction renames;
    QString why;
    const auto temporary = [&](int s) {
        // The program's own and the project's own: another run's slices in
        // the same folder never meet these names.
        return taggedTemporaryName(combinePathAndFileName(at.folder, QStringLiteral("$temp$")),
                                   QStringLiteral("-%1%2.%3").arg(at.prefix).arg(s + 1).arg(at.extension));
    };
    // Two passes are needed because the new names are still taken by other slices: when 4 slices
    // are reversed, the last file wants the name of the first. Moving all files to temporary names
    // first frees every target.
    for (int s = 0; s < n; ++s) {
        const QString source = existingSliceFile(at, s);
        if (!QFileInfo::exists(source)) {
            renames.rollback();
            showWarningMessageBox(
                QStringLiteral("WARNING: Source file \"%1\" not found! Renaming cancelled.").arg(stcSliceFileName(at, s)));
            return false;
        }
        if (!renames.rename(source, temporary(s), why)) {
            renames.rollback();
            showWarningMessageBox(why);
            return false;
        }
    }
    for (int i = 0; i < n; ++i) {
        // For the order 0, 3, 1, 4, 2 and i = 1, the file parked as stored slice 3 becomes slice
        // 1. storedOf must name each slice exactly once, as a second use would find its temporary
        // already gone. A rollback here takes back the renames of both passes.
        if (!renames.rename(temporary(storedOf[size_t(i)]), stcSliceFileName(at, i), why)) {
            renames.rollback();
            showWarningMessageBox(why);
            return false;
        }
    }
    renames.commit();
    return true;
}

bool runSliceReorder(CerebrixZnDoc& doc, const std::vector<int>& storedOf)
{
    if (doc.DataStorageFormat != 1 && doc.DataStorageFormat != 2) {
        showWarningMessageBox(kNotSupported);
        return false;
    }
    if (!reorderSliceData(doc, storedOf))
        return false;
    // The slice with this number now has other data, so the time course in memory is read again.
    if (doc.loadedSTCSlice >= 1 && doc.loadedSTCSlice <= doc.NrOfSlices)
        (void)doc.loadTimeCourseSTC(doc.loadedSTCSlice);
    // Reordered only when there is an image for every slice; images beyond the slice count keep
    // their place. The new list is filled from the unchanged old one, so no image is overwritten
    // before it is used.
    if (doc.SlicePixmaps.size() >= storedOf.size()) {
        std::vector<QImage> images = doc.SlicePixmaps;
        for (size_t i = 0; i < storedOf.size(); ++i)
            images[i] = doc.SlicePixmaps[size_t(storedOf[i])];
        doc.SlicePixmaps.swap(images);
    }
    doc.saveLinkedAMR();
    emit doc.documentChanged();
    return true;
}

}   // namespace

bool CerebrixZnDoc::reverseFMRSliceOrder() { return runSliceReorder(*this, reversedSliceOrder(NrOfSlices)); }

bool CerebrixZnDoc::uninterleaveFMRSliceOrder() { return runSliceReorder(*this, uninterleavedSliceOrder(NrOfSlices)); }

bool CerebrixZnDoc::changeSTCPrefix(const QString& newPrefix)
{
    // An unchanged prefix succeeds at once, without touching files or saving the project.
    if (newPrefix == Prefix)
        return true;
    QString why;
    if (!checkStcPrefix(newPrefix, why)) {
        showWarningMessageBox(why);
        return false;
    }
    const StcLocation at = stcLocation();
    StcLocation to = at;
    to.prefix = newPrefix;
    FileRenameTransaction renames;
    // Above format 1 there is one data file to rename. Its content is not touched, so formats 3
    // and 4 work here although the slice edits refuse them.
    if (at.format > 1) {
        if (!renames.rename(stcDataFileName(at), stcDataFileName(to), why)) {
            showWarningMessageBox(why);
            return false;
        }
    } else {
        for (int s = 0; s < NrOfSlices; ++s) {
            const QString source = existingSliceFile(at, s);
            if (!QFileInfo::exists(source)) {
                renames.rollback();
                showWarningMessageBox(QStringLiteral("WARNING: Source file \"%1\" not found! Renaming cancelled.")
                                          .arg(stcSliceFileName(at, s)));
                return false;
            }
            if (!renames.rename(source, stcSliceFileName(to, s), why)) {
                renames.rollback();
                showWarningMessageBox(why);
                return false;
            }
        }
    }
    const QString oldPrefix = Prefix;
    // Set before saving so that the project file is written with the new prefix; the old value is
    // kept to put back if the save fails.
    Prefix = newPrefix;
    if (saveFMRFile() == 0) {
        renames.rollback();   // the project file still names the old files
        Prefix = oldPrefix;
        return false;
    }
    // Committed only after the project file was saved, since until then the renames may have to be
    // taken back.
    renames.commit();
    return true;
}

bool CerebrixZnDoc::flipLeftRightVMR()
{
    if (!isDocumentKind(TypeExtension, DocumentKind::VMR))
        return false;
    const qint64 plane = qint64(ResolutionX) * ResolutionY;
    // The data must hold exactly DimZ planes, otherwise the copies below could run past the end.
    // The product is formed in 64 bits.
    if (DimZ < 1 || plane < 1 || qint64(VMRData.size()) != plane * DimZ)
        return false;
    std::vector<unsigned char> mirrored;
    // The copy is as large as the volume itself. If it can not be allocated, VMRData is still
    // untouched and the call returns false.
    try {
        mirrored.resize(VMRData.size());
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for creation of temporary 3D data set!"));
        return false;
    }
    // Mirrors along z by reversing the order of the planes, each copied as it is: with DimZ = 4,
    // plane 0 receives plane 3 and plane 1 receives plane 2.
    for (int z = 0; z < DimZ; ++z)
        std::copy_n(VMRData.begin() + (DimZ - 1 - z) * plane, plane, mirrored.begin() + z * plane);
    VMRData.swap(mirrored);
    // Only the data in memory have changed; the flag marks the document as modified, and nothing
    // is saved here.
    ModifiedFlag = true;
    return true;
}
