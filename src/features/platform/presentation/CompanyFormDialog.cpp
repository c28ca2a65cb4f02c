/*
 * Builds the form for a new company, checks it and hands the draft to a creation function given by
 * the caller. Control starts in ask(), which shows the dialog and waits; save() validates, trims
 * the entries and gives the request to BusySubmit, whose state refresh() puts on the button and
 * the notice. The created company travels through a shared slot, filled before the dialog closes
 * and read by ask() afterwards, so the result does not depend on the dialog still existing.
 */
#include "features/platform/presentation/CompanyFormDialog.h"

#include "core/kit/BusySubmit.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"

#include <QLineEdit>
#include <QPushButton>
#include <QLayout>

#include <tuple>
#include <QVBoxLayout>

namespace kivo {

const QString CompanyFormDialog::requiredMessage = QStringLiteral("Este dato es obligatorio");
const QString CompanyFormDialog::usernameMessage = QStringLiteral("De 3 a 50 letras, números, puntos o guiones");
const QString CompanyFormDialog::emailMessage = QStringLiteral("Revisa el correo");

namespace {

std::optional<QString> required(const QString &t)
{
    // Trimmed first, so an entry of three spaces counts as missing.
    if (t.trimmed().isEmpty())
        return CompanyFormDialog::requiredMessage;
    return std::nullopt;
}

// Keeps the result where ask() finds it, then closes.
QCoro::Task<> createInto(
    CompanyFormDialog::Create create, std::shared_ptr<std::optional<CreatedCompany>> slot, CompanyDraft draft)
{
    *slot = co_await create(std::move(draft));
}

} // namespace

// Carries the widgets from build() to the constructor, since the base class wants the content and
// buttons before this class's members exist.
struct CompanyFormDialog::Parts
{
    QWidget *content;
    KivoTextField *name;
    KivoTextField *ownerName;
    KivoTextField *ownerUsername;
    KivoTextField *ownerEmail;
    FormNotice notice;
    QPushButton *cancel;
    QPushButton *create;
};

CompanyFormDialog::Parts CompanyFormDialog::build()
{
    Parts p {};
    // Has no parent yet; it is handed to FormDialog as the content.
    p.content = new FormBody(420);
    auto *column = new QVBoxLayout(p.content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    p.name = new KivoTextField(QStringLiteral("Nombre de la empresa"), p.content);
    p.name->setObjectName(QStringLiteral("companyName"));
    p.name->setMaxLength(nameLimit);
    p.name->setValidator(required);
    p.ownerName = new KivoTextField(QStringLiteral("Nombre del dueño"), p.content);
    p.ownerName->setObjectName(QStringLiteral("ownerName"));
    p.ownerName->setValidator(required);
    p.ownerUsername = makeUsernameField(QStringLiteral("Usuario del dueño"), usernameMessage, p.content);
    p.ownerUsername->setObjectName(QStringLiteral("ownerUsername"));
    p.ownerEmail = makeOptionalEmailField(QStringLiteral("Correo del dueño (opcional)"), emailMessage, p.content);
    p.ownerEmail->setObjectName(QStringLiteral("ownerEmail"));
    // This order is the order on screen; the notice added next lands below the last field.
    for (KivoTextField *f : { p.name, p.ownerName, p.ownerUsername, p.ownerEmail })
        column->addWidget(f);
    p.notice = FormNotice::addTo(column, p.content);
    column->addStretch();
    std::tie(p.cancel, p.create) = formButtons(QStringLiteral("Crear"), QStringLiteral("createButton"));
    return p;
}

// Delegates so that build() runs as an argument, before the FormDialog base is constructed from
// its parts.
CompanyFormDialog::CompanyFormDialog(Create create, QWidget *parent) : CompanyFormDialog(std::move(create), build(), parent)
{ }

// Mind the similar names: create is the function that makes the company, p.create the button that
// starts it.
CompanyFormDialog::CompanyFormDialog(Create create, Parts p, QWidget *parent)
    : FormDialog(QStringLiteral("Nueva empresa"), p.content, { p.cancel, p.create }, parent)
    , m_createAction(std::move(create))
    , m_result(std::make_shared<std::optional<CreatedCompany>>())
    , m_name(p.name)
    , m_ownerName(p.ownerName)
    , m_ownerUsername(p.ownerUsername)
    , m_ownerEmail(p.ownerEmail)
    , m_notice(p.notice)
    , m_cancel(p.cancel)
    , m_create(p.create)
{
    setObjectName(QStringLiteral("companyFormDialog"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { DialogHost::done(this); });
    connect(m_create, &QPushButton::clicked, this, &CompanyFormDialog::save);
    // Must be set before the first refresh(), which reads the busy state and the failure from it.
    m_submit = new BusySubmit(this, { m_cancel, m_create }, [this] { refresh(); });
    refresh();
}

QCoro::Task<std::optional<CreatedCompany>> CompanyFormDialog::ask(QWidget *over, Create create)
{
    auto *dialog = new CompanyFormDialog(std::move(create));
    // Taken before the wait, because the dialog may no longer exist when show() returns.
    const std::shared_ptr<std::optional<CreatedCompany>> slot = dialog->m_result;
    co_await DialogHost::of(over)->show(dialog, DialogOptions { false });
    // Still empty when the dialog was cancelled, as only a creation that succeeded fills it.
    co_return *slot;
}

bool CompanyFormDialog::isSaving() const
{
    return m_submit->isBusy();
}

std::optional<QString> CompanyFormDialog::error() const
{
    return m_submit->failure();
}

// Puts the submit state on screen. It runs once from the constructor and then whenever BusySubmit
// calls back.
void CompanyFormDialog::refresh()
{
    m_create->setText(isSaving() ? QStringLiteral("Creando…") : QStringLiteral("Crear"));
    m_notice.show(m_submit->failure());
}

void CompanyFormDialog::save()
{
    // The busy check comes first, so a second press during a request neither validates nor sends
    // again.
    if (isSaving() || !KivoTextField::validateAll(content()))
        return;
    const QString email = m_ownerEmail->text().trimmed();
    CompanyDraft draft { m_name->text().trimmed(), m_ownerUsername->text().trimmed(), m_ownerName->text().trimmed(),
        email.isEmpty() ? std::nullopt : std::optional<QString>(email) };
    // Local copies, so the request works on its own function, slot and draft instead of reaching
    // into the dialog.
    Create create = m_createAction;
    auto slot = m_result;
    m_submit->submit([create, slot, draft] { return createInto(create, slot, draft); },
        [this] { DialogHost::done(this, true); });
}

} // namespace kivo
