#include "core/widgets/DialogParts.h"

#include "core/theme/AppPalette.h"
#include "core/widgets/PlainLabel.h"

#include <QLabel>
#include <QPushButton>

namespace kivo {

QList<QWidget *> saveCancelActions()
{
    auto *cancel = dialogButton(QStringLiteral("Cancelar"), "text", QStringLiteral("cancelButton"));
    auto *save = dialogButton(QStringLiteral("Guardar"), "filled", QStringLiteral("saveButton"));
    save->setMinimumSize(120, 44);
    return { cancel, save };
}

QPushButton *dialogButton(const QString &text, const char *kind, const QString &name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    b->setProperty("kivoButton", QString::fromLatin1(kind));
    return b;
}

QPushButton *dialogCloseButton()
{
    auto *close = dialogButton(QStringLiteral("Cerrar"), "filled", QStringLiteral("closeButton"));
    close->setMinimumSize(100, 44);
    return close;
}

PlainLabel *dialogTitle(const QString &text)
{
    auto *title = new PlainLabel(text, PlainLabel::Lines::wrap);
    // The dialog frame gives its own title label's font to this one too.
    title->setObjectName(QStringLiteral("kivoDialogTitle"));
    return title;
}

QLabel *fieldCaption(const QString &text, QWidget *owner, TextStyle style)
{
    auto *l = new QLabel(text, owner);
    l->setTextFormat(Qt::PlainText);
    l->setFont(textStyle(style));
    if (style == TextStyle::labelMedium)
        l->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::of(owner).mutedText.name()));
    return l;
}

QLabel *fieldCounter(QWidget *owner)
{
    auto *l = fieldCaption(QString(), owner);
    l->setAlignment(Qt::AlignRight);
    l->setFont(textStyle(TextStyle::bodySmall));
    return l;
}

} // namespace kivo
