#include "cli/Command.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("keldar"));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return keldar::cli::runCommandLine(args, std::cout, std::cerr);
}
