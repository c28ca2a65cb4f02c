#pragma once

#include <QString>

#include <functional>
#include <vector>

class QHttpServer;

namespace kivo::standin {

class StandinService;

// Installs the routes of one API area on the server.
using AreaInstaller = std::function<void(QHttpServer &server, StandinService &service)>;

struct Area
{
    QString name;
    AreaInstaller install;
};

// Every area linked into the stand-in, in registration order.
std::vector<Area> &registeredAreas();

// Registers an area at static initialisation. In an area file:
//     namespace { const AreaRegistrar registrar("tasks", [](QHttpServer &s, StandinService &svc) { ... }); }
struct AreaRegistrar
{
    AreaRegistrar(const char *name, AreaInstaller install);
};

} // namespace kivo::standin
