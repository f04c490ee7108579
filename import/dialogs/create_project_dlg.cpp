/*
 * Runs the form that gathers the settings for creating an FMR, VMR or AMR project. Picking the
 * first source file drives most of it: the file name yields prefix, numbers and extension, a
 * reader for the chosen type yields resolution, slices and byte size, and the series on disk then
 * yields a volume count. Those results live partly in widgets and partly in members, and values()
 * collects both into one struct. Start asks before overwriting or dropping volumes and closes the
 * dialog only when the accept action succeeds. presetCreateProjectDlg() fills the form from the
 * global defaults.
 */
#include "import/dialogs/create_project_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "import/creation/source_discovery.h"
#include "import/dialogs/first_source_file.h"
#include "import/dialogs/ge_parameters_for_create_fmr_dlg.h"
#include "import/dialogs/header_info_page.h"
#include "import/headers/analyze_header.h"
#include "import/headers/dicom_header.h"
#include "import/headers/header_pages.h"
#include "import/headers/ima_ge_headers.h"
#include "import/headers/philips_par.h"
#include "import/headers/siemens_protocol.h"
#include "import/import_globals.h"
#include "foundation/dialog_watch.h"

#include <QDir>
#include <QFileInfo>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QLayout>
#include <QTimer>

#include <algorithm>

namespace {

// Kind uses the coding of setProjectKind(): 0 FMR, 1 VMR, 2 AMR. The picture is a plain coloured
// area, one pixel wider for FMR (82 x 81) than for the others (81 x 81).
QPixmap projectKindPicture(int kind)
{
    // Plain illustrations of the three kinds.
    QPixmap pix(kind == 0 ? 82 : 81, 81);
    pix.fill(kind == 0 ? QColor(90, 120, 200) : kind == 1 ? QColor(120, 120, 120) : QColor(160, 140, 100));
    return pix;
}

} // namespace

// Builds the form in its collapsed state, wires the slots and appends the user formats to the type
// list. setupUi() has to come first, since it creates the widgets that the rest touches.
CreateProjectDlg::CreateProjectDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    // Set to true so that the toggle below takes its hiding branch: the dialog opens without the
    // advanced groups and with the matching button text.
    m_AdvancedShown = true;
    slotToggleAdvancedOptions();

    // The buttons are wired to clicked, which setChecked() does not emit. Code that checks a box
    // itself must therefore call the matching slot too, as readDicomFirstFile() does for the
    // mosaic box; in return the slots can set boxes without calling each other again.
    connect(StartBtn, &QPushButton::clicked, this, &CreateProjectDlg::slotStart);
    connect(CancelBtn, &QPushButton::clicked, this, &CreateProjectDlg::slotCancel);
    connect(AdvancedBtn, &QPushButton::clicked, this, &CreateProjectDlg::slotToggleAdvancedOptions);
    connect(SelectFirstSourceFileBtn, &QPushButton::clicked, this, &CreateProjectDlg::slotSelectFirstSourceFile);
    connect(BrowseTargetFolderBtn, &QPushButton::clicked, this, &CreateProjectDlg::slotSelectTargetFolder);
    connect(m_ProjectFMR, &QRadioButton::clicked, this, &CreateProjectDlg::slotProjectFMR);
    connect(m_ProjectVMR, &QRadioButton::clicked, this, &CreateProjectDlg::slotProjectVMR);
    connect(m_ProjectAMR, &QRadioButton::clicked, this, &CreateProjectDlg::slotProjectAMR);
    connect(m_MosaicSequence, &QCheckBox::clicked, this, &CreateProjectDlg::slotMosaicSequenceSettings);
    connect(m_ProjectType, &QComboBox::activated, this, &CreateProjectDlg::slotProjectTypeChanged);
    connect(m_FuncNames_VolFixed_SlicesContinous, &QCheckBox::clicked, this, &CreateProjectDlg::slotFuncOnlyIChges);
    connect(m_FuncNames_VolChange_SlicesContinous, &QCheckBox::clicked, this,
            &CreateProjectDlg::slotFuncVolChgImaChg);
    connect(m_FuncNames_VolChange_Slices_1_N, &QCheckBox::clicked, this, &CreateProjectDlg::slotFuncVolChgImaChg1_N);
    connect(m_AlphaSortNamingScheme, &QCheckBox::clicked, this, &CreateProjectDlg::slotAlphaSortNaming);

    // User formats of the program folder and the user's data folder, in name order.
    QStringList formats;
    // The name is the file name up to its last dot, so "scan.v2.uff" is listed as "scan.v2". A
    // name found in both folders is listed once.
    for (const QString& folder : userFormatFolders())
        for (const QString& f : QDir(folder).entryList({QStringLiteral("*.uff")}, QDir::Files | QDir::Readable))
            if (const QString name = f.left(f.lastIndexOf(QLatin1Char('.'))); !formats.contains(name))
                formats << name;
    // Sorted before being added, so the entries already in the list keep their places in front.
    // slotSelectFirstSourceFile() depends on that: it takes an index above 6 for a user format.
    std::sort(formats.begin(), formats.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_ProjectType->addItems(formats);
    ProjectTypePixmap->setPixmap(projectKindPicture(0));
}

