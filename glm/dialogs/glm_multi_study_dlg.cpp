/*
 * Runs the window in which the runs of a multi-study GLM are gathered and its model options set.
 * Tree rows and the document's parallel lists (StudyNames, studyDesignFiles and, for MTC data,
 * StudySSMNames) change together, so a row's index is also the index into those lists. dataType
 * and doc must be set before init, which lays out the columns, connects the buttons and switches
 * on the naming of the result. Changes to the list or the options then end in
 * updateResultingGLMName. Clicks on the option boxes go through interlock, which may change other
 * boxes too.
 */
#include "glm/dialogs/glm_multi_study_dlg.h"

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "document/functional_data_type.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/dialogs/design_matrix_dlg.h"
#include "glm/dialogs/glm_multi_study_options_dlg.h"
#include "glm/multi_study_setup.h"
#include "surface/mesh/surface_mesh.h"
#include "ui_glm_multi_study_dlg.h"
#include "ui_glm_multi_study_options_dlg.h"
#include "foundation/dialog_watch.h"

#include <QDir>
#include <QKeyEvent>

namespace {

// A chosen file with "/" separators; empty unless its extension is one of `extensions`.
QString chosenFile(QString file, const QStringList& extensions)
{
    // An empty name means that the chooser was cancelled.
    if (file.isEmpty())
        return {};
    convertWinDirSlashes2UnixSlashes(file);
    // The chooser's filter is no guarantee of the type, so the extension is tested again here. A
    // refused file looks to the caller just like a cancelled chooser.
    if (!extensions.contains(getExtension(file)))
        return {};
    // The working directory belongs to the whole process; it moves only when a file is accepted.
    QDir::setCurrent(selectPath(file));
    return file;
}

// The document's study list and MDM settings, to be put back as a whole.
struct StudyListCopy {
    // The order of the members matters: of() fills them by position, so a new setting needs the
    // same place here and there, and a line in into().
    int nrOfListedStudies = 0;
    QStringList functional, design, ssm;
    bool rfx = false, psc = false;
    int z = 1, separate = 0;

    static StudyListCopy of(const CerebrixZnDoc& d)
    {
        return {d.nrOfListedStudies, d.StudyNames, d.studyDesignFiles, d.StudySSMNames,
                d.glmRFX, d.glmPSCTransformation, d.mdmZTransformation, d.mdmSeparatePredictors};
    }
    void into(CerebrixZnDoc& d) const
    {
        // Only the document is written. The caller has to see to it that the tree still shows the
        // same list.
        d.nrOfListedStudies = nrOfListedStudies;
        d.StudyNames = functional;
        d.studyDesignFiles = design;
        d.StudySSMNames = ssm;
        d.glmRFX = rfx;
        d.glmPSCTransformation = psc;
        d.mdmZTransformation = z;
        d.mdmSeparatePredictors = separate;
    }
};

} // namespace

// Builds the widgets only. Headings and connections wait for init, because dataType and doc are
// not known yet.
GLMMultiStudyDlg::GLMMultiStudyDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::GLMMultiStudyDlg>())
{
    ui->setupUi(this);
    if (QLayout* outer = layout()) {
        outer->setContentsMargins(16, 22, 16, 10);
        outer->setSpacing(6);
    }
    // With the baseline flag false by default, a new dialog starts in z mode 1.
    ui->ZTransformationOption->setChecked(true);
}

// Defined here because destroying the unique_ptr needs the complete Ui class, which the header
// only declares.
GLMMultiStudyDlg::~GLMMultiStudyDlg() = default;

int GLMMultiStudyDlg::studyCount() const
{
    // Counts the rows of the tree, not the document's nrOfListedStudies, so it also works without
    // a document.
    return ui->StudyAndDesignTrWdg->topLevelItemCount();
}

int GLMMultiStudyDlg::separatePredictorsMode() const
{
    // The study box is asked first: should both boxes be ticked, the result is 1, not 2.
    return ui->m_SeparateStudyPredictors->isChecked() ? 1 : ui->m_SeparateSubjectPredictors->isChecked() ? 2 : 0;
}

