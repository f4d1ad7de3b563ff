#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace keldar::test {

/// Calls `handle` with the first modal message box that opens (polling the event loop every
/// 10 ms), for tests that drive a real message box. The handler must close the box.
inline void onNextMessageBox(std::function<void(QMessageBox &)> handle)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handle]() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        handle(*box);
    });
    timer->start();
}

/// Calls `handle` with the first modal window of type T that opens (polling every 10 ms), for
/// tests that fill in a dialog. The handler must close it.
template <typename T> void onNextModal(std::function<void(T &)> handle)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handle]() {
        auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
        if (window == nullptr) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        handle(*window);
    });
    timer->start();
}

/// The child of `parent` with the given objectName and type; fails the test when missing.
template <typename T> T *child(QWidget &parent, const QString &name)
{
    T *found = parent.findChild<T *>(name);
    if (found == nullptr) {
        ADD_FAILURE() << "no child " << name.toStdString();
    }
    return found;
}

/// Saves a picture of `widget` as <name>.png into the folder named by KELDAR_APP_SCREENSHOTS,
/// when that variable is set (for looking at the windows by eye; tests never compare pixels).
inline void saveScreenshot(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("KELDAR_APP_SCREENSHOTS");
    if (!folder.isEmpty()) {
        widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

} // namespace keldar::test
