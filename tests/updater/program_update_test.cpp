#include "updater/program_update.h"
#include "updater/update_transport.h"
#include "updater/zip_archive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class Signer
{
public:
    Signer()
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &m_key);
        EVP_PKEY_CTX_free(ctx);
    }
    ~Signer() { EVP_PKEY_free(m_key); }
    QByteArray publicKey() const
    {
        QByteArray raw(32, 0);
        size_t n = 32;
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char*>(raw.data()), &n);
        return raw;
    }
    QByteArray sign(const QByteArray& data) const
    {
        QByteArray sig(64, 0);
        size_t n = 64;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &n,
                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
        EVP_MD_CTX_free(ctx);
        return sig;
    }

private:
    EVP_PKEY* m_key = nullptr;
};

class Answers : public UpdatePrompt
{
public:
    bool answer = true;
    QStringList asked, warnings;
    bool askYesNo(const QString& text) override
    {
        asked << text;
        return answer;
    }
    void warn(const QString& text) override { warnings << text; }
};

// An install tree at 1.10.4 build 1250 and a mirror that offers build 1300.
class ProgramUpdateFlow : public testing::Test
{
protected:
    QTemporaryDir dir;
    Signer signer;
    QString install, mirror, plugins;
    ProgramUpdateContext context;

    void SetUp() override
    {
        install = dir.filePath(QStringLiteral("install"));
        mirror = dir.filePath(QStringLiteral("mirror"));
        plugins = dir.filePath(QStringLiteral("plugins"));
        writeFile(install + QStringLiteral("/CerebrixZn"), "old program");
        writeFile(install + QStringLiteral("/lib/core.dat"), "old core");
        writeFile(plugins + QStringLiteral("/Extra/p.so"), "old plugin");
        context.installFolder = install;
        context.installed = {1, 10, 4};
        context.installedBuild = 1250;
        context.pluginsFolder = plugins;
        context.scriptsFolder = dir.filePath(QStringLiteral("scripts"));
        context.publicKey = signer.publicKey();
        context.desktopFolder = dir.filePath(QStringLiteral("Desktop"));
        context.now = QDateTime(QDate(2026, 12, 18), QTime(9, 0));
    }

    // A package in the mirror from (name, contents) pairs; returns its list record.
    QByteArray package(const QString& download, const QList<QPair<QString, QByteArray>>& files, const char* folder,
                       const char* last, QByteArray* hashOverride = nullptr)
    {
        const QString source = dir.filePath(QStringLiteral("src/") + download);
        QDir().mkpath(source);
        const QString zipPath = mirror + QStringLiteral("/cxzn/autoupdate/") + download;
        QDir().mkpath(QFileInfo(zipPath).absolutePath());
        zip writer(zipPath);
        EXPECT_EQ(writer.open(zipModeCreate), 0);
        for (const auto& [name, data] : files) {
            writeFile(source + QLatin1Char('/') + name, data);
            EXPECT_EQ(writer.addFile(source + QLatin1Char('/') + name, name), 0);
        }
        writer.close();
        const QByteArray bytes = readAll(zipPath);
        const QByteArray hash = hashOverride ? *hashOverride : QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        return "<file><download>" + download.toUtf8() + "</download><install-folder>" + folder +
               "</install-folder><last-updated>" + last + "</last-updated><sha256>" + hash + "</sha256><size>" +
               QByteArray::number(bytes.size()) + "</size></file>";
    }

    void publish(const QByteArray& files, bool goodSignature = true, const QByteArray& extra = {})
    {
        const QByteArray list = "<cxzn-update><Linux><update-available>yes</update-available>"
                                "<minimum-from-version>1.10.0</minimum-from-version>"
                                "<update-to-version>1.10.4</update-to-version><update-to-build-nr>1300"
                                "</update-to-build-nr><release-notes-file>notes.html</release-notes-file>" +
                                extra + "<file-list>" + files + "</file-list></Linux></cxzn-update>";
        const QString path = mirror + QStringLiteral("/cxzn/autoupdate/updatecxznmasterfile.xml");
        writeFile(path, list);
        writeFile(path + QStringLiteral(".sig"), goodSignature ? signer.sign(list) : signer.sign(list + " "));
    }

    void expectUntouched()
    {
        EXPECT_EQ(readAll(install + QStringLiteral("/CerebrixZn")), QByteArray("old program"));
        EXPECT_EQ(readAll(install + QStringLiteral("/lib/core.dat")), QByteArray("old core"));
        EXPECT_EQ(readAll(plugins + QStringLiteral("/Extra/p.so")), QByteArray("old plugin"));
    }
};

