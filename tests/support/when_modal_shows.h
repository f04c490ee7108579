#pragma once
// Acts on the next modal dialog once it is up (inside its exec()), so a test
// can drive a dialog that its opener runs modally. The returned check tells
// whether the dialog opened; every caller asserts it after the opener, since
// checks inside a callback that never runs check nothing.
//
//   const ModalCheck dialog = whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
//   EXPECT_FALSE(openSomeDlg(nullptr).has_value());
//   EXPECT_TRUE(dialog.ran());
//
// Waiting ends when the check goes out of scope, or with a recorded failure
// when no modal dialog has opened within the deadline.

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class ModalCheck
{
public:
    struct State {
        std::function<void(QWidget*)> act;
        QDeadlineTimer deadline;
        bool ran = false;
        bool done = false;
    };
    explicit ModalCheck(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    ModalCheck(const ModalCheck&) = delete;
    ModalCheck& operator=(const ModalCheck&) = delete;
    ~ModalCheck() { m_state->done = true; }   // a later test's dialog is not ours

    // True once the callback has been given the dialog.
    bool ran() const { return m_state->ran; }

private:
    std::shared_ptr<State> m_state;
};

namespace modal_check_detail {
inline void poll(const std::shared_ptr<ModalCheck::State>& state)
{
    QTimer::singleShot(0, [state] {
        if (state->done)
            return;
        if (QWidget* modal = QApplication::activeModalWidget()) {
            state->done = true;
            state->ran = true;
            state->act(modal);
        } else if (state->deadline.hasExpired()) {
            state->done = true;
            ADD_FAILURE() << "the expected modal dialog did not open";
        } else {
            poll(state);
        }
    });
}
}  // namespace modal_check_detail

[[nodiscard]] inline ModalCheck whenModalShows(std::function<void(QWidget*)> act, int deadlineMs = 30000)
{
    auto state = std::make_shared<ModalCheck::State>();
    state->act = std::move(act);
    state->deadline = QDeadlineTimer(deadlineMs);
    modal_check_detail::poll(state);
    return ModalCheck(state);
}
