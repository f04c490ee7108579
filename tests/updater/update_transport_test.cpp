/*
 * Runs the updater's transports against a small server on the loopback interface and against
 * temporary folders, checking that a fetch leaves either a complete target or a reason in the
 * error string. Server and client share one thread: fetch runs an event loop of its own, and the
 * server's slots answer from inside it, so a test needs no second thread. LocalServer picks its
 * behaviour from the request path, which lets a test choose a failure by the path it fetches. The
 * TLS test puts a QSslServer in front and hands its decrypted sockets to the same serve method.
 */
#include "tests/support/file_size_limit.h"
#include "tests/support/python_reference.h"
#include "tests/updater/update_test_helpers.h"
#include "updater/update_transport.h"

#include <QDir>
#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// A tiny HTTP server on 127.0.0.1: "/ok" gives a body, "/cut" announces more
// than it sends and closes, "/trickle" sends a byte every 100 ms, "/stall"
// sends its head and then nothing, "/silent" not even that, "/big" more than
// it is asked for, "/away" sends on to plain http elsewhere; anything else is 404.
class LocalServer : public QTcpServer
{
public:
    // The tests compare the fetched file and the progress count with this field, and the announced
    // length is taken from it, so its size can change in this one place.
    QByteArray body = QByteArray(200000, 'z');
    LocalServer()
    {
        // Port 0 lets the system pick a free port, which base() reads back, so parallel runs don't
        // collide.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Takes all connections queued so far, so none is left waiting if several arrived
            // before the slot ran.
            while (QTcpSocket* socket = nextPendingConnection())
                serve(socket);
        });
    }
    // Works on any connected socket, whether accepted here or by another server. From here on the
    // socket deletes itself when it disconnects, so a caller must not delete it or keep the
    // pointer.
    void serve(QTcpSocket* socket)
    {
        {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    // "GET /ok HTTP/1.1" splits into "GET", "/ok" and the rest, so item 1 is the
                    // path. With no space in the request, value(1) gives an empty array instead of
                    // reading out of range, and the answer is the 404.
                    const QByteArray path = request.split(' ').value(1);
                    if (path == "/trickle") {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
                        // As a child of the socket the timer dies with it, so the writes stop once
                        // the client hangs up. One byte per 100 ms keeps each pause below the 500
                        // ms silence limit of the deadline test, so only the limit on the whole
                        // transfer can end this one.
                        auto* timer = new QTimer(socket);
                        connect(timer, &QTimer::timeout, socket, [socket] { socket->write("t"); });
                        timer->start(100);
                        return;
                    }
                    if (path == "/stall") {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
                        // Returning here skips the disconnect at the end of the slot. The
                        // connection stays open and quiet, and the client has to give up by
                        // itself.
                        return;
                    }
                    if (path == "/silent")
                        return;
                    if (path == "/big") {
                        // Length and body agree, so the transfer is sound in itself and only the
                        // caller's bound on the size can fail it.
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n" +
                                      QByteArray(5000, 'b'));
                    } else if (path == "/away") {
                        // The redirect points into a range reserved for documentation, where no
                        // real host answers. The test expects the scheme to be named as the
                        // reason, not a failed connection.
                        socket->write("HTTP/1.1 302 Found\r\nLocation: http://192.0.2.1/ok\r\nContent-Length: 0\r\n"
                                      "Connection: close\r\n\r\n");
                    } else if (path == "/ok") {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                                      "\r\nConnection: close\r\n\r\n" + body);
                    } else if (path == "/cut") {
                        // Closes 99900 bytes short of the announced length. A client that took the
                        // close as the end of the body would store 100 bytes as a whole file.
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n" +
                                      QByteArray(100, 'c'));
                    } else {
                        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\nConnection: close\r\n\r\nno!");
                    }
                    // Closes only after the bytes still queued have been written, so the large
                    // body is not cut off here.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
};

