/*
 * Lays out one company's page and runs the actions on its people and logo. The people come from
 * companyMembersProvider, keyed by the company's id, and follow() turns each state into the
 * loading, error or rows view. An action copies what it needs into locals and hands a coroutine to
 * guard(), which launches it and turns a failure into a snack bar message. Once the service has
 * accepted a change, the coroutine invalidates the providers concerned, and the fresh data returns
 * through them rather than being patched into the widgets. The coroutines hold the window or page
 * by QPointer, because either may go while they wait.
 */
#include "features/platform/presentation/CompanyDetailScreen.h"

#include "core/async/Launch.h"
#include "core/kit/BusySubmit.h"
#include "core/network/ApiFailure.h"
#include "core/platform/FileAccess.h"
#include "core/platform/PlatformFailure.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/SnackBarHost.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/companion/presentation/ScreenLoading.h"
#include "features/platform/data/CompaniesApi.h"
#include "features/platform/presentation/CompanyLogo.h"
#include "features/platform/presentation/MemberRows.h"
#include "features/team/presentation/MemberFormDialog.h"
#include "features/team/presentation/TemporaryPasswordDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

const QString CompanyDetailScreen::deviceFailureText
    = QStringLiteral("Este dispositivo no pudo completar la operación.");
const QString CompanyDetailScreen::loadFailureText = QStringLiteral("No se pudieron cargar las personas.");

namespace {

// Invalidates the people of the company and the list (whose person counts follow).
void reload(WeakContainer container, const QString &companyId)
{
    // Both are needed: the people feed this page, while the list screen watches the other provider
    // and stays alive beneath it.
    container.invalidate(companyMembersProvider(companyId));
    container.invalidate(platformCompaniesProvider);
}

// The container lives as long as the application's window: once that went, nothing is left to reload.
QCoro::Task<> runChange(QPointer<QWidget> window, WeakContainer container, std::shared_ptr<CompaniesApi> api,
    QString companyId, QString memberId, std::optional<QString> role, std::optional<QString> status)
{
    // The callers fill either role or status and pass nullopt for the other. A failure leaves here
    // as an exception, so the reload below is skipped and guard() reports it.
    co_await api->changeMember(companyId, memberId, role, status);
    if (window)
        reload(container, companyId);
}

QCoro::Task<> runReset(QPointer<QWidget> window, WeakContainer container, std::shared_ptr<CompaniesApi> api,
    QString companyId, QString memberId)
{
    const TemporaryAccess access = co_await api->resetPassword(companyId, memberId);
    // Once the password has arrived it is shown, even when the page went meanwhile.
    if (window)
        co_await TemporaryPasswordDialog::show(window, access);
    // Asked a second time because the window may have closed while the password was showing.
    if (window)
        reload(container, companyId);
}

// A coroutine of its own with by-value parameters: the api and the id stay in its frame while the
// request runs, whatever happens to the function object that started it.
QCoro::Task<TemporaryAccess> addTo(std::shared_ptr<CompaniesApi> api, QString companyId, MemberDraft draft)
{
    co_return co_await api->addMember(companyId, std::move(draft));
}

QCoro::Task<> runAdd(QPointer<QWidget> page, QPointer<QWidget> window, WeakContainer container,
    std::shared_ptr<CompaniesApi> api, QString companyId)
{
    // The form opens over the page, so without the page there is nothing to ask.
    if (!page)
        co_return;
    std::function<QCoro::Task<TemporaryAccess>(MemberDraft)> save
        = [api, companyId](MemberDraft draft) { return addTo(api, companyId, std::move(draft)); };
    const std::optional<TemporaryAccess> access = co_await MemberFormDialog::ask<TemporaryAccess>(page, save, true);
    // Access is empty when the form ended without a new person. From here on only the window
    // matters, so leaving the page does not lose the password.
    if (!access || !window)
        co_return;
    // Comes before the password dialog, so the new person can load into the rows while the
    // password is still being read.
    reload(container, companyId);
    co_await TemporaryPasswordDialog::show(window, *access);
}

QCoro::Task<> runLogo(QPointer<CompanyDetailScreen> page, WeakContainer container,
    std::shared_ptr<FileAccess> files, std::shared_ptr<CompaniesApi> api, QString companyId)
{
    // An empty result means no image was picked, and the run ends without a message.
    const std::optional<PickedFile> picked = co_await files->pickImage();
    if (!picked)
        co_return;
    // The size line only informs: the service decides, and its refusal shows as its message.
    co_await api->uploadLogo(companyId, picked->name, picked->bytes);
    // The logo has a provider of its own, so invalidating the companies alone would not fetch the
    // image again.
    container.invalidate(platformCompanyLogoProvider(companyId));
    container.invalidate(platformCompaniesProvider);
    // Only the message needs the page; the invalidations above are made even when it has closed.
    if (page)
        SnackBarHost::of(page)->show(QStringLiteral("Logo actualizado."));
}

} // namespace

