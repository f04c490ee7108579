#pragma once
// A small web view: shows a local page or one downloaded over HTTP(S) in a
// text browser and reports the end of each load. Links followed inside the
// page load in the same view.
//
//   auto* view = new WebPageView(parent);
//   connect(view, &WebPageView::loadFinished, this, &X::pageLoaded);
//   view->load(QUrl("https://host/page.html"));

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class WebPageView : public QTextBrowser
{
    Q_OBJECT

public:
    explicit WebPageView(QWidget* parent = nullptr);
    ~WebPageView() override;

    // Starts loading; loadFinished follows once (also for a failed or empty address).
    void load(const QUrl& url);
    QUrl url() const { return m_url; }
    // The page title, empty when it has none.
    QString title() const;

signals:
    void loadFinished(bool ok);

private:
    void finishDownload(QNetworkReply* reply);
    void showFailure(const QString& what);

    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
};
