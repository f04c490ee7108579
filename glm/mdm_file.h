#pragma once
// The multi-study list file (MDM, version 3 written, 1 to 3 read): options
// and per study its functional file, its design file and, for mesh time
// courses, its sphere-to-sphere mapping. Data type codes: 1 FMR, 2 VTC, 3 MTC.
//
//   MdmRecord mdm; QString why;
//   if (!readMdmFile(path, FunctionalDataType::VTC, mdm, why)) showWarningMessageBox(why);

#include "document/functional_data_type.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct MdmRecord {
    int version = 3;
    QString typeWord;                  // "FMR", "VTC", "MTC" (from version 2)
    bool hasRfxAndPsc = true;          // version 3
    bool rfx = false;                  // "RFX-GLM:"
    bool psc = false;                  // "PSCTransformation:"
    int zTransformation = 1;
    int separatePredictors = 0;
    int nrOfStudies = 0;
    QStringList ssmFiles;              // MTC lists only
    QStringList functionalFiles;
    QStringList designFiles;
};

// Reads an MDM for the data type; false with the message for a type that does
// not fit, an old file for mesh data, or a file that ends early. Paths get slashes.
[[nodiscard]] bool readMdmFile(const QString& path, int dataType, MdmRecord& out, QString& why);
// The file as written for the data type (empty for a code other than 1 to 3).
QByteArray mdmText(const MdmRecord& mdm, int dataType);