TEST_F(ProgramUpdateFlow, RebuildInstallsChangedFilesWithABackup)
{
    const QByteArray files =
        package(QStringLiteral("main.zip"),
                {{QStringLiteral("CerebrixZn"), "new program"}, {QStringLiteral("notes.html"), "<p>notes</p>"},
                 {QStringLiteral("CerebrixZnAutoUpdate_UPD"), "new updater"}},
                "$CXZN$", "1.10.4") +
        package(QStringLiteral("plug.zip"), {{QStringLiteral("p.so"), "new plugin"}}, "$PluginsFolder$/Extra",
                "1.10.4") +
        package(QStringLiteral("older.zip"), {{QStringLiteral("lib/core.dat"), "should not come"}}, "$CXZN$", "1.10.3");
    publish(files);
    FolderTransport transport(mirror);
    Answers prompt;
    const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
    EXPECT_TRUE(prompt.warnings.isEmpty()) << prompt.warnings.join('\n').toStdString();
    ASSERT_TRUE(out.programUpdated) << out.statusText.toStdString();
    EXPECT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(readAll(install + QStringLiteral("/CerebrixZn")), QByteArray("new program"));
    EXPECT_EQ(readAll(install + QStringLiteral("/CerebrixZnAutoUpdate_UPD")), QByteArray("new updater"));
    EXPECT_EQ(readAll(plugins + QStringLiteral("/Extra/p.so")), QByteArray("new plugin"));
    EXPECT_EQ(readAll(install + QStringLiteral("/lib/core.dat")), QByteArray("old core"));
    EXPECT_EQ(readAll(out.backupFolder + QStringLiteral("/CerebrixZn")), QByteArray("old program"));
    EXPECT_EQ(readAll(out.backupFolder + QStringLiteral("/PluginsFolder/Extra/p.so")), QByteArray("old plugin"));
    EXPECT_TRUE(out.statusText.contains(out.backupFolder));
    EXPECT_EQ(out.releaseNotes, QDir::cleanPath(install + QStringLiteral("/notes.html")));
    EXPECT_TRUE(QDir(install).entryList({QStringLiteral(".cxzn-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());

    // Run again at the new build: nothing to do, and the first backup stays.
    context.installedBuild = 1300;
    const ProgramUpdateOutcome again = runProgramUpdate(context, transport, prompt);
    EXPECT_FALSE(again.programUpdated);
    EXPECT_TRUE(again.statusText.contains(QStringLiteral("current version of Cerebrix ZN!")));
}

TEST_F(ProgramUpdateFlow, UncheckedOrFailingUpdatesInstallNothing)
{
    QByteArray wrongHash(64, 'b');
    struct Case { const char* what; std::function<void()> setUp; bool answer; bool warns; };
    const Case cases[] = {
        {"bad signature", [&] { publish(package(QStringLiteral("a.zip"), {{QStringLiteral("CerebrixZn"), "x"}}, "$CXZN$", "1.10.4"), false); }, true, true},
        {"wrong hash", [&] { publish(package(QStringLiteral("a.zip"), {{QStringLiteral("CerebrixZn"), "x"}}, "$CXZN$", "1.10.4", &wrongHash)); }, true, true},
        {"outside folder", [&] { publish(package(QStringLiteral("a.zip"), {{QStringLiteral("CerebrixZn"), "x"}}, "/etc", "1.10.4")); }, true, true},
        {"answer no", [&] { publish(package(QStringLiteral("a.zip"), {{QStringLiteral("CerebrixZn"), "x"}}, "$CXZN$", "1.10.4")); }, false, false},
        {"blocked half-way", [&] {
             // The second package finds a folder where a file must go: the first is undone.
             writeFile(install + QStringLiteral("/lib/core.dat.d/inside"), "x");
             publish(package(QStringLiteral("a.zip"), {{QStringLiteral("CerebrixZn"), "x"}}, "$CXZN$", "1.10.4") +
                     package(QStringLiteral("b.zip"), {{QStringLiteral("lib/core.dat"), "y"}, {QStringLiteral("lib/core.dat.d"), "z"}}, "$CXZN$", "1.10.4"));
         }, true, true},
    };
    for (const Case& c : cases) {
        c.setUp();
        FolderTransport transport(mirror);
        Answers prompt;
        prompt.answer = c.answer;
        const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
        EXPECT_FALSE(out.programUpdated) << c.what;
        EXPECT_EQ(!prompt.warnings.isEmpty(), c.warns) << c.what;
        EXPECT_FALSE(out.statusText.contains(QStringLiteral("has been updated"))) << c.what;
        expectUntouched();
        if (std::string(c.what) == "blocked half-way") {
            EXPECT_FALSE(out.keptPackages.isEmpty());
            EXPECT_TRUE(QFileInfo(out.keptPackages).isDir());
        }
    }
}

TEST_F(ProgramUpdateFlow, FullInstallerGoesToTheDesktopOnlyWhenVerified)
{
    const QByteArray setup("installer bytes");
    writeFile(mirror + QStringLiteral("/cxzn/setup-1.11.run"), setup);
    const QByteArray hash = QCryptographicHash::hash(setup, QCryptographicHash::Sha256).toHex();
    context.installed = {1, 9, 0};
    for (const bool good : {false, true}) {
        publish({}, true,
                "<minimum-from-version>1.9.5</minimum-from-version><last-full-install>setup-1.11.run"
                "</last-full-install><last-full-install-sha256>" +
                    (good ? hash : QByteArray(64, 'c')) + "</last-full-install-sha256><last-full-install-size>" +
                    QByteArray::number(setup.size()) + "</last-full-install-size>");
        FolderTransport transport(mirror);
        Answers prompt;
        const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
        EXPECT_FALSE(out.programUpdated);
        EXPECT_EQ(readAll(context.desktopFolder + QStringLiteral("/setup-1.11.run")), good ? setup : QByteArray("<missing>"));
        EXPECT_EQ(prompt.warnings.isEmpty(), good);
    }
}

} // namespace
