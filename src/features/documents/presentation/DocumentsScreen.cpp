/*
 * Shows the user's documents and runs upload, download and removal. The list provider drives
 * follow(), which picks one of the stacked pages: loading, failure, empty or list. The actions
 * pass through guard(), which lets one run at a time, disables the buttons meanwhile and turns
 * exceptions into a message. Upload and removal never touch the list themselves: they invalidate
 * the provider, and the new state comes back through follow(). The work runs in free coroutines
 * that can outlive the screen, so they hold a QPointer or no screen at all.
 */
#include "features/documents/presentation/DocumentsScreen.h"

#include "core/async/Launch.h"
#include "core/kit/BusySubmit.h"
#include "core/network/ApiFailure.h"
#include "core/platform/FileAccess.h"
#include "core/platform/PlatformFailure.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/SnackBarHost.h"
#include "features/companion/presentation/MascotEmptyState.h"
#include "features/companion/presentation/ScreenLoading.h"
#include "features/documents/application/SaveDocument.h"
#include "features/documents/data/DocumentsApi.h"
#include "features/documents/presentation/DocumentListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

const QString DocumentsScreen::deviceFailureText = QStringLiteral("Este dispositivo no pudo completar la operación.");
const QString DocumentsScreen::uploadedText
    = QStringLiteral("Archivo subido. Pídele a KIVO que lo resuma o analice.");
const QString DocumentsScreen::loadFailureText = QStringLiteral("No se pudieron cargar los documentos.");

DocumentsScreen::DocumentsScreen(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_link(container)
{
    setObjectName(QStringLiteral("documentsScreen"));
    const AppPalette colors = AppPalette::of(this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 20, 24, 0);
    m_column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Documentos"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(textStyle(TextStyle::titleLarge, 700));
    header->addWidget(title, 1);
    m_upload = new AddActionButton(QStringLiteral("Subir archivo"), QStringLiteral("upload"), this);
    m_upload->setObjectName(QStringLiteral("uploadButton"));
    connect(m_upload, &QAbstractButton::clicked, this, &DocumentsScreen::upload);
    header->addWidget(m_upload);
    m_column->addLayout(header);
    m_column->addSpacing(6);
    auto *hint = new QLabel(QStringLiteral("Pide a KIVO que cree un Word, PDF o Excel, o sube un archivo para que lo "
                                           "resuma. Solo tú ves tus documentos."),
        this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setFont(textStyle(TextStyle::bodySmall));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(colors.mutedText.name()));
    m_column->addWidget(hint);
    m_column->addSpacing(16);

    m_stack = new QStackedWidget(this);
    m_loading = new ScreenLoading(m_stack);
    m_failureBox = new QWidget(m_stack);
    auto *failureColumn = new QVBoxLayout(m_failureBox);
    failureColumn->setContentsMargins(0, 8, 0, 0);
    m_failure = new PlainLabel(PlainLabel::Lines::wrap, m_failureBox);
    m_failure->setObjectName(QStringLiteral("loadFailure"));
    failureColumn->addWidget(m_failure);
    failureColumn->addStretch();
    m_empty = new MascotEmptyState(MascotExpression::document, QStringLiteral("Aún no tienes documentos."), m_stack);
    m_list = new DocumentListView(m_stack);
    connect(m_list, &DocumentListView::downloadRequested, this, &DocumentsScreen::download);
    connect(m_list, &DocumentListView::removeRequested, this, &DocumentsScreen::remove);
    // The first page added becomes the current one, so the stack starts out on the loading page.
    for (QWidget *w : { static_cast<QWidget *>(m_loading), m_failureBox, static_cast<QWidget *>(m_empty),
             static_cast<QWidget *>(m_list) })
        m_stack->addWidget(w);
    m_column->addWidget(m_stack, 1);

    // Comes last because follow() uses the stack, the list and the failure label, which must exist
    // by then. The read after it sets the first page from the state as it stands, without waiting
    // for a change.
    m_link.watch(documentsProvider, [this](const AsyncValue<std::vector<DocumentItem>> &s) { follow(s); });
    follow(m_link.read(documentsProvider));
}

// Derived from the stack's current page, so there is no second record of the state to keep in
// step.
DocumentsScreen::Body DocumentsScreen::body() const
{
    QWidget *shown = m_stack->currentWidget();
    if (shown == m_list)
        return Body::list;
    if (shown == m_empty)
        return Body::empty;
    if (shown == m_failureBox)
        return Body::failed;
    return Body::loading;
}

void DocumentsScreen::follow(const AsyncValue<std::vector<DocumentItem>> &state)
{
    // The value is tested first: a state that carries a value as well as an error goes on showing
    // the documents. The failure page is for an error with nothing to show.
    if (state.hasValue()) {
        // Done for an empty list too, so that the hidden view keeps no rows of removed documents.
        m_list->documents()->setItems(state.value());
        m_stack->setCurrentWidget(state.value().empty() ? static_cast<QWidget *>(m_empty) : m_list);
    } else if (state.hasError()) {
        m_failure->setText(failureMessage(state.error(), loadFailureText));
        m_stack->setCurrentWidget(m_failureBox);
    } else {
        m_stack->setCurrentWidget(m_loading);
    }
}

void DocumentsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int side = width() < 600 ? 16 : 24;
    m_column->setContentsMargins(side, 20, side, 0);
}