// The good transfer comes first on purpose: it puts a known file at the target, and the failures
// after it must leave exactly that file.
TEST(UpdaterTransport, HttpFetchWritesOnlyWholeTransfers)
{
    LocalServer server;
    ASSERT_TRUE(server.isListening());
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("file.zip"));
    TransferLimits limits;
    // Without this flag the transport would refuse the server's plain http address, as the last
    // case of this test shows.
    limits.plainHttpOnLoopback = true;
    HttpsTransport transport(server.base(), limits);
    QString error;
    qint64 lastDone = 0;
    ASSERT_TRUE(transport.fetch(QStringLiteral("/ok"), target, error, [&](qint64 done, qint64) { lastDone = done; }))
        << error.toStdString();
    EXPECT_EQ(readAll(target), server.body);
    // The last progress report must count the whole body, 200000 bytes.
    EXPECT_EQ(lastDone, server.body.size());

    // Failures keep the file that was there and leave nothing partial.
    for (const char* path : {"/missing", "/cut", "/../etc/passwd"}) {
        // An error status, a body that ends early and a path with ".." in it all have to fail with
        // a message.
        EXPECT_FALSE(transport.fetch(QString::fromLatin1(path), target, error)) << path;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readAll(target), server.body) << path;
        // Hidden files count too, so a temporary file left beside file.zip would make this 2.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << path;
    }

    // Plain http is refused away from the loopback interface, before any connection.
    HttpsTransport remote(QStringLiteral("http://192.0.2.1"), limits);
    EXPECT_FALSE(remote.fetch(QStringLiteral("/ok"), dir.filePath(QStringLiteral("r")), error));
    EXPECT_TRUE(error.contains(QStringLiteral("https://")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("r"))));
    // The setting never reaches a plain http server, the loopback one included.
    auto fromSetting = makeUpdateTransport(server.base());
    // The factory is given only the address and no limits, so the loopback exception used above
    // cannot be switched on through it.
    EXPECT_FALSE(fromSetting->fetch(QStringLiteral("/ok"), dir.filePath(QStringLiteral("r")), error));
    EXPECT_TRUE(error.contains(QStringLiteral("https://"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("r"))));
}