// An unknown type leaves the current entry selected. The slot is called by hand because activated
// is emitted for a user's choice, not for setCurrentIndex().
void CreateProjectDlg::selectProjectTypeEntryFor(const QString& type)
{
    const int index = m_ProjectType->findText(type, Qt::MatchExactly);
    if (index >= 0)
        m_ProjectType->setCurrentIndex(index);
    slotProjectTypeChanged();
}

void CreateProjectDlg::hideWidgetsForAdvancedOptions()
{
    // The casts give the braced list one element type; pointers to different widget classes would
    // not deduce. Keep this list equal to the one in showWidgetsForAdvancedOptions(), or a group
    // stays visible or hidden after a toggle.
    for (QWidget* w : {static_cast<QWidget*>(MosaicGrpBx), static_cast<QWidget*>(FileNameSchemaGrpBx),
                       static_cast<QWidget*>(SingleImageFileLoopsGrpBx), static_cast<QWidget*>(DeleteSourceFilesGrpBx),
                       static_cast<QWidget*>(AnalyzeSpecificGrpBx), static_cast<QWidget*>(PrefixSTCGrpBx),
                       static_cast<QWidget*>(FirstSrcFileParsingGrpBx), static_cast<QWidget*>(DistLbl)})
        w->hide();
}

void CreateProjectDlg::showWidgetsForAdvancedOptions()
{
    for (QWidget* w : {static_cast<QWidget*>(MosaicGrpBx), static_cast<QWidget*>(FileNameSchemaGrpBx),
                       static_cast<QWidget*>(SingleImageFileLoopsGrpBx), static_cast<QWidget*>(DeleteSourceFilesGrpBx),
                       static_cast<QWidget*>(AnalyzeSpecificGrpBx), static_cast<QWidget*>(PrefixSTCGrpBx),
                       static_cast<QWidget*>(FirstSrcFileParsingGrpBx), static_cast<QWidget*>(DistLbl)})
        w->show();
}

// Flips the flag, shows or hides the groups, then makes the window shrink or grow to fit. The old
// state is saved first because the branch depends on what was visible before the flip.
void CreateProjectDlg::slotToggleAdvancedOptions()
{
    const bool wasShown = m_AdvancedShown;
    m_AdvancedShown = !m_AdvancedShown;
    if (wasShown) {
        hideWidgetsForAdvancedOptions();
        AdvancedBtn->setText(QStringLiteral("Advanced >>"));
    } else {
        AdvancedBtn->setText(QStringLiteral("Advanced <<"));
        showWidgetsForAdvancedOptions();
    }
    // A fixed-size constraint forces the window to the layout's size hint, so it also shrinks when
    // groups vanish. It would block resizing by the user as well, hence the timer that lifts it
    // 200 ms later.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    QTimer::singleShot(200, this, &CreateProjectDlg::relaxFixedSizeLayout);
}

void CreateProjectDlg::relaxFixedSizeLayout()
{
    // Dropping the constraint does not undo the maximum size it put on the window, so the maximum
    // is raised explicitly.
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    setMaximumSize(1000, 1000);
}

void CreateProjectDlg::slotSelectTargetFolder()
{
    // A cancelled chooser returns an empty string, and the field then keeps its folder.
    const QString folder =
        chooseExistingDirectory(this, QStringLiteral("Select Target Folder"), m_TargetFolder->text());
    if (!folder.isEmpty())
        m_TargetFolder->setText(folder);
}

void CreateProjectDlg::slotCancel()
{
    reject();
}

