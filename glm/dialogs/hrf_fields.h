#pragma once
// The controls that the single-study and the correlation options share by
// name: the three model buttons kept exclusive, the two-gamma, Boynton and
// shift fields in the editor's order, the dispersion check, and the mask.
//
//   connectHRFAndMaskFields(*this);   // after setupUi
//   const HRFFields f = hrfFieldsOf(*this);
//   f.load(values);
//   if (f.checkDispersions()) f.readInto(values);

#include "glm/design_editor_model.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/single_study_options.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <array>

struct HRFFields {
    QRadioButton *twoGamma, *boynton, *shift;
    QLineEdit *onset, *responsePeak, *undershootPeak, *responseDispersion, *undershootDispersion, *ratio;
    QLineEdit *delta, *tau, *tr;
    QSpinBox* shiftValue;

    void setModel(EditorHRF m) const
    {
        twoGamma->setChecked(m == EditorHRF::TwoGamma);
        boynton->setChecked(m == EditorHRF::Boynton);
        shift->setChecked(m == EditorHRF::Shift);
    }
    EditorHRF model() const
    {
        return boynton->isChecked() ? EditorHRF::Boynton : (shift->isChecked() ? EditorHRF::Shift : EditorHRF::TwoGamma);
    }
    // Fields as shown: response peak - 1, undershoot peak - 1, onset, ratio,
    // response dispersion, undershoot dispersion.
    void show(const std::array<float, 6>& f, int delay, float d, float t, float repetitionTime) const
    {
        auto number = [](float v) { return QString::number(double(v), 'g', 6); };
        responsePeak->setText(number(f[0]));
        undershootPeak->setText(number(f[1]));
        onset->setText(number(f[2]));
        ratio->setText(number(f[3]));
        responseDispersion->setText(number(f[4]));
        undershootDispersion->setText(number(f[5]));
        shiftValue->setValue(delay);
        delta->setText(number(d));
        tau->setText(number(t));
        tr->setText(number(repetitionTime));
    }
    std::array<float, 6> twoGammaFields() const
    {
        return {fieldNumber(responsePeak->text()),       fieldNumber(undershootPeak->text()),
                fieldNumber(onset->text()),              fieldNumber(ratio->text()),
                fieldNumber(responseDispersion->text()), fieldNumber(undershootDispersion->text())};
    }
    // The model and its fields from options values, and back (the TR is shown only).
    template <class Values>
    void load(const Values& v) const
    {
        setModel(v.hrf);
        show(v.twoGammaFields, v.hemoDelay, v.hemoDelta, v.hemoTau, v.repetitionTime);
    }
    template <class Values>
    void readInto(Values& v) const
    {
        v.hrf = model();
        v.twoGammaFields = twoGammaFields();
        v.hemoDelay = shiftValue->value();
        v.hemoDelta = fieldNumber(delta->text());
        v.hemoTau = fieldNumber(tau->text());
    }
    // Warns and returns false when a dispersion is not above 0.
    bool checkDispersions() const
    {
        if (twoGammaFieldsValid(twoGammaFields()))
            return true;
        showWarningMessageBox(kDispersionMessage);
        return false;
    }
};

template <class Form>
HRFFields hrfFieldsOf(const Form& f)
{
    return {f.TwoGammaHRFOp,        f.BoyntonHRFOp,           f.ShiftHRFOp,      f.TwoGammaOnsetEd,
            f.TimeToResponsePeakEd, f.TimeToUndershootPeakEd, f.ResponseDispersionEd, f.UndershootDispersionEd,
            f.ResponseUndershootRatioEd, f.m_HRFDelta,        f.m_HRFTau,         f.m_InfoTR,
            f.m_ShiftPredsValue};
}

// The mask restriction: a check box that asks for the file and the file field.
struct MaskFields {
    QWidget* parent;
    QCheckBox* enable;
    QLineEdit* file;

    // A chosen file is shown and checks the box; a cancelled chooser unchecks it and keeps the field.
    void browse() const
    {
        const QString chosen = chooseOpenFileName(parent, QStringLiteral("Select MSK File"), getCurrentDir(),
                                                  QStringLiteral("VTC mask files (*.msk)"));
        if (!chosen.isEmpty())
            file->setText(chosen);
        enable->setChecked(!chosen.isEmpty());
    }
    // After a click: checked asks for the file, unchecked clears the field.
    void enableClicked() const
    {
        if (enable->isChecked())
            browse();
        else
            file->clear();
    }
};

template <class Form>
MaskFields maskFieldsOf(Form& f)
{
    return {&f, f.m_EnableCbMask, f.m_CortexMaskFile};
}

// A click on a model button selects its model; the mask box and its browse
// button act on the mask fields.
template <class Form>
void connectHRFAndMaskFields(Form& f)
{
    const HRFFields h = hrfFieldsOf(f);
    const MaskFields m = maskFieldsOf(f);
    QObject::connect(h.twoGamma, &QAbstractButton::clicked, &f, [h] { h.setModel(EditorHRF::TwoGamma); });
    QObject::connect(h.boynton, &QAbstractButton::clicked, &f, [h] { h.setModel(EditorHRF::Boynton); });
    QObject::connect(h.shift, &QAbstractButton::clicked, &f, [h] { h.setModel(EditorHRF::Shift); });
    QObject::connect(m.enable, &QAbstractButton::clicked, &f, [m] { m.enableClicked(); });
    QObject::connect(f.BrowseMaskFileBtn, &QAbstractButton::clicked, &f, [m] { m.browse(); });
}
