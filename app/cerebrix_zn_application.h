#pragma once
// The toolkit application object of the process. It owns the start-up splash
// screen while the main window is being built, so that construction steps can
// report their progress on it.
//
//   CerebrixZnApplication app(argc, argv);
//   pCXZNApp = &app;
//   app.createSplashScreenStartUp();
//   app.showSplashMessage("Loading Settings...");

#include <QApplication>

class QSplashScreen;

class CerebrixZnApplication : public QApplication
{
    Q_OBJECT

public:
    CerebrixZnApplication(int& argc, char** argv);
    ~CerebrixZnApplication() override;

    void createSplashScreenStartUp();
    // Loads the splash picture, shows it at once and keeps the screen in splashScreen().
    void createSplashScreen();
    // Shows "Initializing Cerebrix ZN\n" and the text on the splash screen, if any.
    void showSplashMessage(const QString& text);

    QSplashScreen* splashScreen() const { return m_splash; }

    // Every delivery: a modeless window's input runs inside a hold over what
    // it works on (app/command_hold.h), delivered once.
    bool notify(QObject* receiver, QEvent* event) override;
    // The caller deletes the splash screen and then clears the pointer here.
    void clearSplashScreen() { m_splash = nullptr; }

private:
    QSplashScreen* m_splash = nullptr;  // not owned after main takes it over
};

// The application object; null until main has made it.
inline CerebrixZnApplication* pCXZNApp = nullptr;
