#pragma once

#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <memory>

class QNetworkReply;

// Fetches a path of the update server into a local file. The file appears
// only when the whole transfer succeeded; otherwise an existing file stays
// as it was and nothing partial is left. maxBytes bounds what is accepted
// (a package's listed size, a list's largest size; -1 for no bound) and sets
// the transfer's deadline.
class UpdateTransport
{
public:
    using Progress = std::function<void(qint64 done, qint64 total)>;
    virtual ~UpdateTransport() = default;
    virtual bool fetch(const QString& serverPath, const QString& targetFile, QString& error,
                       const Progress& progress = {}, qint64 maxBytes = -1) = 0;
    // Ends the running transfer and refuses later ones; callable from the
    // dialog while a fetch waits for the network.
    virtual void cancel() { m_canceled = true; }
    bool canceled() const { return m_canceled; }

protected:
    bool m_canceled = false;
};

// A folder laid out like the server (a local mirror).
class FolderTransport : public UpdateTransport
{
public:
    explicit FolderTransport(QString root) : m_root(std::move(root)) {}
    bool fetch(const QString& serverPath, const QString& targetFile, QString& error, const Progress& progress = {},
               qint64 maxBytes = -1) override;

private:
    QString m_root;
};

// Time limits of a transfer: it times out after silenceMs without data, and
// when it has not ended slackMs plus the time maxBytes needs at
// minBytesPerSecond after it started.
struct TransferLimits
{
    int silenceMs = 60000;
    int slackMs = 60000;
    qint64 minBytesPerSecond = 16 * 1024;
    // Plain http:// to 127.0.0.1, ::1 or localhost, for a test server only;
    // the "UpdateServer" setting never allows it.
    bool plainHttpOnLoopback = false;
};

// HTTPS with certificate checks against the system's authorities and those
// named by SSL_CERT_FILE / SSL_CERT_DIR; plain "http://" is refused. One
// transfer at a time.
class HttpsTransport : public UpdateTransport
{
public:
    explicit HttpsTransport(QString baseUrl, TransferLimits limits = {})
        : m_base(std::move(baseUrl)), m_limits(limits)
    {
    }
    bool fetch(const QString& serverPath, const QString& targetFile, QString& error, const Progress& progress = {},
               qint64 maxBytes = -1) override;
    void cancel() override;

private:
    QString m_base;
    TransferLimits m_limits;
    QPointer<QNetworkReply> m_reply;
};

// The certificate authorities a site adds for its own update server: the PEM
// certificates in the file SSL_CERT_FILE names and in the files of the
// folders SSL_CERT_DIR names (separated by ":"). False with the reason when
// a variable is set but gives no certificate.
bool siteCertificateAuthorities(QList<QSslCertificate>& certificates, QString& error);

// The transport the "UpdateServer" setting names: an https address, or a
// folder. None for an empty setting (nothing is fetched).
std::unique_ptr<UpdateTransport> makeUpdateTransport(const QString& server);