// Every transfer ends by its deadline: a trickle, a stall, a silent server,
// a body larger than accepted and a redirect to plain http fail with their
// reasons, a cancel ends a running transfer; nothing is left behind.
TEST(UpdaterTransport, TransfersEndByTheirDeadlinesOrACancel)
{
    LocalServer server;
    ASSERT_TRUE(server.isListening());
    QTemporaryDir dir;
    TransferLimits limits;
    limits.plainHttpOnLoopback = true;
    // The time allowed for a whole transfer is the slack plus the accepted size at the slowest
    // rate: 300 ms + 1000 bytes / 1000 bytes per second = 1.3 s, the figure in the trickle's
    // message. The silence limit of 0.5 s runs separately and ends "/stall" and "/silent" earlier.
    limits.silenceMs = 500;
    limits.slackMs = 300;
    limits.minBytesPerSecond = 1000;
    struct Case { const char* path; qint64 maxBytes; const char* reason; };
    const Case cases[] = {
        {"/trickle", 1000, "timed out: \"/trickle\" (1000 bytes at most) was not complete after 1.3 s"},
        {"/stall", 1000, "timed out: no data came for 0.5 s"},
        {"/silent", 1000, "timed out: no data came for 0.5 s"},
        {"/big", 1000, "larger than the 1000 bytes accepted"},
        {"/away", 1000, "not https://"},
    };
    const QString target = dir.filePath(QStringLiteral("file.zip"));
    for (const Case& c : cases) {
        HttpsTransport transport(server.base(), limits);
        QString error;
        // The last argument bounds the size and also feeds the deadline, so changing it changes
        // the 1.3 s in the expected text. The empty braces pass no progress callback.
        EXPECT_FALSE(transport.fetch(QString::fromLatin1(c.path), target, error, {}, c.maxBytes)) << c.path;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.path << ": " << error.toStdString();
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << c.path;
    }
    // Cancel while the trickle runs (from the fetch's own event loop, as the dialog's button does).
    HttpsTransport transport(server.base(), limits);
    // Fires while fetch below is still running, so the captured transport is alive. The bound of
    // 100000 bytes puts the deadline at 0.3 + 100 = 100.3 s, so only the cancel can end the
    // trickle this soon.
    QTimer::singleShot(200, [&] { transport.cancel(); });
    QString error;
    EXPECT_FALSE(transport.fetch(QStringLiteral("/trickle"), target, error, {}, 100000));
    EXPECT_TRUE(error.contains(QStringLiteral("was canceled"))) << error.toStdString();
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    // A cancel is lasting: the same transport refuses a later fetch, even of a path that would
    // succeed.
    EXPECT_FALSE(transport.fetch(QStringLiteral("/ok"), target, error));
    EXPECT_TRUE(error.contains(QStringLiteral("was canceled")));
    // A mirror folder refuses files beyond the bound too.
    QDir(dir.path()).mkpath(QStringLiteral("mirror/cxzn"));
    // Written only after the checks for an empty folder, which it would break. Its 2000 bytes are
    // twice the bound passed below.
    writeFile(dir.filePath(QStringLiteral("mirror/cxzn/list.xml")), QByteArray(2000, 'x'));
    FolderTransport mirror(dir.filePath(QStringLiteral("mirror")));
    EXPECT_FALSE(mirror.fetch(QStringLiteral("/cxzn/list.xml"), target, error, {}, 1000));
    EXPECT_TRUE(error.contains(QStringLiteral("more than the 1000 accepted"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

// A site's own certificate authority, named by SSL_CERT_FILE, is trusted
// beside the system's; without it the same server is refused.
TEST(UpdaterTransport, TrustsTheAuthorityThatSslCertFileNames)
{
    SKIP_WITHOUT_PYTHON("cryptography");
    QTemporaryDir dir;
    QString out;
    // Makes an authority and a server certificate signed by it, and leaves ca.pem, leaf.pem and
    // leaf.key in the folder. The client connects by IP address, so the address has to stand in
    // the subject alternative name for the host check to pass. Validity starts a day back, which
    // tolerates clock differences.
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import sys, datetime, ipaddress
from cryptography import x509
from cryptography.x509.oid import NameOID
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
now = datetime.datetime.now(datetime.timezone.utc)
def name(cn): return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, cn)])
ca_key = ec.generate_private_key(ec.SECP256R1())
ca = (x509.CertificateBuilder().subject_name(name('Site CA')).issuer_name(name('Site CA'))
      .public_key(ca_key.public_key()).serial_number(1).not_valid_before(now - datetime.timedelta(days=1))
      .not_valid_after(now + datetime.timedelta(days=2))
      .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
      .add_extension(x509.KeyUsage(False, False, False, False, False, True, True, False, False), critical=True)
      .sign(ca_key, hashes.SHA256()))
key = ec.generate_private_key(ec.SECP256R1())
leaf = (x509.CertificateBuilder().subject_name(name('127.0.0.1')).issuer_name(ca.subject)
        .public_key(key.public_key()).serial_number(2).not_valid_before(now - datetime.timedelta(days=1))
        .not_valid_after(now + datetime.timedelta(days=2))
        .add_extension(x509.SubjectAlternativeName([x509.IPAddress(ipaddress.ip_address('127.0.0.1'))]), critical=False)
        .sign(ca_key, hashes.SHA256()))
folder = sys.argv[1]
open(folder + '/ca.pem', 'wb').write(ca.public_bytes(serialization.Encoding.PEM))
open(folder + '/leaf.pem', 'wb').write(leaf.public_bytes(serialization.Encoding.PEM))
open(folder + '/leaf.key', 'wb').write(key.private_bytes(serialization.Encoding.PEM,
     serialization.PrivateFormat.PKCS8, serialization.NoEncryption()))
)"),
                          out, {dir.path()}))
        << out.toStdString();
    const QList<QSslCertificate> leaf = QSslCertificate::fromPath(dir.filePath(QStringLiteral("leaf.pem")));
    QFile keyFile(dir.filePath(QStringLiteral("leaf.key")));
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QSslKey key(&keyFile, QSsl::Ec);
    // Checked before leaf.first() below, which must not be called on an empty list.
    ASSERT_EQ(leaf.size(), 1);
    ASSERT_FALSE(key.isNull());

    QSslServer tls;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(leaf.first());
    config.setPrivateKey(key);
    tls.setSslConfiguration(config);
    LocalServer handler; // serves each decrypted connection
    // This signal comes once the TLS handshake is done, so serve sees the plain request text and
    // needs no knowledge of encryption.
    QObject::connect(&tls, &QSslServer::pendingConnectionAvailable, &tls, [&] {
        while (QTcpSocket* socket = tls.nextPendingConnection())
            handler.serve(socket);
    });
    ASSERT_TRUE(tls.listen(QHostAddress::LocalHost, 0));
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(tls.serverPort());
    const QString target = dir.filePath(QStringLiteral("file.zip"));
    QString error;
    // Values inherited from the caller's environment could decide the result, so both are cleared.
    // The refusal that follows proves that the later success comes from the variable.
    qunsetenv("SSL_CERT_FILE");
    qunsetenv("SSL_CERT_DIR");
    EXPECT_FALSE(HttpsTransport(base).fetch(QStringLiteral("/ok"), target, error));
    EXPECT_FALSE(QFileInfo::exists(target));
    qputenv("SSL_CERT_FILE", QFile::encodeName(dir.filePath(QStringLiteral("ca.pem"))));
    // Each fetch gets a new transport, so nothing taken from an earlier environment carries over.
    EXPECT_TRUE(HttpsTransport(base).fetch(QStringLiteral("/ok"), target, error)) << error.toStdString();
    EXPECT_EQ(readAll(target), handler.body);
    // A variable that names no certificate is refused with the reason.
    qputenv("SSL_CERT_FILE", QFile::encodeName(dir.filePath(QStringLiteral("missing.pem"))));
    EXPECT_FALSE(HttpsTransport(base).fetch(QStringLiteral("/ok"), dir.filePath(QStringLiteral("other")), error));
    EXPECT_TRUE(error.contains(QStringLiteral("SSL_CERT_FILE"))) << error.toStdString();
    // Has to go before the folder case, or the missing file would still be named while
    // SSL_CERT_DIR is tried.
    qunsetenv("SSL_CERT_FILE");
    qputenv("SSL_CERT_DIR", QFile::encodeName(dir.path()));
    EXPECT_TRUE(HttpsTransport(base).fetch(QStringLiteral("/ok"), dir.filePath(QStringLiteral("other")), error))
        << error.toStdString();
    // The environment belongs to the whole process, so a value left set would reach the tests that
    // run later.
    qunsetenv("SSL_CERT_DIR");
}