int GLMMultiStudyDlg::zTransformationMode() const
{
    // The baseline flag counts only while the box is ticked: box off gives 0 even with the flag
    // set, box on with the flag gives 2.
    return !ui->ZTransformationOption->isChecked() ? 0 : zTransformBaselineOnly ? 2 : 1;
}

void GLMMultiStudyDlg::init()
{
    // To be called once for each dialog: every call would add the connections below again, and one
    // click would then run its slot twice.
    adjustSize();
    QTreeWidget* list = ui->StudyAndDesignTrWdg;
    list->clear();
    list->setAllColumnsShowFocus(true);
    // Sorting has to stay off. removeEntryFromList uses the row number as index into the
    // document's lists, and a sorted tree would make it drop the wrong study.
    list->setSortingEnabled(false);
    list->setItemsExpandable(false);
    list->setAlternatingRowColors(false);
    list->setRootIsDecorated(false);
    // MTC data needs a sphere mapping file for each run, hence one more column in front. appendRow
    // fills the columns in this same order.
    if (dataType == FunctionalDataType::MTC) {
        list->setColumnCount(4);
        list->setHeaderLabels({QStringLiteral("Sphere mapping files"), QStringLiteral("MTC files"),
                               QStringLiteral("Design matrix files"),
                               QStringLiteral("Names of predictors in design matrix files")});
    } else {
        list->setColumnCount(3);
        // Without a document the headings fall back to those for FMR projects.
        const bool vmr = doc && isDocumentKind(doc->TypeExtension, DocumentKind::VMR);
        list->setHeaderLabels({vmr ? QStringLiteral("VTC files") : QStringLiteral("FMR projects"),
                               QStringLiteral("Design matrix files"),
                               QStringLiteral("Names of predictors in design matrix files")});
    }
    for (int c = 0; c < list->columnCount(); ++c)
        list->resizeColumnToContents(c);

    connect(ui->GoBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->AddBtn, &QPushButton::clicked, this, &GLMMultiStudyDlg::addStudyAndDesignFiles);
    connect(ui->ClearBtn, &QPushButton::clicked, this, &GLMMultiStudyDlg::clearStudyList);
    connect(ui->RemoveEntryBtn, &QPushButton::clicked, this, &GLMMultiStudyDlg::removeEntryFromList);
    connect(ui->LoadMDMBtn, &QPushButton::clicked, this, &GLMMultiStudyDlg::slotLoadMDM);
    connect(ui->SaveMDMBtn, &QPushButton::clicked, this, &GLMMultiStudyDlg::slotSaveMDM);
    connect(ui->DesignMatrixBtn, &QPushButton::clicked, this, &GLMMultiStudyDlg::showDesignMatrix);
    connect(ui->OptionsBtn, &QPushButton::clicked, this, &GLMMultiStudyDlg::callOptionsDlg);
    connect(ui->BrowseGLMFiolderBtn, &QPushButton::clicked, this, &GLMMultiStudyDlg::browseGLMFolder);
    // The option boxes use clicked, which Qt emits for user actions but not for setChecked. So
    // interlock, setZState and slotLoadMDM can set boxes without starting another interlock round.
    connect(ui->RFXGLMOption, &QCheckBox::clicked, this, &GLMMultiStudyDlg::clickedRFXGLM);
    connect(ui->PSCTransformationOption, &QCheckBox::clicked, this, &GLMMultiStudyDlg::clickedPSCNormalization);
    connect(ui->ZTransformationOption, &QCheckBox::clicked, this, &GLMMultiStudyDlg::clickedZNormalization);
    connect(ui->m_CorrectSerialCorrelations, &QCheckBox::clicked, this,
            &GLMMultiStudyDlg::clickedSerialCorrelationCorrection);
    connect(ui->m_SeparateSubjectPredictors, &QCheckBox::clicked, this,
            &GLMMultiStudyDlg::changeSeparateSubjectPredictors);
    connect(ui->m_SeparateStudyPredictors, &QCheckBox::clicked, this, &GLMMultiStudyDlg::changeSeparateStudyPredictors);

    ui->GoBtn->setFocus();
    adjustSize();
    // The width reached after adjustSize becomes the lower limit, so the list can grow with the
    // window but not shrink below it.
    list->setMinimumSize(list->width(), 120);
    // Lets eventFilter see the tree's key presses, so that Delete and Backspace remove a row.
    list->installEventFilter(this);
    // Has to be set before the call below, as updateResultingGLMName returns at once while it is
    // false.
    initialised = true;
    updateResultingGLMName();
}