// m_busy and the disabled buttons change together here. The flag is what refuses an action,
// whatever way it was called; the buttons merely show it.
void DocumentsScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_upload->setEnabled(!busy);
    m_list->setActionsEnabled(!busy);
}

void DocumentsScreen::say(const QString &text)
{
    SnackBarHost::of(this)->show(text);
}

// Runs one action from start to end of the busy state. A cancelled dialog is a normal return: no
// message is set and the screen just becomes usable again.
void DocumentsScreen::guard(std::function<QCoro::Task<>()> action)
{
    if (m_busy)
        return;
    // Set before the launch, so a second click is refused even while the first action has yet to
    // reach its first await.
    setBusy(true);
    QPointer<DocumentsScreen> self(this);
    launch([self, action = std::move(action)]() -> QCoro::Task<> {
        std::optional<QString> message;
        try {
            co_await action();
        } catch (const ApiFailure &f) {
            message = f.message();
        } catch (const PlatformFailure &) {
            message = deviceFailureText;
        } catch (...) {
            // An answer of the wrong shape or any other fault: the busy state still ends.
            message = BusySubmit::fallbackText;
        }
        // The screen may have been destroyed during the await. The QPointer is null then, and
        // neither a message nor the busy state has anywhere to go.
        if (!self)
            co_return;
        if (message)
            self->say(*message);
        // Reached after success, cancellation and failure alike, since the handlers above let no
        // exception past; otherwise the buttons would stay disabled.
        self->setBusy(false);
    });
}

namespace {

// Everything arrives by value, so the coroutine owns its copies while suspended. container is the
// exception: a raw pointer used after the awaits even when the screen is gone, so it has to
// outlive the upload.
QCoro::Task<> runUpload(QPointer<DocumentsScreen> screen, ProviderContainer *container,
    std::shared_ptr<FileAccess> files, std::shared_ptr<DocumentsApi> api)
{
    const std::optional<PickedFile> picked = co_await files->pick();
    if (!picked)
        co_return;
    // An answer that is not a document still means the file reached the service.
    co_await api->upload(picked->name, picked->bytes);
    // A failed upload throws before this point, so neither the reload nor the success message
    // happens. The reload does not depend on the screen still being there.
    container->invalidate(documentsProvider);
    if (screen)
        SnackBarHost::of(screen)->show(DocumentsScreen::uploadedText);
}

QCoro::Task<> runDownload(QPointer<DocumentsScreen> screen, std::shared_ptr<FileAccess> files,
    std::shared_ptr<DocumentsApi> api, DocumentItem item)
{
    const std::optional<QString> path = co_await saveDocument(api, files, item);
    // No path means the user cancelled the dialog, which is not worth a message.
    if (path && screen)
        SnackBarHost::of(screen)->show(QStringLiteral("Guardado en ") + *path);
}

// Needs no screen: success is announced by the reloaded list alone, and a failure leaves through
// guard().
QCoro::Task<> runRemove(ProviderContainer *container, std::shared_ptr<DocumentsApi> api, QString id)
{
    co_await api->del(id);
    container->invalidate(documentsProvider);
}

} // namespace

void DocumentsScreen::upload()
{
    // guard() checks this again; returning here avoids reading the providers for an action that
    // would be refused.
    if (m_busy)
        return;
    QPointer<DocumentsScreen> self(this);
    ProviderContainer *container = &m_link.container();
    auto files = m_link.read(fileAccessProvider);
    auto api = m_link.read(documentsApiProvider);
    guard([self, container, files, api] { return runUpload(self, container, files, api); });
}

void DocumentsScreen::download(int row)
{
    // The row comes from a signal or a caller, and item() does not check its range.
    if (m_busy || row < 0 || row >= m_list->documents()->rowCount())
        return;
    QPointer<DocumentsScreen> self(this);
    auto files = m_link.read(fileAccessProvider);
    auto api = m_link.read(documentsApiProvider);
    // A copy, not a reference: a reload during the download resets the model and would destroy the
    // item referred to.
    const DocumentItem item = m_list->documents()->item(row);
    guard([self, files, api, item] { return runDownload(self, files, api, item); });
}

void DocumentsScreen::remove(int row)
{
    if (m_busy || row < 0 || row >= m_list->documents()->rowCount())
        return;
    ProviderContainer *container = &m_link.container();
    auto api = m_link.read(documentsApiProvider);
    // The id is taken now because a row number may mean another document once the list has been
    // reloaded.
    const QString id = m_list->documents()->item(row).id;
    guard([container, api, id] { return runRemove(container, api, id); });
}

} // namespace kivo
