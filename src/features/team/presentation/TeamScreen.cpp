/*
 * Shows the team's members as a list and carries out the changes made to them. The controller's
 * state arrives in follow(), and showTeam() either builds the page or just refreshes the switch
 * and the rows of the model. MemberDelegate measures and paints those rows with fonts, widths and
 * pixels shared through RowFonts. A click on a row's menu button leads through popMenu() and
 * start() to run(), which hands the action to a coroutine that asks, calls the controller and
 * reports failures. The screen may go while a coroutine waits, so they test a QPointer before
 * using it again.
 */
#include "features/team/presentation/TeamScreen.h"

#include "core/async/Launch.h"
#include "core/kit/BusySubmit.h"
#include "core/network/ApiFailure.h"
#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/AddActionButton.h"
#include "core/widgets/ConfirmDialog.h"
#include "core/widgets/CrossFadeStack.h"
#include "core/widgets/KivoSwitch.h"
#include "core/widgets/LazyListView.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "core/widgets/ShapedText.h"
#include "core/widgets/SnackBarHost.h"
#include "core/widgets/TextPaint.h"
#include "features/companion/presentation/ScreenError.h"
#include "features/companion/presentation/ScreenLoading.h"
#include "features/team/presentation/MemberFormDialog.h"
#include "features/team/presentation/RowLines.h"
#include "features/team/presentation/TemporaryPasswordDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextBoundaryFinder>
#include <QToolTip>
#include <QVBoxLayout>

#include <map>

namespace kivo {

const QString TeamScreen::loadFailureText = QStringLiteral("No se pudo cargar el equipo.");

namespace {

constexpr int avatarLeft = 16;
constexpr int avatarSize = 40;
// The avatar ends at 16 + 40 = 56, which leaves 16 pixels before the text.
constexpr int textLeft = 72;
constexpr int dividerIndent = 80;
constexpr int menuSize = 40;
constexpr int verticalPadding = 12;

QFont titleFont() { return textStyle(TextStyle::bodyLarge, 500); }
QFont tagFont() { return textStyle(TextStyle::labelSmall); }
QFont usernameFont() { return textStyle(TextStyle::bodySmall); }

QColor toneColor(TeamScreen::Tag::Tone tone, const AppPalette &pal)
{
    // The muted tone leaves the switch for the last return, which also gives the function a result
    // for a value outside the enum.
    switch (tone) {
    case TeamScreen::Tag::Tone::accent:
        return pal.accent;
    case TeamScreen::Tag::Tone::danger:
        return pal.danger;
    case TeamScreen::Tag::Tone::warning:
        return pal.warning;
    case TeamScreen::Tag::Tone::muted:
        break;
    }
    return pal.mutedText;
}

// Service text as a row draws it: isolated only where it could move the text around it. Left-to-
// right text draws the same without the marks, which most fonts lack: each row's text would be
// shaped with a fallback font for them.
QString drawnText(const QString &serviceText)
{
    return PlainLabel::needsIsolation(serviceText) ? PlainLabel::isolate(serviceText) : PlainLabel::capped(serviceText);
}

// The second line's pieces: the user name, then the tags, wrapped 8 apart, lines 4 apart.
struct Piece
{
    // In the coordinates of the left and top the caller gave: the row's place when painting, 0 for
    // left when measuring.
    QRect rect;
    QString text;
    std::optional<TeamScreen::Tag::Tone> tone; // none: the user name
    bool cut = false; // narrower than its text, which is then elided
};

// The row's fonts, their heights and the tags' widths, looked up once while the application's font
// stays: the tags come from a handful of labels, and two thousand rows would shape each again.
struct RowFonts
{
    // The font named application is what the others were derived from; current() compares it to
    // tell whether the rest still holds.
    QFont application, title, tag, username, initial;
    int titleHeight = 0, tagHeight = 0, usernameHeight = 0;
    QHash<QString, int> tagWidths;
    // A std::map, because centred() hands out references to its entries and inserting other
    // entries leaves those valid.
    std::map<QString, DrawnLine> centredLines;
    GroundPatches patches;

