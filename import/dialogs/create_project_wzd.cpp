/*
 * Builds the pages of the create-project wizard and carries the answers between them in the wizard
 * object, which holds the result fields itself. Pages read in initializePage() what earlier pages
 * left there, so they follow changes made after going back. The file page turns the chosen type
 * and format into numbers and lets the file's header fill in sizes and counts. The slice page
 * picks the following page by project type. The summary page collects the final spin box values,
 * and accept() then runs the caller's action, closing the wizard only when it succeeds.
 */
#include "import/dialogs/create_project_wzd.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "import/dialogs/header_info_page.h"
#include "import/dialogs/projects_source_files_dlg.h"
#include "foundation/dialog_watch.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// Paths starting with ":/" name images in the Qt resources of the program, not files on disk.
const char kBanner[] = ":/images/CreateProjectWizard/banner.png";
const char kWatermark[] = ":/images/CreateProjectWizard/watermark1.png";
const char kSupportAddress[] = "support@cerebrixzn.example";

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// The first and the last page: a title and the watermark.
void setWatermarkTitle(QWizardPage* page, const QString& title)
{
    page->setTitle(title);
    page->setPixmap(QWizard::WatermarkPixmap, QPixmap(QString::fromLatin1(kWatermark)));
}

// A narrow field for a detected number; SelectFirstFilePage fills these after a header was read.
QLineEdit* displayEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setMaximumWidth(60);
    return edit;
}

// A row: stretch, label, the widgets, spacing of 160.
QHBoxLayout* paddedRow(const QString& text, std::initializer_list<QWidget*> widgets, QWidget* parent)
{
    // The row is created without a parent and belongs to the page once addLayout() takes it. The
    // stretch in front and the fixed space behind keep the rows of a page ending at the same
    // distance from the right edge.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(new QLabel(text, parent));
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    row->addSpacing(160);
    return row;
}

// The range is set before the value, because a spin box limits a value to its current range. With
// Qt's default upper limit of 99, a value of 200 set first would be cut.
QSpinBox* spinBox(int low, int high, int value, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(low, high);
    spin->setValue(value);
    return spin;
}

// Asks for a count, or proposes the estimated one (-1: none).
void proposeCount(QLabel* info, QSpinBox* spin, int estimated, const QString& ask, const QString& estimatedText)
{
    // When only asking, the spin box keeps its number, so an entry made on an earlier visit
    // survives. An estimate outside the range is limited by the spin box: 0 becomes 1 on the count
    // pages.
    if (estimated == -1) {
        info->setText(ask);
    } else {
        info->setText(estimatedText);
        spin->setValue(estimated);
    }
}

// Texts come in pairs for slices, volumes and directions: one asks for the number, the other tells
// that it was estimated. proposeCount() shows one of the two.
const QString kSlicesAsk = QStringLiteral(
    "For all MRI projects, the number of different slices comprising a volume has to be provided. Please enter "
    "the number of slices below.");
const QString kSlicesEstimated = QStringLiteral(
    "For all MRI projects, the number of different slices comprising a volume has to be provided. The number of "
    "slices has been estimated from the selected source file. Change the number of slices only if you are sure that "
    "the value below is incorrect.");
const QString kVolumesAsk = QStringLiteral(
    "For functional projects, the number of recorded brain volumes (time points) has to be provided. Please enter "
    "the number of volumes below.");
const QString kVolumesEstimated = QStringLiteral(
    "For functional projects, the number of recorded brain volumes (time points) has to be provided. The number of "
    "volumes has been estimated from the selected source file. Change the number of volumes only if you are sure "
    "that the value below is incorrect.");
const QString kDirectionsAsk = QStringLiteral(
    "For diffusion-weighted projects, the number of recorded brain volumes (directions) has to be provided. Please "
    "enter the number of volumes below.");
const QString kDirectionsEstimated = QStringLiteral(
    "For diffusion-weighted projects, the number of recorded brain volumes (directions) has to be provided. The "
    "number of volumes has been estimated from the selected source file. Change the number of volumes only if you "
    "are sure that the value below is incorrect.");

}  // namespace

