/*
 * Builds the form for recording a sale and sends what was typed to the business service. The
 * fields are made first, in a static step, because the base dialog takes their box as a
 * constructor argument; the constructor then keeps pointers to them. Choosing a product only
 * changes two labels, while saving reads the fields afresh, checks them and hands the request to
 * the base class's send.
 */
#include "features/business/presentation/SaleDialog.h"

#include "core/async/Scheduler.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/PlainLabel.h"
#include "features/business/data/BusinessProviders.h"
#include "features/business/domain/Money.h"
#include "features/business/presentation/LedgerInput.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kivo::ledger {

// Carries the widgets from build to the private constructor, which passes box to the base class
// and keeps the rest as members.
struct SaleDialog::Fields
{
    QWidget *box;
    QComboBox *product;
    KivoTextField *description;
    KivoTextField *quantity;
    KivoTextField *amount;
};

SaleDialog::Fields SaleDialog::build(const std::vector<Product> &products)
{
    // Value-initialised, so product stays null when there are no products; chosenProduct and the
    // constructor test for that.
    Fields f {};
    f.box = new QWidget;
    auto *column = new QVBoxLayout(f.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!products.empty()) {
        auto *group = new QVBoxLayout;
        group->setSpacing(4);
        auto *caption = new QLabel(QStringLiteral("Producto"), f.box);
        caption->setTextFormat(Qt::PlainText);
        caption->setFont(textStyle(TextStyle::labelMedium));
        group->addWidget(caption);
        f.product = new QComboBox(f.box);
        f.product->setObjectName(QStringLiteral("product"));
        f.product->setAccessibleName(QStringLiteral("Producto"));
        // The same type as the text fields under it.
        f.product->setFont(textStyle(TextStyle::bodyLarge));
        // Long names never widen the dialog: the field keeps its width and the entries elide.
        f.product->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        f.product->setMinimumContentsLength(12);
        // Takes index 0, so each product sits one place after its position in the vector:
        // products[0] is entry 1.
        f.product->addItem(QStringLiteral("Otro (sin producto)"));
        for (const Product &p : products)
            f.product->addItem(
                PlainLabel::isolate(p.name) + QStringLiteral(" (") + QString::number(p.stock) + QLatin1Char(')'));
        group->addWidget(f.product);
        column->addLayout(group);
    }
    f.description = new KivoTextField(QStringLiteral("Qué vendiste"), f.box);
    f.description->setObjectName(QStringLiteral("description"));
    column->addWidget(f.description);
    f.quantity = new KivoTextField(QStringLiteral("Cantidad"), f.box);
    f.quantity->setObjectName(QStringLiteral("quantity"));
    f.quantity->setKeyboardType(KivoTextField::KeyboardType::number);
    integerInput(f.quantity->lineEdit());
    // Starts at the lowest quantity that save accepts.
    f.quantity->setText(QStringLiteral("1"));
    column->addWidget(f.quantity);
    f.amount = new KivoTextField(QStringLiteral("Importe"), f.box);
    f.amount->setObjectName(QStringLiteral("amount"));
    f.amount->setKeyboardType(KivoTextField::KeyboardType::number);
    moneyInput(f.amount->lineEdit());
    column->addWidget(f.amount);
    return f;
}

// The list is copied, not moved, into the second constructor: build(products) reads the same
// vector, and the order in which arguments are evaluated is not fixed.
SaleDialog::SaleDialog(ProviderContainer &container, std::vector<Product> products, QWidget *parent)
    : SaleDialog(container, products, build(products), parent)
{ }

SaleDialog::SaleDialog(
    ProviderContainer &container, std::vector<Product> products, Fields f, QWidget *parent)
    : LedgerDialog(QStringLiteral("Registrar venta"), f.box, parent)
    , m_container(container)
    , m_products(std::move(products))
    , m_product(f.product)
    , m_description(f.description)
    , m_quantity(f.quantity)
    , m_amount(f.amount)
{
    setObjectName(QStringLiteral("saleDialog"));
    // Connected after build has filled the box, so adding the first entry does not call relabel;
    // the labels set there already suit index 0.
    if (m_product)
        connect(m_product, &QComboBox::currentIndexChanged, this, &SaleDialog::relabel);
    for (auto *field : { m_description, m_quantity, m_amount })
        savesOnEnter(field);
}

const Product *SaleDialog::chosenProduct() const
{
    // Index 0 is the entry without a product and -1 means no selection. Index 3 gives
    // m_products[2]. The pointer refers into m_products, so it holds only while that vector is
    // unchanged.
    if (!m_product || m_product->currentIndex() <= 0)
        return nullptr;
    return &m_products[std::size_t(m_product->currentIndex() - 1)];
}

void SaleDialog::relabel()
{
    const bool chosen = chosenProduct() != nullptr;
    m_description->setLabel(chosen ? QStringLiteral("Descripción (opcional)") : QStringLiteral("Qué vendiste"));
    m_amount->setLabel(chosen ? QStringLiteral("Importe (vacío: precio × cantidad)") : QStringLiteral("Importe"));
}

void SaleDialog::save()
{
    const qint64 quantity = fieldInteger(m_quantity->text());
    const std::optional<double> amount = parseMoney(m_amount->text());
    const QString description = m_description->text().trimmed();
    const Product *product = chosenProduct();
    if (quantity < 1) {
        fail(QStringLiteral("La cantidad debe ser 1 o más."));
        return;
    }
    // Without a product nothing else can name or price the sale, so both fields are required. The
    // description was trimmed above, so spaces alone count as empty.
    if (!product && (!amount || description.isEmpty())) {
        fail(QStringLiteral("Indica qué vendiste y el importe."));
        return;
    }
    // The id is copied out so that the request holds no pointer into m_products.
    const std::optional<QString> productId = product ? std::optional(product->id) : std::nullopt;
    const QDateTime now = Scheduler::current().now();
    auto api = m_container.read(businessApiProvider);
    // Everything is captured by value, including the time read at saving, so the request does not
    // depend on the fields or the dialog.
    send([api, amount, description, productId, quantity, now] {
        return api->addSale(amount, description, productId, quantity, now);
    });
}

} // namespace kivo::ledger
