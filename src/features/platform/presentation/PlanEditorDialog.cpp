/*
 * Edits a plan in a form: a name field and one number field for each editable key. The key table
 * drives both the building of the fields and the reading of their texts, which are matched by
 * position. Saving first checks the texts and builds a JSON body; only a valid body is handed to
 * BusySubmit for the API call. One refresh method shows either the invalid field or the failed
 * request. The dialog ends with true after a save and false on cancel.
 */
#include "features/platform/presentation/PlanEditorDialog.h"

#include "core/async/Scheduler.h"
#include "core/kit/BusySubmit.h"
#include "core/theme/AppPalette.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/PlainLabel.h"
#include "features/platform/data/PlatformApi.h"
#include "features/team/presentation/FormPieces.h"

#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace kivo {

namespace {

// Lets a sign through, so "+5" is accepted and "-5" is left to the range check; "1.5" and an empty
// text do not match.
const QRegularExpression integerPattern(QStringLiteral("^[+-]?[0-9]+$"));

} // namespace

// The order here is the order of the fields on screen and of the checks, so the first wrong field
// from the top is the one reported. The last value chooses between an amount with decimals and a
// whole number.
const std::vector<PlanEditorDialog::Key> &PlanEditorDialog::editableKeys()
{
    static const std::vector<Key> keys {
        { "price_usd", QStringLiteral("Precio (US$ al mes)"), true },
        { "monthly_tokens", QStringLiteral("Tokens de IA al mes"), false },
        { "monthly_budget_usd", QStringLiteral("Tope de costo (US$ al mes)"), true },
        { "max_tier", QStringLiteral("Nivel máximo de modelo (1-3)"), false },
        { "per_minute", QStringLiteral("Consultas por minuto"), false },
        { "per_day", QStringLiteral("Consultas al día"), false },
        { "concurrent", QStringLiteral("Consultas a la vez"), false },
        { "web_searches", QStringLiteral("Búsquedas web al mes"), false },
        { "documents", QStringLiteral("Documentos al mes"), false },
        { "file_analyses", QStringLiteral("Análisis de archivos al mes"), false },
        { "voice_minutes", QStringLiteral("Minutos de voz al mes"), false },
        { "automations", QStringLiteral("Automatizaciones"), false },
        { "max_members", QStringLiteral("Personas como máximo"), false },
    };
    return keys;
}

QString PlanEditorDialog::initialText(const Json &raw, const char *key)
{
    if (!raw.is_object())
        return QStringLiteral("0");
    const auto it = raw.find(key);
    // A null counts as a missing key, and the field starts at "0", which buildBody accepts.
    if (it == raw.end() || it->is_null())
        return QStringLiteral("0");
    // A string is taken without its quotes; dump() would keep them, and the text would no longer
    // read as a number.
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// Stops at the first value that fails and returns its message without a body; callers test the
// body to tell the two results apart. The name is trimmed but not checked.
PlanEditorDialog::Built PlanEditorDialog::buildBody(
    const PlatformPlan &plan, const QString &label, const std::vector<QString> &values)
{
    Json body = Json::object();
    body["label"] = label.trimmed().toStdString();
    const auto active = plan.raw.is_object() ? plan.raw.find("active") : plan.raw.end();
    // The form has no field for this, so the plan's own value is sent back unchanged, or true when
    // it is missing or null.
    if (plan.raw.is_object() && active != plan.raw.end() && !active->is_null())
        body["active"] = *active;
    else
        body["active"] = true;
    const auto &keys = editableKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // A comma works as the decimal mark: "12,5" becomes "12.5". A position without a value
        // gives an empty text, which both branches refuse.
        const QString text = (i < values.size() ? values[i] : QString()).trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
        const QString message = QStringLiteral("Revisa el valor de «") + keys[i].label + QStringLiteral("».");
        if (keys[i].money) {
            bool ok = false;
            const double v = text.toDouble(&ok);
            // "NaN", "inf" and "1e400" read as numbers but are none.
            if (!ok || !std::isfinite(v) || v < 0)
                return { std::nullopt, message };
            // Amounts go out as strings with two decimals, so "12,5" is sent as "12.50", while the
            // whole numbers below stay JSON numbers.
            body[keys[i].key] = QString::number(v, 'f', 2).toStdString();
        } else {
            bool ok = false;
            const qint64 v = text.toLongLong(&ok);
            // A number past the 64-bit range, such as 9223372036854775808, matches the pattern but
            // leaves ok false.
            if (!integerPattern.match(text).hasMatch() || !ok || v < 0)
                return { std::nullopt, message };
            body[keys[i].key] = v;
        }
    }
    return { std::move(body), QString() };
}

// Carries the widgets from build to the constructor: the base class needs the content and buttons
// before the dialog's own members exist.
struct PlanEditorDialog::Parts
{
    QWidget *content;
    KivoTextField *label;
    std::vector<KivoTextField *> fields;
    PlainLabel *error;
    QPushButton *cancel;
    QPushButton *save;
};