// Two questions may stop the start for an FMR: existing output files and unread volumes. Answering
// no returns to the open dialog with its entries intact. A false result from runAcceptAction()
// also keeps the dialog open, so the user can correct the form and try again.
void CreateProjectDlg::slotStart()
{
    QString folder = m_TargetFolder->text();
    // Works on the local copy; the text in the folder field is not rewritten.
    convertWinDirSlashes2UnixSlashes(folder);
    if (m_ProjectFMR->isChecked()) {
        // Test the names creation writes: storage format 2 drops a trailing "-"
        // and writes prefix + ".stc" per slice; format 1 wrote prefix + "1.stc".
        QString prefix = m_STCPrefix->text();
        // With prefix "run-" the names tested are "run-1.stc" and "run.stc"; with "run" they are
        // "run1.stc" and "run.stc". The three "untitled" names do not depend on the prefix.
        const QString plainPrefix = prefix.endsWith(QLatin1Char('-')) ? prefix.chopped(1) : prefix;
        const QStringList names = {combinePathAndFileName(folder, prefix + QStringLiteral("1.stc")),
                                   combinePathAndFileName(folder, plainPrefix + QStringLiteral(".stc")),
                                   combinePathAndFileName(folder, QStringLiteral("untitled_FMR.pos")),
                                   combinePathAndFileName(folder, QStringLiteral("untitled_firstvol.fmr")),
                                   combinePathAndFileName(folder, QStringLiteral("untitled_firstvol.stc"))};
        bool exists = false;
        // Once one name is found, the short circuit skips tryOpen() for the remaining names.
        for (const QString& name : names)
            exists = exists || tryOpen(name);
        if (exists
            && !showYesNoMessageBox(
                QStringLiteral("The specified target folder contains already functional slice time course (.stc) "
                               "files<br>with the specified prefix: > %1 <.  If you continue, you will overwrite "
                               "your data!<br>You may change the prefix in the \"Advanced \" section.<br><br>Do you "
                               "want to continue?")
                    .arg(prefix),
                this))
            return;
    }
    // A project that takes fewer volumes than the series holds is asked about.
    if (m_ProjectFMR->isChecked() && m_SeriesVolumes > m_NrOfVols->value()
        && !showYesNoMessageBox(
            QStringLiteral("The source files hold %1 volumes, but the project reads only %2 of them (the FMR gets %3 "
                           "volumes after skipping %4).<br><br>Do you want to create it anyway?")
                .arg(m_SeriesVolumes)
                .arg(m_NrOfVols->value())
                .arg(std::max(0, m_NrOfVols->value() - m_SkipNVolumes->value()))
                .arg(m_SkipNVolumes->value()),
            this))
        return;
    if (runAcceptAction())
        accept();
}

// Puts the form into the state for one project kind. The radio buttons are set first because
// slotMosaicSequenceSettings(), called at the end, reads m_ProjectFMR. A change of kind also
// resets the naming scheme to alphabetical sorting.
void CreateProjectDlg::setProjectKind(int kind)
{
    const bool fmr = kind == 0;
    m_ProjectFMR->setChecked(fmr);
    m_ProjectVMR->setChecked(kind == 1);
    m_ProjectAMR->setChecked(kind == 2);
    m_NrOfVols->setEnabled(fmr);
    m_SkipNVolumes->setEnabled(fmr);
    // A VMR or AMR has no choice of first volume, so the number is set to 1 and the field is
    // locked.
    if (!fmr)
        m_NrOfFirstVol->setText(QStringLiteral("1"));
    m_NrOfFirstVol->setEnabled(fmr);
    // For an AMR the box keeps whatever state it had.
    if (kind != 2)
        m_PseudoAMRFromFirstVolume->setEnabled(fmr);
    // Unlocks the fields that slotSelectFirstSourceFile() locks after reading a file, so changing
    // the kind makes them editable again.
    for (QWidget* w : {static_cast<QWidget*>(m_NrOfFirstFile), static_cast<QWidget*>(m_Prefix),
                       static_cast<QWidget*>(m_XResolution), static_cast<QWidget*>(m_YResolution),
                       static_cast<QWidget*>(m_Delimiter), static_cast<QWidget*>(m_FileExtension)})
        w->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(m_FuncNames_VolChange_SlicesContinous),
                       static_cast<QWidget*>(m_FuncNames_VolChange_Slices_1_N),
                       static_cast<QWidget*>(m_FuncNames_VolFixed_SlicesContinous),
                       static_cast<QWidget*>(m_STCPrefix), static_cast<QWidget*>(m_SlicesTimeLooping)})
        w->setEnabled(fmr);
    ProjectTypePixmap->setPixmap(projectKindPicture(kind));
    slotAlphaSortNaming();
    slotMosaicSequenceSettings();
}

void CreateProjectDlg::slotProjectFMR() { setProjectKind(0); }
void CreateProjectDlg::slotProjectVMR() { setProjectKind(1); }
void CreateProjectDlg::slotProjectAMR() { setProjectKind(2); }

// Mosaic settings count only for an FMR. For other kinds the box is disabled but keeps its check
// mark, so code that needs the effective state has to test both, as the variable "on" does.
void CreateProjectDlg::slotMosaicSequenceSettings()
{
    const bool fmr = m_ProjectFMR->isChecked();
    m_MosaicSequence->setEnabled(fmr);
    const bool on = fmr && m_MosaicSequence->isChecked();
    m_MosaicXResolution->setEnabled(on);
    m_MosaicYResolution->setEnabled(on);
    m_NrOfVolsInIma->setEnabled(on);
    if (on) {
        const int x = m_XResolution->value();
        const int y = m_YResolution->value();
        // Gives the tile the aspect ratio of the whole image. With an image of 384 x 320 and tiles
        // 64 wide, 320 / 384 * 64 is 53.3, and adding 0.5 before the cut to int rounds it to 53
        // rows. The test on x also rules out a division by zero. Square or smaller images leave
        // the tile rows as entered.
        if (x > 128 && x != y)
            m_MosaicYResolution->setValue(
                int(float(y) / float(x) * float(m_MosaicXResolution->value()) + 0.5f));
        setWindowTitle(QStringLiteral(" Create Project - Mosaic Sequence"));
    } else {
        setWindowTitle(QStringLiteral(" Create Project"));
    }
}

