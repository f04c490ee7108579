#include "tests/updater/update_test_helpers.h"
#include "updater/update_transport.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A tiny HTTP server on 127.0.0.1: "/ok" gives a body, "/cut" announces more
// than it sends and closes, anything else is 404.
class LocalServer : public QTcpServer
{
public:
    QByteArray body = QByteArray(200000, 'z');
    LocalServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    const QByteArray path = request.split(' ').value(1);
                    if (path == "/ok") {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                                      "\r\nConnection: close\r\n\r\n" + body);
                    } else if (path == "/cut") {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n" +
                                      QByteArray(100, 'c'));
                    } else {
                        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\nConnection: close\r\n\r\nno!");
                    }
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
};

TEST(UpdaterTransport, HttpFetchWritesOnlyWholeTransfers)
{
    LocalServer server;
    ASSERT_TRUE(server.isListening());
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("file.zip"));
    HttpsTransport transport(server.base(), 10000);
    QString error;
    qint64 lastDone = 0;
    ASSERT_TRUE(transport.fetch(QStringLiteral("/ok"), target, error, [&](qint64 done, qint64) { lastDone = done; }))
        << error.toStdString();
    EXPECT_EQ(readAll(target), server.body);
    EXPECT_EQ(lastDone, server.body.size());

    // Failures keep the file that was there and leave nothing partial.
    for (const char* path : {"/missing", "/cut", "/../etc/passwd"}) {
        EXPECT_FALSE(transport.fetch(QString::fromLatin1(path), target, error)) << path;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readAll(target), server.body) << path;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << path;
    }

    // Plain http is refused away from the loopback interface, before any connection.
    HttpsTransport remote(QStringLiteral("http://192.0.2.1"), 10000);
    EXPECT_FALSE(remote.fetch(QStringLiteral("/ok"), dir.filePath(QStringLiteral("r")), error));
    EXPECT_TRUE(error.contains(QStringLiteral("https://")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("r"))));
}

TEST(UpdaterTransport, SettingPicksTheTransportAndFolderMirrorFetches)
{
    EXPECT_EQ(makeUpdateTransport(QString()), nullptr);
    EXPECT_EQ(makeUpdateTransport(QStringLiteral("  ")), nullptr);
    EXPECT_NE(dynamic_cast<HttpsTransport*>(makeUpdateTransport(QStringLiteral("https://example.org")).get()), nullptr);

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("mirror/cxzn/autoupdate"));
    QFile f(dir.filePath(QStringLiteral("mirror/cxzn/autoupdate/a.zip")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("package");
    f.close();
    auto mirror = makeUpdateTransport(dir.filePath(QStringLiteral("mirror")));
    ASSERT_NE(dynamic_cast<FolderTransport*>(mirror.get()), nullptr);
    QString error;
    const QString target = dir.filePath(QStringLiteral("a.zip"));
    ASSERT_TRUE(mirror->fetch(QStringLiteral("/cxzn/autoupdate/a.zip"), target, error)) << error.toStdString();
    EXPECT_EQ(readAll(target), QByteArray("package"));
    EXPECT_FALSE(mirror->fetch(QStringLiteral("/cxzn/autoupdate/none.zip"), dir.filePath(QStringLiteral("n")), error));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("n"))));
    EXPECT_FALSE(mirror->fetch(QStringLiteral("/cxzn/../../x"), dir.filePath(QStringLiteral("n")), error));
}

} // namespace
