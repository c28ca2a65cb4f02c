/*
 * Captures the documents screen in five states and two window sizes. A table entry's factory
 * decides what the document query does (return rows, return none, hang or throw), and its busy
 * flag decides whether file dialogs are replaced by ones that hang. Scene turns the entry into
 * provider overrides, builds the container from them, and lays out a screen on that container in a
 * gallery window. Time is then advanced before the capture.
 */
#include "Gallery.h"

#include "core/network/ApiClient.h"
#include "core/network/ApiClientProvider.h"
#include "core/network/ApiFailure.h"
#include "core/platform/FileAccess.h"
#include "core/state/ProviderContainer.h"
#include "features/documents/data/DocumentsApi.h"
#include "features/documents/presentation/DocumentsScreen.h"
#include "features/session/data/MemoryTokenStore.h"
#include "features/session/data/TokenStoreProvider.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QVBoxLayout>

#include <coroutine>

using namespace kivo;
using namespace std::chrono_literals;

namespace {

// An await that never resumes: a load or a dialog that stays up for the picture.
struct Never
{
    // False makes the coroutine suspend, and await_suspend drops the handle it is given, so
    // nothing is left to resume it.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept { }
    void await_resume() const noexcept { }
};

// A file dialog that stays open: the screen stays busy.
class OpenDialogs final : public FileAccess
{
public:
    QCoro::Task<std::optional<PickedFile>> pick() override
    {
        co_await Never {};
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<PickedFile>> pickImage() override { return pick(); }
    QCoro::Task<std::optional<QString>> save(QString, QByteArray) override
    {
        co_await Never {};
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> save(QString, std::shared_ptr<const SpoolFile>) override
    {
        co_await Never {};
        co_return std::nullopt;
    }
};

std::vector<DocumentItem> samples()
{
    return {
        { QStringLiteral("1"), QStringLiteral("Informe de ventas de marzo"), QStringLiteral("informe.pdf"),
            QStringLiteral("pdf"), true, 184320 },
        { QStringLiteral("2"), QStringLiteral("Inventario"), QStringLiteral("inventario.xlsx"), QStringLiteral("xlsx"),
            false, 23552 },
        { QStringLiteral("3"), QStringLiteral("Proveedores"), QStringLiteral("proveedores.csv"), QStringLiteral("csv"),
            false, 1536 },
        { QStringLiteral("4"), QStringLiteral("Notas de la reunión con el equipo de ventas y los proveedores de harina"),
            QStringLiteral("notas.md"), QStringLiteral("md"), false, 812 },
        { QStringLiteral("5"), QStringLiteral("Propuesta comercial"), QStringLiteral("propuesta.docx"),
            QStringLiteral("docx"), true, 3250586 },
    };
}

struct Scene
{
    explicit Scene(QueryProvider<std::vector<DocumentItem>>::Factory list, bool busyFiles = false)
    {
        auto api = std::make_shared<ApiClient>(
            std::make_shared<QNetworkAccessManager>(), QStringLiteral("http://127.0.0.1:9"));
        std::vector<Override> overrides {
            overrideWithValue(apiClientProvider, api),
            overrideWithValue(tokenStoreProvider,
                std::shared_ptr<TokenStore>(std::make_shared<MemoryTokenStore>(QStringLiteral("tok")))),
            overrideWith(documentsProvider, std::move(list)),
        };
        // Without busyFiles the file provider keeps its own definition; with it, a picked or saved
        // file never arrives.
        if (busyFiles)
            overrides.push_back(overrideWithValue(fileAccessProvider, std::shared_ptr<FileAccess>(std::make_shared<OpenDialogs>())));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    // Returns the screen so that the page can drive it, and the window through the reference
    // because the capture takes the window. The layout makes the window the screen's parent.
    DocumentsScreen *show(gallery::Context &g, QWidget *&window, QSize size)
    {
        window = g.window(size);
        container->attachTo(window);
        auto *screen = new DocumentsScreen(*container);
        auto *l = new QVBoxLayout(window);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(screen);
        window->show();
        g.advance(50ms);
        return screen;
    }
    std::unique_ptr<ProviderContainer> container;
};

// A coroutine, so the list reaches the screen through the provider's load, like the hanging and
// failing states, and not as a preset value.
QCoro::Task<std::vector<DocumentItem>> value(std::vector<DocumentItem> items)
{
    co_return items;
}

} // namespace

KIVO_GALLERY_PAGE("documents_screen")
{
    for (const QSize size : { QSize(1200, 760), QSize(390, 760) }) {
        // 1200 is above 600 and gives _wide, 390 gives _narrow: the first state becomes rows_wide,
        // then rows_narrow.
        const QString suffix = size.width() > 600 ? QStringLiteral("_wide") : QStringLiteral("_narrow");
        const struct
        {
            const char *name;
            QueryProvider<std::vector<DocumentItem>>::Factory list;
            bool busy;
        } states[] = {
            { "rows", [](Ref) { return value(samples()); }, false },
            { "empty", [](Ref) { return value({}); }, false },
            { "loading",
                [](Ref) -> QCoro::Task<std::vector<DocumentItem>> {
                    co_await Never {};
                    co_return {};
                },
                false },
            { "failed",
                [](Ref) -> QCoro::Task<std::vector<DocumentItem>> {
                    // The co_return after the throw is unreachable but makes the lambda a
                    // coroutine: the failure is held in the task and surfaces when it is awaited,
                    // instead of escaping from the factory call.
                    throw ApiFailure::serverUnavailable();
                    co_return {};
                },
                false },
            { "busy", [](Ref) { return value(samples()); }, true },
        };
        for (const auto &s : states) {
            Scene scene(s.list, s.busy);
            QWidget *w = nullptr;
            DocumentsScreen *screen = scene.show(g, w, size);
            // Comes after show(), whose 50 ms give the rows time to load. The upload then waits on
            // the dialog that stays open, and the picture is taken 400 ms into that wait.
            if (s.busy)
                screen->upload();
            g.advance(400ms);
            g.capture(QString::fromLatin1(s.name) + suffix, w);
        }
    }
}