    static RowFonts &current()
    {
        static RowFonts fonts;
        const QFont application = QGuiApplication::font();
        // A title height of 0 marks the first call. After that, a changed application font renews
        // everything, so callers fetch the fonts through current() and do not keep copies.
        if (fonts.titleHeight <= 0 || application != fonts.application) {
            fonts.application = application;
            fonts.title = titleFont();
            fonts.tag = tagFont();
            fonts.username = usernameFont();
            fonts.initial = textStyle(TextStyle::titleMedium, 600);
            fonts.titleHeight = QFontMetrics(fonts.title).height();
            fonts.tagHeight = QFontMetrics(fonts.tag).height() + 4;
            fonts.usernameHeight = QFontMetrics(fonts.username).height();
            fonts.tagWidths.clear();
            fonts.centredLines.clear();
            // The patches' keys hold no font, so without this the old font's pixels would be
            // copied into the new rows.
            fonts.patches.clear();
        }
        return fonts;
    }

    // A tag's label or an avatar's initial laid out for the painter's font and direction, once while
    // they stay: a handful of them repeat on every row.
    const DrawnLine &centred(const QString &text, const QPainter &painter)
    {
        auto it = centredLines.find(text);
        if (it == centredLines.end() || !it->second.serves(painter)) {
            if (centredLines.size() >= 512)
                centredLines.clear();
            // Replaces an entry laid out for another font or direction; a plain insert would keep
            // the stale one. The reference returned holds until a later call replaces that entry
            // or clears the map, so draw from it at once.
            it = centredLines.insert_or_assign(text, DrawnLine(text, painter.font(), painter.layoutDirection())).first;
        }
        return it->second;
    }

    // The 12 extra pixels leave 6 on either side of the centred label: an advance of 50 makes a
    // tag 62 wide. The cache needs no limit, as tagsOf() draws on a fixed set of labels.
    int tagWidth(const QString &text)
    {
        auto it = tagWidths.constFind(text);
        if (it == tagWidths.cend())
            it = tagWidths.insert(text, QFontMetrics(tag).horizontalAdvance(text) + 12);
        return *it;
    }
};

// usernameWidth: the user name's advance where the caller laid it out already.
std::vector<Piece> layoutPieces(const Member &m, int left, int top, int width, std::optional<int> usernameWidth = {})
{
    std::vector<Piece> pieces;
    RowFonts &fonts = RowFonts::current();
    const int tagHeight = fonts.tagHeight;
    int x = left, y = top, lineHeight = tagHeight;
    // Puts one piece at the cursor and moves it on. With width 200 and left 0, a user name of 91
    // puts the cursor at 99; a tag of 62 ends at 161 and moves it to 169; a tag of 80 would reach
    // 249, so it starts the next line.
    const auto place = [&](int w, int h, QString text, std::optional<TeamScreen::Tag::Tone> tone) {
        // Noted before the width is limited, as afterwards nothing would tell that the text does
        // not fit.
        const bool cut = w > width;
        w = std::min(w, width);
        if (x > left && x + w > left + width) {
            x = left;
            y += lineHeight + 4;
        }
        // A piece lower than the line is centred in it: with tags 20 high, a user name of 16
        // starts 2 pixels down.
        pieces.push_back({ QRect(x, y + (lineHeight - h) / 2, w, h), std::move(text), tone, cut });
        x += w + 8;
    };
    const QString username = drawnText(m.username);
    // The user name gets one pixel more than its advance. piecesBottom() sets the same pixel
    // aside, and the two must stay in step or a measured row would differ from the painted one.
    place((usernameWidth ? *usernameWidth : QFontMetrics(fonts.username).horizontalAdvance(username)) + 1,
        fonts.usernameHeight, username, std::nullopt);
    for (const TeamScreen::Tag &tag : TeamScreen::tagsOf(m))
        place(fonts.tagWidth(tag.text), tagHeight, tag.text, tag.tone);
    return pieces;
}

// The bottom of the second line's pieces, for a row measured and not painted: where the user name
// plainly fits beside the tags they stand on one line, whatever their widths.
int piecesBottom(const Member &m, int top, int width)
{
    RowFonts &fonts = RowFonts::current();
    int tags = 0;
    for (const TeamScreen::Tag &tag : TeamScreen::tagsOf(m))
        tags += 8 + std::min(fonts.tagWidth(tag.text), width);
    // The user name may take what the tags and their gaps leave. Width 240 with tags of 62 and 80
    // leaves 240 - 158 - 1 = 81; a name that wide makes layoutPieces() end its last tag at exactly
    // 240, still on the first line.
    if (plainlyFits(m.username, fonts.username, width - tags - 1)) {
        const int lineHeight = fonts.tagHeight;
        // The same centring as in layoutPieces(), with the same integer division, so that both
        // ways give one height.
        int bottom = top + (lineHeight - fonts.usernameHeight) / 2 + fonts.usernameHeight;
        if (tags > 0)
            bottom = std::max(bottom, top + lineHeight);
        return bottom;
    }
    // The name may be too long for one line, so the real layout decides. Left is 0 because just
    // the heights matter, and the 1 is added because QRect::bottom() is the last row inside the
    // rectangle.
    int bottom = top;
    for (const Piece &p : layoutPieces(m, 0, top, width))
        bottom = std::max(bottom, p.rect.bottom() + 1);
    return bottom;
}

// Measures and paints a member's row, and answers its tooltip. It reads the rows straight from the
// model rather than through data(), so it works with MemberListModel alone and that model must
// outlive it. sizeHint() and paint() have to reckon with the same text width, paddings and gaps,
// or pieces would run into the next row.
class MemberDelegate : public QStyledItemDelegate
{
public:
    explicit MemberDelegate(MemberListModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) { }

