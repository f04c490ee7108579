#pragma once
// Keeps the per-user settings store (native and INI formats) and Qt's
// standard paths in a temporary folder while it lives, so tests never read or
// write the user's own settings.
//
//   TemporarySettingsStore store;  // QSettings() now opens a file below store.path()
// A fixture derived from TemporarySettingsSuite shares one store per suite.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class TemporarySettingsStore
{
public:
    TemporarySettingsStore();
    ~TemporarySettingsStore();
    TemporarySettingsStore(const TemporarySettingsStore&) = delete;
    TemporarySettingsStore& operator=(const TemporarySettingsStore&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_home;   // restored when the store goes
};

// Fixture base: one temporary settings store for the whole test suite.
class TemporarySettingsSuite : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_settingsStore = std::make_unique<TemporarySettingsStore>(); }
    static void TearDownTestSuite() { s_settingsStore.reset(); }

    static inline std::unique_ptr<TemporarySettingsStore> s_settingsStore;
};
