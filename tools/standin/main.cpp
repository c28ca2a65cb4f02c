/*
 * Checks the port argument, lets each registered area attach itself to one server and one shared
 * service, then listens and enters the event loop. A bad argument exits with 2, a failed listen
 * with 1.
 */
#include "AreaRegistry.h"
#include "StandinService.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QHttpServer>
#include <QTextStream>

// kivo-standin PORT: the local stand-in for the service, on 127.0.0.1 only, with sample data in
// memory. Prints the sample sign-ins, then serves until stopped.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    bool ok = false;
    // With any other argument count ok stays false, so this fallback 0 is rejected, while a typed
    // 0 passes and lets the system pick a free port.
    const int port = args.size() == 2 ? args[1].toInt(&ok) : 0;
    if (!ok || port < 0 || port > 65535) {
        err << "uso: kivo-standin PUERTO\n";
        return 2;
    }

    kivo::standin::StandinService service;
    QHttpServer server;
    for (const auto &area : kivo::standin::registeredAreas())
        area.install(server, service);
    // Holds the port really bound, so an argument of 0 still prints a usable address below.
    const quint16 bound = server.listen(QHostAddress::LocalHost, quint16(port));
    if (bound == 0) {
        err << "kivo-standin: no se pudo escuchar en 127.0.0.1:" << port << "\n";
        return 1;
    }

    out << "kivo-standin en http://127.0.0.1:" << bound << "\n";
    out << "Cuentas de prueba (correo o usuario / contraseña):\n";
    for (const auto &a : service.accounts()) {
        if (a.password.isEmpty())
            continue;
        out << "  " << a.email.leftJustified(20) << " " << a.password.leftJustified(17) << " " << a.note
            << "\n";
    }
    // exec() blocks, so without this flush a piped reader might not see the port until exit.
    out.flush();
    return app.exec();
}
