/*
 * Picks one notice out of two lists, the page's and the service's, and swaps cards with a short
 * slide and fade. A new list, a closed notice or a new upgrade handler ends in choose(), which
 * ranks the candidates, passes the first to showNotice() and then lets schedule() time it. During
 * a swap m_card comes in while m_leaving goes out, and place() positions both from the animation's
 * value. The heightChanged signal tells the page to ask for the bar's height again.
 */
#include "features/assistant/presentation/SmartNoticeBar.h"

#include "core/async/Launch.h"
#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/motion/TimedAnimation.h"
#include "core/theme/AppPalette.h"
#include "core/theme/ShadowPainter.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/MaterialIcons.h"
#include "core/widgets/PlainLabel.h"
#include "features/assistant/data/SmartNoticesApi.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

QColor priorityColor(const AppPalette &colors, NoticePriority priority)
{
    switch (priority) {
    case NoticePriority::critical:
        return colors.danger;
    case NoticePriority::important:
        return colors.warning;
    case NoticePriority::info:
        // Info, like a value outside the enum, ends at the accent colour below.
        break;
    }
    return colors.accent;
}

QString priorityIcon(NoticePriority priority)
{
    switch (priority) {
    case NoticePriority::critical:
        return QStringLiteral("error_outline");
    case NoticePriority::important:
        return QStringLiteral("warning_amber");
    case NoticePriority::info:
        break;
    }
    return QStringLiteral("lightbulb_outline");
}

class PriorityIcon : public QWidget
{
public:
    explicit PriorityIcon(QWidget *parent) : QWidget(parent) { setFixedSize(20, 20); }
    NoticePriority priority = NoticePriority::info;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        MaterialIcons::paint(
            p, rect(), priorityIcon(priority), priorityColor(AppPalette::of(this), priority), 20);
    }
};

constexpr qreal cardRadius = 14;

} // namespace

