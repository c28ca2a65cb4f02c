/*
 * Shows the company provider's state as a loading, error or form view, and saves a new name. Each
 * state goes through follow(), where LoadViews handles loading and failure and showForm() handles
 * a value. save() calls the API directly and reports in the form's banner, without touching the
 * provider. The form's widgets are held in QPointers because a view change can destroy them while
 * the screen lives on.
 */
#include "features/team/presentation/CompanyScreen.h"

#include "core/async/Launch.h"
#include "core/kit/BusySubmit.h"
#include "core/network/ApiFailure.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/CrossFadeStack.h"
#include "core/widgets/GlassPanel.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PrimaryButton.h"
#include "features/team/application/TeamController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivo {

const QString CompanyScreen::loadFailureText = QStringLiteral("No se pudo cargar.");

// Only 1 is singular, so 0 gives "0 personas activas".
QString CompanyScreen::activeText(qint64 members)
{
    return members == 1 ? QStringLiteral("1 persona activa") : QString::number(members) + QStringLiteral(" personas activas");
}

CompanyScreen::CompanyScreen(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_link(container), m_body(new CrossFadeStack(this)),
      m_states(m_body, QStringLiteral("company"), loadFailureText)
{
    setObjectName(QStringLiteral("companyScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body);
    m_link.watch(companyProvider, [this](const AsyncValue<CompanyProfile> &s) { follow(s); });
    // Shows the present state at once, so the page doesn't wait for a change to get its first
    // view.
    follow(m_link.read(companyProvider));
}

// Retrying invalidates the provider. Forgetting m_shown when the form gives way makes the next
// value build a new form, even if it equals the old one.
void CompanyScreen::follow(const AsyncValue<CompanyProfile> &state)
{
    // A lost session shows like any other failure here.
    if (m_states.follow(state, [this] { m_link.container().invalidate(companyProvider); }, [this] { m_shown.reset(); }))
        showForm(state.value());
}

void CompanyScreen::showForm(const CompanyProfile &profile)
{
    // Rebuilding for an equal profile would overwrite what the user is typing. The key is tested
    // too, so that equal data is skipped only while the form is the current view.
    if (m_shown == profile && m_body->currentKey() == QLatin1String("company-data"))
        return;
    m_shown = profile;
    const AppPalette pal = AppPalette::of(this);

    auto *form = new QWidget;
    auto *fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(14);
    auto *heading = new QLabel(QStringLiteral("Empresa"), form);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setFont(textStyle(TextStyle::titleLarge, 700));
    fields->addWidget(heading);
    auto *count = new QLabel(activeText(profile.members), form);
    count->setObjectName(QStringLiteral("count"));
    count->setStyleSheet(QStringLiteral("color: %1;").arg(pal.mutedText.name()));
    fields->addWidget(count);
    auto *name = new KivoTextField(QStringLiteral("Nombre de la empresa"), form);
    name->setObjectName(QStringLiteral("companyName"));
    name->setText(profile.name);
    name->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return QStringLiteral("Escribe el nombre");
        return std::nullopt;
    });
    fields->addWidget(name);
    auto *banner = new NoticeBanner(QString(), form);
    banner->setObjectName(QStringLiteral("banner"));
    banner->hide();
    fields->addWidget(banner);
    auto *save = new PrimaryButton(QStringLiteral("Guardar"), form);
    save->setObjectName(QStringLiteral("save"));
    fields->addWidget(save);
    connect(save, &QAbstractButton::clicked, this, [this] {
        // The lambda holds a QPointer and tests it before use, so it never calls save() on a
        // destroyed screen.
        launch([self = QPointer<CompanyScreen>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->save();
        });
    });
    // Enter goes through the button's click, so both ways lead to the same save, and a disabled
    // button ignores Enter too.
    connect(name->lineEdit(), &QLineEdit::returnPressed, save, &QAbstractButton::click);

    auto *panel = new GlassPanel(form);
    panel->setMaximumWidth(520);
    auto *page = new QWidget;
    auto *centre = new QVBoxLayout(page);
    centre->setContentsMargins(20, 24, 20, 24);
    // As wide as the page allows, up to 520, centred.
    auto *row = new QHBoxLayout;
    // The panel's stretch of 1000 takes nearly all the width until its maximum stops it, and the
    // rest is split between the sides. A page 640 wide leaves 600 inside the margins: 520 for the
    // panel and 40 on each side.
    row->addStretch(1);
    row->addWidget(panel, 1000);
    row->addStretch(1);
    centre->addLayout(row);
    centre->addStretch();
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    scroll->setWidget(page);

    // From here save() and setMessage() work on the new form, which starts out not saving.
    m_name = name;
    m_count = count;
    m_banner = banner;
    m_save = save;
    m_saving = false;
    m_body->showView(QStringLiteral("company-data"), scroll);
}

void CompanyScreen::setMessage(const std::optional<QString> &message)
{
    if (!m_banner)
        return;
    m_banner->setMessage(message.value_or(QString()));
    m_banner->setVisible(message.has_value());
}

// Runs one rename at a time and does nothing without a form or with an invalid name. The screen
// may be destroyed during the request, so after the await its members are reached only through
// self.
QCoro::Task<> CompanyScreen::save()
{
    if (m_saving || !m_name)
        co_return;
    if (!m_name->validate())
        co_return;
    QPointer<CompanyScreen> self(this);
    m_saving = true;
    m_save->setBusy(true);
    setMessage(std::nullopt);
    const QString name = m_name->text().trimmed();
    // The shared pointer stays in this frame and keeps the API object alive until the rename ends.
    const std::shared_ptr<TeamApi> api = m_link.read(teamApiProvider);
    QString message;
    try {
        co_await api->renameCompany(name);
        message = QStringLiteral("Datos guardados.");
    } catch (...) {
        message = failureMessage(std::current_exception(), BusySubmit::fallbackText);
    }
    if (!self)
        co_return;
    self->m_saving = false;
    // The form may have been replaced by another view during the request, so the button is tested
    // apart from the screen.
    if (self->m_save)
        self->m_save->setBusy(false);
    self->setMessage(message);
}

} // namespace kivo
