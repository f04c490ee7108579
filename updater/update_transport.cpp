/*
 * Fetches files of the update server either from a local folder or over HTTP, both under one
 * contract: the bytes go into a SafeSaveFile, which is committed only after the last check passed
 * and canceled otherwise. Both transports first check the server path, then the cancel flag, and
 * only then touch the source or the target. The network variant waits in a local event loop while
 * timers and reply signals decide whether the transfer goes on; the first of them to object
 * records its reason, which later picks the error text. The cancel flag is shared through the base
 * class and is not reset here, so a canceled transport refuses later fetches too.
 */
#include "updater/update_transport.h"
#include "foundation/regular_file.h"

#include "foundation/safe_save_file.h"
#include "foundation/safe_write.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <limits>

namespace {

// The leading slash is needed because the path is appended as plain text to a folder or a base
// address; without it the text would extend the last folder or the host name.
bool safeServerPath(const QString& path)
{
    // Only a whole ".." segment counts: "/a/../b" is refused, "/a..b/c" passes. An empty path
    // fails at the first test.
    return path.startsWith(QLatin1Char('/')) && !path.split(QLatin1Char('/')).contains(QStringLiteral("..")) &&
           !path.contains(QLatin1Char('\\'));
}

} // namespace

// Copies in steps of at most 64 KiB, calling progress after each step. No event loop runs here, so
// a cancel on this thread has to come from within progress. An empty source never calls progress
// and commits an empty target.
bool FolderTransport::fetch(const QString& serverPath, const QString& targetFile, QString& error,
                            const Progress& progress, qint64 maxBytes)
{
    if (!safeServerPath(serverPath)) {
        error = QStringLiteral("The server path \"%1\" is not allowed.").arg(serverPath);
        return false;
    }
    if (m_canceled) {
        error = QStringLiteral("The download of \"%1\" was canceled.").arg(serverPath);
        return false;
    }
    QFile source(m_root + serverPath);
    if (!openRegularFile(source)) {
        error = QStringLiteral("\"%1\" is not on the update server.").arg(serverPath);
        return false;
    }
    // The size is taken once, for the early refusal and as the total given to progress; the loop
    // counts again what it really reads.
    const qint64 total = source.size();
    if (maxBytes >= 0 && total > maxBytes) {
        error = QStringLiteral("\"%1\" on the update server has %2 bytes, more than the %3 accepted; it is refused.")
                    .arg(serverPath)
                    .arg(total)
                    .arg(maxBytes);
        return false;
    }
    if (!checkReplaceableTarget(targetFile, error))
        return false;
    SafeSaveFile out(targetFile);
    if (!out.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Cannot write \"%1\".").arg(targetFile);
        return false;
    }
    qint64 done = 0;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(buffer.data(), buffer.size());
        if (n == 0)
            break;
        // The limit is tested again because the source can grow after its size was taken. The step
        // that passes the limit has already been written by then, which does no harm since
        // cancelWriting drops the whole output.
        if (n < 0 || out.write(buffer.constData(), n) != n || (maxBytes >= 0 && done + n > maxBytes)) {
            out.cancelWriting();
            error = out.failure().isEmpty()
                        ? QStringLiteral("Cannot copy \"%1\".").arg(serverPath)
                        : QStringLiteral("Cannot write \"%1\": %2").arg(targetFile, out.failure());
            return false;
        }
        done += n;
        if (progress)
            progress(done, total);
        // Tested right after progress, and before the commit, so that a cancel during the last
        // step still leaves the target unchanged.
        if (m_canceled) {
            out.cancelWriting();
            error = QStringLiteral("The download of \"%1\" was canceled.").arg(serverPath);
            return false;
        }
    }
    return commitSafeSaveFile(out, error);
}

