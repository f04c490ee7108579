#pragma once
// Small builders for the hand-made forms of the map dialogs: a titled group
// with a grid, the group's grid, a label in a group; each widget gets its
// object name.
//
//   QGroupBox* g = gridGroup(this, "StatRangeGrpBx", "Confidence range");
//   gridOf(g)->addWidget(groupLabel(g, "MaxStatValLbl", "Max:"), 0, 0);

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

inline QGroupBox* gridGroup(QWidget* parent, const char* name, const char* title)
{
    auto* g = new QGroupBox(QLatin1String(title), parent);
    g->setObjectName(QLatin1String(name));
    new QGridLayout(g);
    return g;
}

inline QGridLayout* gridOf(QGroupBox* g)
{
    return static_cast<QGridLayout*>(g->layout());
}

inline QLabel* groupLabel(QGroupBox* g, const char* name, const char* text)
{
    auto* l = new QLabel(QLatin1String(text), g);
    l->setObjectName(QLatin1String(name));
    return l;
}
