/*
 * Shows the companies held by platformCompaniesProvider and opens one of them as a page over the
 * list. Each provider state goes through follow(), which picks the loading, error, empty or tiles
 * view, and a retry or a creation only invalidates the provider, so new data comes back by that
 * same path. Creating runs as a free coroutine holding guarded pointers, since the screen may be
 * gone before the dialog or the request ends. Two stacks are nested: the outer one holds the list
 * page and the detail page, the inner one the views of the list.
 */
#include "features/platform/presentation/CompaniesScreen.h"

#include "core/async/Launch.h"
#include "core/network/ApiFailure.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/AddActionButton.h"
#include "features/companion/presentation/MascotEmptyState.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/companion/presentation/ScreenLoading.h"
#include "features/platform/data/CompaniesApi.h"
#include "features/platform/presentation/CompanyDetailScreen.h"
#include "features/platform/presentation/CompanyFormDialog.h"
#include "features/platform/presentation/CompanyTiles.h"
#include "features/team/presentation/TemporaryPasswordDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

const QString CompaniesScreen::loadFailureText = QStringLiteral("No se pudieron cargar las empresas.");

namespace {

// Takes both arguments by value, so the coroutine's own frame keeps the api alive until the
// request ends.
QCoro::Task<CreatedCompany> createWith(std::shared_ptr<CompaniesApi> api, CompanyDraft draft)
{
    co_return co_await api->create(std::move(draft));
}

QCoro::Task<> runCreate(QPointer<CompaniesScreen> screen, QPointer<QWidget> window, WeakContainer container,
    std::shared_ptr<CompaniesApi> api)
{
    if (!screen)
        co_return;
    // Named, not a temporary inside the co_await: the compiler would destroy that one twice.
    const CompanyFormDialog::Create create = [api](CompanyDraft draft) { return createWith(api, std::move(draft)); };
    const std::optional<CreatedCompany> created = co_await CompanyFormDialog::ask(screen, create);
    if (!created)
        co_return;
    // The list reloads before the password dialog opens, so the reload does not wait for that
    // dialog.
    container.invalidate(platformCompaniesProvider);
    // The owner's one-time password is shown once it arrived, even when the list went meanwhile.
    if (window)
        co_await TemporaryPasswordDialog::show(window, created->ownerAccess);
    // Checked again because the screen may have been destroyed during either await.
    if (screen)
        screen->open(created->company);
}

} // namespace