SmartNoticeCard::SmartNoticeCard(const SmartNotice &notice, bool offerUpgrade, QWidget *parent)
    : QWidget(parent)
    , m_icon(new PriorityIcon(this))
    , m_text(new PlainLabel(PlainLabel::Lines::wrap, this))
    , m_upgrade(new QPushButton(QStringLiteral("Mejorar plan"), this))
    , m_close(new IconButton(QStringLiteral("close"), this))
{
    setObjectName(QStringLiteral("smartNoticeCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(shadowRoom + 14, shadowRoom + 8, shadowRoom + 6, shadowRoom + 8);
    row->setSpacing(0);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    m_text->setFont(textStyle(TextStyle::bodySmall));
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setObjectName(QStringLiteral("smartNoticeText"));
    row->addWidget(m_text, 1);
    row->addSpacing(6);
    m_upgrade->setProperty("kivoButton", QStringLiteral("text"));
    m_upgrade->setObjectName(QStringLiteral("upgradePlan"));
    m_upgrade->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_upgrade, 0, Qt::AlignVCenter);
    m_close->setObjectName(QStringLiteral("closeNotice"));
    m_close->setIconPixelSize(18);
    m_close->setFixedSize(32, 32);
    m_close->setToolTip(QStringLiteral("Cerrar aviso"));
    m_close->setAccessibleName(QStringLiteral("Cerrar aviso"));
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    connect(m_close, &QAbstractButton::clicked, this, &SmartNoticeCard::closeClicked);
    connect(m_upgrade, &QAbstractButton::clicked, this, &SmartNoticeCard::upgradeClicked);
    setNotice(notice, offerUpgrade);
}

void SmartNoticeCard::setNotice(const SmartNotice &notice, bool offerUpgrade)
{
    m_notice = notice;
    // PriorityIcon is local to this source, so the header knows it only as a QWidget. The cast
    // holds because the constructor puts nothing else into m_icon.
    static_cast<PriorityIcon *>(m_icon)->priority = notice.priority;
    m_text->setText(notice.text);
    m_upgrade->setVisible(offerUpgrade);
    setAccessibleName(PlainLabel::capped(notice.text));
    update();
}

void SmartNoticeCard::paintEvent(QPaintEvent *)
{
    const AppPalette colors = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box sits 2 px higher than an even margin would put it, leaving 4 px above and 8 below,
    // because the shadow falls 2 px downwards.
    const QRectF box = QRectF(rect()).adjusted(shadowRoom, shadowRoom - 2, -shadowRoom, -shadowRoom - 2);
    ShadowPainter::paint(p, box, cardRadius, BoxShadow { QColor(0, 0, 0, 40), QPointF(0, 2), 8 });
    QPainterPath path;
    path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
    p.fillPath(path, colors.surface);
    QColor edge = priorityColor(colors, m_notice.priority);
    edge.setAlphaF(0.7f);
    p.setPen(QPen(edge, 1));
    p.drawPath(path);
}

SmartNoticeBar::SmartNoticeBar(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_link(container), m_switch(new TimedAnimation(this))
{
    setObjectName(QStringLiteral("smartNoticeBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_switch, &TimedAnimation::valueChanged, this, [this] { place(); });
    // The old card is needed until the animation ends. The height is announced again because
    // heightForWidth() stops counting that card from here on.
    connect(m_switch, &TimedAnimation::finished, this, [this] {
        if (m_leaving)
            m_leaving->deleteLater();
        m_leaving = nullptr;
        place();
        emit heightChanged();
    });
    m_link.watch(smartNoticesProvider, [this](const AsyncValue<SmartNoticeList> &v) {
        // A state without a value empties the service's list, so its notices go away while the
        // page's own stay.
        m_service = v.hasValue() ? v.value().notices : std::vector<SmartNotice> {};
        choose();
    });
    const AsyncValue<SmartNoticeList> first = m_link.read(smartNoticesProvider);
    if (first.hasValue())
        m_service = first.value().notices;
    choose();
}

SmartNoticeBar::~SmartNoticeBar() = default;

void SmartNoticeBar::setLocalNotices(std::vector<SmartNotice> notices)
{
    m_local = std::move(notices);
    choose();
}

void SmartNoticeBar::setOnUpgrade(std::function<void()> fn)
{
    m_onUpgrade = std::move(fn);
    // Choosing again also adds or removes the button on the card already shown, as showNotice()
    // compares it.
    choose();
}

std::optional<SmartNotice> SmartNoticeBar::shownNotice() const
{
    // A card that is still fading out does not count: this is empty as soon as the last notice is
    // closed.
    if (!m_card)
        return std::nullopt;
    return m_card->notice();
}

void SmartNoticeBar::choose()
{
    std::vector<SmartNotice> candidates;
    candidates.reserve(m_local.size() + m_service.size());
    // Local notices go in first, and the stable sort below keeps that order among equals. The
    // closed keys filter only the service's notices, so a local one with the same key still
    // passes.
    for (const auto *list : { &m_local, &m_service })
        for (const SmartNotice &n : *list)
            if (!n.fromServer || !m_closed.contains(n.key))
                candidates.push_back(n);
    // Lower enum values come first. With a local notice of value 1 and service notices of 0 and 1,
    // the service's 0 leads, then the local 1, then the service's 1.
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const SmartNotice &a, const SmartNotice &b) { return int(a.priority) < int(b.priority); });
    if (candidates.empty()) {
        showNotice(std::nullopt);
        return;
    }
    showNotice(candidates.front());
    schedule(candidates.front());
}

void SmartNoticeBar::schedule(const SmartNotice &notice)
{
    // choose() comes here on every change, so the key check keeps a running timer from starting
    // over: with 7000 ms set and a new list after 3000, the notice still closes at 7000, not at
    // 10000.
    if (!notice.autoDismiss || m_timerKey == notice.key)
        return;
    m_timerKey = notice.key;
    m_timer = Scheduler::current().after(m_autoDismissAfter, this, [this, notice] { close(notice); });
}

void SmartNoticeBar::close(const SmartNotice &notice)
{
    // There is one timer for the whole bar, and it stops here even if it was started for another
    // notice. Resetting the key before choose() lets schedule() start it afresh, with the full
    // time, if that notice comes to the front.
    m_timer.cancel();
    m_timerKey.reset();
    if (notice.fromServer) {
        // Only the service's keys are remembered: a later refusal of the same kind is a new notice
        // of the page and must reach the user again.
        m_closed.insert(notice.key);
        // The next notice shows without waiting for the service. If the dismissal fails, the error
        // is dropped and the key stays in m_closed, so the notice stays hidden in this bar.
        choose();
        const auto api = m_link.read(smartNoticesApiProvider);
        const QString key = notice.key;
        launch([api, key]() -> QCoro::Task<> { co_await api->dismiss(key); }, [](std::exception_ptr) {});
        return;
    }
    // Every local notice with this key goes, not just the one on screen. The page is told last,
    // when the bar has already moved on.
    std::erase_if(m_local, [&](const SmartNotice &n) { return n.key == notice.key; });
    choose();
    if (m_onDismissLocal)
        m_onDismissLocal(notice);
}

// Brings the card in line with the chosen notice. The same key updates the card in place without
// animation; another key, or none, turns the current card into the leaving one and starts a swap.
void SmartNoticeBar::showNotice(const std::optional<SmartNotice> &notice)
{
    const bool upgrade = notice && notice->upgrade && m_onUpgrade;
    if (m_card && notice && m_card->notice().key == notice->key) {
        // isVisibleTo() asks whether the button would show inside its card. isVisible() would be
        // false whenever the bar itself is hidden and would report a change each time.
        if (!(m_card->notice() == *notice) || m_card->upgradeButton()->isVisibleTo(m_card) != upgrade) {
            m_card->setNotice(*notice, upgrade);
            place();
            emit heightChanged();
        }
        return;
    }
    if (!m_card && !notice)
        return;
    // A swap that starts during another drops the older leaving card at once, so there are never
    // more than two cards.
    if (m_leaving)
        delete m_leaving;
    m_leaving = m_card;
    // Clicks must not reach the buttons of a card whose notice is already on its way out.
    if (m_leaving)
        m_leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_card = nullptr;
    if (notice) {
        auto *card = new SmartNoticeCard(*notice, upgrade, this);
        connect(card, &SmartNoticeCard::closeClicked, this, [this, card] { close(card->notice()); });
        connect(card, &SmartNoticeCard::upgradeClicked, this, [this, card] {
            // The handler is copied first because close() can call back into the page, which may
            // replace m_onUpgrade. The notice is thus closed before the upgrade opens.
            const auto onUpgrade = m_onUpgrade;
            close(card->notice());
            if (onUpgrade)
                onUpgrade();
        });
        m_card = card;
        card->show();
        // Announced to assistive technology as an alert.
        QAccessibleEvent alert(card, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
    m_switch->stop();
    m_switch->setDuration(AppMotion::of(switchDuration));
    m_switch->start();
    // If the animation is not running after start(), there is no swap to wait for, so the old card
    // goes now.
    if (!m_switch->isRunning() && m_leaving) {
        m_leaving->deleteLater();
        m_leaving = nullptr;
    }
    place();
    emit heightChanged();
}

int SmartNoticeBar::heightForWidth(int width) const
{
    int h = m_card ? m_card->heightForWidth(width) : 0;
    // While both cards are on screen the taller one sets the height: with 60 leaving and 44 coming
    // in, the bar stays at 60 until the swap ends, so the old card is not cut off.
    if (m_leaving && m_switch->isRunning())
        h = std::max(h, m_leaving->heightForWidth(width));
    return h;
}

QSize SmartNoticeBar::sizeHint() const
{
    // Without a width the wrapped text has no meaningful height, so 480 is assumed.
    const int w = width() > 0 ? width() : 480;
    return QSize(w, heightForWidth(w));
}

void SmartNoticeBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void SmartNoticeBar::place()
{
    // Outside a swap the progress counts as complete, so a resize puts the current card in its
    // final place.
    const double t = m_switch->isRunning() ? easing::easeOutCubic(m_switch->value()) : 1.0;
    auto put = [this](SmartNoticeCard *card, double shown) {
        if (!card)
            return;
        const int h = card->heightForWidth(width());
        // A hidden card sits 40% of its height above its place and slides down as it appears: at
        // half shown, a card 50 high is at -10.
        const int y = int(std::lround(-(1.0 - shown) * 0.4 * h));
        card->setGeometry(0, y, width(), h);
        if (shown >= 1.0) {
            // Removing the effect deletes it, so a card at rest is drawn directly; a later fade
            // creates a new one.
            card->setGraphicsEffect(nullptr);
            return;
        }
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(card->graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect(card);
            card->setGraphicsEffect(fade);
        }
        fade->setOpacity(std::clamp(shown, 0.0, 1.0));
    };
    put(m_card, t);
    // The leaving card runs the same path backwards, moving up and fading as the new one comes in.
    put(m_leaving, 1.0 - t);
}

} // namespace kivo
