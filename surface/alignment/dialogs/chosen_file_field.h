#pragma once
// A file field of a form: a chosen name whose last extension is the expected
// one is kept as a full path, shown without its folder, with the full path as
// the edit's tool tip; any other name changes nothing.

#include <QString>

class QLineEdit;

// True when the name was taken (backslashes become slashes first).
bool takeChosenFile(QString chosen, const QString& extension, QString& field, QLineEdit* edit);