void GLMMultiStudyDlg::updateResultingGLMName()
{
    if (!initialised || !doc)
        return;
    // All the values that shape the name are gathered here and multiStudyGLMFileName builds the
    // name from them. An option that is to show in the name must be passed on in this struct.
    MultiStudyNameValues v;
    v.nrOfStudies = studyCount();
    // front() must not be called on an empty list, so the list is tested as well as the row count.
    // With no studies the name is built from an empty string.
    v.firstFunctionalFile = v.nrOfStudies > 0 && !doc->StudyNames.isEmpty() ? doc->StudyNames.front() : QString();
    v.dataType = dataType;
    if (dataType == FunctionalDataType::MTC && mesh)
        v.currentMeshFile = mesh->fileName;
    v.rfx = ui->RFXGLMOption->isChecked();
    v.separateSubjects = ui->m_SeparateSubjectPredictors->isChecked();
    v.separateStudies = ui->m_SeparateStudyPredictors->isChecked();
    v.psc = ui->PSCTransformationOption->isChecked();
    v.zTransform = ui->ZTransformationOption->isChecked();
    v.zBaselineOnly = zTransformBaselineOnly;
    v.zBaselineThreshold = doc->BaselineZThreshold;
    v.serialCorrection = ui->m_CorrectSerialCorrelations->isChecked();
    v.maskUsed = doc->glmMaskUsed;
    v.maskFile = doc->glmMaskFile;
    v.intensityThreshold = doc->glmIntensityThreshold;
    // The folder in the field is kept and only the file part replaced: "/data/old.glm" stays in
    // "/data". A file name typed by hand therefore lasts only until the next call.
    ui->m_GLMFileName->setText(
        combinePathAndFileName(getPathFromFullFileName(ui->m_GLMFileName->text()), multiStudyGLMFileName(v)));
}

void GLMMultiStudyDlg::appendRow(const QString& ssm, const QString& functional, const QString& design)
{
    // Adds to the tree only; the caller keeps the document's lists in step. doc must not be null,
    // since the document reads the predictor names from the design file. Giving the tree as parent
    // appends the row and makes the tree its owner.
    auto* row = new QTreeWidgetItem(ui->StudyAndDesignTrWdg);
    // For MTC the columns are 0 sphere mapping, 1 data, 2 design, 3 predictor names. Otherwise
    // data starts at 0 and the names land in column 2.
    int column = 0;
    if (dataType == FunctionalDataType::MTC)
        row->setText(column++, getFileNameFromFullFileName(ssm));
    row->setText(column++, getFileNameFromFullFileName(functional));
    row->setText(column++, getFileNameFromFullFileName(design));
    // The extension picks the reader, whatever its case: "run1.SDM" is read as SDM, any other name
    // as RTC.
    row->setText(column, design.toLower().endsWith(QLatin1String(".sdm")) ? doc->readPredNamesFromSDM(design, true)
                                                                          : doc->readPredNamesFromRTC(design));
}

void GLMMultiStudyDlg::resizeColumns()
{
    QTreeWidget* list = ui->StudyAndDesignTrWdg;
    // The last column, with the predictor names, is left out: with four columns c runs from 0 to
    // 2.
    for (int c = 0; c + 1 < list->columnCount(); ++c)
        list->resizeColumnToContents(c);
}

