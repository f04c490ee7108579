#pragma once

// Between a document and its FMR or DMR file record; shared by the project
// reader and the save operations.

#include "document/project_file.h"

class CerebrixZnDoc;

// The record the writers write for the document (a slice gap below 0.000001
// is set to 0 in the document first).
ProjectFileRecord projectRecordOf(CerebrixZnDoc& doc, bool diffusion);
