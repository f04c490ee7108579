#pragma once
// Moves the preferences between memory and the Preferences dialog: fills
// the dialog's controls from the members and globals, and after OK takes the
// values back. Effects beyond the values (workspace background, script
// editor, store) belong to the command that runs the dialog.
//
//   fillSettingsDlg(dlg, prefs, QImageWriter::supportedImageFormats());
//   if (runDialogHoldingNothing(dlg) == QDialog::Accepted) takeSettingsDlgValues(dlg, prefs);

#include <QByteArray>
#include <QList>

class SettingsDlg;
struct StoredPreferences;

// writerFormats: the image writer's formats; only "png", "bmp", "gif",
// "jpeg" and "tiff" enable their buttons.
void fillSettingsDlg(SettingsDlg& dlg, const StoredPreferences& prefs, const QList<QByteArray>& writerFormats);

// Takes every value back into prefs and the settings globals.
void takeSettingsDlgValues(const SettingsDlg& dlg, StoredPreferences& prefs);

// New OpenGL widgets without a format of their own get a default format with
// only double buffering switched on or off.
void setDefaultOpenGLDoubleBuffering(bool on);
