// Runs the built zozuzizu-inspect as a separate process and collects what it printed.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <string>

struct TInspectRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;

    // stdout as the one JSON document it must be; members keep their printed order.
    nlohmann::ordered_json Json() const;
};

// Runs zozuzizu-inspect with Arguments in the folder WorkDir (the test's own if empty).
TInspectRun
RunInspect(const QStringList& Arguments, const QString& WorkDir = {},
           const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment());