// The company is taken by value and moved into m_company, so the body must read m_company: the
// parameter is already moved from.
CompanyDetailScreen::CompanyDetailScreen(ProviderContainer &container, PlatformCompany company, QWidget *parent)
    : QWidget(parent), m_link(container), m_company(std::move(company))
{
    setObjectName(QStringLiteral("companyDetailScreen"));
    const AppPalette colors = AppPalette::of(this);
    // The page takes the list's place in its stack: it paints no ground of its own, so the page
    // behind shows around its cards, as it does around the list's.
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setFixedHeight(64);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 16, 0);
    barRow->setSpacing(8);
    m_back = new IconButton(QStringLiteral("arrow_back"), bar);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setToolTip(QStringLiteral("Atrás"));
    m_back->setIconColor(colors.text);
    // The signal is only passed on. The page does not close itself; whoever holds it in a stack
    // takes it down.
    connect(m_back, &QAbstractButton::clicked, this, &CompanyDetailScreen::backRequested);
    barRow->addWidget(m_back);
    auto *title = new PlainLabel(m_company.name, PlainLabel::Lines::single, bar);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(textStyle(TextStyle::titleLarge));
    barRow->addWidget(title, 1);
    page->addWidget(bar);

    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 12, 20, 0);
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    m_logo = new CompanyLogo(container, m_company, 64, body);
    top->addWidget(m_logo);
    auto *codeColumn = new QVBoxLayout;
    codeColumn->setSpacing(2);
    auto *codeCaption = new QLabel(QStringLiteral("Código de empresa"), body);
    codeCaption->setTextFormat(Qt::PlainText);
    codeCaption->setFont(textStyle(TextStyle::bodySmall));
    codeColumn->addWidget(codeCaption);
    auto *code = new PlainLabel(m_company.code, PlainLabel::Lines::single, body);
    code->setObjectName(QStringLiteral("code"));
    code->setFont(textStyle(TextStyle::titleMedium));
    // Lets the code be selected with mouse or keyboard, and so copied; a plain label would not
    // allow it.
    code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    codeColumn->addWidget(code);
    top->addLayout(codeColumn, 1);
    auto *logoButton = new QPushButton(QStringLiteral("Logo"), body);
    logoButton->setObjectName(QStringLiteral("logoButton"));
    logoButton->setProperty("kivoButton", QStringLiteral("outlined"));
    logoButton->setIcon(MaterialIcons::icon(QStringLiteral("image"), colors.primary, 18));
    connect(logoButton, &QPushButton::clicked, this, &CompanyDetailScreen::changeLogo);
    m_logoButton = logoButton;
    top->addWidget(logoButton);
    column->addLayout(top);
    column->addSpacing(8);
    auto *sizeHint = new QLabel(QStringLiteral("PNG o JPG, máximo 500 KB."), body);
    sizeHint->setTextFormat(Qt::PlainText);
    sizeHint->setFont(textStyle(TextStyle::bodySmall));
    sizeHint->setStyleSheet(QStringLiteral("color: %1;").arg(colors.mutedText.name()));
    column->addWidget(sizeHint);
    column->addSpacing(20);
    auto *peopleRow = new QHBoxLayout;
    auto *people = new QLabel(QStringLiteral("Personas"), body);
    people->setTextFormat(Qt::PlainText);
    people->setFont(textStyle(TextStyle::titleMedium, 700));
    peopleRow->addWidget(people, 1);
    m_add = new AddActionButton(QStringLiteral("Nueva persona"), QStringLiteral("add"), body);
    m_add->setObjectName(QStringLiteral("addPersonButton"));
    connect(m_add, &QAbstractButton::clicked, this, &CompanyDetailScreen::addPerson);
    peopleRow->addWidget(m_add);
    column->addLayout(peopleRow);
    column->addSpacing(12);

    m_stack = new QStackedWidget(body);
    m_loading = new ScreenLoading(m_stack);
    m_errorBox = new QWidget(m_stack);
    new QVBoxLayout(m_errorBox);
    m_errorBox->layout()->setContentsMargins(0, 0, 0, 0);
    m_rows = new MemberRows(m_stack);
    // The rows only announce what was asked for; the requests start in this page's methods.
    connect(m_rows, &MemberRows::roleChosen, this, &CompanyDetailScreen::setRole);
    connect(m_rows, &MemberRows::resetRequested, this, &CompanyDetailScreen::resetPassword);
    connect(m_rows, &MemberRows::activationRequested, this, &CompanyDetailScreen::toggleActive);
    // Must stay the first one added: a QStackedWidget shows its first widget, so body() answers
    // loading until follow() has run.
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_errorBox);
    m_stack->addWidget(m_rows);
    column->addWidget(m_stack, 1);
    page->addWidget(body, 1);

    // Keyed by the company's id, the same key reload() invalidates. With another key the page
    // would miss its own reloads.
    m_link.watch(companyMembersProvider(m_company.id), [this](const AsyncValue<std::vector<Member>> &s) { follow(s); });
    // Draws the state that stands now, without waiting for the next change.
    follow(m_link.read(companyMembersProvider(m_company.id)));
}

