#pragma once
// Table cells of the ANCOVA dialog tests: the text of a cell (empty without
// item) and a typed cell (an item made when there is none).

#include <QTableWidget>

inline QString cellText(const QTableWidget* t, int r, int c)
{
    const QTableWidgetItem* i = t->item(r, c);
    return i ? i->text() : QString();
}

inline void typeIntoCell(QTableWidget* t, int r, int c, const QString& text)
{
    if (!t->item(r, c))
        t->setItem(r, c, new QTableWidgetItem);
    t->item(r, c)->setText(text);
}
