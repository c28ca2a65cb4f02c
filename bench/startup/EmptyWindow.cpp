// The baseline: the least a Qt Widgets program does to map a window, after reading one entry of
// the secure store (as the client reads its stored token before its first show). An argument WxH
// gives it the size of the window it is compared with (480 x 372, the sign-in island's, without).
#include <qt6keychain/keychain.h>

#include <QApplication>
#include <QSize>
#include <QStringList>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    QSize size(480, 372);
    if (argc > 1) {
        const QStringList wh = QString::fromLocal8Bit(argv[1]).split(QLatin1Char('x'));
        if (wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0)
            size = QSize(wh[0].toInt(), wh[1].toInt());
    }
    window.resize(size);
    auto *job = new QKeychain::ReadPasswordJob(QStringLiteral("KivoBot"), &app);
    job->setInsecureFallback(false);
    job->setKey(QStringLiteral("kivo_session_token"));
    QObject::connect(job, &QKeychain::Job::finished, &window, [&window] { window.show(); });
    job->start();
    return app.exec();
}
