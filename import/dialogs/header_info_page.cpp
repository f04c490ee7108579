/*
 * Hands the page text to the feedback sink first, so it is delivered even without a main window,
 * and only then adjusts the window's widgets, each one checked for null.
 */
#include "import/dialogs/header_info_page.h"

#include "app/cerebrix_zn.h"
#include "foundation/feedback.h"

#include <QDockWidget>
#include <QPalette>
#include <QTabWidget>
#include <QTextEdit>

void showHeaderInfoPage(const QString& html)
{
    feedbackSink().setInfoPageHtml(html);
    CerebrixZn* window = cxznMainWnd();
    if (!window)
        return;
    if (QTextEdit* page = window->infoPage()) {
        QPalette palette = page->palette();
        palette.setColor(QPalette::Base, Qt::black);
        page->setPalette(palette);
    }
    if (QTabWidget* tabs = window->sideBarTabs())
        tabs->setCurrentIndex(1);
    // A dock that is already showing is left alone.
    if (QDockWidget* bar = window->sideBar(); bar && bar->isHidden())
        bar->show();
}
