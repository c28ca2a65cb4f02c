// startup_store_token [TOKEN]: stores TOKEN as the client's session token in the secure store, or
// deletes the stored one when no TOKEN is given. Exits 1 when the store refuses.
#include <qt6keychain/keychain.h>

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString service = QStringLiteral("KivoBot");
    const QString key = QStringLiteral("kivo_session_token");
    QKeychain::Job *job = nullptr;
    if (argc > 1) {
        auto *write = new QKeychain::WritePasswordJob(service, &app);
        write->setTextData(QString::fromLocal8Bit(argv[1]));
        job = write;
    } else {
        job = new QKeychain::DeletePasswordJob(service, &app);
    }
    job->setInsecureFallback(false);
    job->setKey(key);
    int code = 0;
    QObject::connect(job, &QKeychain::Job::finished, &app, [&] {
        if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
            std::fprintf(stderr, "startup_store_token: %s\n", qPrintable(job->errorString()));
            code = 1;
        }
        QCoreApplication::quit();
    });
    job->start();
    app.exec();
    return code;
}
