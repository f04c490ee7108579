#include "foundation/widget_feedback.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    WidgetFeedback feedback;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral(" Cerebrix ZN"));
    window.resize(980, 710);
    window.show();
    return app.exec() == 0 ? 0 : 1;
}