bool siteCertificateAuthorities(QList<QSslCertificate>& certificates, QString& error)
{
    // Starts from an empty list, so with neither variable set the result is true and no
    // certificates, which fetch takes as "use the default configuration".
    certificates.clear();
    if (qEnvironmentVariableIsSet("SSL_CERT_FILE")) {
        const QString file = qEnvironmentVariable("SSL_CERT_FILE");
        const QList<QSslCertificate> found = QSslCertificate::fromPath(file, QSsl::Pem);
        if (found.isEmpty()) {
            error = QStringLiteral("SSL_CERT_FILE names \"%1\", which holds no PEM certificate.").arg(file);
            return false;
        }
        certificates += found;
    }
    if (qEnvironmentVariableIsSet("SSL_CERT_DIR")) {
        const QStringList folders = qEnvironmentVariable("SSL_CERT_DIR").split(QLatin1Char(':'), Qt::SkipEmptyParts);
        // Counts what SSL_CERT_FILE already gave, so that the folders must add at least one
        // certificate of their own. With 2 from the file and none from the folders, 2 == 2 and the
        // call fails. A variable that is set but empty names no folder and fails the same way.
        qsizetype before = certificates.size();
        for (const QString& folder : folders)
            for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Readable))
                certificates += QSslCertificate::fromPath(file.filePath(), QSsl::Pem);
        if (certificates.size() == before) {
            error = QStringLiteral("SSL_CERT_DIR names \"%1\", which holds no PEM certificate.")
                        .arg(qEnvironmentVariable("SSL_CERT_DIR"));
            return false;
        }
    }
    return true;
}

void HttpsTransport::cancel()
{
    // The flag goes first: abort() can end the waiting loop in fetch at once, and fetch then reads
    // the flag to tell a cancel from a network error.
    UpdateTransport::cancel();
    if (m_reply)
        m_reply->abort();
}

namespace {

// Judges the first address and each redirect target alike, so a redirect cannot lead to a scheme
// that would be refused at the start.
bool allowedUrl(const QUrl& url, bool plainOnLoopback)
{
    if (!url.isValid())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // QHostAddress understands only numeric addresses; a host name gives a null address that is no
    // loopback, so "localhost" needs its own comparison.
    const bool loopback = QHostAddress(url.host()).isLoopback() || url.host() == QLatin1String("localhost");
    return plainOnLoopback && loopback && url.scheme() == QLatin1String("http");
}

} // namespace

