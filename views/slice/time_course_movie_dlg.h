#pragma once
// The " Time Course Movie" dialog: one volume of a functional or diffusion
// project at a time in the document's slice mosaic; step, play as a movie
// (10 ms ticks) or flip between the first and the last volume (100 ms).
// Volumes are read from the slice files on each change unless all were
// preloaded into the document's volume time course. The prepared volume and
// preloaded volumes live as long as the dialog.
//
//   TimeCourseMovieDlg dlg(mainWindow, "TimeCourseMovieDlg", true);
//   dlg.setDocument(doc); dlg.initDlg(); dlg.LoopChkBx->setChecked(true);
//   if (runDialogOver(dlg, doc).holderGone) return;

#include "foundation/form_dialog_base.h"
#include "ui_time_course_movie_dlg_base.h"

#include <QPointer>

class CerebrixZnDoc;
class QTimer;

class TimeCourseMovieDlgBase : public FormDialog<Ui::TimeCourseMovieDlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;

protected:
    void retranslateForm() override { retranslateUi(this); }
};

class TimeCourseMovieDlg : public TimeCourseMovieDlgBase
{
    Q_OBJECT

public:
    explicit TimeCourseMovieDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                Qt::WindowFlags flags = Qt::WindowFlags());
    ~TimeCourseMovieDlg() override;

    void setDocument(CerebrixZnDoc* doc);
    void initDlg();
    void showPreparedVolume();
    void destroy();

    bool allVolumesPreloaded = false;
    int currentVolume = 0;   // from 0
    int mappingLower = 0;
    int mappingUpper = 0;
    QTimer* playTimer = nullptr;
    bool toggleFirstLast = false;

public slots:
    void switchToVolume(int value);
    void goOneStepForward();
    void goOneStepBackward();
    void play();
    void playTimerTick();
    void pause();
    void toggleFirstLastVolume();
    void preloadAllVolumes();
    void recalibrateIntensityMappingRange();

private:
    int volumeCount() const;
    bool readVolume(int volume);
    void stopTimer();

    QPointer<CerebrixZnDoc> m_doc;
};
