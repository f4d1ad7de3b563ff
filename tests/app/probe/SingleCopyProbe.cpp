// A stand-in for a copy of the windowed program, for the single-copy tests: it takes part in the
// single-copy rule under the key given as its first argument and reports on standard output.
//   first copy:  prints "first", then "activated" when another copy asks, and ends after that
//                (or after the number of milliseconds given as the second argument).
//   later copy:  asks the first copy to activate, prints "second" (or "unreachable") and ends.
#include "app/shell/SingleInstance.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fputs("usage: keldar_single_copy_probe KEY [MILLISECONDS]\n", stderr);
        return 2;
    }
    keldar::app::SingleInstance instance(args.at(1));
    if (!instance.tryBecomeFirst()) {
        const bool reached = instance.askFirstToActivate();
        std::puts(reached ? "second" : "unreachable");
        return reached ? 0 : 1;
    }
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
