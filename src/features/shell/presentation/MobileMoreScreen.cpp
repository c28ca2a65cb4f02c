/*
 * Builds the phone page that lists what the quick tabs leave out, once, in its constructor.
 * groupsFor walks the sections the account may see and asks itemsOf for their items; a section
 * left without items gets no header and no card. Each group becomes a header and a MoreCard with
 * one MoreRow per item. A click goes to the shell controller's selectItem, and the page itself
 * does not change.
 */
#include "features/shell/presentation/MobileMoreScreen.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/MaterialIcons.h"
#include "features/shell/application/ShellController.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kivo {

namespace {

// One item of a card: its label and a chevron.
class MoreRow : public QAbstractButton
{
public:
    MoreRow(const ShellItem &item, QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("more-") + item.id);
        setText(item.label);
        setAccessibleName(item.label);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the cursor enters or leaves, which the underMouse test in
        // paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        setFont(textStyle(TextStyle::bodyLarge));
    }
    QSize sizeHint() const override { return { 200, 52 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppPalette colors = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            QColor hover = colors.text;
            hover.setAlphaF(isDown() ? 0.10 : 0.05);
            p.fillRect(rect(), hover);
        }
        p.setPen(colors.text);
        p.setFont(font());
        // The label ends 48 before the right edge and the 24 wide chevron box starts 40 before it,
        // leaving a gap of 8. In a row 300 wide the label has 236, from 16 to 252, and longer text
        // is elided.
        const QRect words = rect().adjusted(16, 0, -48, 0);
        p.drawText(words, Qt::AlignVCenter | Qt::AlignLeft,
            fontMetrics().elidedText(text(), Qt::ElideRight, words.width()));
        MaterialIcons::paint(p, QRectF(width() - 40, 0, 24, height()), u"chevron_right", colors.mutedText, 22);
    }
};

// The rounded card that holds a section's rows, with dividers indented 16 at the start.
class MoreCard : public QWidget
{
public:
    explicit MoreCard(QWidget *parent) : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        // The margin of 1 keeps the rows off the card's outline, and the spacing of 1 is the gap
        // in which paintEvent draws the dividers.
        column->setContentsMargins(1, 1, 1, 1);
        column->setSpacing(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppPalette colors = AppPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.fillPath(card, colors.surface);
        p.setPen(QPen(colors.border, 1));
        p.drawPath(card);
        const auto rows = findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
        // Starts at the second row, so no line lies above the first. The line fills the gap just
        // over its row: with rows 52 high the second starts at 54 and the line is at 53. It stops
        // one pixel short of the right edge, where the outline runs.
        for (int i = 1; i < rows.size(); ++i)
            p.fillRect(QRect(16, rows[i]->y() - 1, width() - 17, 1), colors.border);
    }
};

} // namespace

std::vector<const ShellItem *> MobileMoreScreen::itemsOf(
    ShellSection section, const Account &account, const std::vector<ShellSection> &quick)
{
    auto items = itemsFor(section, account);
    // Home comes before the quick test because, even as a quick tab, its items after the first
    // still need a row here. With a single home item the list is empty and groupsFor drops the
    // section.
    if (section == ShellSection::home) {
        if (!items.empty())
            items.erase(items.begin());
        return items;
    }
    if (std::find(quick.begin(), quick.end(), section) != quick.end())
        return {};
    return items;
}

std::vector<MobileMoreScreen::Group> MobileMoreScreen::groupsFor(
    const Account &account, const std::vector<ShellSection> &quick)
{
    std::vector<Group> groups;
    for (ShellSection s : allShellSections) {
        if (!sectionVisibleTo(s, account))
            continue;
        auto items = itemsOf(s, account, quick);
        if (!items.empty())
            groups.push_back({ s, std::move(items) });
    }
    return groups;
}

MobileMoreScreen::MobileMoreScreen(
    ProviderContainer &container, Account account, std::vector<ShellSection> quick, QWidget *parent)
    : QScrollArea(parent), m_link(container)
{
    setObjectName(QStringLiteral("mobileMore"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    auto *page = new QWidget(this);
    page->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("Más"), page);
    title->setObjectName(QStringLiteral("moreTitle"));
    title->setFont(textStyle(TextStyle::headlineSmall, 700));
    column->addWidget(title);

    const AppPalette colors = AppPalette::of(parent);
    for (const Group &g : groupsFor(account, quick)) {
        column->addSpacing(20);
        auto *header = new QWidget(page);
        header->setObjectName(QStringLiteral("moreHeader-") + sectionName(g.section));
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto *icon = new QLabel(header);
        icon->setPixmap(MaterialIcons::pixmap(sectionIcon(g.section), colors.accent, 18, devicePixelRatioF()));
        row->addWidget(icon);
        auto *label = new QLabel(sectionLabel(g.section), header);
        label->setObjectName(QStringLiteral("moreHeaderLabel"));
        label->setFont(textStyle(TextStyle::titleSmall));
        label->setForegroundRole(QPalette::PlaceholderText);
        row->addWidget(label, 1);
        column->addWidget(header);
        column->addSpacing(8);
        auto *card = new MoreCard(page);
        card->setObjectName(QStringLiteral("moreCard-") + sectionName(g.section));
        // The group lives only as long as the loop, so the click handler copies the section and
        // the item pointer; the item pointed to must outlive this page.
        const ShellSection section = g.section;
        for (const ShellItem *item : g.items) {
            auto *r = new MoreRow(*item, card);
            card->layout()->addWidget(r);
            // Read, not watched: the shell's navigation pushes the page.
            connect(r, &QAbstractButton::clicked, this, [this, section, item] {
                m_link.notifier(shellControllerProvider)->selectItem(section, *item);
            });
        }
        column->addWidget(card);
    }
    // Takes the spare height, so the cards are not stretched on a tall screen.
    column->addStretch();
    setWidget(page);
}

} // namespace kivo
