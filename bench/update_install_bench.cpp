// Updater install step: a 50 MB package of 2,000 files is verified (size and
// SHA-256), staged, the files it replaces backed up and swapped in.
// bench/compare_update_install.py times python's zipfile.extractall plus
// hashlib.sha256 over the same archive in the same run.

#include "updater/package_install.h"
#include "updater/zip_archive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kFiles = 2000;
constexpr int kFileBytes = 25 * 1024;

struct Package
{
    QTemporaryDir dir;
    QString path;
    QString sha256;
    qint64 size = 0;
    QString target;

    Package()
    {
        path = qEnvironmentVariable("CXZN_BENCH_ZIP", dir.filePath(QStringLiteral("package.zip")));
        const QString source = dir.filePath(QStringLiteral("source"));
        target = dir.filePath(QStringLiteral("install"));
        std::mt19937 gen(5);
        zip writer(path);
        writer.open(zipModeCreate);
        QByteArray data(kFileBytes, Qt::Uninitialized);
        for (int i = 0; i < kFiles; ++i) {
            for (char& c : data)
                c = char(gen() % 64); // compressible to about three quarters, like program files
            const QString name = QStringLiteral("lib%1/file%2.dat").arg(i % 20).arg(i);
            QDir().mkpath(QFileInfo(source + QLatin1Char('/') + name).absolutePath());
            QFile f(source + QLatin1Char('/') + name);
            f.open(QIODevice::WriteOnly);
            f.write(data);
            f.close();
            writer.addFile(f.fileName(), name);
        }
        writer.close();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        size = f.size();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&f);
        sha256 = QString::fromLatin1(hash.result().toHex());
        // A first install, so each timed run replaces (and backs up) every file.
        installPackage(path, target, makeBackupFolder(target, {1, 0, 0}, 0, QDateTime::currentDateTime()));
    }
};

void BM_VerifyAndInstallPackage(benchmark::State& state)
{
    static Package package;
    int run = 0;
    for (auto _ : state) {
        QString error;
        if (!verifyFileChecksum(package.path, package.size, package.sha256, error))
            state.SkipWithError("checksum");
        const QString backup = makeBackupFolder(package.target, {1, 0, ++run}, 0, QDateTime::currentDateTime());
        const InstallResult result = installPackage(package.path, package.target, backup);
        if (!result.ok || result.installed != kFiles)
            state.SkipWithError("install");
        state.PauseTiming();
        QDir(backup).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["MB"] = double(package.size) / 1e6;
}
BENCHMARK(BM_VerifyAndInstallPackage)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
