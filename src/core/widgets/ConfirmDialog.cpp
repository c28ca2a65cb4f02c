/*
 * Builds a dialog with two answers and waits for the choice in a coroutine. ask() creates the
 * dialog and hands it to the DialogHost; the buttons report true or false through
 * DialogHost::done, and the value awaited from the host becomes the result. paintEvent draws the
 * rounded card behind the labels and buttons.
 */
#include "core/widgets/ConfirmDialog.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/PlainLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace {
constexpr int preferredWidth = 400;
} // namespace

ConfirmDialog::ConfirmDialog(Texts texts, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("confirmDialog"));
    // 400 wide, narrower in a narrow window.
    setMinimumWidth(260);
    // The explicit minimum of 260 outranks minimumSizeHint in a layout, which would otherwise hold
    // the width at 400.
    setMaximumWidth(preferredWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    // No automatic spacing, so the gaps of 16 and 24 added below are the exact distances.
    column->setSpacing(0);
    auto *title = new PlainLabel(texts.title, PlainLabel::Lines::wrap, this);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(textStyle(TextStyle::headlineSmall));
    column->addWidget(title);
    column->addSpacing(16);
    m_message = new PlainLabel(texts.message, PlainLabel::Lines::wrap, this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setFont(textStyle(TextStyle::bodyMedium));
    column->addWidget(m_message);
    column->addSpacing(24);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch();
    m_cancel = new QPushButton(texts.cancelLabel, this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setProperty("kivoButton", QStringLiteral("text"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { DialogHost::done(this, false); });
    actions->addWidget(m_cancel);
    m_confirm = new QPushButton(texts.confirmLabel, this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setProperty("kivoButton", QStringLiteral("filled"));
    // The default of 0 by 44 leaves the width to the label and only sets a floor for the height.
    m_confirm->setMinimumSize(texts.confirmLeastSize);
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, [this] { DialogHost::done(this, true); });
    actions->addWidget(m_confirm);
    column->addLayout(actions);
}

QCoro::Task<bool> ConfirmDialog::ask(QWidget *over, Texts texts)
{
    auto *dialog = new ConfirmDialog(std::move(texts));
    // The coroutine is suspended here until the host delivers an answer. Nothing after this line
    // touches over or the dialog, so either may be gone by then.
    const QVariant answer = co_await DialogHost::of(over)->show(dialog, DialogOptions { .owner = over });
    // An invalid variant counts as no; yes needs a valid value that converts to true.
    co_return answer.isValid() && answer.toBool();
}

QSize ConfirmDialog::sizeHint() const
{
    // Wrapped labels make the height depend on the width, so it is worked out for 400.
    return { preferredWidth, layout()->heightForWidth(preferredWidth) };
}

void ConfirmDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 28, 28);
    p.fillPath(path, AppPalette::of(this).surface);
}

} // namespace kivo
