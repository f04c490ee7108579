#pragma once
// When the known-issues page opens by itself after the start, and how its
// title tells whether the page has news. No widgets: the main window applies
// the result.
//
//   const KnownIssuesLaunch launch = decideKnownIssuesOnLaunch(prefs, QDate::currentDate());
//   if (launch.display) { checkUpdateNumber = launch.checkUpdateNumber; open the page; }

#include <QDate>
#include <QString>

struct StoredPreferences;

// Display modes of "ShowKnownIssuesFlag".
inline constexpr int kKnownIssuesNever = 0;
inline constexpr int kKnownIssuesEachLaunch = 1;
inline constexpr int kKnownIssuesOnUpdate = 2;
inline constexpr int kKnownIssuesDaily = 3;
inline constexpr int kKnownIssuesWeekly = 4;

struct KnownIssuesLaunch
{
    bool display = false;
    bool checkUpdateNumber = false;  // the loaded page shows only when its update number is new
};

// Decides by the display mode and records today as the last start (the full
// date, and its day of the month and ISO week number), whatever the decision.
// "Once per day" compares whole dates and "once per week" ISO week and its
// year, so a start a month or a year later counts as a new day or week.
KnownIssuesLaunch decideKnownIssuesOnLaunch(StoredPreferences& prefs, const QDate& today);

// The update number in a page title: the text from the last "(" without its
// first and last character, read as a decimal integer; 0 when there is none.
int knownIssuesUpdateNumber(const QString& title);
