// store_token TOKEN: stores TOKEN as the client's session token in the system's secure store, as a
// sign-in would, so that an Xvfb check can start a client with a stored session. Exits 1 when the
// store refuses.
#include "features/session/data/SecureTokenStore.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {
QCoro::Task<> store(QString token)
{
    int code = 0;
    kivo::SecureTokenStore tokens(
        std::make_shared<kivo::KeychainSecureStore>(kivo::SecureTokenStore::serviceName));
    try {
        co_await tokens.write(token);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "store_token: %s\n", e.what());
        code = 1;
    }
    QCoreApplication::exit(code);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_token TOKEN\n");
        return 2;
    }
    const QString token = QString::fromLocal8Bit(argv[1]);
    QTimer::singleShot(0, &app, [token] { (void)store(token); });
    return app.exec();
}