    // A row 400 wide has 400 - 72 - 16 = 312 for its text, or 264 when the menu button and its gap
    // take 48. The floor of 40 keeps the width positive in a very narrow list.
    static int textWidth(const QRect &r, bool actionable)
    {
        return std::max(40, r.width() - textLeft - 16 - (actionable ? menuSize + 8 : 0));
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto &row = m_model->at(index.row());
        // The height depends on where the tags wrap, so it is measured at the viewport's width.
        // The cast requires that the widget, when given, is a QListView.
        const int width = option.widget ? static_cast<const QListView *>(option.widget)->viewport()->width() : option.rect.width();
        const QRect r(0, 0, width, 0);
        const int titleHeight = RowFonts::current().titleHeight;
        const int bottom = std::max(verticalPadding + titleHeight,
            piecesBottom(row.member, verticalPadding + titleHeight + 4, textWidth(r, row.actionable)));
        // 64 is the avatar's 40 with 12 above and below, so a short text cannot squeeze it.
        return { width, std::max(64, bottom + verticalPadding) };
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto &row = m_model->at(index.row());
        const AppPalette pal = AppPalette::of(option.widget);
        RowFonts &fonts = RowFonts::current();
        const QRect r = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // What every row repeats, from the pixels it left over the same ground.
        const QRectF avatar(r.left() + avatarLeft, r.top() + verticalPadding, avatarSize, avatarSize);
        const QString initial = TeamScreen::initialOf(row.member.displayName);
        // The name has to hold whatever the painting depends on: the kind (0 avatar, 1 tag, 2
        // menu), the text and the colours. A colour added to the painting but not to the name
        // would bring back old pixels. The 2 pixels around the disc leave room for its antialiased
        // edge.
        fonts.patches.paint(*p, avatar.toRect().adjusted(-2, -2, 2, 2),
            { 0, initial, pal.surfaceAlt.rgba(), pal.accent.rgba() }, [&](QPainter &q) {
                paintDisc(q, avatar, pal.surfaceAlt);
                q.setPen(pal.accent);
                // q is either p itself or a painter on a new patch, so the pen and font are set
                // here. The font must come before centred(), which lays the text out for the
                // painter's font.
                q.setFont(fonts.initial);
                fonts.centred(initial, q).draw(q, avatar.toRect());
            });

        const int width = textWidth(r, row.actionable);
        const int titleHeight = fonts.titleHeight;
        // The avatar may have been drawn straight onto p and have left its font and pen there, so
        // both are set again.
        p->setFont(fonts.title);
        p->setPen(pal.text);
        // Elided only where it may not fit: eliding shapes the text once more.
        const QString title = drawnText(row.member.displayName) + (row.own ? QStringLiteral(" (tú)") : QString());
        // Tested on the name without isolation marks, which take no part in whether it fits.
        const bool titleFits = plainlyFits(row.member.displayName + (row.own ? QStringLiteral(" (tú)") : QString()), fonts.title, width);
        p->drawText(QRect(r.left() + textLeft, r.top() + verticalPadding, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
            titleFits ? title : QFontMetrics(fonts.title).elidedText(title, Qt::ElideRight, width));
        // The user name laid out once: its advance places the tags, and it is drawn from it.
        p->setFont(fonts.username);
        // Takes its font and direction from p, so the user name's font must be set first.
        const DrawnLine username(drawnText(row.member.username), p->font(), p->layoutDirection());
        const int top = r.top() + verticalPadding + titleHeight + 4;
        for (const Piece &piece : layoutPieces(row.member, r.left() + textLeft, top, width, username.advance())) {
            if (!piece.tone) {
                p->setFont(fonts.username);
                p->setPen(pal.mutedText);
                if (piece.cut)
                    p->drawText(piece.rect, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(fonts.username).elidedText(piece.text, Qt::ElideRight, piece.rect.width()));
                else
                    username.drawLeft(*p, piece.rect);
                continue;
            }
            const QColor c = toneColor(*piece.tone, pal);
            p->setBrush(Qt::NoBrush);
            // The name holds c but not the border, which follows from c by a fixed alpha.
            fonts.patches.paint(*p, piece.rect.adjusted(-2, -2, 2, 2),
                { 1, piece.text, c.rgba() }, [&](QPainter &q) {
                    QColor border = c;
                    border.setAlphaF(0.6f);
                    q.setBrush(Qt::NoBrush);
                    paintTagOutline(q, piece.rect, border, 6);
                    q.setPen(c);
                    q.setFont(fonts.tag);
                    fonts.centred(piece.text, q).draw(q, piece.rect);
                });
        }
        if (row.actionable) {
            const QRect menu = menuRect(r);
            fonts.patches.paint(*p, menu, { 2, {}, pal.mutedText.rgba() },
                [&](QPainter &q) { paintIcon(q, QRectF(menu), u"more_vert", pal.mutedText, 24); });
        }
        // The last row has no divider below it. The line lies in the row's own bottom pixels, so
        // it needs no extra height.
        if (index.row() + 1 < m_model->rowCount())
            paintDividerLine(*p, r.left() + dividerIndent, r.right(), r.bottom(), pal.border);
        p->restore();
    }

    // For a row at 0 that is 400 wide and 64 high, right() is 399, so the button covers x from 344
    // to 383, 16 short of the edge, and starts at y = 12. Painting, clicks, the tooltip and the
    // menu's position share this rectangle; a change here moves them together.
    static QRect menuRect(const QRect &r)
    {
        return QRect(r.right() - 16 - menuSize + 1, r.top() + (r.height() - menuSize) / 2, menuSize, menuSize);
    }

    // The tooltip belongs to the menu button; elsewhere in the row one still showing is hidden.
    // True in both cases keeps the view from looking for a tooltip of its own.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index) override
    {
        const auto &row = m_model->at(index.row());
        if (row.actionable && menuRect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), QStringLiteral("Acciones de ") + PlainLabel::isolate(row.member.displayName), view);
            return true;
        }
        QToolTip::hideText();
        return true;
    }

private:
    MemberListModel *m_model;
};

// The list of members: a click on a row's menu button opens its menu.
class MemberListView : public LazyListView
{
public:
    // Receives the row whose button was clicked; while it is unset, clicks go to the list as
    // usual.
    std::function<void(int)> onMenu;
    using LazyListView::LazyListView;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        const QModelIndex index = indexAt(at);
        // The index is tested before the row is read, since a click below the last row has none.
        // The cast relies on showTeam() giving this view a MemberListModel.
        if (event->button() == Qt::LeftButton && index.isValid()
            && static_cast<MemberListModel *>(model())->at(index.row()).actionable
            && MemberDelegate::menuRect(visualRect(index)).contains(at) && onMenu) {
            onMenu(index.row());
            event->accept();
            return;
        }
        QListView::mouseReleaseEvent(event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QListView::resizeEvent(event);
        // Tags wrap by the width, so a new width can change the rows' heights and they have to be
        // measured again.
        scheduleDelayedItemsLayout();
    }
};

// Keeps the reload's failure of a change for after the form closed.
template<typename R>
QCoro::Task<ChangeOutcome<R>> recorded(QCoro::Task<ChangeOutcome<R>> change, std::shared_ptr<std::exception_ptr> reload)
{
    // If the change itself fails, the exception passes through here to the form and the reload's
    // slot stays empty.
    ChangeOutcome<R> outcome = co_await std::move(change);
    *reload = outcome.reloadFailure;
    co_return outcome;
}

} // namespace

