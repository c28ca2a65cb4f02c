/*
 * Builds the form for a new expense and sends it to the business service. fieldsBox() makes the
 * three inputs and names them, the constructor finds them again by those names, and save() checks
 * the typed text, then ends in either fail() or send() of the base dialog.
 */
#include "features/business/presentation/ExpenseDialog.h"

#include "core/async/Scheduler.h"
#include "core/widgets/KivoTextField.h"
#include "features/business/data/BusinessProviders.h"
#include "features/business/domain/Money.h"
#include "features/business/presentation/LedgerInput.h"

#include <QVBoxLayout>

namespace kivo::ledger {

namespace {

// Runs while the base class is being built, before the dialog's own members exist, so it returns
// the box alone; the object names are the only link back to its fields and must match those in the
// constructor.
QWidget *fieldsBox()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto add = [&](const char *name, const QString &label) {
        auto *field = new KivoTextField(label, box);
        field->setObjectName(QString::fromLatin1(name));
        column->addWidget(field);
        return field;
    };
    add("category", QStringLiteral("Categoría (insumos, renta, transporte...)"));
    add("description", QStringLiteral("Descripción (opcional)"));
    KivoTextField *amount = add("amount", QStringLiteral("Importe"));
    amount->setKeyboardType(KivoTextField::KeyboardType::number);
    moneyInput(amount->lineEdit());
    return box;
}

} // namespace

ExpenseDialog::ExpenseDialog(ProviderContainer &container, QWidget *parent)
    : LedgerDialog(QStringLiteral("Registrar gasto"), fieldsBox(), parent), m_container(container)
{
    setObjectName(QStringLiteral("expenseDialog"));
    m_category = content()->findChild<KivoTextField *>(QStringLiteral("category"));
    m_description = content()->findChild<KivoTextField *>(QStringLiteral("description"));
    m_amount = content()->findChild<KivoTextField *>(QStringLiteral("amount"));
    for (auto *field : { m_category, m_description, m_amount })
        savesOnEnter(field);
}

void ExpenseDialog::save()
{
    const std::optional<double> amount = parseMoney(m_amount->text());
    const QString category = m_category->text().trimmed();
    // A category of blanks alone is empty once trimmed and is refused, as is an amount that
    // parseMoney cannot read; the description is not checked.
    if (category.isEmpty() || !amount) {
        fail(QStringLiteral("Indica la categoría y el importe."));
        return;
    }
    const QString description = m_description->text().trimmed();
    const QDateTime now = Scheduler::current().now();
    const double value = *amount;
    auto api = m_container.read(businessApiProvider);
    // Captures copies, since the fields stay editable while the request is under way.
    send([api, category, description, now, value] { return api->addExpense(category, description, now, value); });
}

} // namespace kivo::ledger