void CreateProjectDlg::slotProjectTypeChanged()
{
    m_InvertAnalyze->setEnabled(m_ProjectType->currentText() == QLatin1String("ANALYZE"));
}

// Makes the four boxes act like radio buttons. A click on the box that is already checked would
// clear it; setting it again here keeps one scheme selected.
void CreateProjectDlg::checkNamingBox(QCheckBox* keep)
{
    for (QCheckBox* box : {m_FuncNames_VolChange_SlicesContinous, m_FuncNames_VolChange_Slices_1_N,
                           m_FuncNames_VolFixed_SlicesContinous, m_AlphaSortNamingScheme})
        box->setChecked(box == keep);
}

void CreateProjectDlg::slotFuncOnlyIChges() { checkNamingBox(m_FuncNames_VolFixed_SlicesContinous); }
void CreateProjectDlg::slotFuncVolChgImaChg() { checkNamingBox(m_FuncNames_VolChange_SlicesContinous); }
void CreateProjectDlg::slotFuncVolChgImaChg1_N() { checkNamingBox(m_FuncNames_VolChange_Slices_1_N); }
void CreateProjectDlg::slotAlphaSortNaming() { checkNamingBox(m_AlphaSortNamingScheme); }

// Derives the resolution for formats whose image size is worked out from the file length, and
// shows the header page for GE and Siemens files. Both sides get the same value, so the result
// describes a square image. False is returned only for a user format whose description can not be
// read, and this is where the user is told about it.
bool CreateProjectDlg::readSizeFromFileSize(const QString& type, const QString& file, int& columns, int& rows)
{
    const qint64 size = QFileInfo(file).size();
    // A file shorter than its header gives no size; the form keeps its resolution.
    auto takeSide = [&](qint64 header, int bytesPerPixel) {
        if (const int side = squareImageSideFromFileSize(size, header, bytesPerPixel); side > 0)
            columns = rows = side;
    };
    if (type == QLatin1String("GE_MR") || type == QLatin1String("GE_I")) {
        takeSide(kGEImageHeaderBytes, 2);
        gehdr hdr;
        (void)readGEHeader(file, QStringLiteral("BigEndian"), &hdr);
        showHeaderInfoPage(makeGEHeaderHTML(file, QStringLiteral("BigEndian"), &hdr));
    } else if (m_IsUserFormat) {
        // The description supplies the header length and the pixel size, which the fixed formats
        // take from constants.
        const auto uff = readUffDialogValues(userFormatFilePath(type));
        if (!uff) {
            showQtMessageBox(QStringLiteral("No USER file format defined\n -> Use File->Open to open your format, "
                                            "Click Define UFF. "));
            return false;
        }
        takeSide(uff->fileHeaderBytes, uffBytesPerPixel(uff->dataType));
    } else if (type == QLatin1String("SIEMENS")) {
        takeSide(kSiemensIMAHeaderBytes, 2);
        imahdr hdr;
        readSiemensIMAHeader(file, QStringLiteral("BigEndian"), &hdr);
        showHeaderInfoPage(makeSiemensIMAHeaderHTML(file, QStringLiteral("BigEndian"), &hdr));
    }
    return true;
}

// Refines header and form from the Siemens protocol in the file. Without a protocol both stay
// untouched. Each layout value is optional, and a missing one leaves its field alone.
void CreateProjectDlg::takeMosaicLayoutFromProtocol(const QString& file, dcmhdr& hdr)
{
    int slices = 0, base = 0, lines = 0, volumes = 0, order = 0, tr = 0, te = 0;
    if (!getSiemensDicomInfo(file, &slices, &base, &lines, &volumes, &order, &tr, &te))
        return;
    // Stored in the caller's header before the caller builds the header page from it.
    hdr.SliceAcquisitionOrder = order;
    hdr.TR = tr;
    hdr.TE = te;
    const MosaicProtocolLayout m =
        mosaicLayoutFromProtocol(slices, base, lines, volumes, hdr.Columns, hdr.Rows, m_MosaicXResolution->value());
    if (m.nrOfSlices)
        m_NrOfSlices->setValue(*m.nrOfSlices);
    if (m.sliceColumns)
        m_MosaicXResolution->setValue(*m.sliceColumns);
    if (m.sliceRows)
        m_MosaicYResolution->setValue(*m.sliceRows);
    if (m.nrOfVolumes)
        m_NrOfVols->setValue(*m.nrOfVolumes);
    // Entry 0 stands for one volume per side, so a value of 2 selects index 1.
    // proposeSeriesVolumes() adds the 1 back.
    if (m.volumesPerImageSide)
        m_NrOfVolsInIma->setCurrentIndex(*m.volumesPerImageSide - 1);
    m_ImagesInterpolated = m.interpolated;
}

