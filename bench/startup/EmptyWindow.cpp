// The baseline: the least a Qt Widgets program does to map a window, after reading one entry of
// the secure store (as the client reads its stored token before its first show).
#include <qt6keychain/keychain.h>

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.resize(480, 372);
    auto *job = new QKeychain::ReadPasswordJob(QStringLiteral("KivoBot"), &app);
    job->setInsecureFallback(false);
    job->setKey(QStringLiteral("kivo_session_token"));
    QObject::connect(job, &QKeychain::Job::finished, &window, [&window] { window.show(); });
    job->start();
    return app.exec();
}
