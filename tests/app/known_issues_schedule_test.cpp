// When the known-issues page opens by itself (a pure function over dates) and
// the update number of a page title.
#include "app/known_issues.h"
#include "app/stored_preferences.h"

#include <QDate>

#include <gtest/gtest.h>

TEST(KnownIssuesSchedule, DecidesByModeAndWholeDates)
{
    // Both results are listed because they are independent: mode 2 asks for the page and for the
    // number check, while the other displaying modes ask for the page alone.
    struct Case
    {
        const char* what;
        int mode;
        QDate last;
        QDate today;
        bool display;
        bool checkUpdate;
    };
    const QDate d(2026, 12, 17);  // a Thursday, ISO week 51
    // The rows with equal day numbers guard against comparing days alone: 17 December and 17
    // January are both day 17, yet the page is due. Weeks are whole ISO weeks from Monday: Sunday
    // the 20th still belongs to the 17th, Monday the 21st does not, and 29 December 2026 shares a
    // week with 2 January 2027.
    const Case cases[] = {
        {"never", 0, QDate(), d, false, false},
        {"each launch", 1, d, d, true, false},
        {"on update loads every start and checks the number", 2, d, d, true, true},
        {"unknown mode shows", 9, d, d, true, false},
        {"daily, same day", 3, d, d, false, false},
        {"daily, next day", 3, d, d.addDays(1), true, false},
        {"daily, same day of the next month", 3, d, d.addMonths(1), true, false},
        {"daily, same day a year later", 3, d, d.addYears(1), true, false},
        {"daily, nothing stored yet", 3, QDate(), d, true, false},
        {"weekly, same week", 4, d, QDate(2026, 12, 20), false, false},
        {"weekly, next week", 4, d, QDate(2026, 12, 21), true, false},
        {"weekly, same week number a year later", 4, d, QDate(2027, 12, 16), true, false},
        {"weekly, ISO week across the new year", 4, QDate(2026, 12, 29), QDate(2027, 1, 2), false, false},
        {"weekly, nothing stored yet", 4, QDate(), d, true, false},
    };
    for (const Case& c : cases) {
        // New preferences for each row, because the decision writes into them.
        StoredPreferences prefs;
        prefs.showKnownIssuesFlag = c.mode;
        prefs.knownIssuesLastShownDate = c.last;
        // Without a stored date the day and week fields keep their defaults, which is the state
        // before the first start.
        if (c.last.isValid()) {
            prefs.knownIssuesLastShownAtDay = c.last.day();
            prefs.knownIssuesLastShownInWeek = c.last.weekNumber();
        }
        // The call decides from the old date and then overwrites it with today, so the stored
        // values are checked only afterwards.
        const KnownIssuesLaunch launch = decideKnownIssuesOnLaunch(prefs, c.today);
        EXPECT_EQ(launch.display, c.display) << c.what;
        EXPECT_EQ(launch.checkUpdateNumber, c.checkUpdate) << c.what;
        // Today is recorded whatever was decided, also in mode 0.
        EXPECT_EQ(prefs.knownIssuesLastShownDate, c.today) << c.what;
        EXPECT_EQ(prefs.knownIssuesLastShownAtDay, c.today.day()) << c.what;
        EXPECT_EQ(prefs.knownIssuesLastShownInWeek, c.today.weekNumber()) << c.what;
    }
}

TEST(KnownIssuesSchedule, UpdateNumberComesFromTheLastParenthesis)
{
    // The number is what follows the last opening parenthesis, without the final character. "(v2)
    // (12)" leaves "12)" and then "12", while "(81" leaves 8. Text that is no number, or nothing
    // at all, gives 0.
    const struct
    {
        const char* title;
        int number;
    } cases[] = {
        {"Known issues (7)", 7},
        {"Known issues (v2) (12)", 12},
        {"Known issues", 0},
        {"Known issues (x)", 0},
        {"Known issues (", 0},
        {"(", 0},
        {"()", 0},
        {"Release (8", 0},  // the last character is dropped whatever it is
        {"Release (81", 8},
    };
    // The lone "(" is the shortest input: nothing follows it, so dropping a last character must
    // cope with empty text.
    for (const auto& c : cases)
        EXPECT_EQ(knownIssuesUpdateNumber(QString::fromLatin1(c.title)), c.number) << c.title;
}
