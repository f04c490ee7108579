#pragma once
// Acts on the next modal dialog once it is up (inside its exec()), so a test
// can drive a dialog that its opener runs modally.
//
//   whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
//   EXPECT_FALSE(openSomeDlg(nullptr).has_value());

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

inline void whenModalShows(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act] {
        if (QWidget* modal = QApplication::activeModalWidget())
            act(modal);
        else
            whenModalShows(act);
    });
}
