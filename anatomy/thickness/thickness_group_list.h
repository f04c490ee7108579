#pragma once
// Cortical thickness group lists (".ctl", text): "FileVersion: 1", an empty
// line, "NrOfEntries: n", then one line per subject: the thickness SMP path
// and the sphere-to-sphere mapping path, each in double quotes, and the
// integer group ID. A file is parsed whole; a short or malformed one is
// refused with the reason, so a failed read never touches a list.
//
//   ThicknessGroupListRead r = readThicknessGroupList(name);
//   if (r.ok) entries = std::move(r.entries); else warn(r.why);

#include <QByteArray>
#include <QString>

#include <vector>

struct ThicknessGroupEntry {
    QString smpFile;
    QString ssmFile;
    QString groupID;   // an integer written in decimal
    friend bool operator==(const ThicknessGroupEntry&, const ThicknessGroupEntry&) = default;
};

struct ThicknessGroupListRead {
    bool ok = false;
    bool opened = false;
    std::vector<ThicknessGroupEntry> entries;
    QString why;   // when not ok: what is wrong
};

ThicknessGroupListRead parseThicknessGroupList(const QByteArray& text);
ThicknessGroupListRead readThicknessGroupList(const QString& fileName);

// The file's text; empty, with the reason, when a path holds a double quote
// (it could not be read back). An ID that is not an integer is written as 0.
QByteArray thicknessGroupListText(const std::vector<ThicknessGroupEntry>& entries, QString& why);
// Replaces the file only when all was written; false with the reason.
bool writeThicknessGroupList(const QString& fileName, const std::vector<ThicknessGroupEntry>& entries, QString& why);
