#include "tests/support/temp_settings.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

// In test mode Qt puts the writable standard paths below the home folder;
// tests run as parallel processes, so each store gets a home of its own.
TemporarySettingsStore::TemporarySettingsStore() : m_home(qgetenv("HOME"))
{
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

TemporarySettingsStore::~TemporarySettingsStore()
{
    if (m_home.isNull())
        qunsetenv("HOME");
    else
        qputenv("HOME", m_home);
}