IntroPage::IntroPage(QWidget* parent) : QWizardPage(parent)
{
    setWatermarkTitle(this, QStringLiteral("Welcome to the Create Project Wizard!"));
    label = wrappedLabel(
        QStringLiteral("<html><head></head><body><p>This wizard helps you creating a Cerebrix ZN project from your "
                       "original MRI data files. You may create one of four basic project types: <b>FMR</b>, "
                       "<b>AMR</b>, <b>VMR</b> and <b>DMR</b>.</p></body></html>"),
        this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
}

// Offers the four project kinds and describes the selected one. The page stores nothing in the
// wizard; SelectFirstFilePage reads the radio buttons when it is entered.
ProjectTypePage::ProjectTypePage(QWidget* parent) : QWizardPage(parent)
{
    setTitle(QStringLiteral("Project Type"));
    setSubTitle(QStringLiteral("Which project type do you want to create?"));
    auto* typeGroup = new QGroupBox(QStringLiteral("Project type"), this);
    typeGroup->setMinimumHeight(110);
    // Radio buttons with the same parent exclude each other. The group box as common parent
    // therefore guarantees a single checked kind, on which the description and the file page rely.
    FMRRadioBtn = new QRadioButton(QStringLiteral("FMR project"), typeGroup);
    AMRRadioBtn = new QRadioButton(QStringLiteral("AMR project"), typeGroup);
    VMRRadioBtn = new QRadioButton(QStringLiteral("VMR project"), typeGroup);
    DMRRadioBtn = new QRadioButton(QStringLiteral("DMR project"), typeGroup);
    FMRRadioBtn->setChecked(true);
    auto* typeLayout = new QVBoxLayout(typeGroup);
    for (QRadioButton* button : {FMRRadioBtn, AMRRadioBtn, VMRRadioBtn, DMRRadioBtn}) {
        typeLayout->addWidget(button);
        // The clicked signal comes from the user only and not from setChecked(), hence the direct
        // call at the end of the constructor for the preselected FMR.
        connect(button, &QRadioButton::clicked, this, &ProjectTypePage::updateProjectDescriptionText);
    }
    auto* descriptionGroup = new QGroupBox(QStringLiteral("Description"), this);
    descriptionLbl = wrappedLabel(QString(), descriptionGroup);
    descriptionLbl->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* descriptionLayout = new QVBoxLayout(descriptionGroup);
    descriptionLayout->addWidget(descriptionLbl);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(typeGroup);
    layout->addSpacing(10);
    layout->addWidget(descriptionGroup);
    updateProjectDescriptionText();
}

// The buttons are exclusive and one is checked from the start, so the last branch can only mean
// DMR.
void ProjectTypePage::updateProjectDescriptionText()
{
    if (FMRRadioBtn->isChecked())
        descriptionLbl->setText(QStringLiteral(
            "<html><head></head><body><p>An <b><i>FMR</i></b> project holds the data of one functional (EPI) run, "
            "in which the brain is scanned repeatedly over time.</p></body></html>"));
    else if (AMRRadioBtn->isChecked())
        descriptionLbl->setText(QStringLiteral(
            "<html><head></head><body><p>An <b><i>AMR</i></b> project holds the data of one structural scan whose "
            "slices usually lie at the positions of the slices of a corresponding FMR project.</p></body></html>"));
    else if (VMRRadioBtn->isChecked())
        descriptionLbl->setText(QStringLiteral(
            "<html><head></head><body><p>A <b><i>VMR</i></b> project holds a high-resolution T1-weighted "
            "anatomical 3D scan, typically with a resolution such as 1mm x 1mm x 1mm in all three "
            "dimensions.</p></body></html>"));
    else
        descriptionLbl->setText(QStringLiteral(
            "<html><head></head><body><p>A <b><i>DMR</i></b> project holds a series of recordings sensitive to the "
            "direction of water diffusion, the basis for diffusion tensor imaging (DTI).</p></body></html>"));
}

// Lists the source formats beside a description that follows the current row. As on the type page,
// the choice is read later, by SelectFirstFilePage.
RawDataFormatPage::RawDataFormatPage(QWidget* parent) : QWizardPage(parent)
{
    setTitle(QStringLiteral("Raw Data Format"));
    setSubTitle(QStringLiteral("What is the format of your data?"));
    auto* formatGroup = new QGroupBox(QStringLiteral("Data format"), this);
    formatGroup->setMaximumSize(170, 140);
    dataFormatList = new QListWidget(formatGroup);
    // The order is part of the data: row + 1 becomes the wizard's dataFormat, giving 1 for DICOM,
    // 2 for ANALYZE and 3 for PHILIPS_REC. Moving an entry means changing the description switch,
    // the file browsing and the header analysis as well.
    dataFormatList->addItems({QStringLiteral("DICOM"), QStringLiteral("ANALYZE"), QStringLiteral("PHILIPS_REC")});
    auto* formatLayout = new QVBoxLayout(formatGroup);
    formatLayout->addWidget(dataFormatList);
    auto* descriptionGroup = new QGroupBox(QStringLiteral("Description"), this);
    dataFormatLbl = wrappedLabel(QStringLiteral("This data format..."), descriptionGroup);
    dataFormatLbl->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* descriptionLayout = new QVBoxLayout(descriptionGroup);
    descriptionLayout->addWidget(dataFormatLbl);
    auto* note = wrappedLabel(
        QStringLiteral("<br>If the above list does not contain the format of your data, you may try creating your "
                       "project using the \"Create Project\" dialog after quitting this wizard. For further "
                       "assistance, contact \"%1\".")
            .arg(QLatin1String(kSupportAddress)),
        this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(formatGroup, 0, 0);
    layout->addWidget(descriptionGroup, 0, 1);
    layout->addWidget(note, 1, 0, 1, 2);
    // Connected before the first row is selected, so that this selection already replaces the
    // initial text.
    connect(dataFormatList, &QListWidget::currentRowChanged, this, &RawDataFormatPage::setDataFormatLbl);
    dataFormatList->setCurrentRow(0);
}

void RawDataFormatPage::setDataFormatLbl(int row)
{
    // Without a current row Qt passes -1, which leaves the last description in place.
    switch (row) {
    case 0:
        dataFormatLbl->setText(QStringLiteral("DICOM is a standard data format supported by most MRI manufacturers. "
                                              "If possible, you should use this format for project creation."));
        break;
    case 1:
        dataFormatLbl->setText(QStringLiteral(
            "ANALYZE is a data format, which is often used to exchange data between labs and software."));
        break;
    case 2:
        dataFormatLbl->setText(QStringLiteral("PHILIPS_REC is a native data format produced by Philips scanners."));
        break;
    default: break;
    }
}

// Takes the project name and the first source file, and shows what its header tells. Both result
// groups are built here but stay hidden until a header has been read.
SelectFirstFilePage::SelectFirstFilePage(QWidget* parent) : QWizardPage(parent)
{
    setTitle(QStringLiteral("Select First Source File"));
    setSubTitle(QStringLiteral("Use the \"Browse\" button to navigate to the file"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Project name:"), this), 0, 0);
    projectNameEd = new QLineEdit(QStringLiteral("Untitled"), this);
    grid->addWidget(projectNameEd, 0, 1);
    // Only a starting text; initializePage() sets the extension of the chosen project type.
    projectExtensionLbl = new QLabel(QStringLiteral(".fmr"), this);
    grid->addWidget(projectExtensionLbl, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("First source file:"), this), 1, 0);
    firstSourceFileEd = new QLineEdit(this);
    // The name can only come from the Browse button, so a file shown here has passed the header
    // analysis.
    firstSourceFileEd->setReadOnly(true);
    grid->addWidget(firstSourceFileEd, 1, 1);
    browseBtn = new QPushButton(QStringLiteral("Browse..."), this);
    grid->addWidget(browseBtn, 1, 2);
    // The asterisk makes the field mandatory: Next stays disabled until a file name has been
    // entered by the analysis.
    registerField(QStringLiteral("FirstSourceFile*"), firstSourceFileEd);
    connect(browseBtn, &QPushButton::clicked, this, &SelectFirstFilePage::browseFirstSourceFile);

    resolutionGrpBx = new QGroupBox(QStringLiteral("Detected image resolution"), this);
    auto* resolution = new QGridLayout(resolutionGrpBx);
    columnsLbl = new QLabel(QStringLiteral("Number of columns:"), resolutionGrpBx);
    columnsEd = displayEdit(resolutionGrpBx);
    rowsEd = displayEdit(resolutionGrpBx);
    resolution->addWidget(columnsLbl, 0, 0);
    resolution->addWidget(columnsEd, 0, 1);
    resolution->addItem(new QSpacerItem(50, 0), 0, 2);
    resolution->addWidget(new QLabel(QStringLiteral("Number of rows:"), resolutionGrpBx), 1, 0);
    resolution->addWidget(rowsEd, 1, 1);
    resolution->addItem(new QSpacerItem(50, 0), 1, 2);
    resolution->setColumnStretch(3, 1);

    mosaicGrpBx = new QGroupBox(QStringLiteral("SIEMENS mosaic file format"), this);
    auto* mosaic = new QGridLayout(mosaicGrpBx);
    sliceResolutionXLbl = new QLabel(QStringLiteral("Slice resolution X:"), mosaicGrpBx);
    sliceResolutionXEd = displayEdit(mosaicGrpBx);
    sliceResolutionYEd = displayEdit(mosaicGrpBx);
    mosaicMatrixEd = displayEdit(mosaicGrpBx);
    volumesInFileEd = displayEdit(mosaicGrpBx);
    mosaic->addWidget(sliceResolutionXLbl, 0, 0);
    mosaic->addWidget(sliceResolutionXEd, 0, 1);
    mosaic->addWidget(new QLabel(QStringLiteral("Mosaic matrix:"), mosaicGrpBx), 0, 2);
    mosaic->addWidget(mosaicMatrixEd, 0, 3);
    mosaic->addWidget(new QLabel(QStringLiteral("Slice resolution Y:"), mosaicGrpBx), 1, 0);
    mosaic->addWidget(sliceResolutionYEd, 1, 1);
    mosaic->addWidget(new QLabel(QStringLiteral("Volumes in file:"), mosaicGrpBx), 1, 2);
    mosaic->addWidget(volumesInFileEd, 1, 3);
    mosaic->setColumnStretch(4, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(20);
    layout->addWidget(resolutionGrpBx);
    layout->addWidget(mosaicGrpBx);
    layout->addStretch();
    resolutionGrpBx->hide();
    mosaicGrpBx->hide();
}

// The page knows its wizard only after setPage(), so this must not be called from the constructor.
// The cast is unchecked and needs the page to sit in a CreateProjectWzd.
CreateProjectWzd* SelectFirstFilePage::wzd() const
{
    return static_cast<CreateProjectWzd*>(wizard());
}

// Turns the widgets of the two preceding pages into the project type and data format. It runs on
// each forward entry, so a choice changed after going back takes effect before Browse is used.
void SelectFirstFilePage::initializePage()
{
    CreateProjectWzd* w = wzd();
    const ProjectTypePage* types = w->projectTypePage;
    // Ties a radio button to its type number and name. The name in lower case also gives the file
    // extension, "FMR" becoming ".fmr".
    struct Kind {
        QRadioButton* button;
        int type;
        const char* name;
    };
    for (const Kind& kind : {Kind{types->FMRRadioBtn, WizardProjectType::FMR, "FMR"},
                             Kind{types->AMRRadioBtn, WizardProjectType::AMR, "AMR"},
                             Kind{types->VMRRadioBtn, WizardProjectType::VMR, "VMR"},
                             Kind{types->DMRRadioBtn, WizardProjectType::DMR, "DMR"}})
        if (kind.button->isChecked()) {
            w->projectType = kind.type;
            w->projectTypeName = QString::fromLatin1(kind.name);
        }
    projectExtensionLbl->setText(QLatin1Char('.') + w->projectTypeName.toLower());
    const QListWidget* formats = w->rawDataFormatPage->dataFormatList;
    // Without a current row this gives 0, a format for which browseFirstSourceFile() does nothing.
    w->dataFormat = formats->currentRow() + 1;
    w->dataFormatName = formats->currentItem() ? formats->currentItem()->text() : QString();
}

// ANALYZE and PHILIPS_REC files are picked directly. DICOM goes through the analysis of a whole
// folder instead, which finds the first files of its projects and calls the header analysis
// itself.
void SelectFirstFilePage::browseFirstSourceFile()
{
    QString file;
    switch (wzd()->dataFormat) {
    case 1: browseFolderForFirstFilesAnalysis(); return;
    case 2:
        file = chooseOpenFileName(this, QStringLiteral("Select ANALYZE File"), getCurrentDir(),
                                  QStringLiteral("ANALYZE files (*.hdr);;ANALYZE files (*.img)"));
        break;
    case 3:
        file = chooseOpenFileName(this, QStringLiteral("Select PHILIPS File"), getCurrentDir(),
                                  QStringLiteral("PHILIPS REC/PAR files (*.rec)"));
        break;
    default: return;
    }
    // An empty name means the choice was cancelled; the results of an earlier file then stay.
    if (!file.isEmpty())
        analyzeSelectedFirstSourceFile(file);
}

// Lets the user pick a folder, lists the first files found in it, and passes the selected one to
// the header analysis. Nothing in the wizard changes before the list dialog has been accepted.
void SelectFirstFilePage::browseFolderForFirstFilesAnalysis()
{
    // Created on the heap with this page as parent; each way out deletes it, since it would
    // otherwise live as long as the page.
    auto* dlg = new ProjectsSourceFilesDlg(this);
    dlg->setObjectName(QStringLiteral("ProjectsSourceFilesDlg"));
    dlg->prepareDlg();
    dlg->selectFolderToAnalyzeDicomFiles();
    if (dlg->analyzedFolder.isEmpty()) {
        delete dlg;
        return;
    }
    showBusyCursor();
    const bool analyzed = dlg->analyzeSelectedFolder();
    // Called before the result is tested, so the busy cursor also ends when the analysis fails.
    hideBusyCursor();
    if (!analyzed) {
        delete dlg;
        return;
    }
    dlg->fillTableWithFirstProjectFiles();
    // While the dialog runs, it may be destroyed together with its parent. The guarded pointer is
    // then null and the delete does nothing, where a plain pointer would be deleted twice.
    const QPointer<QDialog> guard(dlg);
    if (!runDialogOver(*dlg, wzd()).accepted()) {   // the wizard it fills
        delete guard.data();
        return;
    }
    CreateProjectWzd* w = wzd();
    // Drops the slice count of an earlier file. Unless the table or the new header supplies one,
    // the slice page then asks for the number and does not present an old one as an estimate.
    w->nrOfSlices = -1;
    QString fileName;
    const QTableWidget* table = dlg->SourceFilesTblWdg;
    // The first selected row wins; its first column holds the file name.
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* item = table->item(row, 0);
        if (!item || !item->isSelected())
            continue;
        fileName = item->text();
        // In an anatomical project one file counts as one slice, so the number in the second
        // column is the slice count. For FMR and DMR the count stays -1 here and is left to the
        // header analysis.
        if (w->projectType == WizardProjectType::AMR || w->projectType == WizardProjectType::VMR)
            if (const QTableWidgetItem* count = table->item(row, 1))
                w->nrOfSlices = count->text().toInt();
        break;
    }
    // The folder is a member of the dialog, so the path has to be put together before the dialog
    // is deleted.
    const QString path = combinePathAndFileName(dlg->analyzedFolder, fileName);
    delete dlg;
    analyzeSelectedFirstSourceFile(path);
}

// Analyses the file into the wizard's results and then shows them on the page. It is the common
// end of both ways of browsing, and the only place that fills the file field.
void SelectFirstFilePage::analyzeSelectedFirstSourceFile(QString fileName)
{
    CreateProjectWzd* w = wzd();
    // The wizard itself is the result object, so the analysis writes straight into the fields that
    // the other pages read.
    CreateProjectWzdValues& values = *w;
    QString page;
    // A failed analysis changes no results; only the Philips mark is cleared here, so the slice
    // page does not offer the Philips data order. The file and sizes shown on the page stay.
    if (!analyzeWizardFirstSourceFile(fileName, values, page)) {
        w->philipsData = false;
        return;
    }
    showHeaderInfoPage(page);
    firstSourceFileEd->setText(fileName);
    if (w->columns > 0)
        columnsEd->setText(QString::number(w->columns));
    if (w->rows > 0)
        rowsEd->setText(QString::number(w->rows));
    resolutionGrpBx->show();
    // Hidden first and shown again only for a mosaic, since the file chosen before may have been
    // one.
    mosaicGrpBx->hide();
    if (w->mosaic) {
        sliceResolutionXEd->setText(QString::number(w->sliceColumns));
        sliceResolutionYEd->setText(QString::number(w->sliceRows));
        // The mosaic is taken as square: 6 tiles per row read "6 x 6".
        mosaicMatrixEd->setText(QStringLiteral("%1 x %2").arg(w->mosaicDim).arg(w->mosaicDim));
        volumesInFileEd->setText(QStringLiteral("%1").arg(w->volumesInFile));
        mosaicGrpBx->show();
        // Lines up the fields of both groups; the width is taken from the label in the group shown
        // above.
        sliceResolutionXLbl->setMinimumWidth(columnsLbl->width());
    }
    // Sets the format the wizard already has. The titles do not change, but QWizard updates its
    // layout, which has to make room for the groups just shown.
    w->setTitleFormat(w->titleFormat());
}

// Asks for the slice count and, for Philips DICOM data of functional or diffusion projects, for
// the order of the images. The summary page reads both widgets.
NrOfSlicesPage::NrOfSlicesPage(QWidget* parent) : QWizardPage(parent)
{
    setTitle(QStringLiteral("Number of Slices"));
    setSubTitle(QStringLiteral("How many different slices per volume have been scanned?"));
    infoLbl = wrappedLabel(QString(), this);
    nrOfSlicesSpinBox = spinBox(1, 100000, 1, this);
    philipsNoteLbl = wrappedLabel(
        QStringLiteral("In case of Philips DICOM data (detected from header), all repeated measures of one slice are "
                       "usually stored in successive images. Clear the option below only if you know that the data "
                       "is ordered as \"all scans per volume\" instead."),
        this);
    allScansPerSliceCheckBox = new QCheckBox(QStringLiteral("\"All scans per slice\" order of data"), this);
    allScansPerSliceCheckBox->setChecked(true);
    // Both widgets are children of the page but not yet in its layout; initializePage() adds them
    // when they are needed for the first time.
    philipsNoteLbl->hide();
    allScansPerSliceCheckBox->hide();
    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(infoLbl);
    m_layout->addSpacing(10);
    m_layout->addLayout(paddedRow(QStringLiteral("Number of slices:"), {nrOfSlicesSpinBox}, this));
}

// Proposes the slice count known by now and shows or hides the Philips option. After the summary
// page has stored a count, a later visit proposes that stored number.
void NrOfSlicesPage::initializePage()
{
    const auto* w = static_cast<const CreateProjectWzd*>(wizard());
    proposeCount(infoLbl, nrOfSlicesSpinBox, w->nrOfSlices, kSlicesAsk, kSlicesEstimated);
    const bool philipsOption =
        w->philipsData && (w->projectType == WizardProjectType::FMR || w->projectType == WizardProjectType::DMR);
    // The page can be entered many times. The flag keeps the rows and their spacing from being
    // added again, which would widen the gap on each visit.
    if (philipsOption && !m_philipsRowsAdded) {
        m_layout->addSpacing(40);
        m_layout->addWidget(philipsNoteLbl);
        m_layout->addSpacing(5);
        m_layout->addWidget(allScansPerSliceCheckBox);
        m_philipsRowsAdded = true;
    }
    // Set on each entry, because another file or project type may have been chosen since the last
    // one.
    philipsNoteLbl->setVisible(philipsOption);
    allScansPerSliceCheckBox->setVisible(philipsOption);
}

// Replaces Qt's default of going to the next higher page number, which would send AMR and VMR
// projects to the volume page too.
int NrOfSlicesPage::nextId() const
{
    return wizardPageAfterSlices(static_cast<const CreateProjectWzd*>(wizard())->projectType);
}

// Common part of the two volume pages. It leaves the layout open at the bottom: the derived
// constructors add their own row and the closing stretch to m_layout.
VolumeCountPage::VolumeCountPage(const QString& title, const QString& note, QWidget* parent) : QWizardPage(parent)
{
    setTitle(title);
    setSubTitle(QStringLiteral("How many volumes have been scanned?"));
    infoLbl = wrappedLabel(QString(), this);
    // The minimum of 1 means that only the skip count can bring the volumes to convert down to
    // zero.
    nrOfVolumesSpinBox = spinBox(1, 10000, 1, this);
    noteLbl = wrappedLabel(note, this);
    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(infoLbl);
    m_layout->addSpacing(10);
    m_layout->addLayout(paddedRow(QStringLiteral("Number of volumes:"), {nrOfVolumesSpinBox}, this));
    m_layout->addSpacing(30);
    m_layout->addWidget(noteLbl);
    m_layout->addSpacing(10);
}

NrOfVolumesPage::NrOfVolumesPage(QWidget* parent)
    : VolumeCountPage(
          QStringLiteral("Number of Volumes"),
          QStringLiteral("Note: The first volume scans of a functional run have very high intensity values (T1 "
                         "saturation). It is therefore recommended to skip a few volumes (e.g. 2 - 4). Cerebrix ZN "
                         "still uses the first volume for display, since it holds more anatomical information."),
          parent)
{
    // Proposes skipping 2 volumes; initializePage() lowers this for very short runs.
    nrOfVolumesToSkipSpinBox = spinBox(0, 10000, 2, this);
    m_layout->addLayout(paddedRow(QStringLiteral("Number of volumes to skip:"), {nrOfVolumesToSkipSpinBox}, this));
    m_layout->addStretch();
}

// With 2 estimated volumes and 2 to skip, the skip count becomes 1; with a single volume it
// becomes 0. A count the user has to enter is left to validatePage().
void NrOfVolumesPage::initializePage()
{
    const auto* w = static_cast<const CreateProjectWzd*>(wizard());
    proposeCount(infoLbl, nrOfVolumesSpinBox, w->nrOfVolumes, kVolumesAsk, kVolumesEstimated);
    // A count estimated from the files leaves at least one volume to convert.
    if (w->nrOfVolumes != -1 && nrOfVolumesToSkipSpinBox->value() >= nrOfVolumesSpinBox->value())
        nrOfVolumesToSkipSpinBox->setValue(nrOfVolumesSpinBox->value() - 1);
}

int NrOfVolumesPage::nextId() const
{
    // The default would be the next higher number, the page for direction volumes, which an FMR
    // does not need.
    return kWzdConclusionPage;
}

// QWizard calls this on Next and stays on the page when it returns false. Equal numbers are
// refused as well: 5 volumes with 5 to skip leave nothing to convert.
bool NrOfVolumesPage::validatePage()
{
    if (nrOfVolumesToSkipSpinBox->value() < nrOfVolumesSpinBox->value())
        return true;
    showWarningMessageBox(QStringLiteral("ERROR: No volumes to process specified! The number of volumes to skip must "
                                         "be smaller than the number of volumes."),
                          this);
    // The cursor goes to the skip count, the number the message asks to change.
    nrOfVolumesToSkipSpinBox->setFocus(Qt::OtherFocusReason);
    return false;
}

// The diffusion counterpart of the volume page: it has no skip count but an optional file of
// gradient directions.
NrOfDirectionVolumesPage::NrOfDirectionVolumesPage(QWidget* parent)
    : VolumeCountPage(
          QStringLiteral("Number of Direction Volumes"),
          QStringLiteral("Note: If a GRB file has been made before for the same series of gradient directions, you "
                         "may select it below. The entry may also stay blank: directions and b values can be "
                         "specified later in the \"DMR Properties\" dialog."),
          parent)
{
    gradientsFileEd = new QLineEdit(this);
    gradientsFileEd->setReadOnly(true);
    browseBtn = new QPushButton(QStringLiteral("Browse..."), this);
    // Registered without an asterisk, so Next works with the field empty.
    registerField(QStringLiteral("GradientsFile"), gradientsFileEd);
    connect(browseBtn, &QPushButton::clicked, this, &NrOfDirectionVolumesPage::browseGradientsFile);
    m_layout->addLayout(paddedRow(QStringLiteral("Gradient direction file:"), {gradientsFileEd, browseBtn}, this));
    m_layout->addStretch();
}

void NrOfDirectionVolumesPage::initializePage()
{
    const auto* w = static_cast<const CreateProjectWzd*>(wizard());
    // Proposes the same estimated count as the FMR page, with texts that speak of directions.
    proposeCount(infoLbl, nrOfVolumesSpinBox, w->nrOfVolumes, kDirectionsAsk, kDirectionsEstimated);
}

void NrOfDirectionVolumesPage::browseGradientsFile()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Select GRB File"), getCurrentDir(),
                                            QStringLiteral("Gradient direction files (*.grb)"));
    if (file.isEmpty())
        return;
    // The wizard keeps the file as chosen, while the field shows only its name. Code that needs to
    // open the file must take it from the wizard.
    static_cast<CreateProjectWzd*>(wizard())->gradientsFile = file;
    gradientsFileEd->setText(getFileNameFromFullFileName(file));
}

// The last page: shows the summary and allows another target folder. Its initializePage()
// completes the results, so the wizard's values are ready for the accept action only after this
// page was entered.
ConclusionPage::ConclusionPage(QWidget* parent) : QWizardPage(parent)
{
    setWatermarkTitle(this, QStringLiteral("Summary"));
    infoLbl = wrappedLabel(
        QStringLiteral("All required information has been provided. You may choose a \"Target folder\" below to "
                       "place the project files elsewhere than the original data. After clicking \"Finish\", "
                       "Cerebrix ZN will create the following project:"),
        this);
    summaryTxt = new QTextEdit(this);
    summaryTxt->setReadOnly(true);
    targetFolderEd = new QLineEdit(this);
    targetFolderEd->setReadOnly(true);
    browseBtn = new QPushButton(QStringLiteral("Browse..."), this);
    connect(browseBtn, &QPushButton::clicked, this, &ConclusionPage::browseTargetFolder);
    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(new QLabel(QStringLiteral("Target folder:"), this));
    targetRow->addWidget(targetFolderEd);
    targetRow->addWidget(browseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(infoLbl);
    layout->addSpacing(10);
    layout->addWidget(summaryTxt);
    layout->addSpacing(10);
    layout->addLayout(targetRow);
}

// Collects what the earlier pages hold only in their widgets, namely project name, counts and
// image order, and then writes the summary. Values changed after going back are picked up on the
// next entry.
void ConclusionPage::initializePage()
{
    auto* w = static_cast<CreateProjectWzd*>(wizard());
    targetFolderEd->setText(w->targetFolder);
    const bool functional = w->projectTypePage->FMRRadioBtn->isChecked() || w->projectTypePage->DMRRadioBtn->isChecked();
    // For PHILIPS_REC the order read from the PAR header stands. For the other formats the box
    // counts only if the slice page offered it; it is checked from the start, so without the first
    // two conditions ordinary data would be taken as ordered by slice.
    if (w->dataFormatName != QLatin1String("PHILIPS_REC"))
        w->allScansPerSlice = w->philipsData && functional && w->nrOfSlicesPage->allScansPerSliceCheckBox->isChecked();
    const QString projectName = w->selectFirstFilePage->projectNameEd->text();
    // "Untitled" and the type "FMR" give "Untitled.fmr".
    w->projectFileName = projectName + QLatin1Char('.') + w->projectTypeName.toLower();
    w->nrOfSlices = w->nrOfSlicesPage->nrOfSlicesSpinBox->value();
    // The other branch serves DMR and also AMR and VMR, which pass no volume page and take the
    // number in the spin box, 1 if nobody changed it. The skip count of 0 replaces one left from
    // an earlier FMR choice.
    if (w->projectType == WizardProjectType::FMR) {
        w->nrOfVolumes = w->nrOfVolumesPage->nrOfVolumesSpinBox->value();
        w->nrOfVolumesToSkip = w->nrOfVolumesPage->nrOfVolumesToSkipSpinBox->value();
    } else {
        w->nrOfVolumes = w->nrOfDirectionVolumesPage->nrOfVolumesSpinBox->value();
        w->nrOfVolumesToSkip = 0;
    }
    w->dataPrefix = projectName + QLatin1Char('-');
    // Must come last, since the summary is made from the results set above.
    summaryTxt->setHtml(makeProjectSummaryHTML(w->values()));
}

// Replaces the source file's folder as target. The summary does not show the folder, so it needs
// no update; cancelling keeps the present one.
void ConclusionPage::browseTargetFolder()
{
    auto* w = static_cast<CreateProjectWzd*>(wizard());
    const QString folder =
        chooseExistingDirectory(this, QStringLiteral("Select directory for project data"), w->targetFolder);
    if (folder.isEmpty())
        return;
    w->targetFolder = folder;
    targetFolderEd->setText(folder);
}

// Creates the pages and registers them under their fixed numbers. The pages find each other
// through the members set here, so these must all be in place before the first forward step.
CreateProjectWzd::CreateProjectWzd(QWidget* parent) : QWizard(parent)
{
    setWizardStyle(QWizard::ClassicStyle);
    setWindowTitle(QStringLiteral(" Create Project Wizard"));
    setPixmap(QWizard::BannerPixmap, QPixmap(QString::fromLatin1(kBanner)));
    introPage = new IntroPage(this);
    projectTypePage = new ProjectTypePage(this);
    rawDataFormatPage = new RawDataFormatPage(this);
    selectFirstFilePage = new SelectFirstFilePage(this);
    nrOfSlicesPage = new NrOfSlicesPage(this);
    nrOfVolumesPage = new NrOfVolumesPage(this);
    nrOfDirectionVolumesPage = new NrOfDirectionVolumesPage(this);
    conclusionPage = new ConclusionPage(this);
    // The numbers must be those of CreateProjectWzdPage, because wizardPageAfterSlices() and the
    // nextId() functions return them.
    setPage(kWzdIntroPage, introPage);
    setPage(kWzdProjectTypePage, projectTypePage);
    setPage(kWzdRawDataFormatPage, rawDataFormatPage);
    setPage(kWzdSelectFirstFilePage, selectFirstFilePage);
    setPage(kWzdNrOfSlicesPage, nrOfSlicesPage);
    setPage(kWzdNrOfVolumesPage, nrOfVolumesPage);
    setPage(kWzdNrOfDirectionVolumesPage, nrOfDirectionVolumesPage);
    setPage(kWzdConclusionPage, conclusionPage);
    setStartId(kWzdIntroPage);
}

// Finish arrives here. The caller's action creates the project while the wizard is still open; if
// it reports failure, the wizard stays with all entries, and the user can go back and correct
// them.
void CreateProjectWzd::accept()
{
    if (runAcceptAction())
        QDialog::accept();
}