// The setting's text alone picks the kind of transport: empty or blank gives none, an https
// address gives HttpsTransport, a folder path gives FolderTransport.
TEST(UpdaterTransport, SettingPicksTheTransportAndFolderMirrorFetches)
{
    EXPECT_EQ(makeUpdateTransport(QString()), nullptr);
    EXPECT_EQ(makeUpdateTransport(QStringLiteral("  ")), nullptr);
    // Only the type is examined; nothing is fetched, so the test needs no network.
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
    // One step down and two up would end one level above the mirror folder.
    EXPECT_FALSE(mirror->fetch(QStringLiteral("/cxzn/../../x"), dir.filePath(QStringLiteral("n")), error));

    // A disk that fills up under the copy: refused with the system's reason, nothing put in place.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Written and closed before the limit below begins, so the source is complete and only the
    // copy can hit it.
    f.write(QByteArray(6000, 'p'));
    f.close();
    const QString full = dir.filePath(QStringLiteral("full.zip"));
    bool fetched = true;
    {
        // The copy of 6000 bytes fails after 4096. The limit lasts for this block only, and the
        // result is checked outside it, so the test's own output is not written under the limit.
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        fetched = mirror->fetch(QStringLiteral("/cxzn/autoupdate/a.zip"), full, error);
    }
    EXPECT_FALSE(fetched);
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(full));
}

} // namespace
