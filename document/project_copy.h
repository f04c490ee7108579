#pragma once

// A functional or diffusion project saved into another folder takes its
// slice data and companions along: the data files of its prefix, the linked
// slice-image (AMR) project and the stimulation protocol when they lie beside
// the project (bare names), and the scanner position file. Each is copied
// through a temporary file in the target folder, so a failed copy never
// leaves a half-written file; on failure the copies made so far are removed.
//
//   ProjectCopyPlan plan = planProjectCopy(doc, oldFolder, oldBase, newFolder, newBase);
//   if (!copyProjectFiles(plan, why)) report(why);

#include <QString>

#include <utility>
#include <vector>

class CerebrixZnDoc;

struct ProjectCopyPlan {
    std::vector<std::pair<QString, QString>> copies;   // full paths; sources that exist
    QString newPrefix;                                  // the data's prefix beside the new project
};

// The files of doc (with its present names) found in oldFolder, and their
// names in newFolder; the data and the position file take the new base name.
ProjectCopyPlan planProjectCopy(const CerebrixZnDoc& doc, const QString& oldFolder, const QString& oldBase,
                                const QString& newFolder, const QString& newBase);

// On success `made` lists the copies that did not exist before (to remove
// them when a later step fails); on failure they are removed already.
[[nodiscard]] bool copyProjectFiles(const ProjectCopyPlan& plan, std::vector<QString>& made, QString& why);

// A whole file copied through a temporary file beside the target.
[[nodiscard]] bool copyFileSafely(const QString& from, const QString& to, QString& why);