void GLMMultiStudyDlg::addStudyAndDesignFiles()
{
    // All paths are collected before anything is stored. Cancelling any of the choosers thus
    // leaves the document and the tree as they were, with no half-entered study.
    if (!doc)
        return;
    QString ssm;
    QString functional;
    if (dataType == FunctionalDataType::MTC) {
        ssm = chosenFile(chooseOpenFileName(this, QStringLiteral("Select SSM File"), getCurrentDir(),
                                            QStringLiteral("Aligned sphere mapping files (*.ssm)")),
                         {QStringLiteral("ssm")});
        if (ssm.isEmpty())
            return;
        functional = chosenFile(chooseOpenFileName(this, QStringLiteral("Select MTC File"), getCurrentDir(),
                                                   QStringLiteral("Mesh time course files (*.mtc)")),
                                {QStringLiteral("mtc")});
    } else if (isDocumentKind(doc->TypeExtension, DocumentKind::VMR)) {
        functional = chosenFile(chooseOpenFileName(this, QStringLiteral("Select VTC File"), getCurrentDir(),
                                                   QStringLiteral("Volume time course files (*.vtc)")),
                                {QStringLiteral("vtc")});
    } else if (isDocumentKind(doc->TypeExtension, DocumentKind::FMR)) {
        functional = chosenFile(chooseOpenFileName(this, QStringLiteral("Select FMR File"), getCurrentDir(),
                                                   QStringLiteral("Slice-based functional projects (*.fmr)")),
                                {QStringLiteral("fmr")});
    }
    // Reached with an empty name after a cancel or a wrong extension, and also when the document
    // is neither VMR nor FMR and no chooser was shown.
    if (functional.isEmpty())
        return;
    const QString design =
        chosenFile(chooseOpenFileName(this, QStringLiteral("Select Design Matrix File"), getCurrentDir(),
                                      QStringLiteral("Single-run design matrix files (*.sdm *.rtc)")),
                   {QStringLiteral("sdm"), QStringLiteral("rtc")});
    if (design.isEmpty())
        return;
    // StudySSMNames grows only for MTC data; there it must gain one entry per study to stay
    // parallel to the other two lists.
    if (dataType == FunctionalDataType::MTC)
        doc->StudySSMNames.append(ssm);
    doc->StudyNames.append(functional);
    doc->studyDesignFiles.append(design);
    appendRow(ssm, functional, design);
    doc->nrOfListedStudies++;
    // Has to follow appendRow, because the number of studies in the name is taken from the rows of
    // the tree.
    updateResultingGLMName();
    resizeColumns();
}

void GLMMultiStudyDlg::setIndexAsCurrentItem(int index)
{
    QTreeWidget* list = ui->StudyAndDesignTrWdg;
    // Also covers the emptied list: after the last row is removed the caller asks for index 0 of 0
    // rows, and nothing happens.
    if (index < 0 || index >= list->topLevelItemCount())
        return;
    QTreeWidgetItem* item = list->topLevelItem(index);
    list->setCurrentItem(item);
    item->setSelected(true);
}

void GLMMultiStudyDlg::removeEntryFromList()
{
    QTreeWidget* list = ui->StudyAndDesignTrWdg;
    QTreeWidgetItem* current = list->currentItem();
    // Without a current row the index is -1 and the method leaves everything alone.
    const int i = current ? list->indexOfTopLevelItem(current) : -1;
    if (i < 0 || !doc)
        return;
    // takeTopLevelItem hands the row over to the caller, so it must be deleted here. The index was
    // taken beforehand, as the current item changes with the removal.
    delete list->takeTopLevelItem(i);
    // Each list is tested against its own length, since the lists of a loaded MDM need not be
    // equally long.
    if (dataType == FunctionalDataType::MTC && i < doc->StudySSMNames.size())
        doc->StudySSMNames.removeAt(i);
    if (i < doc->StudyNames.size())
        doc->StudyNames.removeAt(i);
    if (i < doc->studyDesignFiles.size())
        doc->studyDesignFiles.removeAt(i);
    doc->nrOfListedStudies = std::max(doc->nrOfListedStudies - 1, 0);
    // The row above becomes current, so the key can be pressed again: removing row 3 selects row
    // 2, removing row 0 selects the new row 0.
    setIndexAsCurrentItem(std::max(i - 1, 0));
    resizeColumns();
    // The count in the name follows the list.
    updateResultingGLMName();
}

