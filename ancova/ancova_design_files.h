#pragma once
// The ANCOVA dialog's file operations over its design, without widgets: the
// record of each text file built from the design (refused with a message
// while it does not fit), and a read record checked against the design and
// then applied to a copy that replaces the design only on success. Each
// operation reports once through the feedback helpers and answers whether
// the design changed.
//
//   if (saveAtdFromDesign(path, design)) ...                    // the old file stays on failure
//   if (loadAtdIntoDesign(path, design, {rename, tableMode})) fillTable();
//   const QString fault = groupNumbersProblem(design);          // empty when every group fits

#include "ancova/ancova_design.h"
#include "ancova/ancova_table_files.h"

// ---- Records from the design ----
// The full table: subject names, dependent values, group numbers and
// covariate values with the table's column headers. False (why set) when a
// matrix does not hold subjects x its columns or a name holds a double quote.
[[nodiscard]] bool atdRecordFromDesign(const AncovaDesign& d, AtdTable& out, QString& why);
AdsFileRecord adsRecordFromDesign(const AncovaDesign& d);
// False (why set) without within factor or conditions, or when the
// assignment does not hold one condition per cell.
[[nodiscard]] bool casRecordFromDesign(const AncovaDesign& d, CasFileRecord& out, QString& why);
[[nodiscard]] bool valueRecordFromDesign(const AncovaDesign& d, AncovaValueFileKind kind, AncovaValueFileRecord& out,
                                         QString& why);

// ---- Saving: build the record, then write it safely; false after a message ----
bool saveAtdFromDesign(const QString& path, const AncovaDesign& d);
bool saveAdsFromDesign(const QString& path, const AncovaDesign& d);
bool saveCasFromDesign(const QString& path, const AncovaDesign& d);
bool saveValuesFromDesign(const QString& path, const AncovaDesign& d, AncovaValueFileKind kind);

// ---- Loading: read, check against the design, apply; false leaves d as it was ----
struct AtdLoadOptions {
    bool rename = false;      // level, factor and covariate names from the file
    bool tableMode = false;   // the values feed the table (Compute enabled)
};
bool loadAtdIntoDesign(const QString& path, AncovaDesign& d, const AtdLoadOptions& options);
bool applyAtdRecord(const AtdTable& t, AncovaDesign& d, const AtdLoadOptions& options);

struct AdsLoadOptions {
    bool tableMode = false;       // the dialog's table input
    bool computeEnabled = false;  // example data may replace the table's
};
bool loadAdsIntoDesign(const QString& path, AncovaDesign& d, const AdsLoadOptions& options);
bool applyAdsRecord(const AdsFileRecord& r, AncovaDesign& d, const AdsLoadOptions& options);

bool loadCasIntoDesign(const QString& path, AncovaDesign& d);
bool applyCasRecord(const CasFileRecord& c, AncovaDesign& d);

bool loadValuesIntoDesign(const QString& path, AncovaDesign& d, AncovaValueFileKind kind);

// The first fault of the group numbers of between factors 1 and 2: a number
// above the factor's groups, or a group without subject. Empty when none.
QString groupNumbersProblem(const AncovaDesign& d);
