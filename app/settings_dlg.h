#pragma once
// The modal " Global Preferences" dialog. It keeps its paired options
// consistent (exclusive check boxes, the quality spin box mirrored by the
// slider, the thread mode); the Preferences command fills and reads its
// controls by object name.
//
//   SettingsDlg dlg(mainWindow);
//   fillSettingsDlg(dlg, prefs, QImageWriter::supportedImageFormats());
//   if (runDialogHoldingNothing(dlg) == QDialog::Accepted) takeSettingsDlgValues(dlg, prefs);

#include <QDialog>

#include <memory>

namespace Ui {
class SettingsDlg;
}

class SettingsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit SettingsDlg(QWidget* parent = nullptr);
    ~SettingsDlg() override;
    SettingsDlg(const SettingsDlg&) = delete;
    SettingsDlg& operator=(const SettingsDlg&) = delete;

    Ui::SettingsDlg& form() { return *m_ui; }
    const Ui::SettingsDlg& form() const { return *m_ui; }

    // Whether the user picked a script project with the browse button.
    bool scriptBrowsed() const { return m_scriptBrowsed; }

public slots:
    void slotAlwaysMirrorClicked();
    void slotMirrorDocBasedClicked();
    void clickedUseBackgroundImage();
    void clickedUseBackgroundColor();
    void valueChangedSaveQualitySpBx(int v);
    void valueChangedSaveQualitySlider(int v);
    void updateDefaultQualityState();
    void useAsManyThreadsAsProcessorsMode();
    void setNrOfThreadsMode();
    void browseDefaultScript();
    void clickedExcludeFirstCondition();
    void clickedExcludeLastCondition();
    void setDefaultValues();

private:
    std::unique_ptr<Ui::SettingsDlg> m_ui;
    bool m_scriptBrowsed = false;
};