// There is no empty case: a company without people still counts as list, with no rows in it.
CompanyDetailScreen::Body CompanyDetailScreen::body() const
{
    if (m_stack->currentWidget() == m_rows)
        return Body::list;
    if (m_stack->currentWidget() == m_errorBox)
        return Body::failed;
    return Body::loading;
}

void CompanyDetailScreen::follow(const AsyncValue<std::vector<Member>> &state)
{
    if (state.hasValue()) {
        // A reload that only raised the loading flag keeps the rows.
        if (!(state.isLoading() && body() == Body::list))
            m_rows->setMembers(state.value());
        m_stack->setCurrentWidget(m_rows);
    } else if (state.hasError()) {
        // A retry reloads with the failure kept: the view stays (its button may be the caller).
        if (m_error && state.isLoading()) {
            m_stack->setCurrentWidget(m_errorBox);
            return;
        }
        if (m_error) {
            // Hidden now so that two error views do not show together, deleted later because the
            // old one's button may be the caller.
            m_error->hide();
            m_error->deleteLater();
        }
        WeakContainer container = m_link.container().weak();
        // The retry keeps its own copy of the id and a weak container, so it needs nothing from
        // the page.
        const QString id = m_company.id;
        m_error = new ScreenError(failureMessage(state.error(), loadFailureText), [container, id] {
            reload(container, id);
        });
        // The layout makes the error box the parent of the view, which was created without one.
        m_errorBox->layout()->addWidget(m_error);
        m_stack->setCurrentWidget(m_errorBox);
    } else {
        m_stack->setCurrentWidget(m_loading);
    }
}

