/*
 * Builds the page for an item that carries a pendingIn text: mascot, title and sentence in one
 * centred column inside a scroll area, laid out once in the constructor with nothing to update
 * later.
 */
#include "features/shell/presentation/PendingSection.h"

#include "core/theme/TextStyles.h"
#include "core/widgets/PlainLabel.h"
#include "features/companion/presentation/KivoMascot.h"
#include "features/shell/domain/ShellCatalogue.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace kivo {

PendingSection::PendingSection(const ShellItem &item, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pendingSection"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // The page takes the viewport's width, so the two labels wrap instead of needing the
    // horizontal bar switched off below; only a short window scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *page = new QWidget(scroll);
    page->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // Paired with the stretch at the end, this centres the column vertically when there is room to
    // spare.
    column->addStretch();
    auto *mascot = new KivoMascot(170, MascotExpression::update, 0, page);
    mascot->setObjectName(QStringLiteral("pendingMascot"));
    column->addWidget(mascot, 0, Qt::AlignHCenter);
    auto *title = new PlainLabel(PlainLabel::Lines::wrap, page);
    title->setObjectName(QStringLiteral("pendingTitle"));
    title->setPieces(QStringLiteral("%1"), { item.label });
    title->setFont(textStyle(TextStyle::headlineSmall, 600));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *sentence = new PlainLabel(PlainLabel::Lines::wrap, page);
    sentence->setObjectName(QStringLiteral("pendingSentence"));
    sentence->setPieces(QStringLiteral("%1"), { sentenceFor(item) });
    sentence->setFont(textStyle(TextStyle::bodyMedium));
    sentence->setAlignment(Qt::AlignCenter);
    sentence->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(sentence);
    column->addStretch();
    // Comes after the layout is filled: QScrollArea wants the widget's layout in place before it
    // takes the widget over.
    scroll->setWidget(page);
    scroll->viewport()->setAutoFillBackground(false);
}

// A pendingIn of "una versión posterior" gives the sentence quoted in the header. shellContentFor
// builds this page only for items whose pendingIn is set.
QString PendingSection::sentenceFor(const ShellItem &item)
{
    return QStringLiteral("Esta función está pendiente: llegará en ") + item.pendingIn.value_or(QString())
        + QLatin1Char('.');
}

} // namespace kivo
