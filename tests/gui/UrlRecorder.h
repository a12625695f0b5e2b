// Records the web addresses the program opens, in place of the desktop's browser.
#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>

class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    TUrlRecorder() {
        QDesktopServices::setUrlHandler("https", this, "Open");
        QDesktopServices::setUrlHandler("http", this, "Open");
    }
    ~TUrlRecorder() override {
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
    }

    QStringList Opened;
    // Runs after each address is recorded.
    std::function<void()> OnOpen = [] {};

public slots:
    void Open(const QUrl& Url) {
        Opened << Url.toString();
        OnOpen();
    }
};
