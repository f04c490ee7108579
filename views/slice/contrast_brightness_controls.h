#pragma once
// The controls both contrast windows carry: a contrast and a brightness
// slider, each with its spin box, and "Apply immediately". A slider and its
// spin box follow each other; with "Apply immediately" on, every change runs
// the window's preview. Both forms name the controls alike, so a window wires
// them with one call:
//
//   connectContrastBrightnessDlg(this);            // in the constructor
//   showContrastBrightness(contrastBrightnessControls(*this), g_DefaultContrast, g_DefaultBrightness);

#include "foundation/form_dialog_base.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <functional>
#include <utility>

// A slider and the spin box that shows the same value.
struct PairedControl {
    QSlider* slider = nullptr;
    QSpinBox* spinBox = nullptr;
};

struct ContrastBrightnessControls {
    PairedControl contrast;
    PairedControl brightness;
    QCheckBox* applyImmediately = nullptr;
};

template <class Form>
ContrastBrightnessControls contrastBrightnessControls(Form& form)
{
    return {{form.ContrastSlider, form.ContrastSpinBox}, {form.BrightnessSlider, form.BrightnessSpinBox},
            form.ApplyImmediatelyChkBx};
}

// Sets the four controls without their change signals.
inline void showContrastBrightness(const ContrastBrightnessControls& c, int contrast, int brightness)
{
    for (const auto& [pair, value] : {std::pair{c.contrast, contrast}, std::pair{c.brightness, brightness}}) {
        setValueSilently(pair.slider, value);
        setValueSilently(pair.spinBox, value);
    }
}

// from sets to silently, then previews when apply is on.
template <class From, class To>
void followControl(From* from, To* to, QCheckBox* apply, QObject* context, const std::function<void()>& preview)
{
    QObject::connect(from, &From::valueChanged, context, [to, apply, preview](int value) {
        setValueSilently(to, value);
        if (apply->isChecked())
            preview();
    });
}

// Each slider and its spin box follow each other; the connections live as
// long as context.
inline void connectContrastBrightnessControls(const ContrastBrightnessControls& c, QObject* context,
                                              const std::function<void()>& preview)
{
    for (const PairedControl& pair : {c.contrast, c.brightness}) {
        followControl(pair.slider, pair.spinBox, c.applyImmediately, context, preview);
        followControl(pair.spinBox, pair.slider, c.applyImmediately, context, preview);
    }
}

// The wiring both windows share: the paired controls, Adjust, Invert,
// Defaults, OK and Cancel, with "Apply immediately" on.
template <class Dlg>
void connectContrastBrightnessDlg(Dlg* dlg)
{
    connectContrastBrightnessControls(contrastBrightnessControls(*dlg), dlg, [dlg] { dlg->adjustContrastBrightness(); });
    QObject::connect(dlg->AdjustBtn, &QPushButton::clicked, dlg, &Dlg::adjustContrastBrightness);
    QObject::connect(dlg->InvertBtn, &QPushButton::clicked, dlg, &Dlg::invertIntensities);
    QObject::connect(dlg->DefaultsBtn, &QPushButton::clicked, dlg, &Dlg::setDefaultValues);
    QObject::connect(dlg->OkBtn, &QPushButton::clicked, dlg, &QDialog::accept);
    QObject::connect(dlg->CancelBtn, &QPushButton::clicked, dlg, &QDialog::reject);
    dlg->ApplyImmediatelyChkBx->setChecked(true);
}
