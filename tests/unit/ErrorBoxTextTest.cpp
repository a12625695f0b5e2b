/*
 * Table checks of two error-box text helpers. WithFullStop adds a full stop to a message unless it
 * is empty or, in these cases, ends in a full stop, exclamation mark, closing parenthesis or
 * blank. ApplicationTitle keeps a path's file name up to its first full stop, with its first
 * character as given and the rest lowered.
 */
#include "shell/ErrorBoxText.h"

#include <gtest/gtest.h>

using namespace zz;

TEST(ErrorBoxText, AFullStopFollowsALastCharacterThatComesAfterIt) {
    const struct {
        const char* Message;
        const char* Shown;
    } Cases[] = {
        {"Unable to write to /x/settings.ini", "Unable to write to /x/settings.ini."},
        {"Error 42", "Error 42."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"(see the log)", "(see the log)"},
        {"Path /tmp/", "Path /tmp/."},
        {"Ends in a blank ", "Ends in a blank "},
        {"", ""},
        {"Größe", "Größe."},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(WithFullStop(Case.Message), Case.Shown) << Case.Message;
}

TEST(ErrorBoxText, TheTitleIsTheFileNameUpToItsFirstFullStopWithTheRestInLowerCase) {
    const struct {
        const char* Path;
        const char* Title;
    } Cases[] = {
        {"/opt/zz/zozuzizu", "zozuzizu"},
        {"/opt/zz/ZOZUZIZU", "Zozuzizu"},
        {"/opt/zz.d/Zozu.Zizu.bin", "Zozu"},
        {"notifier", "notifier"},
        {"/opt/zz/.hidden", ""},
    };
    // The full stop in the folder zz.d plays no part, and a file name that starts with a full stop
    // gives an empty title.
    for (const auto& Case : Cases)
        EXPECT_EQ(ApplicationTitle(Case.Path), Case.Title) << Case.Path;
}
