#pragma once
// The option buttons several anatomical dialogs share: the framing cube
// sizes and the interpolation choices, each button bound to the dialog's
// click slot of the same name.
//
//   connectCubeDimButtons(this);          // CubeDim256Op .. CubeDim1024Op
//   connectInterpolationButtons(this);    // trilinear, cubic spline, sinc
//   checkOnlyInGroup({a, b, c}, b);
//   int cube = checkedCubeSize(this);

#include <QAbstractButton>
#include <QRadioButton>

#include <initializer_list>

// Checks `on` and clears the others of the group, whether or not the
// buttons exclude each other by themselves.
inline void checkOnlyInGroup(std::initializer_list<QAbstractButton*> group, QAbstractButton* on)
{
    for (QAbstractButton* b : group) {
        const bool exclusive = b->autoExclusive();
        b->setAutoExclusive(false);
        b->setChecked(b == on);
        b->setAutoExclusive(exclusive);
    }
}

template <class Dlg>
void connectCubeDimButtons(Dlg* dlg)
{
    QObject::connect(dlg->CubeDim256Op, &QRadioButton::clicked, dlg, &Dlg::clickedCubeDim256);
    QObject::connect(dlg->CubeDim384Op, &QRadioButton::clicked, dlg, &Dlg::clickedCubeDim384);
    QObject::connect(dlg->CubeDim512Op, &QRadioButton::clicked, dlg, &Dlg::clickedCubeDim512);
    QObject::connect(dlg->CubeDim1024Op, &QRadioButton::clicked, dlg, &Dlg::clickedCubeDim1024);
}

// The size of the checked cube button; 256 when none of the larger is checked.
template <class Dlg>
int checkedCubeSize(const Dlg* dlg)
{
    if (dlg->CubeDim384Op->isChecked())
        return 384;
    if (dlg->CubeDim512Op->isChecked())
        return 512;
    if (dlg->CubeDim1024Op->isChecked())
        return 1024;
    return 256;
}

template <class Dlg>
void connectInterpolationButtons(Dlg* dlg)
{
    QObject::connect(dlg->m_TrilinearInterpolation, &QRadioButton::clicked, dlg, &Dlg::clickedTrilinearInterpolation);
    QObject::connect(dlg->m_CubicSplineInterpolation, &QRadioButton::clicked, dlg,
                     &Dlg::clickedCubicSplineInterpolation);
    QObject::connect(dlg->m_SincInterpolation, &QRadioButton::clicked, dlg, &Dlg::clickedSincInterpolation);
}