bool GLMMultiStudyDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses of the tree while it has the focus are handled; the type test is also what
    // makes the cast to QKeyEvent valid.
    if (watched == ui->StudyAndDesignTrWdg && event->type() == QEvent::KeyPress &&
        ui->StudyAndDesignTrWdg->hasFocus()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            removeEntryFromList();
            // True stops the event here, so the tree does not act on the same key as well. Other
            // events go on to the tree through the false below.
            return true;
        }
    }
    return false;
}

void GLMMultiStudyDlg::clearStudyList()
{
    // The tree is emptied even when the document has gone. The name is updated last, so that it
    // sees no rows.
    if (doc)
        doc->clearStudiesGLM();
    ui->StudyAndDesignTrWdg->clear();
    updateResultingGLMName();
}

void GLMMultiStudyDlg::setZState(int mode)
{
    // The counterpart of zTransformationMode: mode 2 ticks the box, changes its label and sets the
    // flag, mode 1 ticks it with the plain label. Other values count as off.
    ui->ZTransformationOption->setChecked(mode == 1 || mode == 2);
    ui->ZTransformationOption->setText(mode == 2 ? QStringLiteral("z-transform (baseline)") : QStringLiteral("z-transform"));
    zTransformBaselineOnly = mode == 2;
}

void GLMMultiStudyDlg::slotLoadMDM()
{
    if (!doc)
        return;
    QString name = chooseOpenFileName(this, QStringLiteral("Open MDM File"), getCurrentDir(),
                                      QStringLiteral("Multi-study GLM definition files (*.mdm)"));
    if (name.isEmpty())
        return;
    // A name without the extension is completed: "group" becomes "group.mdm".
    if (getExtension(name) != QLatin1String("mdm"))
        name += QStringLiteral(".mdm");

    // Read and check into the document, but put the old list back when the
    // file is refused or names a missing file: the user's list is not lost.
    const StudyListCopy before = StudyListCopy::of(*doc);
    // The copy above must be taken before this call, which empties the list that is to be kept.
    doc->clearStudiesGLM();
    showBusyCursor();
    const bool loaded = doc->loadMDM(name, dataType);
    hideBusyCursor();
    if (!loaded) {
        // The tree has not been touched yet, so it matches the list again as soon as that is back
        // in the document.
        before.into(*doc);
        return;
    }
    showBusyCursor();
    const bool found = doc->checkMSGLMStudies(dataType, false);
    hideBusyCursor();
    if (!found) {
        before.into(*doc);
        return;
    }

    // Both checks have passed; from here on the tree and the boxes are rebuilt from the document.
    ui->StudyAndDesignTrWdg->clear();
    const QString folder = getPathFromFullFileName(name);
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
    // The result goes to the folder of the MDM file. The file part is kept only for the moment, as
    // the last call of this method builds it anew.
    ui->m_GLMFileName->setText(
        combinePathAndFileName(folder, getFileNameFromFullFileName(ui->m_GLMFileName->text())));
    // Turns the document's mode back into boxes: 1 ticks studies, 2 ticks subjects, other values
    // neither. The settings are shown as read, without passing through interlock.
    ui->m_SeparateStudyPredictors->setChecked(doc->mdmSeparatePredictors == 1);
    ui->m_SeparateSubjectPredictors->setChecked(doc->mdmSeparatePredictors == 2);
    setZState(doc->mdmZTransformation);
    ui->PSCTransformationOption->setChecked(doc->glmPSCTransformation);
    ui->RFXGLMOption->setChecked(doc->glmRFX);

    // Rows are made only for complete pairs: 5 data files with 4 design files give 4 rows. A
    // missing sphere mapping name is shown as an empty text.
    const int n = int(std::min(doc->StudyNames.size(), doc->studyDesignFiles.size()));
    for (int i = 0; i < n; ++i)
        appendRow(i < doc->StudySSMNames.size() ? doc->StudySSMNames[i] : QString(), doc->StudyNames[i],
                  doc->studyDesignFiles[i]);
    resizeColumns();
    updateResultingGLMName();
}

