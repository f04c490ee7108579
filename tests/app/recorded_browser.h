#pragma once
// Records the URLs handed to the platform's browser while it lives, so that
// tests of the help commands and viewers never start a browser.

#include "app/help_pages.h"

#include <QList>
#include <QUrl>

class RecordedBrowser
{
public:
    RecordedBrowser()
    {
        m_previous = setUrlOpener([this](const QUrl& url) {
            urls << url;
            return true;
        });
    }
    ~RecordedBrowser() { setUrlOpener(m_previous); }
    RecordedBrowser(const RecordedBrowser&) = delete;
    RecordedBrowser& operator=(const RecordedBrowser&) = delete;

    QList<QUrl> urls;

private:
    UrlOpener m_previous;
};