void MemberListModel::setRows(std::vector<Row> rows)
{
    // The sizes are compared first because std::equal with three iterators would read past a
    // shorter m_rows.
    const bool same = rows.size() == m_rows.size()
        && std::equal(rows.begin(), rows.end(), m_rows.begin(), [](const Row &a, const Row &b) {
               return a.member == b.member && a.own == b.own && a.actionable == b.actionable;
           });
    // A reset makes the view start over, so a reload that brings the same rows leaves it alone.
    if (same)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int MemberListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MemberListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    // The delegate paints from the rows themselves; this text serves those who ask the model, such
    // as assistive tools.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return TeamScreen::titleOf(m_rows[size_t(index.row())].member, m_rows[size_t(index.row())].own);
    return {};
}

QString TeamScreen::initialOf(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // The first grapheme, not the first code unit: an "e" followed by a combining accent has its
    // boundary at 2 and stays together. A name of blanks gives "?" above.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = finder.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1).toUpper();
}

QString TeamScreen::titleOf(const Member &member, bool own)
{
    // The mark stands outside the isolated name, so it stays behind a name written from right to
    // left.
    return PlainLabel::isolate(member.displayName) + (own ? QStringLiteral(" (tú)") : QString());
}

// The order is the one the row paints, with the role first. A role other than owner or manager
// reads as "Empleado". An active, locked employee with a password to change gets "Empleado",
// "Bloqueada" and "Contraseña pendiente".
std::vector<TeamScreen::Tag> TeamScreen::tagsOf(const Member &m)
{
    std::vector<Tag> tags;
    const QString role = m.role == QLatin1String("owner")   ? QStringLiteral("Dueño")
        : m.role == QLatin1String("manager")                 ? QStringLiteral("Encargado")
                                                             : QStringLiteral("Empleado");
    tags.push_back({ role, Tag::Tone::accent });
    if (!m.active)
        tags.push_back({ QStringLiteral("Desactivada"), Tag::Tone::danger });
    if (m.locked)
        tags.push_back({ QStringLiteral("Bloqueada"), Tag::Tone::warning });
    // A disabled account does not show its pending password, just that it is disabled.
    if (m.active && m.mustChangePassword)
        tags.push_back({ QStringLiteral("Contraseña pendiente"), Tag::Tone::muted });
    return tags;
}

