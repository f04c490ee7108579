/*
 * Runs each event delivery inside a hold and manages the splash screen, which has to be created
 * before any message can appear.
 */
#include "app/cerebrix_zn_application.h"

#include "app/command_hold.h"

#include <QPixmap>
#include <QSplashScreen>

CerebrixZnApplication::CerebrixZnApplication(int& argc, char** argv) : QApplication(argc, argv) {}

CerebrixZnApplication::~CerebrixZnApplication() = default;

bool CerebrixZnApplication::notify(QObject* receiver, QEvent* event)
{
    // Named so that it lives until the delivery below has returned; an unnamed temporary would end
    // before the event was delivered.
    const DeliveryHold hold(receiver, event);
    return QApplication::notify(receiver, event);
}

void CerebrixZnApplication::createSplashScreenStartUp()
{
    createSplashScreen();
}

void CerebrixZnApplication::createSplashScreen()
{
    // A picture that cannot be loaded leaves an empty splash screen that still shows the messages.
    const QPixmap pixmap(QStringLiteral(":/ImageResources/Splashscreen_Mac_v1.10"));
    m_splash = new QSplashScreen(pixmap);
    m_splash->show();
}

void CerebrixZnApplication::showSplashMessage(const QString& text)
{
    // Null before createSplashScreen() and again after clearSplashScreen(), so messages outside
    // that span are dropped.
    if (!m_splash)
        return;
    m_splash->showMessage(QStringLiteral("Initializing Cerebrix ZN\n") + text, Qt::AlignRight,
                          Qt::black);
}