void CompanyDetailScreen::say(const QString &text)
{
    // A new message replaces the one shown.
    SnackBarHost *host = SnackBarHost::of(this);
    host->hideCurrent();
    host->show(text);
}

// Runs an action to its end and shows its failure, if any. The action does its own reload and
// success message; nothing here runs on success.
void CompanyDetailScreen::guard(std::function<QCoro::Task<>()> action)
{
    QPointer<CompanyDetailScreen> self(this);
    // This lambda is itself a coroutine, so it reads self and action from its closure, which has
    // to last until the run ends. The page is held weakly and may go earlier.
    launch([self, action = std::move(action)]() -> QCoro::Task<> {
        // The handlers only store the text, and it is shown once after them, behind a single check
        // that the page still exists.
        std::optional<QString> message;
        try {
            co_await action();
        } catch (const ApiFailure &f) {
            // The failure brings its own text, such as the service's refusal of a logo.
            message = f.message();
        } catch (const PlatformFailure &) {
            message = deviceFailureText;
        } catch (...) {
            // Must stay last, as a catch-all has to. It also keeps an unexpected exception of the
            // action from reaching launch().
            message = BusySubmit::fallbackText;
        }
        // With the page gone the message is dropped, as there is no place left to show it.
        if (self && message)
            self->say(*message);
    });
}

void CompanyDetailScreen::setRole(const Member &member, const QString &role)
{
    // Choosing the role the member already has sends no request and causes no reload.
    if (role == member.role)
        return;
    WeakContainer container = m_link.container().weak();
    auto api = m_link.read(companiesApiProvider);
    const QString companyId = m_company.id;
    // Copied because member is a reference from the caller and the request outlives this call.
    const QString memberId = member.id;
    QPointer<QWidget> window(this->window());
    // The copy capture takes locals only. Writing m_company.id inside the lambda would capture
    // this as well, and tie the run to the page's lifetime.
    guard([=] { return runChange(window, container, api, companyId, memberId, role, std::nullopt); });
}

void CompanyDetailScreen::toggleActive(const Member &member)
{
    WeakContainer container = m_link.container().weak();
    auto api = m_link.read(companiesApiProvider);
    const QString companyId = m_company.id;
    const QString memberId = member.id;
    // Asks for the opposite of the state the rows were loaded with: an active member is sent
    // "disabled", an inactive one "active".
    const QString status = member.active ? QStringLiteral("disabled") : QStringLiteral("active");
    QPointer<QWidget> window(this->window());
    guard([=] { return runChange(window, container, api, companyId, memberId, std::nullopt, status); });
}

void CompanyDetailScreen::resetPassword(const Member &member)
{
    // The window is held rather than the page, because the new password must still show after the
    // page is closed.
    QPointer<QWidget> window(this->window());
    WeakContainer container = m_link.container().weak();
    auto api = m_link.read(companiesApiProvider);
    const QString companyId = m_company.id;
    const QString memberId = member.id;
    guard([=] { return runReset(window, container, api, companyId, memberId); });
}

void CompanyDetailScreen::addPerson()
{
    // Two pointers for two lifetimes: the form opens over the page, the password that follows over
    // the window.
    QPointer<QWidget> page(this);
    QPointer<QWidget> window(this->window());
    WeakContainer container = m_link.container().weak();
    auto api = m_link.read(companiesApiProvider);
    const QString companyId = m_company.id;
    guard([=] { return runAdd(page, window, container, api, companyId); });
}

void CompanyDetailScreen::changeLogo()
{
    QPointer<CompanyDetailScreen> page(this);
    WeakContainer container = m_link.container().weak();
    // Both services are read now, while the page surely exists, and passed along: the file picker
    // may stay open longer than the page does.
    auto files = m_link.read(fileAccessProvider);
    auto api = m_link.read(companiesApiProvider);
    const QString companyId = m_company.id;
    guard([=] { return runLogo(page, container, files, api, companyId); });
}

} // namespace kivo
