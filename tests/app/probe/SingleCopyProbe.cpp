// A stand-in for a copy of the windowed program, for the single-copy tests: it takes part in the
// single-copy rule under the key given as its first argument and reports on standard output.
//   first copy:  prints "first", then "activated" when another copy asks, and ends after that
//                (or after the number of milliseconds given as the second argument). It tells
//                later copies that it has the database given as the third argument open.
//   later copy:  asks the first copy which database it has open and prints "with " and that
//                database, then asks it to activate, prints "second" (or "unreachable") and ends.
#include "app/shell/SingleInstance.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fputs("usage: keldar_single_copy_probe KEY [MILLISECONDS [DATABASE]]\n", stderr);
        return 2;
    }
    keldar::app::SingleInstance instance(args.at(1));
    if (!instance.tryBecomeFirst()) {
        if (const auto running = instance.askFirstWhoItIs(); running && !running->database.isEmpty()) {
            std::printf("with %s\n", qPrintable(running->database));
        }
        const bool reached = instance.askFirstToActivate();
        std::puts(reached ? "second" : "unreachable");
        return reached ? 0 : 1;
    }
    instance.setRunningCopy(
        {args.size() > 3 ? args.at(3) : QString(), keldar::app::displayName()});
    std::puts("first");
    std::fflush(stdout);
    QObject::connect(&instance, &keldar::app::SingleInstance::activationRequested, &app, [] {
        std::puts("activated");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    const int limit = args.size() > 2 ? args.at(2).toInt() : 10000;
    QTimer::singleShot(limit, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}