// In the order of the menu. Unlocking is offered for a locked account alone, and of disabling and
// enabling just the one that changes the present state.
std::vector<MemberAction> TeamScreen::actionsOf(const Member &m)
{
    std::vector<MemberAction> actions { MemberAction::edit, MemberAction::resetPassword };
    if (m.locked)
        actions.push_back(MemberAction::unlock);
    actions.push_back(m.active ? MemberAction::disable : MemberAction::enable);
    return actions;
}

QString TeamScreen::actionLabel(MemberAction action)
{
    switch (action) {
    case MemberAction::edit:
        return QStringLiteral("Editar");
    case MemberAction::resetPassword:
        return QStringLiteral("Restablecer contraseña");
    case MemberAction::unlock:
        return QStringLiteral("Desbloquear");
    case MemberAction::disable:
        return QStringLiteral("Desactivar");
    case MemberAction::enable:
        // Leaves the switch for the last return, so the function has a result on each path.
        break;
    }
    return QStringLiteral("Reactivar");
}

TeamScreen::TeamScreen(ProviderContainer &container, Account account, QWidget *parent)
    : QWidget(parent), m_link(container), m_account(std::move(account)), m_body(new CrossFadeStack(this)),
      m_model(new MemberListModel(this)), m_states(m_body, QStringLiteral("team"), loadFailureText)
{
    setObjectName(QStringLiteral("teamScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body);
    m_link.watch(teamControllerProvider, [this](const AsyncValue<TeamData> &s) { follow(s); });
    // Shows what the provider holds at this moment; the watch above brings later changes.
    follow(m_link.read(teamControllerProvider));
}

// In the coordinates of the list's viewport, as visualRect() gives them. Empty without a list, for
// a row out of range or for one without a menu.
QRect TeamScreen::menuButtonRect(int row) const
{
    if (!m_list || row < 0 || row >= m_model->rowCount() || !m_model->at(row).actionable)
        return {};
    return MemberDelegate::menuRect(m_list->visualRect(m_model->index(row)));
}

void TeamScreen::follow(const AsyncValue<TeamData> &state)
{
    const auto retry = [this] { m_link.container().invalidate(teamControllerProvider); };
    // When m_states calls back, the list and the button are forgotten, which makes showTeam()
    // build a new page with the next data.
    if (m_states.follow(state, retry, [this] {
            m_list = nullptr;
            m_add = nullptr;
        }))
        showTeam(state.value());
}

void TeamScreen::showTeam(const TeamData &data)
{
    std::vector<MemberListModel::Row> rows;
    rows.reserve(data.members.size());
    for (const Member &m : data.members)
        rows.push_back({ m, m.id == m_account.id, data.canActOn(m_account, m) });

    // Besides a missing page, a changed right to manage calls for a new one, as the header has the
    // add button or not. Otherwise the page stays and just its switch and rows are brought up to
    // date.
    const bool rebuild = m_body->currentKey() != QLatin1String("team-data") || !m_list || bool(m_add) != data.canManage;
    if (rebuild) {
        const AppPalette pal = AppPalette::of(this);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 20, 0, 0);
        column->setSpacing(12);
        auto *header = new QHBoxLayout;
        header->setContentsMargins(20, 0, 20, 0);
        auto *heading = new QLabel(QStringLiteral("Equipo"), page);
        heading->setObjectName(QStringLiteral("heading"));
        heading->setFont(textStyle(TextStyle::headlineSmall, 600));
        header->addWidget(heading, 1);
        // Left null without the right to manage; the rebuild test above compares this pointer with
        // canManage.
        m_add = nullptr;
        if (data.canManage) {
            m_add = new AddActionButton(QStringLiteral("Nueva persona"), QStringLiteral("person_add"), page);
            m_add->setObjectName(QStringLiteral("addMember"));
            // The team's one way in for a new member: its label stays on a narrow window too.
            m_add->setShrinks(false);
            m_add->setMinimumHeight(44);
            connect(m_add, &AddActionButton::clicked, this, [this] { start([this] { return create(); }); });
            header->addWidget(m_add, 0, Qt::AlignVCenter);
        }
        column->addLayout(header);
        // Null for an account without this permission, which is why it is tested before the switch
        // is set below.
        m_switch = nullptr;
        if (m_account.can(QStringLiteral("team.settings"))) {
            auto *row = new QHBoxLayout;
            row->setContentsMargins(20, 0, 20, 0);
            auto *text = new QLabel(QStringLiteral("Los encargados pueden administrar empleados"), page);
            text->setWordWrap(true);
            row->addWidget(text, 1);
            auto *sw = new KivoSwitch(page);
            sw->setObjectName(QStringLiteral("managersSwitch"));
            // The switch has no text of its own, so assistive tools get the label's.
            sw->setAccessibleName(text->text());
            connect(sw, &KivoSwitch::toggleRequested, this, [this](bool on) { start([this, on] { return setManagers(on); }); });
            row->addWidget(sw);
            column->addLayout(row);
            m_switch = sw;
        }
        auto *divider = new QFrame(page);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(pal.border.name()));
        column->addWidget(divider);
        auto *list = new MemberListView(page);
        list->setObjectName(QStringLiteral("memberList"));
        list->setModel(m_model);
        // The list owns its delegate, while the model belongs to the screen and serves one page
        // after another.
        list->setItemDelegate(new MemberDelegate(m_model, list));
        list->setFrameShape(QFrame::NoFrame);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setMouseTracking(true);
        list->setProperty("kivoList", QStringLiteral("clear"));
        list->onMenu = [this](int row) { popMenu(row); };
        column->addWidget(list, 1);
        m_list = list;
        m_body->showView(QStringLiteral("team-data"), page);
    }
    if (m_switch)
        m_switch->setOn(data.managersCanManageEmployees);
    // Done for new and kept pages alike, after a new list has its model and delegate.
    m_model->setRows(std::move(rows));
}