void GLMMultiStudyDlg::slotSaveMDM()
{
    if (!doc || doc->nrOfListedStudies == 0)
        return;
    enteringModalDlg();
    QString name = chooseSaveFileName(this, QStringLiteral("Save MDM File"), getCurrentDir(),
                                      QStringLiteral("Multi-study GLM definition files (*.mdm)"));
    // Must follow the chooser directly, before the return for a cancelled one, so that
    // enteringModalDlg is matched on both ways out.
    leavingModalDlg();
    if (name.isEmpty())
        return;
    if (getExtension(name) != QLatin1String("mdm"))
        name += QStringLiteral(".mdm");
    // saveMDM is given only the name and the data type, so the boxes have to be in the document
    // before it runs.
    doc->mdmSeparatePredictors = separatePredictorsMode();
    doc->mdmZTransformation = zTransformationMode();
    doc->glmPSCTransformation = ui->PSCTransformationOption->isChecked();
    doc->glmRFX = ui->RFXGLMOption->isChecked();
    doc->saveMDM(name, dataType);
}

void GLMMultiStudyDlg::showDesignMatrix()
{
    if (!doc || doc->nrOfListedStudies == 0) {
        showWarningMessageBox(QStringLiteral("ERROR: No design matrix defined!\n\nAdd functional files (FMR or VTC) "
                                             "and single-run design matrix files (RTC)."));
        return;
    }
    // The matrix to be shown is filled into the document itself. removeGLM therefore runs before
    // the filling and again after the viewer has closed.
    doc->removeGLM(true, false);
    // The mode is not an argument of the filling below, so the document must hold the current
    // choice first.
    doc->mdmSeparatePredictors = separatePredictorsMode();
    // A study that does not fit is named by the document; the list stays for the user to mend.
    if (!doc->fillMultiStudyDesignMatrix(dataType, mesh, false))
        return;
    auto dlg = std::make_unique<DesignMatrixDlg>(cxznMainWnd());
    dlg->setObjectName(QStringLiteral("DesignMatrixDlg"));
    // The viewer is given its names and its document before initDlg runs.
    dlg->nrOfPredictorNames = doc->NrOfPredictors;
    dlg->predictorNames = doc->msDesignPredictorNames;
    dlg->doc = doc;
    dlg->initDlg();
    // The dialog has its own event loop, in which the document may be closed; the result is kept
    // to tell whether that happened.
    const bool gone = runDialogOver(*dlg, doc.data()).holderGone;
    // The viewer holds a reference to the document, so it is destroyed before the GLM is removed.
    dlg.reset();
    if (doc && !gone)   // the document may have gone with its window meanwhile
        doc->removeGLM(false, false);
}

void GLMMultiStudyDlg::callOptionsDlg()
{
    if (!doc)
        return;
    auto dlg = std::make_unique<GLMMultiStudyOptionsDlg>(this);
    dlg->setObjectName(QStringLiteral("GLMMultiStudyOptionsDlg"));
    // Refers to the form inside the dialog, so it is valid only until dlg.reset() below.
    Ui::GLMMultiStudyOptionsDlg& o = dlg->form();
    o.m_ExcludeIntensityThresh->setValue(doc->glmIntensityThreshold);
    // For MTC data the mask group cannot be operated, but its values are still loaded and read
    // back.
    if (dataType == FunctionalDataType::MTC)
        o.CbStatisticsGrpBx->setEnabled(false);
    o.m_CortexMaskFile->setText(doc->glmMaskFile);
    o.m_EnableCbMask->setChecked(doc->glmMaskUsed);
    o.m_RemoveAR1->setChecked(ui->m_CorrectSerialCorrelations->isChecked());
    // Setting the box from code does not emit clicked, so the dialog's own handler does not run
    // and the dependent control is enabled by hand.
    if (o.m_RemoveAR1->isChecked())
        o.m_CreateAR1MapAfter->setEnabled(true);
    o.m_CreateAR1MapBefore->setChecked(createAR1MapBefore);
    o.m_CreateAR1MapAfter->setChecked(createAR1MapAfter);
    // One of the two mode boxes is ticked while the transformation is on.
    if (ui->ZTransformationOption->isChecked()) {
        (zTransformBaselineOnly ? o.m_UseBaselineOnly : o.m_UseFullTimeCourse)->setChecked(true);
    } else {
        doc->mdmZTransformation = 0;
    }
    o.BaselineZTransformationThresholdDSpBx->setValue(doc->BaselineZThreshold);
    // Cancel skips the whole reading back. The second test is needed because the document may have
    // gone while the dialog was open.
    if (!runDialogOver(*dlg, doc.data()).accepted() || !doc)
        return;
    doc->BaselineZThreshold = float(o.BaselineZTransformationThresholdDSpBx->value());
    // Full time course gives 1, baseline only 2, and neither box ticked switches the
    // transformation off.
    setZState(o.m_UseFullTimeCourse->isChecked() ? 1 : o.m_UseBaselineOnly->isChecked() ? 2 : 0);
    doc->glmMaskFile = o.m_CortexMaskFile->text();
    doc->glmMaskUsed = o.m_EnableCbMask->isChecked();
    doc->glmIntensityThreshold = o.m_ExcludeIntensityThresh->value();
    ui->m_CorrectSerialCorrelations->setChecked(o.m_RemoveAR1->isChecked());
    createAR1MapBefore = o.m_CreateAR1MapBefore->isChecked();
    createAR1MapAfter = o.m_CreateAR1MapAfter->isChecked();
    // Everything has been read from the form by now; o must not be used after this line.
    dlg.reset();
    // Comes last because the name depends on the mask, the thresholds and the boxes stored above.
    updateResultingGLMName();
}

