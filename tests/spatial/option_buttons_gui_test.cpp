// The shared check of one button in a group: radio buttons that exclude their
// siblings by themselves, in one box or spread over two, and check boxes.
// Only the chosen button stays checked, and none when there is no choice.
#include "spatial/dialogs/option_buttons.h"

#include <QCheckBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

TEST(OptionButtons, CheckOnlyInGroupLeavesJustTheChosenButton)
{
    struct Case {
        const char* what;
        bool twoBoxes;     // buttons 0 and 1 in one box, 2 in another
        bool checkBoxes;   // check boxes instead of radio buttons
        int checkedBefore; // -1: none
        int on;            // -1: no choice
    };
    const Case cases[] = {
        {"one box, another checked", false, false, 0, 2},
        {"one box, the same again", false, false, 1, 1},
        {"one box, no choice clears", false, false, 1, -1},
        {"two boxes, checked in the other box", true, false, 2, 0},
        {"two boxes, checked in the same box", true, false, 0, 1},
        {"two boxes, no choice clears", true, false, 2, -1},
        {"check boxes", false, true, 0, 2},
        {"check boxes, none before", false, true, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget first, second;
        std::vector<QAbstractButton*> b;
        for (int i = 0; i < 3; ++i) {
            QWidget* parent = c.twoBoxes && i == 2 ? &second : &first;
            if (c.checkBoxes)
                b.push_back(new QCheckBox(parent));
            else
                b.push_back(new QRadioButton(parent));
        }
        if (c.checkedBefore >= 0)
            b[size_t(c.checkedBefore)]->setChecked(true);
        if (!c.checkBoxes)
            for (QAbstractButton* button : b)
                ASSERT_TRUE(button->autoExclusive());

        checkOnlyInGroup({b[0], b[1], b[2]}, c.on >= 0 ? b[size_t(c.on)] : nullptr);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(b[size_t(i)]->isChecked(), i == c.on) << "button " << i;
        // The buttons exclude their siblings afterwards as before.
        if (!c.checkBoxes)
            for (QAbstractButton* button : b)
                EXPECT_TRUE(button->autoExclusive());
    }
}
