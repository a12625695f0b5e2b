// Waiting in window tests: the event loop runs until a condition holds. Never QTest::qWait,
// which sleeps between its rounds and starves the popup's 3 ms timer.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

// Runs the event loop until Condition holds, at most 10 s; returns whether it held.
template <typename TCondition> bool RunUntil(TCondition Condition) {
    QEventLoop Loop;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
        if (Condition())
            Loop.quit();
    });
    QTimer::singleShot(10000, &Loop, &QEventLoop::quit);
    Poll.start(1);
    Loop.exec();
    return Condition();
}
