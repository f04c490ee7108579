#include "tests/support/temp_settings.h"

#include <QSettings>
#include <QStandardPaths>

TemporarySettingsStore::TemporarySettingsStore()
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}
