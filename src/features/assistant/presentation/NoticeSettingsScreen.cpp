/*
 * Builds one of two settings pages and keeps its controls in step with the assistant's state. The
 * constructor creates only the widgets of the page chosen by its flag, so the pointers of the
 * other page stay null, and then subscribes and applies the current state. The switch handlers do
 * no more than call the controller; positions are set in follow() from the state. On the
 * notifications page follow() also passes the front of the notice list to NoticeRows, which
 * ignores an unchanged list and paints its rows itself instead of holding a widget for each.
 */
#include "features/assistant/presentation/NoticeSettingsScreen.h"

#include "core/theme/AppPalette.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/KivoSwitch.h"
#include "core/widgets/TextPaint.h"
#include "features/assistant/application/AssistantController.h"
#include "features/assistant/application/SoundPlayer.h"
#include "features/assistant/presentation/SettingsParts.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

const QString mutedSubtitle = QStringLiteral("Los avisos se guardan sin aparecer ni sonar.");
const QString serverText = QStringLiteral(
    "Los recordatorios y las reuniones próximas los prepara el servidor aunque la app esté cerrada; "
    "aparecen al abrirla. Las notificaciones del sistema en Android e iOS llegarán cuando se configuren "
    "los servicios de envío de cada tienda.");

// The position in allKivoSounds is also the index into the page's switch and button arrays. A
// sound missing from the list would give the list's size, so the list must contain each sound
// asked for and must not outgrow the 6 slots of those arrays.
int indexOf(KivoSound sound)
{
    return int(std::find(allKivoSounds.begin(), allKivoSounds.end(), sound) - allKivoSounds.begin());
}

} // namespace

// Serves both as the visible row text and as part of the play button's accessible name. With no
// default case, a compiler can warn when a new sound has no label; the empty string is reached
// only by a value outside the cases.
QString NoticeSettingsScreen::soundLabel(KivoSound sound)
{
    switch (sound) {
    case KivoSound::greeting:
        return QStringLiteral("Saludo al abrir");
    case KivoSound::task:
        return QStringLiteral("Tareas nuevas");
    case KivoSound::meeting:
        return QStringLiteral("Reuniones y recordatorios");
    case KivoSound::message:
        return QStringLiteral("Mensajes");
    case KivoSound::completed:
        return QStringLiteral("Tarea completada");
    case KivoSound::urgent:
        return QStringLiteral("Alertas importantes");
    }
    return QString();
}