void TeamScreen::popMenu(int row)
{
    if (m_menu)
        m_menu->close();
    // A copy, because a reload may replace the model's rows while the menu is open; the action
    // then still concerns the member it was opened for.
    const Member member = m_model->at(row).member;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("memberMenu"));
    // A new menu is made for each click, so a closed one deletes itself.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (MemberAction action : actionsOf(member)) {
        QAction *a = menu->addAction(actionLabel(action));
        connect(a, &QAction::triggered, this, [this, action, member] {
            start([this, action, member] { return run(action, member); });
        });
    }
    m_menu = menu;
    const QRect button = menuButtonRect(row);
    // Under the button, its right edge on the button's, so that it opens toward the list rather than
    // past the window. Not exec(): the menu is a popup and the screen goes on.
    const QPoint corner = m_list->viewport()->mapToGlobal(button.bottomRight());
    // Before it is shown the menu has no final size, so its hint is used. With the corner at x =
    // 383 and a menu 200 wide it starts at 184 and covers 184 to 383.
    menu->popup(QPoint(corner.x() - menu->sizeHint().width() + 1, corner.y()));
}

// The work passed in refers to the screen by a plain this, so the screen is checked right before
// it begins. Once running, the coroutines look after that themselves.
void TeamScreen::start(std::function<QCoro::Task<>()> work)
{
    launch([self = QPointer<TeamScreen>(this), work = std::move(work)]() -> QCoro::Task<> {
        if (self)
            co_await work();
    });
}

