#pragma once
// The create-project dialog of File > New Project: project kind, source
// format and first source file; the file's name and header fill the form.
// It writes no file; GO runs the caller's accept action, which reads values()
// into a document and creates the project; a failure keeps the dialog open.
//
//   CreateProjectDlg dlg(mainWindow);
//   presetCreateProjectDlg(dlg, getCurrentDir());
//   dlg.setAcceptAction([&] { return create(dlg.values()); });
//   (void)runDialogHoldingNothing(dlg);   // a new project of its own values

#include "foundation/accept_action.h"
#include "import/dialogs/create_project_values.h"
#include "ui_create_project_dlg_base.h"

#include <QDialog>

struct dcmhdr;
#include <QString>

class CreateProjectDlg : public QDialog, public Ui::CreateProjectDlg, public AcceptAction
{
    Q_OBJECT

public:
    explicit CreateProjectDlg(QWidget* parent = nullptr);

    void selectProjectTypeEntryFor(const QString& type);
    void hideWidgetsForAdvancedOptions();
    void showWidgetsForAdvancedOptions();
    CreateProjectDlgValues values() const;

    bool m_AdvancedShown = false;
    QString m_SourceFolder;
    int m_FileNumberDigits = 0;
    int m_VolumeNumberDigits = 0;
    int m_BytesPerPixel = 2;
    QString m_FirstSourceFile;
    bool m_IsUserFormat = false;
    bool m_AnalyzeSliceFiles = false;
    bool m_GEUsePlusLogic = true;
    bool m_GEGuessSlicesAndVolumes = true;
    int m_GEPlusValue = 20;
    bool m_YokogawaFile = false;

public slots:
    void slotStart();
    void slotCancel();
    void slotToggleAdvancedOptions();
    void relaxFixedSizeLayout();
    void slotSelectFirstSourceFile();
    void slotSelectTargetFolder();
    void slotProjectFMR();
    void slotProjectVMR();
    void slotProjectAMR();
    void slotMosaicSequenceSettings();
    void slotProjectTypeChanged();
    void slotFuncOnlyIChges();
    void slotFuncVolChgImaChg();
    void slotFuncVolChgImaChg1_N();
    void slotAlphaSortNaming();

private:
    void setProjectKind(int kind);   // 0 FMR, 1 VMR, 2 AMR
    void checkNamingBox(QCheckBox* keep);
    // Header steps for the chosen file; false ends the analysis before the lock.
    bool readFirstFileHeader(const QString& type, const QString& file, bool singleImageUserFormat, int& columns,
                             int& rows);
    bool readSizeFromFileSize(const QString& type, const QString& file, int& columns, int& rows);
    void readDicomFirstFile(const QString& file, int& columns, int& rows);
    void proposeSeriesVolumes(const QString& file);
    void takeMosaicLayoutFromProtocol(const QString& file, dcmhdr& hdr);
    void readPhilipsFirstFile(const QString& file, int& columns, int& rows);
    void readAnalyzeFirstFile(const QString& file, int& columns, int& rows);
    // GE_I: the folder options, the file and the folder count; empty when ended.
    bool askGEFolderOptions();
    QString chooseGEIFirstFile();
    bool m_ImagesInterpolated = false;
    int m_SeriesVolumes = 0;   // volumes the chosen series holds (0: not counted)
};

// Presets from the values kept between creations (folder: the current one).
void presetCreateProjectDlg(CreateProjectDlg& dlg, const QString& folder);
