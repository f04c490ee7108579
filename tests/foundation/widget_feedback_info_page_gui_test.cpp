// The information page through the widget sink: a report block put on top
// replaces the block before it, although the page widget gives its text back
// in its own markup; a page written by someone else is taken as it is.
#include "foundation/widget_feedback.h"

#include "foundation/feedback.h"

#include <QTextEdit>

#include <gtest/gtest.h>

TEST(WidgetFeedbackInfoPage, EachReportReplacesThePreviousOne)
{
    WidgetFeedback feedback;
    QTextEdit page;
    WidgetFeedback::Widgets widgets;
    widgets.infoPage = &page;
    feedback.attach(widgets);
    feedback.setInfoPageHtml(QStringLiteral("<html><head></head><body><br><h2>Standard page</h2></body></html>"));
    for (int report = 1; report <= 5; ++report)
        addOnTopOfHTMLInfoPageReplaceStandard(
            QStringLiteral("<html><head></head><body><br><hr><p>  Voxel:  x = %1</p><p></p><h3></h3><hr>").arg(report));
    const QString text = page.toPlainText();
    EXPECT_EQ(text.count(QStringLiteral("Voxel:")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("x = 5")));
    EXPECT_EQ(text.count(QStringLiteral("Standard page")), 1);

    // Written past the sink (a viewer loading a page): that page is the base now.
    page.setHtml(QStringLiteral("<html><body><p>Other page</p></body></html>"));
    addOnTopOfHTMLInfoPageReplaceStandard(
        QStringLiteral("<html><head></head><body><br><hr><p>  Voxel:  x = 9</p><p></p><h3></h3><hr>"));
    EXPECT_TRUE(page.toPlainText().contains(QStringLiteral("Other page")));
    EXPECT_TRUE(page.toPlainText().contains(QStringLiteral("x = 9")));
    EXPECT_FALSE(page.toPlainText().contains(QStringLiteral("x = 5")));
}