// Reads size, byte order and pixel size, and for mosaics the tile layout. An unreadable header
// returns before columns and rows are assigned, so the caller goes on with the resolution already
// in the form.
void CreateProjectDlg::readDicomFirstFile(const QString& file, int& columns, int& rows)
{
    dcmhdr hdr;
    initDicomHeader(&hdr);
    // The extension is tested first, so the file check runs for ".mri" names only. The result also
    // reaches values() as yokogawaFile.
    m_YokogawaFile = file.toLower().endsWith(QLatin1String(".mri")) && checkYokogawaMRIFile(file);
    multi_dcm_info multi;
    bool read = false;
    if (m_YokogawaFile) {
        multi.IsYokogawa = 1;
        read = parseMultiSliceDicomFile(file, &hdr, &multi) && readDicomHeader(file, &hdr, &multi, 0);
    } else {
        multi.IsYokogawa = 0;
        read = readDicomHeader(file, &hdr, nullptr, 0);
    }
    if (!read)
        return;   // passed over silently
    columns = hdr.Columns;
    rows = hdr.Rows;
    // The value 2 means big endian, the same coding presetCreateProjectDlg() uses for
    // RawDataEndianType.
    m_BigEndianByteOrder->setChecked(hdr.DataByteOrder == 2);
    if (m_YokogawaFile)
        m_NrOfSlices->setValue(multi.NrOfDataSets);
    // Functional images of at least 256 x 256 are taken for mosaics. Setting the box by code emits
    // no clicked signal, so the slot is called to enable the tile fields.
    if (m_ProjectFMR->isChecked() && hdr.Columns > 255 && hdr.Rows > 255 && !m_MosaicSequence->isChecked()) {
        m_MosaicSequence->setChecked(true);
        slotMosaicSequenceSettings();
    }
    // Cleared first because the protocol step sets it only when it finds a protocol; otherwise the
    // answer for an earlier file would remain.
    m_ImagesInterpolated = false;
    if (m_MosaicSequence->isChecked() && m_ProjectFMR->isChecked())
        takeMosaicLayoutFromProtocol(file, hdr);
    showHeaderInfoPage(makeDicomHeaderHTML(file, &hdr));
    // The note is appended to the page just shown, so it has to follow showHeaderInfoPage().
    if (m_ImagesInterpolated) {
        appendLogLine(QString::fromLatin1(kInterpolatedImagesLogLine));
        appendAtEndOfHTMLInfoPage(interpolatedImagesPageText());
    }
    // Bits to bytes: 16 gives 2. A header without the value falls back to 2.
    m_BytesPerPixel = hdr.BitsAllocated > 0 ? hdr.BitsAllocated / 8 : 2;
}

// Takes the values from the PAR text file that accompanies the chosen REC file. If no companion is
// found, the plain ".par" name is tried, so that the reader has a name to report.
void CreateProjectDlg::readPhilipsFirstFile(const QString& file, int& columns, int& rows)
{
    // The header beside the REC file, ".par" in any letter case.
    QString par = philipsCompanionFile(file);
    if (par.isEmpty())
        par = removeExtension(file) + QStringLiteral(".par");
    philipshdr hdr;
    initPhilipsHeader(&hdr);
    if (!readPhilipsHeader(par, &hdr))
        return;   // the reader reports; no values
    columns = hdr.ReconResolutionX;
    rows = hdr.ReconResolutionY;
    m_BigEndianByteOrder->setChecked(false);
    if (hdr.NrOfSlices > 0)
        m_NrOfSlices->setValue(hdr.NrOfSlices);
    if (hdr.NrOfDynamics > 0)
        m_NrOfVols->setValue(hdr.NrOfDynamics);
    m_BytesPerPixel = hdr.ImagePixelSize > 0 ? hdr.ImagePixelSize / 8 : 2;
    // A checked box also makes proposeSeriesVolumes() return early, so the number of dynamics set
    // above stands.
    if (hdr.ImageOrder == 2)
        m_SlicesTimeLooping->setChecked(true);
    showHeaderInfoPage(makePhilipsHeaderHTML(par, &hdr));
}

