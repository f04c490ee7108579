#include "updater/update_transport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

namespace {

bool safeServerPath(const QString& path)
{
    return path.startsWith(QLatin1Char('/')) && !path.split(QLatin1Char('/')).contains(QStringLiteral("..")) &&
           !path.contains(QLatin1Char('\\'));
}

} // namespace

bool FolderTransport::fetch(const QString& serverPath, const QString& targetFile, QString& error,
                            const Progress& progress)
{
    if (!safeServerPath(serverPath)) {
        error = QStringLiteral("The server path \"%1\" is not allowed.").arg(serverPath);
        return false;
    }
    QFile source(m_root + serverPath);
    if (!source.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("\"%1\" is not on the update server.").arg(serverPath);
        return false;
    }
    QSaveFile out(targetFile);
    if (!out.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Cannot write \"%1\".").arg(targetFile);
        return false;
    }
    const qint64 total = source.size();
    qint64 done = 0;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0 || out.write(buffer.constData(), n) != n) {
            out.cancelWriting();
            error = QStringLiteral("Cannot copy \"%1\".").arg(serverPath);
            return false;
        }
        done += n;
        if (progress)
            progress(done, total);
    }
    if (!out.commit()) {
        error = QStringLiteral("Cannot write \"%1\".").arg(targetFile);
        return false;
    }
    return true;
}

bool HttpsTransport::fetch(const QString& serverPath, const QString& targetFile, QString& error,
                           const Progress& progress)
{
    if (!safeServerPath(serverPath)) {
        error = QStringLiteral("The server path \"%1\" is not allowed.").arg(serverPath);
        return false;
    }
    const QUrl url(m_base + serverPath);
    const bool loopback = QHostAddress(url.host()).isLoopback() || url.host() == QLatin1String("localhost");
    if (!url.isValid() || !(url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && loopback))) {
        error = QStringLiteral("The update server must be an https:// address.");
        return false;
    }
    QSaveFile out(targetFile);
    if (!out.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Cannot write \"%1\".").arg(targetFile);
        return false;
    }
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply* reply = manager.get(request);
    bool writeFailed = false;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        const QByteArray chunk = reply->readAll();
        if (out.write(chunk) != chunk.size())
            writeFailed = true;
    });
    if (progress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, progress);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray rest = reply->readAll();
    if (out.write(rest) != rest.size())
        writeFailed = true;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const qint64 expected = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    bool ok = reply->error() == QNetworkReply::NoError && status == 200 && !writeFailed;
    if (ok && reply->header(QNetworkRequest::ContentLengthHeader).isValid() && out.size() != expected)
        ok = false;
    if (!ok) {
        error = reply->error() != QNetworkReply::NoError
                    ? QStringLiteral("Download of \"%1\" failed: %2").arg(serverPath, reply->errorString())
                    : QStringLiteral("Download of \"%1\" failed (HTTP status %2).").arg(serverPath).arg(status);
        out.cancelWriting();
        reply->deleteLater();
        return false;
    }
    reply->deleteLater();
    if (!out.commit()) {
        error = QStringLiteral("Cannot write \"%1\".").arg(targetFile);
        return false;
    }
    return true;
}

std::unique_ptr<UpdateTransport> makeUpdateTransport(const QString& server)
{
    const QString trimmed = server.trimmed();
    if (trimmed.isEmpty())
        return nullptr;
    if (trimmed.contains(QStringLiteral("://")))
        return std::make_unique<HttpsTransport>(trimmed.endsWith(QLatin1Char('/')) ? trimmed.chopped(1) : trimmed);
    return std::make_unique<FolderTransport>(QDir::cleanPath(trimmed));
}