void GLMMultiStudyDlg::browseGLMFolder()
{
    // Only the folder is exchanged; the file name is kept, and a cancelled chooser leaves the
    // field as it is.
    const QString fileName = getFileNameFromFullFileName(ui->m_GLMFileName->text());
    const QString folder = chooseExistingDirectory(this, QStringLiteral("Select Output Folder"), getCurrentDir());
    if (!folder.isEmpty())
        ui->m_GLMFileName->setText(combinePathAndFileName(folder, fileName));
}

void GLMMultiStudyDlg::interlock(int clicked)
{
    // The state of all six boxes goes into one struct, the rules work on that, and the result goes
    // back to the boxes. Qt has already toggled the clicked box, so b holds the new state.
    MultiStudyBoxes b;
    b.rfx = ui->RFXGLMOption->isChecked();
    b.psc = ui->PSCTransformationOption->isChecked();
    b.z = ui->ZTransformationOption->isChecked();
    b.serial = ui->m_CorrectSerialCorrelations->isChecked();
    b.separateSubjects = ui->m_SeparateSubjectPredictors->isChecked();
    b.separateStudies = ui->m_SeparateStudyPredictors->isChecked();
    const bool accepted = applyMultiStudyInterlock(b, MultiStudyBox(clicked), dataType);
    // Written back before the test of the result, so that after a refusal too the boxes show what
    // the rules left in b.
    ui->RFXGLMOption->setChecked(b.rfx);
    ui->PSCTransformationOption->setChecked(b.psc);
    ui->ZTransformationOption->setChecked(b.z);
    ui->m_CorrectSerialCorrelations->setChecked(b.serial);
    ui->m_SeparateSubjectPredictors->setChecked(b.separateSubjects);
    ui->m_SeparateStudyPredictors->setChecked(b.separateStudies);
    if (!accepted) {
        showInfoMessageBox(QString::fromLatin1(kSeparateSubjectsRefused));
        return;
    }
    updateResultingGLMName();
}

// Each slot only names its own box. The value travels as int because the header does not know
// MultiStudyBox.
void GLMMultiStudyDlg::clickedRFXGLM() { interlock(int(MultiStudyBox::RFX)); }
void GLMMultiStudyDlg::clickedPSCNormalization() { interlock(int(MultiStudyBox::PSC)); }
void GLMMultiStudyDlg::clickedZNormalization() { interlock(int(MultiStudyBox::Z)); }
void GLMMultiStudyDlg::clickedSerialCorrelationCorrection() { interlock(int(MultiStudyBox::Serial)); }
void GLMMultiStudyDlg::changeSeparateSubjectPredictors() { interlock(int(MultiStudyBox::SeparateSubjects)); }
void GLMMultiStudyDlg::changeSeparateStudyPredictors() { interlock(int(MultiStudyBox::SeparateStudies)); }
