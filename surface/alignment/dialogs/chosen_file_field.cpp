/*
 * Turns backslashes into slashes, then tests the name before touching field or edit, so the empty
 * name of a cancelled chooser keeps the earlier choice.
 */
#include "surface/alignment/dialogs/chosen_file_field.h"

#include "foundation/path_helpers.h"

#include <QLineEdit>

bool takeChosenFile(QString chosen, const QString& extension, QString& field, QLineEdit* edit)
{
    chosen.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (chosen.isEmpty() || getExtension(chosen) != extension)
        return false;
    field = chosen;
    edit->setToolTip(chosen);
    edit->setText(getFileNameFromFullFileName(chosen));
    return true;
}
