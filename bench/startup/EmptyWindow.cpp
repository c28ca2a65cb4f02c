// The baseline: the least a Qt Widgets program does to map a window.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.resize(480, 372);
    window.show();
    return app.exec();
}
