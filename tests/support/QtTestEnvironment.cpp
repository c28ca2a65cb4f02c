/*
 * Creates the application on the first call, offscreen unless QT_QPA_PLATFORM already names a
 * platform.
 */
#include "QtTestEnvironment.h"

#include <QApplication>

namespace kivo::test {

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // QApplication refers to argc and argv for its whole life, so they are static.
    static int argc = 1;
    static char name[] = "kivo-tests";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    new QApplication(argc, argv);
}

} // namespace kivo::test
