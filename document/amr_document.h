#pragma once

// Helpers of the document's AMR operations that tests and other document
// files share.

#include "document/amr_file.h"

#include <QString>

// The process-wide intensity and marker colour tables.
AmrColourTables currentAmrColourTables();
void storeAmrColourTables(const AmrColourTables& tables);

// A relative name is taken from the project folder when the file lies there
// (or lies nowhere yet); otherwise as given.
QString resolveInProjectFolder(const QString& name, const QString& projectFolder);
