// Wrong use of the command line, and the help that documents every command.
#include "InspectProcess.h"

#include <gtest/gtest.h>

TEST(InspectUsage, WrongUseExitsWithTwoAndAMessage) {
    const struct {
        QStringList Arguments;
        const char* Message;
    } Cases[] = {
        {{}, "Commands:"},
        {{"inspect"}, "unknown command \"inspect\""},
        {{"settings"}, "missing --dir"},
        {{"settings", "--dir"}, "--dir needs a value"},
        {{"settings", "--dir", "/tmp", "--dir", "/var"}, "--dir is given twice"},
        {{"settings", "--dir", "/tmp", "--file", "x"}, "unknown option --file"},
        {{"settings", "--dir", "/tmp", "extra"}, "takes no operands"},
        {{"read-setting", "--file", "s.ini", "Sounds"}, "expects SECTION KEY"},
        {{"write-setting", "--file", "s.ini", "Sounds", "PlaySound"}, "expects SECTION KEY VALUE"},
        {{"queue"}, "expects FILE"},
        {{"queue", "a.tmp", "b.tmp"}, "expects FILE"},
        {{"first-run"}, "missing --facts"},
        {{"check"}, "missing --dir"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Arguments.join(' ').toStdString());
        const TInspectRun Run = RunInspect(Case.Arguments);
        EXPECT_EQ(Run.ExitCode, 2);
        EXPECT_EQ(Run.Out, "");
        EXPECT_NE(Run.Err.find(Case.Message), std::string::npos) << Run.Err;
    }
}

TEST(InspectUsage, HelpDocumentsEveryCommand) {
    for (const QStringList& Arguments : {QStringList{"--help"}, QStringList{"queue", "--help"}}) {
        const TInspectRun Run = RunInspect(Arguments);
        EXPECT_EQ(Run.ExitCode, 0);
        EXPECT_EQ(Run.Err, "");
        for (const char* Command :
             {"settings --dir", "read-setting --file", "write-setting --file", "queries --dir",
              "queue FILE", "first-run --facts", "check --dir", "RegistryCSDVersion", "TDSPORT"})
            EXPECT_NE(Run.Out.find(Command), std::string::npos) << Command;
    }
}
