#pragma once

#include <QString>

// Versions are three integers (major, minor, patch); the build number is separate.
struct UpdateVersion
{
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// Splits "1.10.4" at its dots; a part that is no base-10 integer counts as 0.
// False (and 0.0.0) when the text holds no ".".
bool getVersionInfoFromString(QString text, int& major, int& minor, int& patch);
UpdateVersion versionFromString(const QString& text);
QString versionText(const UpdateVersion& version);

bool checkVersionGreaterVersion(int a, int b, int c, int d, int e, int f);
bool checkVersionEqualVersion(int a, int b, int c, int d, int e, int f);
bool versionGreater(const UpdateVersion& a, const UpdateVersion& b);
bool versionEqual(const UpdateVersion& a, const UpdateVersion& b);

// Removes the target and copies the source over it; false when the copy fails.
bool copyFile(QString source, QString target);

// Creates every missing folder of the relative path below base (an empty base
// is the root). False when a non-empty base does not exist or a folder cannot
// be made.
bool createFoldersIfNecessary(QString base, QString relative);
