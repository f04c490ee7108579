#pragma once

// "Editor Preferences": the syntax styles of the eight elements with a live
// preview, and the editing options. Nothing reaches the settings store
// before save(), so Cancel discards every edit.
//
//   ScriptEditorPreferencesDlg dlg(editorWindow);
//   dlg.reInit();
//   if (runDialogHoldingNothing(dlg) == QDialog::Accepted) dlg.save();

#include "scripting/script_editor_config.h"

#include <QDialog>
#include <QMap>

#include <memory>

namespace Ui {
class ScriptEditorPreferencesDlg;
}
class QListWidgetItem;

class ScriptEditorPreferencesDlg : public QDialog
{
    Q_OBJECT

public:
    explicit ScriptEditorPreferencesDlg(QWidget* parent);
    ~ScriptEditorPreferencesDlg() override;

    // The styles being edited (the working copy of the selected element is
    // stored into them when another element is chosen or on save()).
    const QMap<QString, ConfigStyle>& styles() const { return m_styles; }

public slots:
    void colorClicked();
    void reInit();
    void save();
    void updatePreview();
    void boldChanged(bool on);
    void elementChanged(QListWidgetItem* item, QListWidgetItem* oldItem);
    void familyChanged(const QString& family);
    void italicChanged(bool on);
    void setColorPixmap(const QColor& color);
    void sizeChanged(int size);
    void underlineChanged(bool on);

private:
    void storeWorkingCopy();
    std::unique_ptr<Ui::ScriptEditorPreferencesDlg> m_ui;
    QMap<QString, ConfigStyle> m_styles;
    ConfigStyle m_style;  // working copy of the selected element's style
    QString m_element;    // whose style the working copy is; empty when none
};
