#pragma once

#include <QString>

#include <functional>
#include <memory>

// Fetches a path of the update server into a local file. The file appears
// only when the whole transfer succeeded; otherwise an existing file stays
// as it was and nothing partial is left.
class UpdateTransport
{
public:
    using Progress = std::function<void(qint64 done, qint64 total)>;
    virtual ~UpdateTransport() = default;
    virtual bool fetch(const QString& serverPath, const QString& targetFile, QString& error,
                       const Progress& progress = {}) = 0;
};

// A folder laid out like the server (a local mirror).
class FolderTransport : public UpdateTransport
{
public:
    explicit FolderTransport(QString root) : m_root(std::move(root)) {}
    bool fetch(const QString& serverPath, const QString& targetFile, QString& error, const Progress& progress = {}) override;

private:
    QString m_root;
};

// HTTPS with the system's certificate checks; plain "http://" is refused
// except on the loopback interface. One transfer at a time.
class HttpsTransport : public UpdateTransport
{
public:
    explicit HttpsTransport(QString baseUrl, int timeoutMs = 60000)
        : m_base(std::move(baseUrl)), m_timeoutMs(timeoutMs)
    {
    }
    bool fetch(const QString& serverPath, const QString& targetFile, QString& error, const Progress& progress = {}) override;

private:
    QString m_base;
    int m_timeoutMs;
};

// The transport the "UpdateServer" setting names: an https address, or a
// folder. None for an empty setting (nothing is fetched).
std::unique_ptr<UpdateTransport> makeUpdateTransport(const QString& server);