// The message on show is taken away first, so that the new one replaces it.
void TeamScreen::tell(const QString &message)
{
    auto *host = SnackBarHost::of(this);
    host->hideCurrent();
    host->show(message);
}

// For a change that failed. A change that went through but whose reload failed is told with
// loadFailureText instead.
void TeamScreen::tellFailure(std::exception_ptr failure)
{
    tell(failureMessage(failure, BusySubmit::fallbackText));
}

// Uses over and no widget of the screen, so it also works when the screen has gone and its window
// is left.
QCoro::Task<> TeamScreen::showPassword(QPointer<QWidget> over, TemporaryAccess access, std::exception_ptr reloadFailure)
{
    if (!over)
        co_return;
    co_await TemporaryPasswordDialog::show(over, std::move(access));
    // Told once the password dialog has closed, and over is tested again because it may have gone
    // in the meantime.
    if (reloadFailure && over) {
        auto *host = SnackBarHost::of(over);
        host->hideCurrent();
        host->show(failureMessage(reloadFailure, loadFailureText));
    }
}

// The arguments are taken by value so that the coroutine's frame keeps them while it waits.
// Unlocking and enabling go ahead without a question; disabling and a new password ask first, and
// editing opens the form.
QCoro::Task<> TeamScreen::run(MemberAction action, Member member)
{
    // One coroutine per action: no co_await inside a switch.
    if (action == MemberAction::edit)
        co_await edit(std::move(member));
    else if (action == MemberAction::resetPassword)
        co_await resetPassword(std::move(member));
    else if (action == MemberAction::disable)
        co_await disable(std::move(member));
    else
        co_await plainAction(action, std::move(member));
}

QCoro::Task<> TeamScreen::edit(Member member)
{
    QPointer<TeamScreen> self(this);
    // The save operation holds the controller and not the screen, so it does not depend on the
    // screen still being there.
    const std::shared_ptr<TeamController> controller = m_link.notifier(teamControllerProvider);
    auto reload = std::make_shared<std::exception_ptr>();
    std::function<QCoro::Task<ChangeOutcome<>>(MemberDraft)> save = [controller, member, reload](MemberDraft draft) {
        return recorded(controller->edit(member, std::move(draft)), reload);
    };
    const bool canChooseRole = m_account.can(QStringLiteral("team.settings"));
    (void)co_await MemberFormDialog::ask<ChangeOutcome<>>(this, std::move(save), canChooseRole, member);
    // Stays empty when the form was cancelled or the reload went well, and then nothing is said.
    if (self && *reload)
        self->tell(failureMessage(*reload, loadFailureText));
}