NoticeSettingsScreen::NoticeSettingsScreen(ProviderContainer &container, bool sounds, QWidget *parent)
    : QWidget(parent), m_link(container), m_sounds(sounds)
{
    setObjectName(sounds ? QStringLiteral("soundSettings") : QStringLiteral("noticeSettings"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new SettingsPage(this);
    layout->addWidget(page);
    QVBoxLayout *column = page->column();

    auto *title = new ToneLabel(sounds ? QStringLiteral("Sonidos") : QStringLiteral("Notificaciones"), Tone::text,
        textStyle(TextStyle::headlineSmall, 700));
    title->setObjectName(QStringLiteral("pageTitle"));
    column->addWidget(title);
    auto *kept = new ToneLabel(
        QStringLiteral("Estos ajustes se guardan en este equipo."), Tone::muted, textStyle(TextStyle::bodySmall));
    column->addWidget(kept);
    column->addSpacing(4);

    // follow() relies on the same flag: each branch must create every widget that follow() uses
    // for that page.
    if (sounds) {
        auto *card = new SettingsCard;
        card->setObjectName(QStringLiteral("soundsCard"));
        auto *master = new SwitchRow(QStringLiteral("Sonidos de KIVO"), QString());
        m_master = master->toggle();
        m_master->setObjectName(QStringLiteral("masterSwitch"));
        connect(m_master, &KivoSwitch::toggleRequested, this,
            [this](bool on) { m_link.notifier(assistantControllerProvider)->setSoundsEnabled(on); });
        card->column()->addWidget(master);
        card->column()->addWidget(new ThinDivider);
        for (KivoSound sound : allKivoSounds) {
            const int i = indexOf(sound);
            auto *play = new IconButton(QStringLiteral("play_circle_outline"));
            play->setObjectName(QStringLiteral("play_") + name(sound));
            play->setToolTip(QStringLiteral("Escuchar"));
            play->setAccessibleName(QStringLiteral("Escuchar: ") + soundLabel(sound));
            // Straight to the player: the switches do not apply to a sound asked for here.
            connect(play, &QAbstractButton::clicked, this,
                [this, sound] { m_link.read(soundPlayerProvider)->play(sound); });
            auto *row = new SwitchRow(soundLabel(sound), QString(), play);
            row->setObjectName(QStringLiteral("soundRow_") + name(sound));
            KivoSwitch *toggle = row->toggle();
            toggle->setObjectName(QStringLiteral("sound_") + name(sound));
            // The switch shows "audible" while the state stores "silenced", so the value is
            // inverted: switching off sends true. follow() inverts it back.
            connect(toggle, &KivoSwitch::toggleRequested, this, [this, sound](bool on) {
                m_link.notifier(assistantControllerProvider)->setSoundSilenced(sound, !on);
            });
            // Kept by index so that soundSwitch() and playButton() can find the widgets again by
            // sound.
            m_play[std::size_t(i)] = play;
            m_soundSwitches[std::size_t(i)] = toggle;
            card->column()->addWidget(row);
        }
        column->addWidget(card);
    } else {
        auto *card = new SettingsCard;
        card->setObjectName(QStringLiteral("muteCard"));
        auto *mute = new SwitchRow(QStringLiteral("No molestar"), mutedSubtitle);
        m_mute = mute->toggle();
        m_mute->setObjectName(QStringLiteral("muteSwitch"));
        connect(m_mute, &KivoSwitch::toggleRequested, this,
            [this](bool on) { m_link.notifier(assistantControllerProvider)->setMuted(on); });
        card->column()->addWidget(mute);
        column->addWidget(card);
        auto *note = new ToneLabel(serverText, Tone::muted, textStyle(TextStyle::bodySmall));
        note->setObjectName(QStringLiteral("serverNote"));
        column->addWidget(note);
        column->addSpacing(8);
        auto *heading = new ToneLabel(
            QStringLiteral("Avisos de esta sesión"), Tone::text, textStyle(TextStyle::titleSmall, 700));
        column->addWidget(heading);
        // This card and the empty text below are both in the column from the start; follow() shows
        // exactly one of them.
        m_rowsCard = new SettingsCard;
        m_rowsCard->column()->setContentsMargins(16, 4, 16, 4);
        m_rows = new NoticeRows;
        m_rows->setObjectName(QStringLiteral("noticeRows"));
        m_rowsCard->column()->addWidget(m_rows);
        column->addWidget(m_rowsCard);
        m_empty = new ToneLabel(
            QStringLiteral("Todavía no llegó ningún aviso."), Tone::muted, textStyle(TextStyle::bodySmall));
        m_empty->setObjectName(QStringLiteral("noNotices"));
        column->addWidget(m_empty);
    }
    column->addStretch(1);

    // Subscribed only now that the widgets exist, because follow() uses them without a null check.
    m_link.watch(assistantControllerProvider, [this](const AssistantState &s) { follow(s); });
    // Applies the current state at once, so the page doesn't depend on a later change to show the
    // right values.
    follow(m_link.read(assistantControllerProvider));
}

// Null on the notifications page, where the array is never filled.
KivoSwitch *NoticeSettingsScreen::soundSwitch(KivoSound sound) const
{
    return m_soundSwitches[std::size_t(indexOf(sound))];
}

// Null on the notifications page, as with soundSwitch().
IconButton *NoticeSettingsScreen::playButton(KivoSound sound) const
{
    return m_play[std::size_t(indexOf(sound))];
}

void NoticeSettingsScreen::follow(const AssistantState &state)
{
    if (m_sounds) {
        m_master->setOn(state.soundsEnabled);
        for (KivoSound sound : allKivoSounds) {
            KivoSwitch *toggle = soundSwitch(sound);
            // With the master switch off, each sound keeps showing its own setting and is only
            // disabled, so the user's choices are still visible and come back unchanged.
            toggle->setOn(!state.silenced.contains(sound));
            toggle->setEnabled(state.soundsEnabled);
        }
        return;
    }
    m_mute->setOn(state.muted);
    // Takes at most 30 from the front: 45 notices give 30, 3 give 3. Showing the newest therefore
    // relies on the state's list being ordered newest first.
    const std::size_t n = std::min<std::size_t>(state.notices.size(), shownNotices);
    m_rows->setNotices(std::vector<NoticePtr>(state.notices.begin(), state.notices.begin() + std::ptrdiff_t(n)));
    m_rowsCard->setVisible(n > 0);
    m_empty->setVisible(n == 0);
}

// --- The rows -------------------------------------------------------------------------------------

NoticeRows::NoticeRows(QWidget *parent) : QWidget(parent)
{
    // The height follows from the number of rows, so the layout may stretch the widget sideways
    // but not vertically.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// follow() calls this on every change of the assistant's state, including those that have nothing
// to do with notices; the comparison avoids a needless repaint and a new accessible text.
bool NoticeRows::setNotices(std::vector<NoticePtr> notices)
{
    if (notices == m_notices)
        return false;
    // Compared before the move below replaces the old list. Only the count affects the height, so
    // new notices in the same number need a repaint but no new layout.
    const bool resized = notices.size() != m_notices.size();
    m_notices = std::move(notices);
    // The rows are painted, not widgets, so their text has to be offered to assistive tools as one
    // description.
    QStringList spoken;
    for (const NoticePtr &n : m_notices)
        spoken << PlainLabel::capped(n->shownTitle()) + QStringLiteral(": ") + PlainLabel::capped(n->message);
    setAccessibleName(QStringLiteral("Avisos de esta sesión"));
    setAccessibleDescription(spoken.join(QStringLiteral(". ")));
    if (resized)
        updateGeometry();
    update();
    return true;
}

// There is no range check: i must be from 0 to count() - 1. The same holds for messageAt().
QString NoticeRows::titleAt(int i) const
{
    return m_notices[std::size_t(i)]->shownTitle();
}

QString NoticeRows::messageAt(int i) const
{
    return m_notices[std::size_t(i)]->message;
}

// The width doesn't matter, because each text is cut to one line: 3 rows take 168 px at any width,
// and no rows take 0.
int NoticeRows::heightForWidth(int) const
{
    return int(m_notices.size()) * rowHeight;
}

QSize NoticeRows::sizeHint() const
{
    return { 320, heightForWidth(320) };
}

// Narrower than the hint but equally high, so that a tight layout can't cut off rows.
QSize NoticeRows::minimumSizeHint() const
{
    return { 120, heightForWidth(120) };
}

void NoticeRows::paintEvent(QPaintEvent *event)
{
    if (m_notices.empty())
        return;
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    const QFont titleFont = textStyle(TextStyle::bodyMedium, 600);
    const QFont bodyFont = textStyle(TextStyle::bodySmall);
    const qreal titleHeight = lineHeightOf(titleFont);
    const qreal bodyHeight = lineHeightOf(bodyFont);
    const qreal inner = width();
    const qreal lines = titleHeight + 2 + bodyHeight;
    // Only the rows in the exposed area are laid out.
    const int first = std::max(0, event->rect().top() / rowHeight);
    // An exposed area from y 100 to 200 gives rows 1 to 3 (100 / 56 and 200 / 56, rounded down),
    // limited to the last row there is.
    const int last = std::min(int(m_notices.size()) - 1, event->rect().bottom() / rowHeight);
    for (int i = first; i <= last; ++i) {
        const AssistantNotice &n = *m_notices[std::size_t(i)];
        // Centres the two lines and their 2 px gap in the row. If they take 40 px, 8 px stay free
        // above, so row 2 begins at 112 and its title at 120.
        const qreal top = i * rowHeight + (rowHeight - lines) / 2;
        // Service text: capped, isolated and cut with "…" on its line.
        p.setPen(c.text);
        paintElidedLine(p, QRectF(0, top, inner, titleHeight), PlainLabel::isolate(n.shownTitle()), titleFont);
        p.setPen(c.mutedText);
        QString message = PlainLabel::capped(n.message);
        // A line break in the message would not fit the single line; the text is capped first, so
        // the replacement works on a bounded length.
        message.replace(QLatin1Char('\n'), QLatin1Char(' '));
        paintElidedLine(p, QRectF(0, top + titleHeight + 2, inner, bodyHeight), PlainLabel::isolate(message), bodyFont);
        // Separates neighbours only, so the last row has no line under it. The half pixel puts the
        // 1 px pen on a whole pixel row: under row 0 it is centred on 55.5 and fills the row's
        // last pixel line.
        if (i + 1 < int(m_notices.size())) {
            p.setPen(QPen(c.border, 1));
            p.drawLine(QPointF(0, (i + 1) * rowHeight - 0.5), QPointF(inner, (i + 1) * rowHeight - 0.5));
        }
    }
}

} // namespace kivo