// Chooses the reader for the type. False stops the file selection and is kept for cases already
// reported to the user: a missing format description or an unusable TIFF or PNG. A DICOM or
// Philips header that fails still gives true, with the sizes unchanged. ANALYZE is read later by
// readAnalyzeFirstFile().
bool CreateProjectDlg::readFirstFileHeader(const QString& type, const QString& file, bool singleImageUserFormat,
                                           int& columns, int& rows)
{
    // A multi-image user format is left out, since its description states the resolution and the
    // caller takes it from there.
    const bool sizeFromFile = type == QLatin1String("SIEMENS") || type == QLatin1String("GE_MR")
                              || type == QLatin1String("GE_I") || (m_IsUserFormat && singleImageUserFormat);
    if (sizeFromFile && !readSizeFromFileSize(type, file, columns, rows))
        return false;
    if (type == QLatin1String("DICOM"))
        readDicomFirstFile(file, columns, rows);
    if (type == QLatin1String("PHILIPS_REC"))
        readPhilipsFirstFile(file, columns, rows);
    if (type == QLatin1String("TIFF")) {
        const QImage image(file);
        if (image.isNull()) {
            showInfoMessageBox(QStringLiteral("ERROR: Loading TIFF file failed!"));
            return false;
        }
        if (image.width() != 256 || image.height() != 256) {
            showInfoMessageBox(QStringLiteral("ERROR: At present, only 256 x 256 TIFF images supported!"));
            return false;
        }
        columns = rows = 256;
    }
    if (type == QLatin1String("PNG")) {
        const QImage image(file);
        if (image.isNull()) {
            showInfoMessageBox(QStringLiteral("ERROR: Loading PNG file failed!"));
            return false;
        }
        // Unlike TIFF, a PNG may have other sizes, and they need not be square.
        columns = image.width();
        rows = image.height();
    }
    return true;
}

// Acts only when the chosen file has the extension "hdr"; with another one the form keeps its
// values. The dimensions come from dim[1] (columns), dim[2] (rows) and dim[3] (slices).
void CreateProjectDlg::readAnalyzeFirstFile(const QString& file, int& columns, int& rows)
{
    if (getExtension(file) != QLatin1String("hdr"))
        return;
    dsr hdr;
    QString order;
    if (!readAnalyzeHeader(file, order, &hdr))
        return;   // the reader reports
    const QString page = makeAnalyzeHeaderHTML(file, order, &hdr);
    m_BigEndianByteOrder->setChecked(order == QLatin1String("BigEndian"));
    showHeaderInfoPage(page);
    columns = hdr.dime.dim[1];
    rows = hdr.dime.dim[2];
    m_NrOfSlices->setValue(hdr.dime.dim[3]);
    m_BytesPerPixel = hdr.dime.bitpix > 0 ? hdr.dime.bitpix / 8 : 2;
    // The pixels lie in the ".img" files, so the extension is switched. proposeSeriesVolumes()
    // runs afterwards and therefore counts the image files.
    m_FileExtension->setText(QStringLiteral("img"));
    // One slice per file marks a series of slice files; values() passes the mark on.
    if (hdr.dime.dim[3] == 1)
        m_AnalyzeSliceFiles = true;
}

// The dialog starts from the stored options, and they are written back only when it is accepted,
// so a cancel leaves them as they were.
bool CreateProjectDlg::askGEFolderOptions()
{
    GEParametersForCreateFMRDlg options(this, "GEParametersForCreateFMRDlg", true);
    options.m_UsePlus20Logic->setChecked(m_GEUsePlusLogic);
    options.Plus20SpinBox->setValue(m_GEPlusValue);
    options.m_GuessSlicesAndVolumes->setChecked(m_GEGuessSlicesAndVolumes);
    if (!runDialogOver(options, this).accepted())   // the options of this dialog
        return false;
    m_GEUsePlusLogic = options.m_UsePlus20Logic->isChecked();
    m_GEGuessSlicesAndVolumes = options.m_GuessSlicesAndVolumes->isChecked();
    m_GEPlusValue = options.Plus20SpinBox->value();
    return true;
}

// Asks for the folder options, then for the file, and estimates slices and volumes from image
// numbers. An empty result, from a cancel or a failed folder scan, ends the selection in the
// caller.
QString CreateProjectDlg::chooseGEIFirstFile()
{
    if (!askGEFolderOptions())
        return {};
    const QString file = chooseOpenFileName(this, QStringLiteral("Select First Source (GE_I) File"), m_SourceFolder,
                                            firstSourceFileFilter(QStringLiteral("GE_I")));
    if (file.isEmpty())
        return {};
    // The number of the chosen image tells how many come before it, which is taken as one volume:
    // image 21 gives 20 slices.
    const int first = geImageNumber(file);
    if (first > 1 && m_GEGuessSlicesAndVolumes)
        m_NrOfSlices->setValue(first - 1);
    if (m_GEUsePlusLogic) {
        const GEFolderScan scan = scanGEIFolders(file, m_GEPlusValue);
        // This changes the working directory of the whole program, not just of this dialog.
        if (!scan.lastFolder.isEmpty())
            QDir::setCurrent(scan.lastFolder);
        if (scan.noFiles) {
            showWarningMessageBox(QStringLiteral("ERROR: Could not find GE_I files in specified directory!"));
            return {};
        }
        // With 20 slices, 4000 files give 200 volumes; the integer division drops an incomplete
        // last volume. The test first > 1 also keeps the divisor above zero.
        if (scan.scanned && first > 1 && m_GEGuessSlicesAndVolumes)
            m_NrOfVols->setValue(scan.fileCount / (first - 1));
    }
    return file;
}

