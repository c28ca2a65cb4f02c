// A 200 MB document from a loopback server: through DocumentsApi into the spool and saved through
// FileAccess (the save dialog answered at once), against a bare QNetworkAccessManager GET written to
// a QFile as it arrives. Each run also reports its resident memory: the figure before the first
// transfer and the peak after, in MB, so a run of one benchmark alone tells that program's peak.
#include "FakeFileDialogs.h"
#include "FakeHttpServer.h"

#include "core/network/ApiClient.h"
#include "core/platform/SpoolFile.h"
#include "core/platform/SystemFileAccess.h"
#include "features/documents/data/DocumentsApi.h"
#include "features/session/data/MemoryTokenStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <QCoro/QCoroNetworkReply>

#include <fstream>
#include <memory>
#include <string>

using namespace kivo;

namespace {

// 209,715,200 bytes. The same figure is the announced Content-Length, the length streamed, the
// size each saved file must have and the basis of the throughput.
constexpr qint64 documentBytes = qint64(200) * 1024 * 1024;

// VmRSS or VmHWM of this process, in MB.
double statusMb(const std::string &key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        // Matches the key only at the start of the line, colon included. stod skips the padding
        // and stops before the unit, so "VmRSS: 51200 kB" gives 50; a key that is not found gives
        // 0.
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    }
    return 0;
}

QByteArray chunk()
{
    QByteArray c(64 * 1024, '\0');
    // 36 is the length of the text with its newline, so the pattern repeats without the
    // terminating zero. A text of another length needs another number here.
    for (int i = 0; i < c.size(); ++i)
        c[i] = char("%PDF-1.7 Informe de ventas de marzo\n"[i % 36]);
    return c;
}

// The server streams on its own thread, as the real service is another process.
class ServerThread : public QThread
{
public:
    // The members are initialised before this body runs, so the semaphore exists when run() starts
    // on the new thread.
    ServerThread() { start(); }
    ~ServerThread() override
    {
        // Ends exec() and joins the thread before the members that run() uses are destroyed.
        quit();
        wait();
    }
    quint16 port()
    {
        // Blocks until run() has stored the port, then gives the permit back so that a later call
        // does not block.
        m_ready.acquire();
        m_ready.release();
        return m_port;
    }

protected:
    void run() override
    {
        // Made inside run() so that it belongs to this thread and is served by the event loop of
        // exec() below.
        test::FakeHttpServer server;
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: "
            + QByteArray::number(documentBytes) + "\r\nConnection: close\r\n\r\n";
        server.on("GET", "/documents/doc-1/download", [head](const test::RecordedRequest &) {
            return test::FakeResponse::streamed(head, chunk(), documentBytes);
        });
        // Stored before the release: the semaphore is what makes the value visible to the thread
        // waiting in port().
        m_port = server.port();
        m_ready.release();
        exec();
    }

private:
    quint16 m_port = 0;
    QSemaphore m_ready;
};

// The order of the members matters, as each initialiser uses earlier ones: baseUrl waits for the
// server's port, client takes http and baseUrl, and api takes client.
struct Setup
{
    ServerThread server;
    QString baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    std::shared_ptr<QNetworkAccessManager> http = std::make_shared<QNetworkAccessManager>();
    std::shared_ptr<const ApiClient> client = std::make_shared<ApiClient>(http, baseUrl);
    DocumentsApi api { client, std::make_shared<MemoryTokenStore>(QStringLiteral("tok")) };
    std::shared_ptr<test::FakeFileDialogs> dialogs = std::make_shared<test::FakeFileDialogs>();
    SystemFileAccess files { dialogs };
    QTemporaryDir folder;
    // Last, so that it is read with everything above already made and no transfer begun.
    double idleMb = statusMb("VmRSS");
};

// The benchmark functions receive only a State, so main hands them the Setup through this pointer,
// set before they run and cleared afterwards.
Setup *current = nullptr;

// url and target are taken by value, so the coroutine holds its own copies while it is suspended.
QCoro::Task<qint64> bareDownload(QNetworkAccessManager &http, QUrl url, QString target)
{
    QFile out(target);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer tok");
    QNetworkReply *reply = http.get(request);
    // Bounds what the reply holds in memory to 1 MB; the transfer then depends on the readyRead
    // handler emptying it.
    reply->setReadBufferSize(1024 * 1024);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &out] { out.write(reply->readAll()); });
    co_await reply;
    // Takes what is still buffered when the reply finishes.
    out.write(reply->readAll());
    reply->deleteLater();
    // Flushes the file, so that the size read next counts every byte.
    out.close();
    co_return QFileInfo(target).size();
}

QCoro::Task<qint64> ourDownload(Setup &s, QString target)
{
    std::shared_ptr<const SpoolFile> spool = co_await s.api.download(QStringLiteral("doc-1"));
    // The answer is queued before save() asks for it, one for each pass.
    s.dialogs->enqueue(test::FakeFileDialogs::chosen(target));
    const std::optional<QString> saved = co_await s.files.save(QStringLiteral("informe.pdf"), spool);
    // -1 stands for a save that gave no path; it can't equal documentBytes, so the caller reports
    // an error.
    co_return saved ? QFileInfo(*saved).size() : -1;
}

void report(benchmark::State &state, const Setup &s)
{
    state.counters["idle_mb"] = s.idleMb;
    // VmHWM is the highest resident size since the process started and does not fall between
    // benchmarks, so the second of two reports at least the first one's peak.
    state.counters["peak_mb"] = statusMb("VmHWM");
    state.counters["peak_over_idle_mb"] = statusMb("VmHWM") - s.idleMb;
    state.SetBytesProcessed(state.iterations() * documentBytes);
}

void BM_BareDownload(benchmark::State &state)
{
    Setup &s = *current;
    const QUrl url(s.baseUrl + "/documents/doc-1/download");
    const QString target = s.folder.filePath(QStringLiteral("bare.pdf"));
    for (auto _ : state) {
        // waitFor runs an event loop until the coroutine ends, which lets the network signals
        // arrive inside this plain function.
        if (QCoro::waitFor(bareDownload(*s.http, url, target)) != documentBytes)
            state.SkipWithError("short download");
    }
    report(state, s);
}

void BM_DocumentDownload(benchmark::State &state)
{
    Setup &s = *current;
    const QString target = s.folder.filePath(QStringLiteral("informe.pdf"));
    for (auto _ : state) {
        if (QCoro::waitFor(ourDownload(s, target)) != documentBytes)
            state.SkipWithError("short download");
    }
    report(state, s);
}

BENCHMARK(BM_BareDownload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentDownload)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Made after the application object and destroyed before it, since its network objects need a
    // running Qt application.
    Setup s;
    current = &s;
    benchmark::RunSpecifiedBenchmarks();
    current = nullptr;
    benchmark::Shutdown();
}
