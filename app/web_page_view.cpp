/*
 * Loads a page in one of three ways: a local file is read at once, an http or https address is
 * fetched in the background, and anything else becomes a failure page. One download runs at a
 * time; a new load drops the one before it, and finishDownload shows the result.
 */
#include "app/web_page_view.h"

#include "foundation/regular_file.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextDocument>
#include <QTimer>

namespace {

// Downloads stop after this many bytes: the pages shown here are small.
constexpr qint64 kMaxPageBytes = 8 * 1024 * 1024;

}  // namespace

WebPageView::WebPageView(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("WebView"));
    // Keeps QTextBrowser from opening links itself, so a click goes through load; help/a.html with
    // a link to b.html loads help/b.html.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { load(m_url.resolved(link)); });
    setHtml(QString());
}

WebPageView::~WebPageView()
{
    if (m_reply)
        m_reply->abort();
}

QString WebPageView::title() const
{
    return document()->metaInformation(QTextDocument::DocumentTitle);
}

void WebPageView::showFailure(const QString& what)
{
    setHtml(QStringLiteral("<html><head></head><body><h3>The page could not be loaded</h3><p>%1</p></body></html>")
                .arg(what.toHtmlEscaped()));
    // Reported after the caller has connected to the signal.
    QTimer::singleShot(0, this, [this] { emit loadFinished(false); });
}

void WebPageView::load(const QUrl& url)
{
    if (m_reply) {
        // Disconnected first, because abort() emits finished and would show a failure for the load
        // being replaced.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_url = url;
    if (url.isEmpty() || !url.isValid()) {
        showFailure(tr("No address is set for this page."));
        return;
    }
    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        if (!openRegularFile(file, kMaxHtmlFileSize)) {
            showFailure(url.toLocalFile());
            return;
        }
        document()->setBaseUrl(url);
        setHtml(QString::fromUtf8(file.readAll()));
        QTimer::singleShot(0, this, [this] { emit loadFinished(true); });
        return;
    }
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        showFailure(url.toString());
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // Follows redirects but refuses one from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    // Aborting ends the reply with an error, so a page over 8388608 bytes reaches finishDownload
    // as a failure.
    connect(m_reply, &QNetworkReply::downloadProgress, this, [reply = m_reply](qint64 received, qint64) {
        if (reply && received > kMaxPageBytes)
            reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, [this, reply = m_reply] { finishDownload(reply); });
}

void WebPageView::finishDownload(QNetworkReply* reply)
{
    if (!reply)
        return;
    // Deferred because this runs inside the reply's own finished signal.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        showFailure(reply->errorString());
        return;
    }
    // After a redirect this is the final address, against which relative resources resolve.
    document()->setBaseUrl(reply->url());
    setHtml(QString::fromUtf8(reply->readAll()));
    emit loadFinished(true);
}