// Fills the form from one chosen file, in a fixed order: name parts, header, locking of the
// derived fields, resolution, and last the volume count, which needs the prefix, extension, slices
// and mosaic state settled before it. A cancelled choice returns before folders or name fields
// change.
void CreateProjectDlg::slotSelectFirstSourceFile()
{
    const QString type = m_ProjectType->currentText();
    if (type.isEmpty())
        return;
    m_AnalyzeSliceFiles = false;
    QString file;
    if (type == QLatin1String("GE_I") && m_ProjectFMR->isChecked()) {
        file = chooseGEIFirstFile();
    } else {
        file = chooseOpenFileName(this, QStringLiteral("Select First Source File"), m_SourceFolder,
                                  firstSourceFileFilter(type));
    }
    if (file.isEmpty())
        return;
    const QString folder = getPathFromFullFileName(file);
    m_TargetFolder->setText(folder);
    m_SourceFolder = folder;
    // Entries 0 to 6 are the built-in types; the user formats follow them. A new built-in type
    // needs this limit raised.
    m_IsUserFormat = m_ProjectType->currentIndex() > 6;
    // An unreadable description counts as single-image; the header step reports it.
    std::optional<UffDialogValues> uff;
    if (m_IsUserFormat)
        uff = readUffDialogValues(userFormatFilePath(type));
    const bool multiImage = uff && uff->multiImage != 0;
    FirstFileNameInput in;
    in.typeName = type;
    in.fileName = file;
    in.delimiter = m_Delimiter->text();
    in.functional = m_ProjectFMR->isChecked();
    in.volumeFixed = m_FuncNames_VolFixed_SlicesContinous->isChecked();
    in.multiImageUserFormat = multiImage;
    m_FirstSourceFile = file;
    // Optional parts that the parser leaves empty keep their current values, while prefix and
    // extension are replaced each time.
    const FirstFileNaming n = parseFirstSourceFileName(in);
    if (n.alphaSortNaming)
        slotAlphaSortNaming();
    if (n.firstFileNumber)
        m_NrOfFirstFile->setText(*n.firstFileNumber);
    if (n.fileNumberDigits)
        m_FileNumberDigits = *n.fileNumberDigits;
    if (n.firstVolumeNumber)
        m_NrOfFirstVol->setText(*n.firstVolumeNumber);
    if (n.volumeNumberDigits)
        m_VolumeNumberDigits = *n.volumeNumberDigits;
    if (n.delimiter)
        m_Delimiter->setText(*n.delimiter);
    m_Prefix->setText(n.prefix);
    m_FileExtension->setText(n.extension);

    // A header that yields no size keeps the previous resolution.
    int columns = m_XResolution->value();
    int rows = m_YResolution->value();
    // On failure the name fields are already filled, but the resolution stays and the fields
    // remain as editable as before.
    if (!readFirstFileHeader(type, file, !multiImage, columns, rows))
        return;
    // These values now come from the file, so they are locked against editing. Code can still set
    // a disabled widget, which the steps below rely on. setProjectKind() unlocks them.
    for (QWidget* w : {static_cast<QWidget*>(m_NrOfFirstVol), static_cast<QWidget*>(m_NrOfFirstFile),
                       static_cast<QWidget*>(m_Prefix), static_cast<QWidget*>(m_XResolution),
                       static_cast<QWidget*>(m_YResolution), static_cast<QWidget*>(m_Delimiter),
                       static_cast<QWidget*>(m_FileExtension)})
        w->setEnabled(false);
    m_NrOfVols->setEnabled(m_ProjectFMR->isChecked());
    if (type == QLatin1String("ANALYZE"))
        readAnalyzeFirstFile(file, columns, rows);
    // The resolution comes from the format description and stays editable. uff holds a value here,
    // because multiImage can be true only when the description was read.
    if (m_IsUserFormat && multiImage) {
        m_XResolution->setEnabled(true);
        m_YResolution->setEnabled(true);
        columns = uff->imageColumns;
        rows = uff->imageRows;
    }
    if (columns > 0)
        m_XResolution->setValue(columns);
    if (rows > 0)
        m_YResolution->setValue(rows);
    proposeSeriesVolumes(file);
    m_NrOfSlices->setFocus();
}

// Counts the files of the series and proposes the matching number of volumes. A count of 0 means
// unknown and keeps slotStart() from asking about unread volumes.
void CreateProjectDlg::proposeSeriesVolumes(const QString& file)
{
    m_SeriesVolumes = 0;
    if (!m_ProjectFMR->isChecked() || m_SlicesTimeLooping->isChecked())
        return;
    // A lone file keeps the count its header gave.
    const int files = countSeriesFiles(file, m_Prefix->text(), m_FileExtension->text());
    if (files < 2)
        return;
    if (m_MosaicSequence->isChecked()) {
        // Index 1 means side 2: 50 files with 2 x 2 volumes each give 200 volumes.
        const int side = m_NrOfVolsInIma->currentIndex() + 1;   // a file holds side x side volumes
        m_SeriesVolumes = files * side * side;
    } else if (m_NrOfSlices->value() > 1) {
        // 610 files with 30 slices give 20 volumes; the 10 left over are ignored. With a single
        // slice no count is proposed.
        m_SeriesVolumes = files / m_NrOfSlices->value();
    }
    if (m_SeriesVolumes > 0)
        m_NrOfVols->setValue(m_SeriesVolumes);
}

