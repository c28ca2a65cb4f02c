/*
 * Lays out a centred title and a muted description that shellContentFor supplies when no factory
 * is registered for a screen.
 */
#include "features/shell/presentation/ScreenPlaceholder.h"

#include "core/theme/TextStyles.h"
#include "core/widgets/PlainLabel.h"

#include <QVBoxLayout>

namespace kivo {

ScreenPlaceholder::ScreenPlaceholder(const QString &label, const QString &description, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("screenPlaceholder"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    // Equal stretches above and below keep the two lines in the vertical middle.
    column->addStretch();
    // The title keeps to a single line, while the description wraps, since describeScreen can join
    // several parts into a long text.
    auto *title = new PlainLabel(PlainLabel::Lines::single, this);
    title->setObjectName(QStringLiteral("placeholderTitle"));
    title->setPieces(QStringLiteral("%1"), { label });
    title->setFont(textStyle(TextStyle::headlineSmall, 600));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    // The line may hold the account's name: service text, so it goes in as a piece.
    m_description = new PlainLabel(PlainLabel::Lines::wrap, this);
    m_description->setObjectName(QStringLiteral("placeholderDescription"));
    m_description->setText(description);
    m_description->setFont(textStyle(TextStyle::bodyMedium));
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_description);
    column->addStretch();
}

// Reads the text back from the label, so there is no second copy to keep in step.
QString ScreenPlaceholder::description() const
{
    return m_description->text();
}

} // namespace kivo