// Blocks its caller, yet events are still handled during the wait, which is how a dialog can call
// cancel(). The handlers below capture local variables by reference and therefore must not run
// after this method returns.
bool HttpsTransport::fetch(const QString& serverPath, const QString& targetFile, QString& error,
                           const Progress& progress, qint64 maxBytes)
{
    if (!safeServerPath(serverPath)) {
        error = QStringLiteral("The server path \"%1\" is not allowed.").arg(serverPath);
        return false;
    }
    if (m_canceled) {
        error = QStringLiteral("The download of \"%1\" was canceled.").arg(serverPath);
        return false;
    }
    const QUrl url(m_base + serverPath);
    if (!allowedUrl(url, m_limits.plainHttpOnLoopback)) {
        error = QStringLiteral("The update server must be an https:// address.");
        return false;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(0); // the timers below
    QList<QSslCertificate> extra;
    if (!siteCertificateAuthorities(extra, error))
        return false;
    if (!extra.isEmpty()) {
        // setCaCertificates replaces the list, so the system's authorities are added again; with
        // the site's alone, servers known to the system would be rejected.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
        request.setSslConfiguration(ssl);
    }
    if (!checkReplaceableTarget(targetFile, error))
        return false;
    SafeSaveFile out(targetFile);
    if (!out.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Cannot write \"%1\".").arg(targetFile);
        return false;
    }
    QNetworkAccessManager manager;
    // With this policy a redirect waits until redirectAllowed is emitted, which leaves the
    // decision to the redirected handler below.
    manager.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    m_reply = reply;
    enum class Stop { None, Silence, Deadline, TooLarge, Write, Redirect } stop = Stop::None;
    // Keeps the first reason only. Aborting raises further signals, and a later reason would hide
    // the real one in the error text.
    const auto abortWith = [&](Stop why) {
        if (stop == Stop::None)
            stop = why;
        reply->abort();
    };
    QTimer silence;
    silence.setSingleShot(true);
    silence.setInterval(m_limits.silenceMs);
    QObject::connect(&silence, &QTimer::timeout, reply, [&] { abortWith(Stop::Silence); });
    QTimer deadline;
    deadline.setSingleShot(true);
    qint64 deadlineMs = -1;
    if (maxBytes >= 0) {
        // A limit of 4 MiB at the default 16 KiB/s gives 60000 + 4194304 * 1000 / 16384 = 316000
        // ms. The qMax keeps a zero rate from dividing by zero, and the qMin below fits the result
        // into the int a QTimer takes. Without a limit there is no deadline, only the silence
        // timer.
        deadlineMs = m_limits.slackMs + maxBytes * 1000 / qMax<qint64>(m_limits.minBytesPerSecond, 1);
        deadline.setInterval(int(qMin<qint64>(deadlineMs, std::numeric_limits<int>::max())));
        QObject::connect(&deadline, &QTimer::timeout, reply, [&] { abortWith(Stop::Deadline); });
        deadline.start();
    }
    silence.start();
    qint64 received = 0;
    const auto take = [&](const QByteArray& chunk) {
        received += chunk.size();
        // Counted before writing, so bytes beyond the limit never reach the output.
        if (maxBytes >= 0 && received > maxBytes)
            return abortWith(Stop::TooLarge);
        if (out.write(chunk) != chunk.size())
            abortWith(Stop::Write);
    };
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& target) {
        if (allowedUrl(target, m_limits.plainHttpOnLoopback))
            emit reply->redirectAllowed();
        else
            abortWith(Stop::Redirect);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        // Refuses an oversized transfer as soon as the headers announce it. A server may send no
        // length, so take() counts as well.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (maxBytes >= 0 && length.isValid() && length.toLongLong() > maxBytes)
            abortWith(Stop::TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        // Starting a running timer restarts it, so the silence limit is measured from the latest
        // data.
        silence.start();
        if (stop == Stop::None)
            take(reply->readAll());
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 done, qint64 total) {
        silence.start();
        // When the server gives no length, maxBytes stands in as the total; it may itself be -1.
        if (progress)
            progress(done, total > 0 ? total : maxBytes);
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would not emit finished again, and the loop would wait
    // forever.
    if (!reply->isFinished())
        loop.exec();
    silence.stop();
    deadline.stop();
    // Picks up data still buffered at the end. It can still pass the limit or fail to write, so
    // stop is evaluated only afterwards.
    if (stop == Stop::None && reply->error() == QNetworkReply::NoError)
        take(reply->readAll());
    m_reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    bool ok = stop == Stop::None && !m_canceled && reply->error() == QNetworkReply::NoError && status == 200;
    // A body shorter than announced must not be committed, even when the reply reports no error.
    if (ok && length.isValid() && out.size() != length.toLongLong())
        ok = false;
    if (!ok) {
        switch (stop) {
        case Stop::Silence:
            error = QStringLiteral("The update server timed out: no data came for %1 s while fetching \"%2\".")
                        .arg(m_limits.silenceMs / 1000.0)
                        .arg(serverPath);
            break;
        case Stop::Deadline:
            error = QStringLiteral("The update server timed out: \"%1\" (%2 bytes at most) was not complete after "
                                   "%3 s.")
                        .arg(serverPath)
                        .arg(maxBytes)
                        .arg(deadlineMs / 1000.0);
            break;
        case Stop::TooLarge:
            error = QStringLiteral("\"%1\" from the update server is larger than the %2 bytes accepted; it is "
                                   "refused.")
                        .arg(serverPath)
                        .arg(maxBytes);
            break;
        case Stop::Write:
            error = QStringLiteral("Cannot write \"%1\": %2")
                        .arg(targetFile, out.failure().isEmpty() ? out.errorString() : out.failure());
            break;
        case Stop::Redirect:
            error = QStringLiteral("The update server sent \"%1\" on to an address that is not https://.")
                        .arg(serverPath);
            break;
        case Stop::None:
            // cancel() aborts the reply without setting stop, so the flag is asked before the
            // network error that the abort causes.
            if (m_canceled)
                error = QStringLiteral("The download of \"%1\" was canceled.").arg(serverPath);
            else if (reply->error() != QNetworkReply::NoError)
                error = QStringLiteral("Download of \"%1\" failed: %2").arg(serverPath, reply->errorString());
            else if (status != 200)
                error = QStringLiteral("Download of \"%1\" failed (HTTP status %2).").arg(serverPath).arg(status);
            else
                error = QStringLiteral("Download of \"%1\" ended early.").arg(serverPath);
            break;
        }
        out.cancelWriting();
        reply->deleteLater();
        return false;
    }
    reply->deleteLater();
    return commitSafeSaveFile(out, error);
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
