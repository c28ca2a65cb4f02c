/*
 * Builds the layout pieces list screens share and swaps the snack bar message.
 */
#include "core/widgets/ScreenParts.h"

#include "core/theme/TextStyles.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/ProgressIndicators.h"
#include "core/widgets/SnackBarHost.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kivo {

QVBoxLayout *listScreenColumn(QWidget *screen, const QString &title, AddActionButton *add)
{
    auto *column = new QVBoxLayout(screen);
    // No bottom margin, so what the caller adds below the heading can run to the screen's lower
    // edge.
    column->setContentsMargins(24, 20, 24, 0);
    column->setSpacing(16);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *heading = new PlainLabel(title, PlainLabel::Lines::single, screen);
    heading->setObjectName(QStringLiteral("title"));
    heading->setFont(textStyle(TextStyle::headlineSmall, 600));
    // The stretch gives the heading the spare width, which pushes the add button to the far end of
    // the row.
    header->addWidget(heading, 1);
    if (add)
        header->addWidget(add, 0, Qt::AlignVCenter);
    column->addLayout(header);
    return column;
}

QWidget *centredProgress()
{
    // Created without a parent, so the caller must place it in a layout or delete it.
    auto *view = new QWidget;
    auto *center = new QVBoxLayout(view);
    center->addStretch();
    center->addWidget(new CircularProgress(view), 0, Qt::AlignHCenter);
    center->addStretch();
    return view;
}

void replaceSnackBar(QWidget *context, const QString &message)
{
    auto *host = SnackBarHost::of(context);
    host->hideCurrent();
    host->show(message);
}

} // namespace kivo
