// One GET of a 100 KB JSON answer on loopback through ApiClient, against a bare
// QNetworkAccessManager GET of the same answer from the same server, with and without decoding.
#include "core/network/ApiClient.h"

#include "FakeHttpServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSemaphore>
#include <QThread>

#include <QCoro/QCoroNetworkReply>

#include <memory>

using namespace kivo;

namespace {

// Adds rows until the encoded list reaches 100 × 1024 = 102,400 bytes. Encoding the whole list
// again before each row is slow, but it happens while Setup is made, outside the timed loops.
QByteArray answer()
{
    Json list = Json::array();
    const char *names[] = { "Lucía Fernández", "Mateo García", "Sofía Martín", "Hugo López" };
    for (int i = 0; encodeJson(list).size() < 100 * 1024; ++i) {
        list.push_back({
            { "id", 10000 + i },
            { "title", "Revisar la propuesta de presupuesto nº " + std::to_string(i) },
            { "status", i % 3 == 0 ? "pending" : "done" },
            { "urgent", i % 7 == 0 },
            { "amount", 1234.5 + i },
            { "due_at", "2026-03-10T17:00:00.000Z" },
            { "assignee", names[i % 4] },
        });
    }
    return encodeJson(list);
}

// The server answers on its own thread, as the real service would be another process.
class ServerThread : public QThread
{
public:
    // Started in the constructor's body, once the members are ready, because run() uses m_body and
    // m_ready straight away.
    explicit ServerThread(QByteArray body) : m_body(std::move(body)) { start(); }
    ~ServerThread() override
    {
        // A QThread must not be destroyed while it runs: this ends exec(), then waits for run() to
        // return.
        quit();
        wait();
    }
    quint16 port()
    {
        // Blocks until run() has stored the port. The permit is given back at once, so a second
        // call does not wait for ever.
        m_ready.acquire();
        m_ready.release();
        return m_port;
    }

protected:
    void run() override
    {
        // Made inside run(), so that its Qt objects belong to this thread and get their events
        // from exec().
        test::FakeHttpServer server;
        server.on("GET", "/tasks", test::FakeResponse::json(200, m_body));
        m_port = server.port();
        m_ready.release();
        exec();
    }

private:
    QByteArray m_body;
    quint16 m_port = 0;
    QSemaphore m_ready;
};

// The order of the members matters: the server takes the body, baseUrl waits in port() until the
// server is up, and the client takes http and baseUrl. They are destroyed in reverse, so the
// client goes before the server stops.
struct Setup
{
    QByteArray body = answer();
    ServerThread server { body };
    QString baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    std::shared_ptr<QNetworkAccessManager> http = std::make_shared<QNetworkAccessManager>();
    ApiClient client { http, baseUrl };
};

// Benchmark functions receive just a State, so they reach the shared Setup through this pointer,
// which is set only while main() runs them.
Setup *current = nullptr;

Setup &setup()
{
    return *current;
}

// The url is taken by value, so the coroutine keeps its own copy; the manager is a reference and
// must outlive the task.
QCoro::Task<QByteArray> bareGet(QNetworkAccessManager &http, QUrl url)
{
    QNetworkReply *reply = http.get(QNetworkRequest(url));
    co_await reply;
    const QByteArray bytes = reply->readAll();
    reply->deleteLater();
    co_return bytes;
}

void BM_BareGet(benchmark::State &state)
{
    Setup &s = setup();
    const QUrl url(s.baseUrl + "/tasks");
    for (auto _ : state) {
        QByteArray bytes = QCoro::waitFor(bareGet(*s.http, url));
        // A failed or cut-off request could pass for a fast one, so the size is compared with what
        // was served.
        if (bytes.size() != s.body.size())
            state.SkipWithError("short answer");
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * s.body.size());
}

void BM_BareGetAndParse(benchmark::State &state)
{
    Setup &s = setup();
    const QUrl url(s.baseUrl + "/tasks");
    for (auto _ : state) {
        // Transfer and parse without the client: the figure to hold BM_ApiClientGet against.
        Json value = parseJson(QCoro::waitFor(bareGet(*s.http, url)));
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * s.body.size());
}

void BM_ApiClientGet(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        ApiClient::Result value
            = QCoro::waitFor(s.client.get(QStringLiteral("/tasks"), QStringLiteral("tok")));
        if (!value || !value->is_array())
            state.SkipWithError("no list");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * s.body.size());
}

BENCHMARK(BM_BareGet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareGetAndParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApiClientGet)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Made after app, as Qt's networking needs the application object, and so destroyed before it.
    Setup s;
    current = &s;
    benchmark::RunSpecifiedBenchmarks();
    current = nullptr;
    benchmark::Shutdown();
    return 0;
}
