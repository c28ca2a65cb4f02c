#pragma once

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace kivo {

// The frame of the stand-in screens that the sign-in screens replace: a centred column with a
// title, on the window's own background.
inline QVBoxLayout *placeholderColumn(QWidget *page, const QString &title)
{
    page->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch();
    auto *heading = new QLabel(title, page);
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignCenter);
    QFont f = heading->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    heading->setFont(f);
    column->addWidget(heading);
    return column;
}

} // namespace kivo
