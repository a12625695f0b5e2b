/*
 * Starts the built zozuzizu-inspect through QProcess, waits for it with no time limit, and keeps
 * its exit code, stdout and stderr. Json then parses the kept stdout.
 */
#include "InspectProcess.h"

#include <QProcess>

#include <gtest/gtest.h>

nlohmann::ordered_json TInspectRun::Json() const {
    // A missing final newline is reported as a failure, but parsing still goes ahead.
    EXPECT_TRUE(Out.ends_with('\n')) << "stdout is not newline-terminated";
    return nlohmann::ordered_json::parse(Out);
}

TInspectRun RunInspect(const QStringList& Arguments, const QString& WorkDir,
                       const QProcessEnvironment& Environment) {
    QProcess Process;
    Process.setProcessEnvironment(Environment);
    if (!WorkDir.isEmpty())
        Process.setWorkingDirectory(WorkDir);
    Process.start(QStringLiteral(ZZ_INSPECT_EXE), Arguments);
    TInspectRun Run;
    // A failed start or a crash records a test failure and returns the run with ExitCode -1 and
    // empty outputs.
    if (!Process.waitForFinished(-1) || Process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "zozuzizu-inspect did not end normally: "
                      << Process.errorString().toStdString();
        return Run;
    }
    Run.ExitCode = Process.exitCode();
    Run.Out = Process.readAllStandardOutput().toStdString();
    Run.Err = Process.readAllStandardError().toStdString();
    return Run;
}