QCoro::Task<> TeamScreen::resetPassword(Member member)
{
    QPointer<TeamScreen> self(this);
    // The window outlives the screen: a password that arrives after the screen went is shown there.
    QPointer<QWidget> window(this->window());
    // Fetched before the first co_await, while the screen and its link are certain to exist.
    const std::shared_ptr<TeamController> controller = m_link.notifier(teamControllerProvider);
    ConfirmDialog::Texts texts { QStringLiteral("Restablecer contraseña"),
        PlainLabel::isolate(member.displayName) + QStringLiteral(" perderá su contraseña actual y se cerrarán sus sesiones."),
        QStringLiteral("Cancelar"), QStringLiteral("Restablecer"), QSize(120, 44) };
    const bool yes = co_await ConfirmDialog::ask(this, std::move(texts));
    // Without a yes, or with the screen gone, nothing is sent.
    if (!yes || !self)
        co_return;
    // Declared outside the try block because the password is shown after it: co_await is not
    // allowed in a handler. The handler returns, so the outcome is set from there on.
    std::optional<ChangeOutcome<TemporaryAccess>> outcome;
    try {
        outcome = co_await controller->resetPassword(member);
    } catch (...) {
        if (self)
            self->tellFailure(std::current_exception());
        co_return;
    }
    // The screen is preferred; its window takes over when it has gone, since the old password no
    // longer works and the new one must be seen.
    QPointer<QWidget> over = self ? QPointer<QWidget>(self.data()) : window;
    co_await showPassword(over, outcome->value, outcome->reloadFailure);
}

QCoro::Task<> TeamScreen::disable(Member member)
{
    QPointer<TeamScreen> self(this);
    ConfirmDialog::Texts texts { QStringLiteral("Desactivar cuenta"),
        PlainLabel::isolate(member.displayName)
            + QStringLiteral(" no podrá entrar y se cerrarán sus sesiones. Podrás reactivar la cuenta más tarde."),
        QStringLiteral("Cancelar"), QStringLiteral("Desactivar"), QSize(120, 44) };
    const bool yes = co_await ConfirmDialog::ask(this, std::move(texts));
    if (!yes || !self)
        co_return;
    // Called through self, which was tested after the wait.
    co_await self->plainAction(MemberAction::disable, std::move(member));
}

QCoro::Task<> TeamScreen::plainAction(MemberAction action, Member member)
{
    QPointer<TeamScreen> self(this);
    const std::shared_ptr<TeamController> controller = m_link.notifier(teamControllerProvider);
    try {
        // Whatever is neither unlock nor enable is taken as disable, so a further action needs a
        // branch of its own here.
        QCoro::Task<ChangeOutcome<>> change = action == MemberAction::unlock ? controller->unlock(member)
            : action == MemberAction::enable                                 ? controller->enable(member)
                                                                             : controller->disable(member);
        const ChangeOutcome<> outcome = co_await std::move(change);
        // The change went through at this point; just a failed reload is worth a message, while a
        // failed change lands in the handler below.
        if (self && !outcome.reloaded())
            self->tell(failureMessage(outcome.reloadFailure, loadFailureText));
    } catch (...) {
        if (self)
            self->tellFailure(std::current_exception());
    }
}

QCoro::Task<> TeamScreen::create()
{
    QPointer<TeamScreen> self(this);
    QPointer<QWidget> window(this->window());
    const std::shared_ptr<TeamController> controller = m_link.notifier(teamControllerProvider);
    std::function<QCoro::Task<ChangeOutcome<TemporaryAccess>>(MemberDraft)> save = [controller](MemberDraft draft) {
        // No handler here: a refused creation is shown by the form, which stays open with its
        // entries.
        return controller->create(std::move(draft));
    };
    const std::optional<ChangeOutcome<TemporaryAccess>> outcome = co_await MemberFormDialog::ask<ChangeOutcome<TemporaryAccess>>(
        this, std::move(save), m_account.can(QStringLiteral("team.settings")));
    // Empty when the form was cancelled: nobody was created and there is no password to show.
    if (!outcome)
        co_return;
    QPointer<QWidget> over = self ? QPointer<QWidget>(self.data()) : window;
    co_await showPassword(over, outcome->value, outcome->reloadFailure);
}

// Does not touch the switch; showTeam() sets it from the data when a new state comes in.
QCoro::Task<> TeamScreen::setManagers(bool on)
{
    QPointer<TeamScreen> self(this);
    const std::shared_ptr<TeamController> controller = m_link.notifier(teamControllerProvider);
    try {
        const ChangeOutcome<> outcome = co_await controller->setManagersCanManage(on);
        if (self && !outcome.reloaded())
            self->tell(failureMessage(outcome.reloadFailure, loadFailureText));
    } catch (...) {
        if (self)
            self->tellFailure(std::current_exception());
    }
}

} // namespace kivo
