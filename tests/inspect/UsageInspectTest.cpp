// Wrong use of the command line, the help that documents every command, and an answer that
// cannot be written.
#include "InspectProcess.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

// Each case is a wrong command line: no arguments, an unknown command, an option without its
// value, given twice or unknown, a stray operand, or too few or too many operands. The tool must
// exit with 2, write nothing to standard output and name the mistake on standard error.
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
        // The joined arguments label any failure, so one failing case among the thirteen can be
        // told apart.
        SCOPED_TRACE(Case.Arguments.join(' ').toStdString());
        const TInspectRun Run = RunInspect(Case.Arguments);
        EXPECT_EQ(Run.ExitCode, 2);
        EXPECT_EQ(Run.Out, "");
        // The message only has to be contained in standard error, not equal to it; on a miss the
        // whole of standard error is printed.
        EXPECT_NE(Run.Err.find(Case.Message), std::string::npos) << Run.Err;
    }
}

TEST(InspectUsage, HelpDocumentsEveryCommand) {
    // The help is checked both alone and after a command. Each time it must exit with 0 and leave
    // standard error empty.
    for (const QStringList& Arguments : {QStringList{"--help"}, QStringList{"queue", "--help"}}) {
        const TInspectRun Run = RunInspect(Arguments);
        EXPECT_EQ(Run.ExitCode, 0);
        EXPECT_EQ(Run.Err, "");
        // Every command's usage start must appear in standard output, as must the names
        // RegistryCSDVersion and TDSPORT.
        for (const char* Command :
             {"settings --dir", "read-setting --file", "write-setting --file", "queries --dir",
              "queue FILE", "first-run --facts", "check --dir", "RegistryCSDVersion", "TDSPORT"})
            EXPECT_NE(Run.Out.find(Command), std::string::npos) << Command;
    }
}

// A full disk under the answer: the tool says so and fails, whether the answer fits its buffer
// or takes many writes (two hundred records).
TEST(InspectUsage, AnAnswerThatCannotBeWrittenFails) {
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Queue = Dir.filePath(QStringLiteral("2005-3-7.tmp"));
    // The queue file holds 200 * 512 = 102400 zero bytes. The temporary stream flushes and closes
    // at the end of this statement, before the tool opens the file.
    std::ofstream(Queue.toStdString(), std::ios::binary) << std::string(200 * 512, '\0');
    for (const QStringList& Arguments : {QStringList{"--help"}, QStringList{"queue", Queue}}) {
        SCOPED_TRACE(Arguments.join(' ').toStdString());
        QProcess Process;
        // Every write to /dev/full fails with ENOSPC, so the message checked below comes from the
        // tool's own write error.
        Process.setStandardOutputFile(QStringLiteral("/dev/full"));
        Process.start(QStringLiteral(ZZ_INSPECT_EXE), Arguments);
        ASSERT_TRUE(Process.waitForFinished(-1));
        // A write failure exits with 1, apart from the 2 of wrong use.
        EXPECT_EQ(Process.exitCode(), 1);
        EXPECT_TRUE(Process.readAllStandardError().contains(
            "cannot write the answer: No space left on device"));
    }
}
