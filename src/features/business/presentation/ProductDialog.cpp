/*
 * Builds the product form, fills it from an existing product or with blanks and zeros, and turns
 * what was typed into one saveProduct call. The fields are made by a free function before the
 * dialog exists, and the constructor then finds them by object name. On save, the name and price
 * are checked first; only when both pass are the numbers read and the request handed to send.
 */
#include "features/business/presentation/ProductDialog.h"

#include "core/widgets/KivoTextField.h"
#include "features/business/data/BusinessProviders.h"
#include "features/business/domain/Money.h"
#include "features/business/presentation/LedgerInput.h"

#include <QVBoxLayout>

namespace kivo::ledger {

namespace {

// Runs while the base class is being constructed, when the dialog's own members do not exist yet,
// so it returns only the box and leaves the fields to be looked up in it.
QWidget *fieldsBox(const std::optional<Product> &product)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto add = [&](const char *name, const QString &label, const QString &text) {
        auto *field = new KivoTextField(label, box);
        // The constructor looks fields up by this name; if the two differ, findChild gives
        // nullptr.
        field->setObjectName(QString::fromLatin1(name));
        field->setText(text);
        column->addWidget(field);
        return field;
    };
    add("name", QStringLiteral("Nombre"), product ? product->name : QString());
    KivoTextField *price = add("price", QStringLiteral("Precio de venta"),
        product ? amountFieldText(product->unitPrice) : QString());
    price->setKeyboardType(KivoTextField::KeyboardType::number);
    moneyInput(price->lineEdit());
    KivoTextField *stock = add("stock", QStringLiteral("Unidades en stock"),
        QString::number(product ? product->stock : 0));
    KivoTextField *threshold = add("threshold", QStringLiteral("Avisar cuando queden (0 = no avisar)"),
        QString::number(product ? product->lowStockThreshold : 0));
    for (auto *field : { stock, threshold }) {
        field->setKeyboardType(KivoTextField::KeyboardType::number);
        integerInput(field->lineEdit());
    }
    return box;
}

} // namespace

ProductDialog::ProductDialog(ProviderContainer &container, std::optional<Product> product, QWidget *parent)
    : LedgerDialog(product ? QStringLiteral("Editar producto") : QStringLiteral("Nuevo producto"),
          fieldsBox(product), parent)
    , m_container(container)
    , m_productId(product ? std::optional(product->id) : std::nullopt)
{
    setObjectName(QStringLiteral("productDialog"));
    m_name = content()->findChild<KivoTextField *>(QStringLiteral("name"));
    m_price = content()->findChild<KivoTextField *>(QStringLiteral("price"));
    m_stock = content()->findChild<KivoTextField *>(QStringLiteral("stock"));
    m_threshold = content()->findChild<KivoTextField *>(QStringLiteral("threshold"));
    for (auto *field : { m_name, m_price, m_stock, m_threshold })
        savesOnEnter(field);
}

void ProductDialog::save()
{
    const QString name = m_name->text().trimmed();
    const QString priceText = m_price->text().trimmed();
    const std::optional<double> price = parseMoney(priceText);
    if (name.isEmpty()) {
        fail(QStringLiteral("Escribe el nombre del producto."));
        return;
    }
    // Only text that does not parse is refused, such as "1,2,x" or a lone separator the filter
    // lets through, if parseMoney rejects it. A blank price passes.
    if (!price && !priceText.isEmpty()) {
        fail(QStringLiteral("Revisa el precio: por ejemplo, 12,50."));
        return;
    }
    // With no parsed value, the price is saved as 0.0.
    const double unitPrice = price.value_or(0.0);
    // A blank stock or threshold reads as 0, which for the threshold means no warning.
    const qint64 stock = fieldInteger(m_stock->text());
    const qint64 threshold = fieldInteger(m_threshold->text());
    const std::optional<QString> id = m_productId;
    auto api = m_container.read(businessApiProvider);
    // The request captures copies and not this, so it does not read the fields again.
    send([api, id, name, unitPrice, stock, threshold] {
        return api->saveProduct(id, name, unitPrice, stock, threshold);
    });
}

} // namespace kivo::ledger