// Runs before the base class is constructed, so it must not touch any member of the dialog. The
// fields belong to the content widget; the two buttons have no parent until the form dialog
// receives them.
PlanEditorDialog::Parts PlanEditorDialog::build(const PlatformPlan &plan)
{
    Parts p {};
    p.content = new FormBody(380);
    auto *column = new QVBoxLayout(p.content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    p.label = new KivoTextField(QStringLiteral("Nombre"), p.content);
    p.label->setObjectName(QStringLiteral("planLabel"));
    p.label->setText(plan.label);
    column->addWidget(p.label);
    for (const Key &k : editableKeys()) {
        auto *f = new KivoTextField(k.label, p.content);
        // Each field is named after its key, so it can be found by that name.
        f->setObjectName(QString::fromLatin1(k.key));
        f->setKeyboardType(KivoTextField::KeyboardType::number);
        f->setText(initialText(plan.raw, k.key));
        column->addWidget(f);
        p.fields.push_back(f);
    }
    p.error = new PlainLabel(PlainLabel::Lines::wrap, p.content);
    p.error->setObjectName(QStringLiteral("error"));
    column->addWidget(p.error);
    p.cancel = new QPushButton(QStringLiteral("Cancelar"));
    p.cancel->setObjectName(QStringLiteral("cancelButton"));
    p.cancel->setProperty("kivoButton", QStringLiteral("text"));
    p.save = new QPushButton(QStringLiteral("Guardar"));
    p.save->setObjectName(QStringLiteral("saveButton"));
    p.save->setProperty("kivoButton", QStringLiteral("filled"));
    p.save->setMinimumSize(120, 44);
    return p;
}

// The plan is copied, not moved, into the second constructor: arguments have no fixed order of
// evaluation, and a move could empty it before build reads it.
PlanEditorDialog::PlanEditorDialog(ProviderContainer &container, PlatformPlan plan, QWidget *parent)
    : PlanEditorDialog(container, plan, build(plan), parent)
{ }

// The base class is initialised first, so the title reads the plan's label before m_plan takes the
// plan over.
PlanEditorDialog::PlanEditorDialog(ProviderContainer &container, PlatformPlan plan, Parts p, QWidget *parent)
    : FormDialog(QStringLiteral("Editar ") + plan.label, p.content, { p.cancel, p.save }, parent)
    , m_link(container)
    , m_plan(std::move(plan))
    , m_label(p.label)
    , m_fields(std::move(p.fields))
    , m_error(p.error)
    , m_cancel(p.cancel)
    , m_save(p.save)
{
    setObjectName(QStringLiteral("planEditorDialog"));
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::of(this).danger.name()));
    connect(m_cancel, &QPushButton::clicked, this, [this] { DialogHost::done(this, false); });
    connect(m_save, &QPushButton::clicked, this, &PlanEditorDialog::save);
    m_submit = new BusySubmit(this, { m_cancel, m_save }, [this] { refresh(); });
    // Must come after m_submit is set, because refresh asks it for a failure. This first call
    // hides the empty error label.
    refresh();
}

bool PlanEditorDialog::isSaving() const
{
    return m_submit->isBusy();
}

QString PlanEditorDialog::errorText() const
{
    // isVisibleTo(this) ignores whether the dialog itself is on screen, so the message can be read
    // before it is shown.
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

void PlanEditorDialog::refresh()
{
    // An invalid field wins over the failure of an earlier request, which may still be held by
    // m_submit.
    const std::optional<QString> message = m_invalid ? m_invalid : m_submit->failure();
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    // The message stands at the end of a long form: bring it into view once laid out (the layout
    // runs on a later turn of the event loop).
    if (message) {
        QPointer<PlanEditorDialog> self(this);
        m_reveal = Scheduler::current().after(std::chrono::milliseconds(50), this, [self] {
            if (self && self->contentArea())
                self->contentArea()->ensureWidgetVisible(self->m_error, 0, 12);
        });
    }
}

void PlanEditorDialog::save()
{
    // A second call during a running request must not send the plan twice.
    if (isSaving())
        return;
    std::vector<QString> values;
    for (KivoTextField *f : m_fields)
        values.push_back(f->text());
    Built built = buildBody(m_plan, m_label->text(), values);
    if (!built.body) {
        m_invalid = built.message;
        refresh();
        return;
    }
    // Cleared before submitting, or the old field message would hide a failure of this request.
    m_invalid.reset();
    auto api = m_link.read(platformApiProvider);
    const QString code = m_plan.code;
    // The request holds its own copies of the code and body, so it does not read the dialog's
    // fields while it runs.
    const Json body = std::move(*built.body);
    m_submit->submit([api, code, body] { return api->editPlan(code, body); }, [this] { DialogHost::done(this, true); });
}

} // namespace kivo
