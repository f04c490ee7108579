#pragma once
// The create-project wizard: project kind, raw data format, first source file
// (its header fills size, counts and the Siemens mosaic layout), slice and
// volume counts, gradient table, target folder and a summary. It creates
// nothing itself: Finish runs the caller's accept action, which copies
// values() into a new document and creates the project; a failure keeps the
// wizard open on its summary with every value.
//
//   CreateProjectWzd wzd(mainWindow);
//   wzd.setAcceptAction([&] { return create(wzd.values()); });
//   (void)runDialogHoldingNothing(wzd);   // a new project of its own values

#include "foundation/accept_action.h"
#include "import/dialogs/create_project_wizard_values.h"

#include <QWizard>
#include <QWizardPage>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTextEdit;
class QVBoxLayout;
class CreateProjectWzd;

class IntroPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit IntroPage(QWidget* parent = nullptr);
    QLabel* label = nullptr;
};

class ProjectTypePage : public QWizardPage
{
    Q_OBJECT

public:
    explicit ProjectTypePage(QWidget* parent = nullptr);
    QRadioButton* FMRRadioBtn = nullptr;
    QRadioButton* AMRRadioBtn = nullptr;
    QRadioButton* VMRRadioBtn = nullptr;
    QRadioButton* DMRRadioBtn = nullptr;
    QLabel* descriptionLbl = nullptr;

public slots:
    void updateProjectDescriptionText();
};

class RawDataFormatPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit RawDataFormatPage(QWidget* parent = nullptr);
    QListWidget* dataFormatList = nullptr;
    QLabel* dataFormatLbl = nullptr;

public slots:
    void setDataFormatLbl(int row);
};

class SelectFirstFilePage : public QWizardPage
{
    Q_OBJECT

public:
    explicit SelectFirstFilePage(QWidget* parent = nullptr);
    void initializePage() override;

    QLineEdit* projectNameEd = nullptr;
    QLabel* projectExtensionLbl = nullptr;
    QLineEdit* firstSourceFileEd = nullptr;
    QPushButton* browseBtn = nullptr;
    QGroupBox* resolutionGrpBx = nullptr;
    QLabel* columnsLbl = nullptr;
    QLineEdit* columnsEd = nullptr;
    QLineEdit* rowsEd = nullptr;
    QGroupBox* mosaicGrpBx = nullptr;
    QLabel* sliceResolutionXLbl = nullptr;
    QLineEdit* sliceResolutionXEd = nullptr;
    QLineEdit* sliceResolutionYEd = nullptr;
    QLineEdit* mosaicMatrixEd = nullptr;
    QLineEdit* volumesInFileEd = nullptr;

public slots:
    void browseFirstSourceFile();
    void browseFolderForFirstFilesAnalysis();
    void analyzeSelectedFirstSourceFile(QString fileName);

private:
    CreateProjectWzd* wzd() const;
};

class NrOfSlicesPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit NrOfSlicesPage(QWidget* parent = nullptr);
    void initializePage() override;
    int nextId() const override;

    QLabel* infoLbl = nullptr;
    QSpinBox* nrOfSlicesSpinBox = nullptr;
    QLabel* philipsNoteLbl = nullptr;
    QCheckBox* allScansPerSliceCheckBox = nullptr;

private:
    QVBoxLayout* m_layout = nullptr;
    bool m_philipsRowsAdded = false;
};

// What the two volume pages share: information, the volume count and a
// note; each adds its own rows to the layout below the note.
class VolumeCountPage : public QWizardPage
{
    Q_OBJECT

public:
    QLabel* infoLbl = nullptr;
    QSpinBox* nrOfVolumesSpinBox = nullptr;
    QLabel* noteLbl = nullptr;

protected:
    VolumeCountPage(const QString& title, const QString& note, QWidget* parent);
    QVBoxLayout* m_layout = nullptr;
};

class NrOfVolumesPage : public VolumeCountPage
{
    Q_OBJECT

public:
    explicit NrOfVolumesPage(QWidget* parent = nullptr);
    void initializePage() override;
    int nextId() const override;
    // Refuses to go on while no volume would be left after skipping.
    bool validatePage() override;

    QSpinBox* nrOfVolumesToSkipSpinBox = nullptr;
};

class NrOfDirectionVolumesPage : public VolumeCountPage
{
    Q_OBJECT

public:
    explicit NrOfDirectionVolumesPage(QWidget* parent = nullptr);
    void initializePage() override;

    QLineEdit* gradientsFileEd = nullptr;
    QPushButton* browseBtn = nullptr;

public slots:
    void browseGradientsFile();
};

class ConclusionPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit ConclusionPage(QWidget* parent = nullptr);
    void initializePage() override;

    QLabel* infoLbl = nullptr;
    QTextEdit* summaryTxt = nullptr;
    QLineEdit* targetFolderEd = nullptr;
    QPushButton* browseBtn = nullptr;

public slots:
    void browseTargetFolder();
};

// The wizard holds the results its pages compute (the fields of
// CreateProjectWzdValues, read after Finish).
class CreateProjectWzd : public QWizard, public CreateProjectWzdValues, public AcceptAction
{
    Q_OBJECT

public:
    explicit CreateProjectWzd(QWidget* parent = nullptr);
    CreateProjectWzdValues values() const { return *this; }

    IntroPage* introPage = nullptr;
    ProjectTypePage* projectTypePage = nullptr;
    RawDataFormatPage* rawDataFormatPage = nullptr;
    SelectFirstFilePage* selectFirstFilePage = nullptr;
    NrOfSlicesPage* nrOfSlicesPage = nullptr;
    NrOfVolumesPage* nrOfVolumesPage = nullptr;
    NrOfDirectionVolumesPage* nrOfDirectionVolumesPage = nullptr;
    ConclusionPage* conclusionPage = nullptr;

public slots:
    void accept() override;
};
