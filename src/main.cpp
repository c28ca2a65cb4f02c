#include "app/RootWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    kivo::RootWindow window;
    window.show();
    return app.exec();
}
