/*
 * Turns the stored display mode and last-shown date into a launch decision, then overwrites that
 * date; a separate parser reads the update number that the on-update mode needs once a page title
 * is known.
 */
#include "app/known_issues.h"

#include "app/stored_preferences.h"

namespace {

bool sameIsoWeek(const QDate& a, const QDate& b)
{
    // Without a valid stored date the weekly mode counts today as a new week and displays.
    if (!a.isValid() || !b.isValid())
        return false;
    int yearA = 0;
    int yearB = 0;
    const int weekA = a.weekNumber(&yearA);
    const int weekB = b.weekNumber(&yearB);
    return weekA == weekB && yearA == yearB;
}

}  // namespace

KnownIssuesLaunch decideKnownIssuesOnLaunch(StoredPreferences& prefs, const QDate& today)
{
    KnownIssuesLaunch launch;
    switch (prefs.showKnownIssuesFlag) {
    case kKnownIssuesNever: launch.display = false; break;
    case kKnownIssuesDaily: launch.display = prefs.knownIssuesLastShownDate != today; break;
    case kKnownIssuesWeekly: launch.display = !sameIsoWeek(prefs.knownIssuesLastShownDate, today); break;
    default: launch.display = true; break;
    }
    // Only after the switch, which still needs the previous date.
    prefs.knownIssuesLastShownDate = today;
    prefs.knownIssuesLastShownAtDay = today.day();
    prefs.knownIssuesLastShownInWeek = today.weekNumber();
    launch.checkUpdateNumber = launch.display && prefs.showKnownIssuesFlag == kKnownIssuesOnUpdate;
    return launch;
}

int knownIssuesUpdateNumber(const QString& title)
{
    const qsizetype open = title.lastIndexOf(QLatin1Char('('));
    if (open < 0)
        return 0;
    const QString tail = title.mid(open);
    if (tail.size() < 2)
        return 0;
    bool ok = false;
    // "News (12)" gives the tail "(12)" and so 12; text after the bracket makes it 0.
    const int number = tail.mid(1, tail.size() - 2).toInt(&ok, 10);
    return ok ? number : 0;
}
