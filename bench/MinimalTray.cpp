// The yardstick of the notifier's desktop figures: a Qt program that only shows a tray icon.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    QPixmap Image(16, 16);
    Image.fill(Qt::darkRed);
    QSystemTrayIcon Icon{QIcon(Image)};
    Icon.show();
    return App.exec();
}