CompaniesScreen::CompaniesScreen(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_link(container)
{
    setObjectName(QStringLiteral("companiesScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);
    m_listPage = new QWidget(m_pages);
    m_pages->addWidget(m_listPage);

    m_column = new QVBoxLayout(m_listPage);
    m_column->setContentsMargins(24, 20, 24, 0);
    m_column->setSpacing(0);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Empresas"), m_listPage);
    title->setTextFormat(Qt::PlainText);
    title->setFont(textStyle(TextStyle::titleLarge, 700));
    header->addWidget(title, 1);
    m_create = new AddActionButton(QStringLiteral("Nueva empresa"), QStringLiteral("add"), m_listPage);
    m_create->setObjectName(QStringLiteral("createCompanyButton"));
    connect(m_create, &QAbstractButton::clicked, this, &CompaniesScreen::create);
    header->addWidget(m_create);
    m_column->addLayout(header);
    m_column->addSpacing(16);

    m_stack = new QStackedWidget(m_listPage);
    m_loading = new ScreenLoading(m_stack);
    m_errorBox = new QWidget(m_stack);
    // The layout installs itself on the box; follow() reaches it later through layout().
    new QVBoxLayout(m_errorBox);
    m_errorBox->layout()->setContentsMargins(0, 0, 0, 0);
    m_empty = new MascotEmptyState(MascotExpression::team, QStringLiteral("Aún no hay empresas. Crea la primera."), m_stack);
    m_tiles = new CompanyTiles(container, m_stack);
    connect(m_tiles, &CompanyTiles::openRequested, this, &CompaniesScreen::open);
    // The loading view goes in first because a QStackedWidget makes its first widget current:
    // body() then answers loading until follow() picks another view.
    for (QWidget *w : { static_cast<QWidget *>(m_loading), m_errorBox, static_cast<QWidget *>(m_empty),
             static_cast<QWidget *>(m_tiles) })
        m_stack->addWidget(w);
    m_column->addWidget(m_stack, 1);

    m_link.watch(platformCompaniesProvider, [this](const AsyncValue<std::vector<PlatformCompany>> &s) { follow(s); });
    // Draws the state that stands now, without waiting for the next change.
    follow(m_link.read(platformCompaniesProvider));
}

// Reads the answer off the inner stack, so it cannot disagree with what shows. An open company
// page does not change it.
CompaniesScreen::Body CompaniesScreen::body() const
{
    QWidget *shown = m_stack->currentWidget();
    if (shown == m_tiles)
        return Body::list;
    if (shown == m_empty)
        return Body::empty;
    if (shown == m_errorBox)
        return Body::failed;
    return Body::loading;
}

void CompaniesScreen::follow(const AsyncValue<std::vector<PlatformCompany>> &state)
{
    // A value is looked at before an error: a state carrying both still shows the companies.
    if (state.hasValue()) {
        // A reload that only raised the loading flag keeps the tiles (and where the list stands).
        if (!(state.isLoading() && body() != Body::loading))
            m_tiles->setCompanies(state.value());
        // One cast is enough: the two view types share no pointer type of their own, and the other
        // side converts to QWidget.
        m_stack->setCurrentWidget(state.value().empty() ? static_cast<QWidget *>(m_empty) : m_tiles);
    } else if (state.hasError()) {
        // A retry reloads with the failure kept: the view stays (its button may be the caller).
        if (m_error && state.isLoading()) {
            m_stack->setCurrentWidget(m_errorBox);
            return;
        }
        if (m_error) {
            // Hidden at once so that the old view does not show beside the new one, but deleted
            // later because its retry button may still be inside its click handler.
            m_error->hide();
            m_error->deleteLater();
        }
        WeakContainer container = m_link.container().weak();
        m_error = new ScreenError(failureMessage(state.error(), loadFailureText),
            [container] { container.invalidate(platformCompaniesProvider); });
        // The view was made without a parent; adding it to the layout gives it to the error box.
        m_errorBox->layout()->addWidget(m_error);
        m_stack->setCurrentWidget(m_errorBox);
    } else {
        m_stack->setCurrentWidget(m_loading);
    }
}

void CompaniesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A width of 599 gets side margins of 16, a width of 600 gets 24.
    const int side = width() < 600 ? 16 : 24;
    m_column->setContentsMargins(side, 20, side, 0);
}

void CompaniesScreen::create()
{
    QPointer<CompaniesScreen> self(this);
    QPointer<QWidget> window(this->window());
    WeakContainer container = m_link.container().weak();
    auto api = m_link.read(companiesApiProvider);
    launch([self, window, container, api] { return runCreate(self, window, container, api); });
}

void CompaniesScreen::open(const PlatformCompany &company)
{
    // Leaves at most one company page in the stack, also when a finished creation opens its
    // company while another one is showing.
    closeDetail();
    m_detail = new CompanyDetailScreen(m_link.container(), company, m_pages);
    connect(m_detail, &CompanyDetailScreen::backRequested, this, &CompaniesScreen::closeDetail);
    m_pages->addWidget(m_detail);
    m_pages->setCurrentWidget(m_detail);
}

void CompaniesScreen::closeDetail()
{
    if (!m_detail)
        return;
    // The list comes back first, so the stack does not have to choose a page when the detail is
    // removed.
    m_pages->setCurrentWidget(m_listPage);
    m_pages->removeWidget(m_detail);
    // removeWidget() does not delete the page, and this may run inside the page's own
    // backRequested signal, so deletion waits for the event loop.
    m_detail->deleteLater();
    // The QPointer would clear only on the real deletion. Clearing it now makes detail() answer
    // nullptr at once and a second call do nothing.
    m_detail = nullptr;
}

} // namespace kivo