// Takes a snapshot of the form without checking it. Disabled widgets are read like the others, so
// a mosaic box left checked is still reported as checked after a change to VMR; readers should
// look at the project kind as well.
CreateProjectDlgValues CreateProjectDlg::values() const
{
    CreateProjectDlgValues v;
    v.fmr = m_ProjectFMR->isChecked();
    v.vmr = m_ProjectVMR->isChecked();
    v.amr = m_ProjectAMR->isChecked();
    v.sourceType = m_ProjectType->currentText();
    v.bigEndian = m_BigEndianByteOrder->isChecked();
    v.delimiter = m_Delimiter->text();
    v.namesVolChangeSlicesContinuous = m_FuncNames_VolChange_SlicesContinous->isChecked();
    v.namesVolChangeSlices1N = m_FuncNames_VolChange_Slices_1_N->isChecked();
    v.namesVolFixedSlicesContinuous = m_FuncNames_VolFixed_SlicesContinous->isChecked();
    v.namesAlphaSort = m_AlphaSortNamingScheme->isChecked();
    v.invertAnalyze = m_InvertAnalyze->isChecked();
    v.nrOfSlices = m_NrOfSlices->value();
    v.nrOfVolumes = m_NrOfVols->value();
    v.skipVolumes = m_SkipNVolumes->value();
    v.pseudoAMR = m_PseudoAMRFromFirstVolume->isChecked();
    v.firstFileNumber = m_NrOfFirstFile->text();
    v.firstVolumeNumber = m_NrOfFirstVol->text();
    v.imageColumns = m_XResolution->value();
    v.imageRows = m_YResolution->value();
    v.mosaicColumns = m_MosaicXResolution->value();
    v.mosaicRows = m_MosaicYResolution->value();
    // Passed as the text of the entry, not as its index.
    v.volumesInImage = m_NrOfVolsInIma->currentText();
    v.bytesPerPixel = m_BytesPerPixel;
    v.fileNumberDigits = m_FileNumberDigits;
    v.volumeNumberDigits = m_VolumeNumberDigits;
    v.filePrefix = m_Prefix->text();
    v.fileExtension = m_FileExtension->text();
    v.stcPrefix = m_STCPrefix->text();
    v.sourceFolder = m_SourceFolder;
    v.targetFolder = m_TargetFolder->text();
    v.firstSourceFile = m_FirstSourceFile;
    v.deleteSourceFiles = m_DeleteSourceFiles->isChecked();
    v.mosaic = m_MosaicSequence->isChecked();
    v.slicesTimeLooping = m_SlicesTimeLooping->isChecked();
    v.analyzeSliceFiles = m_AnalyzeSliceFiles;
    v.geFolders = m_GEUsePlusLogic;
    v.geFolderStep = m_GEPlusValue;
    v.yokogawaFile = m_YokogawaFile;
    return v;
}

// Sets the fields before the dialog is used. Setting check boxes here runs none of the click
// slots, so enabled states are not updated by them.
void presetCreateProjectDlg(CreateProjectDlg& dlg, const QString& folder)
{
    dlg.m_TargetFolder->setText(folder);
    dlg.m_SourceFolder = folder;
    dlg.selectProjectTypeEntryFor(g_DefaultCreateType);
    dlg.m_Delimiter->setText(g_CreateProjectDelimiter);
    dlg.m_BigEndianByteOrder->setChecked(RawDataEndianType == 2);
    // Cleared first, so a naming scheme outside 1 to 4 leaves no box checked.
    for (QCheckBox* box : {dlg.m_FuncNames_VolChange_SlicesContinous, dlg.m_FuncNames_VolChange_Slices_1_N,
                           dlg.m_FuncNames_VolFixed_SlicesContinous, dlg.m_AlphaSortNamingScheme})
        box->setChecked(false);
    switch (g_CreateNamingScheme) {
    case 1: dlg.m_FuncNames_VolChange_SlicesContinous->setChecked(true); break;
    case 2: dlg.m_FuncNames_VolChange_Slices_1_N->setChecked(true); break;
    case 3: dlg.m_FuncNames_VolFixed_SlicesContinous->setChecked(true); break;
    case 4: dlg.m_AlphaSortNamingScheme->setChecked(true); break;
    default: break;
    }
    dlg.m_InvertAnalyze->setChecked(g_AdjustAnalyzeAxesFromSPM2CX);
    dlg.m_AnalyzeSliceFiles = false;
    dlg.m_SkipNVolumes->setValue(g_CreateProjectSkipNVolumes);
    // One more than the skipped volumes, so that one remains: skipping 2 proposes 3.
    dlg.m_NrOfVols->setValue(g_CreateProjectSkipNVolumes + 1);
}
