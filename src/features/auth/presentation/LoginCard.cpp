/*
 * Shows the sign-in form beside a mascot that remarks on what the user does, either as the compact
 * island or as a phone card. Typing, focus changes and the outcome of a request change a few
 * flags, and refresh() works out the mood from them and brings the widgets up to date. submit()
 * checks the fields and passes the request to BusySubmit, whose failure comes back through
 * signInFailed(). Registration and password recovery run as coroutines through dialog(), which may
 * outlive the card, so they check a QPointer after waiting. Parts that belong to one look are told
 * by their null pointers in the other.
 */
#include "features/auth/presentation/LoginCard.h"

#include "core/async/Launch.h"
#include "core/kit/BusySubmit.h"
#include "core/motion/AppMotion.h"
#include "core/motion/Easing.h"
#include "core/motion/MotionSettings.h"
#include "core/motion/TimedAnimation.h"
#include "core/platform/NativeWindow.h"
#include "core/state/ProviderContainer.h"
#include "core/theme/AppPalette.h"
#include "core/theme/AppTheme.h"
#include "core/theme/ShadowPainter.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/IconButton.h"
#include "core/widgets/KivoLogo.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/NoticeBanner.h"
#include "core/widgets/PrimaryButton.h"
#include "core/window/WindowSizer.h"
#include "features/auth/application/AuthController.h"
#include "features/auth/presentation/CrossFadeLabel.h"
#include "features/auth/presentation/ForgotPasswordDialog.h"
#include "features/auth/presentation/NoticeSlot.h"
#include "features/auth/presentation/RegisterDialog.h"
#include "features/auth/presentation/ShakeBox.h"
#include "features/auth/presentation/SignInRules.h"
#include "features/companion/presentation/KivoMascot.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace std::chrono_literals;

namespace kivo {

// What the mascot says on the phone card: white bubble whose bottom-left corner points at the
// mascot; a new text comes in with a fade and a scale from nothing.
class SpeechBubble : public QWidget
{
public:
    // The animation value starts at 1, the state at rest, so the bubble is fully drawn unless
    // setText() starts an entrance. Mouse events go to whatever lies beneath it.
    explicit SpeechBubble(QWidget *parent) : QWidget(parent), m_in(this)
    {
        m_in.setDuration(AppMotion::of(220ms));
        m_in.setValue(1);
        connect(&m_in, &TimedAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        setFont(textStyle(TextStyle::labelLarge, 600));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setText(const QString &text)
    {
        // refresh() passes the text on each focus change, edit and resize; without this test the
        // entrance would start over each time though the words are the same.
        if (text == m_text)
            return;
        m_text = text;
        setAccessibleName(text);
        // No layout manages the bubble, so it sizes itself. This has to happen at once, because
        // refresh() reads the new width right after setting the text.
        resize(sizeHint());
        m_in.setDuration(AppMotion::of(220ms));
        m_in.start();
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override
    {
        // Leaves 12 pixels at each side and 8 above and below, matching the text rectangle in
        // paintEvent(). The 2 extra pixels make up for the half-pixel inset there: a text 100 wide
        // gives a widget of 126, an outline of 125 and 101 for the text.
        const QFontMetrics fm(font());
        return { fm.horizontalAdvance(m_text) + 24 + 2, fm.height() + 16 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double v = m_in.value();
        p.setOpacity(v);
        // Scaled about the corner that points at the mascot.
        p.translate(0, height());
        // Moving the origin to the bottom-left, scaling and moving back keeps that corner fixed.
        // At a height of 34 and a value of 0.5, y = 34 stays at 34 while y = 0 lands on 17.
        p.scale(v, v);
        p.translate(0, -height());
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        const double big = 14, small = 3;
        // Runs clockwise from the end of the top-left curve; a negative sweep is clockwise in Qt.
        // arcTo() draws a straight line to the start of each arc, so the sides need no calls of
        // their own. Three corners have a radius of 14, the bottom-left one 3.
        path.moveTo(r.left() + big, r.top());
        path.arcTo(QRectF(r.right() - 2 * big, r.top(), 2 * big, 2 * big), 90, -90);
        path.arcTo(QRectF(r.right() - 2 * big, r.bottom() - 2 * big, 2 * big, 2 * big), 0, -90);
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * small, 2 * small, 2 * small), 270, -90);
        path.arcTo(QRectF(r.left(), r.top(), 2 * big, 2 * big), 180, -90);
        path.closeSubpath();
        p.fillPath(path, Qt::white);
        // A fixed dark colour, not one of the palette, because the bubble is white in whatever
        // theme.
        p.setPen(QColor::fromRgba(0xFF17133A));
        p.setFont(font());
        p.drawText(r.adjusted(12, 8, -12, -8), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    TimedAnimation m_in;
};

namespace {

// The longest notice of the sign-in (the unreachable service) takes three lines in the island;
// longer ones end in "…" there and stay whole in the tooltip.
constexpr int islandNoticeLines = 3;
// Each side of the form: the lifted "Ingresar" (1.02 of its width) and its ring stay inside.
constexpr int formSide = 7;
// Above and below the island's form, within the card's own margin.
constexpr int formRoom = 4;
// The gap between the island form's parts, and how far it gives before the form scrolls.
constexpr int looseGap = 6;
constexpr int tightGap = 2;

// The phone card's surface with its soft shadow.
class PhoneCardFrame : public QWidget
{
public:
    explicit PhoneCardFrame(QWidget *parent) : QWidget(parent) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The card is painted smaller than the widget, since a widget cannot paint its shadow past
        // its own edges. More room is left below, where the shadow is shifted by 14. The margins
        // set around the form in the phone look repeat these 20, 4 and 40 pixels and have to
        // change with them.
        const QRectF shape = QRectF(rect()).adjusted(20, 4, -20, -40);
        ShadowPainter::paint(p, shape, 28, BoxShadow { QColor::fromRgba(0x4D1B0F70), QPointF(0, 14), 34 });
        QPainterPath path;
        path.addRoundedRect(shape, 28, 28);
        p.fillPath(path, AppPalette::of(this).surface);
    }
};

// Plain text keeps QLabel from detecting markup in the string and rendering it as rich text.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton *textButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setProperty("kivoButton", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    // Reached with Tab; a click leaves the focus where it was, so no ring stays after it.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

// The first condition that holds decides, so the order is the priority: a running request hides
// all else, and what went wrong comes before where the focus is. A failed sign-in sets a notice as
// well, so `failed` has to be tested before `notice` or its own remark would not appear.
LoginMood LoginMood::of(const Flags &f)
{
    LoginMood m;
    if (f.busy)
        m = { QStringLiteral("Déjame comprobarlo…"), MascotExpression::analyzing };
    else if (f.missing)
        m = { QStringLiteral("Faltan algunos datos"), MascotExpression::confused };
    else if (f.failed)
        m = { QStringLiteral("Algo no cuadra"), MascotExpression::confused };
    else if (f.notice)
        m = { QStringLiteral("Mira este aviso"), MascotExpression::attentive };
    else if (f.passwordFocused && f.obscured)
        m = { QStringLiteral("No estoy mirando"), MascotExpression::calm };
    else if (f.passwordFocused)
        m = { QStringLiteral("Cuidado, se ve"), MascotExpression::attentive };
    else if (f.identifierFocused)
        m = { QStringLiteral("¿Quién eres?"), MascotExpression::attentive };
    else
        m = { QStringLiteral("¡Hola! Soy KIVO"), MascotExpression::happy };
    // Comes after the chain because each branch assigns a whole new mood and would wipe the lean.
    // The mascot follows the typed length from -1 to 1: an empty identifier gives -1, 6 characters
    // -0.5, 12 give 0, and from 24 on it stays at 1.
    m.lean = f.identifierFocused ? std::min(f.identifierLength, 24) / 12.0 - 1 : 0;
    return m;
}

// The order matters: BusySubmit exists before anything can ask isBusy(), the form before the box
// that shakes it, and the mascot before the closing refresh(), which uses it without a null check.
// The island branch creates m_formScroll, m_bubbleText and m_close, the phone branch m_bubble.
LoginCard::LoginCard(ProviderContainer &container, bool island, QWidget *parent)
    : QWidget(parent), m_container(container), m_island(island)
{
    setObjectName(QStringLiteral("loginCard"));
    // The button shows the busy state itself; the form stays as typed.
    m_submit = new BusySubmit(this, {}, [this] { refresh(); });
    connect(m_submit, &BusySubmit::failed, this, &LoginCard::signInFailed);
    QWidget *form = buildForm();
    m_form = form;
    m_shaker = new ShakeBox(form, this);

    if (m_island) {
        auto *row = new QHBoxLayout(this);
        // The form's own side room stands for the gap after the mascot's column.
        row->setContentsMargins(8, 8, 18 - formSide, 8);
        row->setSpacing(0);
        auto *left = new QWidget(this);
        left->setFixedWidth(142);
        auto *leftColumn = new QVBoxLayout(left);
        leftColumn->setContentsMargins(0, 0, 0, 0);
        leftColumn->setSpacing(6);
        leftColumn->addStretch();
        m_mascot = new KivoMascot(124, MascotExpression::happy, 0, left);
        leftColumn->addWidget(m_mascot, 0, Qt::AlignHCenter);
        m_bubbleText = new CrossFadeLabel(left);
        m_bubbleText->setObjectName(QStringLiteral("mascotBubble"));
        m_bubbleText->setFont(textStyle(TextStyle::bodySmall));
        leftColumn->addWidget(m_bubbleText);
        leftColumn->addStretch();
        row->addWidget(left);

        // The form stands centred in the rest of the row, never drawn shorter than it is: where it
        // is taller than the card (a long notice, one under both fields' messages, a font that runs
        // taller), its gaps give first, then it scrolls. Room above and below keeps the title off
        // the card's edge.
        m_formScroll = new QScrollArea(this);
        QScrollArea *scroll = m_formScroll;
        scroll->setObjectName(QStringLiteral("formScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        // The bar starts below the close button in the card's corner.
        auto *underClose = new QWidget(scroll);
        underClose->setFixedSize(10, 28);
        scroll->addScrollBarWidget(underClose, Qt::AlignTop);
        // The form reports when its content changes, the viewport when the room for it does;
        // either one makes eventFilter() fit the gaps again.
        scroll->viewport()->installEventFilter(this);
        form->installEventFilter(this);
        auto *holder = new QWidget(scroll);
        holder->setAutoFillBackground(false);
        auto *centre = new QVBoxLayout(holder);
        centre->setContentsMargins(0, formRoom, 0, formRoom);
        centre->addStretch();
        centre->addWidget(m_shaker);
        centre->addStretch();
        scroll->setWidget(holder);
        row->addWidget(scroll, 1);

        // Stands outside the row layout so that it can overlap the corner; refresh() puts it there
        // and raises it above the form.
        m_close = new IconButton(QStringLiteral("close"), this);
        m_close->setObjectName(QStringLiteral("closeButton"));
        m_close->setIconPixelSize(18);
        m_close->setFixedSize(28, 28);
        m_close->setToolTip(QStringLiteral("Cerrar KIVO"));
        m_close->setAccessibleName(QStringLiteral("Cerrar KIVO"));
        connect(m_close, &QAbstractButton::clicked, this, &LoginCard::closeWindow);
    } else {
        auto *column = new QVBoxLayout(this);
        // The 92 pixels on top are the room for the mascot and the bubble. refresh() uses the same
        // number to place them, so both have to change together.
        column->setContentsMargins(0, 92, 0, 0);
        auto *frame = new PhoneCardFrame(this);
        auto *inside = new QVBoxLayout(frame);
        // Each margin is the inset of the painted surface plus the padding inside it. The form
        // brings its own side room, so that is taken off: 20 + 16 - 7 = 29 here, and the fields
        // still start 36 from the frame's edge, 16 inside the painted card.
        inside->setContentsMargins(20 + 16 - formSide, 4 + 34, 20 + 16 - formSide, 40 + 24);
        inside->addWidget(m_shaker);
        column->addWidget(frame);
        // The mascot and the bubble are children of the card, not of the frame, because they stick
        // out over its top edge; no layout moves them, refresh() does.
        m_mascot = new KivoMascot(134, MascotExpression::happy, 0, this);
        m_bubble = new SpeechBubble(this);
        m_bubble->setObjectName(QStringLiteral("mascotBubble"));
    }
    refresh();
}

LoginCard::~LoginCard() = default;

bool LoginCard::isBusy() const
{
    return m_submit->isBusy();
}

// Builds one form for both looks, which differ in logo, spacing and the order of the lower parts.
// It runs before the mascot is created, so it may connect refresh() but must not call it. The
// returned widget keeps a QVBoxLayout, which fitIslandForm() relies on.
QWidget *LoginCard::buildForm()
{
    auto *form = new QWidget(this);
    auto *column = new QVBoxLayout(form);
    // Room at the sides for the button's lift and focus ring, drawn past its ends.
    column->setContentsMargins(formSide, 0, formSide, 0);
    column->setSpacing(m_island ? looseGap : 12);

    if (!m_island) {
        auto *logo = new KivoLogo(30, 18, form);
        column->addWidget(logo, 0, Qt::AlignHCenter);
    }
    auto *title
        = plainLabel(m_island ? QStringLiteral("Bienvenido a KIVO") : QStringLiteral("Iniciar sesión"), form);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(textStyle(m_island ? TextStyle::titleLarge : TextStyle::headlineSmall, 800));
    if (!m_island)
        title->setAlignment(Qt::AlignHCenter);
    // On the island the title stays clear of the close button in the card's corner.
    column->addWidget(title, 0, m_island ? Qt::AlignLeft : Qt::Alignment());

    m_user = new KivoTextField(KivoTextField::Plain { QStringLiteral("Correo electrónico o usuario"), false,
                                   QStringLiteral("mail_outline"), false, false, true },
        form);
    m_user->setObjectName(QStringLiteral("identifier"));
    m_user->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
    m_user->setValidator([](const QString &v) {
        return signInRules::required(v, QStringLiteral("Ingresa tu correo o usuario"));
    });
    column->addWidget(m_user);

    m_password = new KivoTextField(KivoTextField::Plain { QStringLiteral("Contraseña"), false,
                                       QStringLiteral("lock_outline"), true, true, true },
        form);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setValidator(
        [](const QString &v) { return signInRules::required(v, QStringLiteral("Ingresa tu contraseña")); });
    column->addWidget(m_password);

    auto *forgot = textButton(QStringLiteral("¿Olvidaste tu contraseña?"), form);
    forgot->setObjectName(QStringLiteral("forgotButton"));
    // A click handler cannot wait, so the coroutine is launched on its own. The QPointer turns
    // null if the card is destroyed, and then no dialog is opened.
    connect(forgot, &QPushButton::clicked, this, [this] {
        QPointer<LoginCard> self(this);
        launch([self]() -> QCoro::Task<> {
            if (self)
                co_await self->openRecovery();
        });
    });

    // Has no text yet: refresh() sets the label according to the look and the busy state.
    m_button = new PrimaryButton(QString(), form);
    m_button->setObjectName(QStringLiteral("signInButton"));
    connect(m_button, &QAbstractButton::clicked, this, &LoginCard::submit);
    m_noticeSlot = new NoticeSlot(8, form);
    m_noticeSlot->setObjectName(QStringLiteral("notice"));
    if (m_island) {
        // The island's card is small: a compact notice, and text buttons no taller than their text.
        m_noticeSlot->banner()->setCompact(islandNoticeLines);
        forgot->setProperty("kivoCompact", true);
    }

    if (m_island) {
        // A spacer item reports itself as empty, so fitIslandForm() does not take it for a part,
        // though its 2 pixels do count in the form's height.
        column->addSpacing(2);
        column->addWidget(m_button);
        column->addWidget(m_noticeSlot);
        column->addWidget(forgot, 0, Qt::AlignHCenter);
    } else {
        column->addWidget(forgot, 0, Qt::AlignRight);
        column->addWidget(m_button);
        column->addWidget(m_noticeSlot);
    }

    auto *signUp = new QWidget(form);
    auto *signUpRow = new QHBoxLayout(signUp);
    signUpRow->setContentsMargins(0, 0, 0, 0);
    signUpRow->setSpacing(2);
    signUpRow->addStretch();
    auto *question = plainLabel(QStringLiteral("¿No tienes una cuenta?"), signUp);
    question->setObjectName(QStringLiteral("mutedSmall"));
    question->setFont(textStyle(TextStyle::bodySmall));
    signUpRow->addWidget(question);
    auto *create = textButton(QStringLiteral("Crear cuenta"), signUp);
    create->setObjectName(QStringLiteral("registerButton"));
    create->setStyleSheet(QStringLiteral("padding-left: 6px; padding-right: 6px;"));
    create->setProperty("kivoCompact", m_island);
    connect(create, &QPushButton::clicked, this, [this] {
        QPointer<LoginCard> self(this);
        launch([self]() -> QCoro::Task<> {
            if (self)
                co_await self->openRegister();
        });
    });
    signUpRow->addWidget(create);
    signUpRow->addStretch();
    column->addWidget(signUp);

    // The focus lies on the line edit inside each field, not on the field itself, so that is the
    // object to watch.
    for (KivoTextField *field : { m_user, m_password })
        field->lineEdit()->installEventFilter(this);
    // textEdited is sent for the user's own changes and not for setText(), so text set by code
    // does not clear a notice.
    connect(m_user->lineEdit(), &QLineEdit::textEdited, this, &LoginCard::onTyping);
    connect(m_password->lineEdit(), &QLineEdit::textEdited, this, &LoginCard::onTyping);
    // Enter walks through the form: from the identifier to the password, and from there it
    // submits.
    connect(
        m_user->lineEdit(), &QLineEdit::returnPressed, this, [this] { m_password->lineEdit()->setFocus(); });
    connect(m_password->lineEdit(), &QLineEdit::returnPressed, this, &LoginCard::submit);
    // Showing or hiding the password changes the remark while that field has the focus.
    connect(m_password, &KivoTextField::obscuredChanged, this, &LoginCard::refresh);
    return form;
}

// Watches two kinds of object: the island's form and viewport for changes of size, and the two
// line edits for focus. It passes the events on and swallows none of its own accord.
bool LoginCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form || (m_formScroll && watched == m_formScroll->viewport())) {
        // The form's content or the room for it changed.
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
            fitIslandForm();
        return QWidget::eventFilter(watched, event);
    }
    // Qt moves the focus before it sends these events, so hasFocus() in mood() already gives the
    // new state, even while the old field is being told that it lost the focus.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        refresh();
    return QWidget::eventFilter(watched, event);
}

// The parts that no layout manages are placed from the card's width, so they have to be moved on
// each resize.
void LoginCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh();
    fitIslandForm();
}

// Spreads the height left over in the viewport evenly over the gaps, between tightGap and
// looseGap. With six parts there are 5 gaps; if the form needs 300 at a spacing of 6, its parts
// alone take 270. A viewport of 300 less 8 of formRoom leaves 22 to spare, so the gap becomes 22 /
// 5 = 4.
void LoginCard::fitIslandForm()
{
    if (!m_formScroll)
        return;
    auto *column = static_cast<QVBoxLayout *>(m_form->layout());
    // A gap stands before each part shown but the first (a spacing of its own is no part).
    int gaps = -1;
    for (int i = 0; i < column->count(); ++i)
        gaps += column->itemAt(i)->isEmpty() ? 0 : 1;
    // With one part or none there is no gap to set, and the division below would be by zero.
    if (gaps <= 0)
        return;
    const QWidget *room = m_formScroll->viewport();
    const int width = room->width();
    // The viewport has no width until it has been laid out; a height for that width would mean
    // nothing.
    if (width <= 0)
        return;
    // Text that wraps, such as a long notice, gets taller in a narrower form, so the height is
    // asked for the actual width where the layout supports it.
    const int needs = m_form->hasHeightForWidth() ? m_form->heightForWidth(width) : m_form->sizeHint().height();
    // Taking the present gaps out makes the result independent of the spacing that an earlier call
    // left behind.
    const int parts = needs - column->spacing() * gaps;
    const int spare = room->height() - 2 * formRoom - parts;
    // When even the parts do not fit, the spare height is negative and counts as 0, which the
    // clamp raises to tightGap; the scroll area takes care of the rest.
    const int gap = std::clamp(spare >= 0 ? spare / gaps : 0, tightGap, looseGap);
    // A new spacing invalidates the layout, whose LayoutRequest leads back here through
    // eventFilter(). Setting it just when it differs ends that circle.
    if (gap != column->spacing())
        column->setSpacing(gap);
}

// Collects the state afresh on each call, partly from the card's flags and partly from the fields,
// so there is no stored mood that could fall behind.
LoginMood LoginCard::mood() const
{
    LoginMood::Flags f;
    f.busy = isBusy();
    f.missing = m_missing;
    f.failed = m_failed;
    f.notice = m_notice.has_value();
    f.passwordFocused = m_password->lineEdit()->hasFocus();
    f.obscured = m_password->isObscured();
    f.identifierFocused = m_user->lineEdit()->hasFocus();
    f.identifierLength = signInRules::typedLength(m_user->text());
    return LoginMood::of(f);
}

// IslandLogin calls this once, early in its entrance, so that the mascot's pictures are under way
// before the card is shown.
void LoginCard::preparePictures() const
{
    m_mascot->preparePictures();
}

// The one place that brings the widgets in line with the state; code that changes m_missing,
// m_failed or m_notice has to see that it runs afterwards. It is called very often, so it must be
// cheap and must not restart anything when nothing has changed.
void LoginCard::refresh()
{
    const LoginMood m = mood();
    m_mascot->setExpression(m.expression);
    m_mascot->setLean(m.lean);
    if (m_bubbleText) {
        m_bubbleText->setColor(AppPalette::of(this).mutedText);
        m_bubbleText->setText(m.bubble);
    }
    if (m_bubble) {
        // The text goes first, because it resizes the bubble and the pair's width depends on that.
        // With a card 400 wide, a mascot of 134 and a bubble of 126, the pair takes 260 and starts
        // at 70.
        m_bubble->setText(m.bubble);
        // The pair of mascot and bubble is centred across the card's top edge.
        const int pairWidth = m_mascot->sizeHint().width() + m_bubble->width();
        const int left = (width() - pairWidth) / 2;
        // Whatever the mascot's height, its bottom comes to 92 + 34 = 126. That is 30 below the
        // painted card's top edge at 96 and just above the form, which starts at 130.
        m_mascot->move(left, 92 - m_mascot->sizeHint().height() + 34);
        // Resized before the bubble is moved, since the bubble's place is taken from the mascot's
        // actual width and position.
        m_mascot->resize(m_mascot->sizeHint());
        m_bubble->move(left + m_mascot->width(), m_mascot->y() + 18);
        m_mascot->raise();
        m_bubble->raise();
    }
    m_button->setBusy(isBusy());
    m_button->setLabel(isBusy() ? QStringLiteral("Validando…")
            : m_island          ? QStringLiteral("Ingresar")
                                : QStringLiteral("Iniciar sesión"));
    m_noticeSlot->setNotice(m_notice);
    if (m_close) {
        // Keeps 4 pixels to the top and right edges: on a card 464 wide, the 28 pixel button
        // stands at x = 432.
        m_close->move(width() - 4 - m_close->width(), 4);
        m_close->raise();
    }
}

// An earlier failure or notice speaks of the old input, so the first edit in either field takes it
// back.
void LoginCard::onTyping()
{
    m_missing = false;
    m_failed = false;
    m_notice.reset();
    refresh();
}

void LoginCard::shakeForm()
{
    m_shaker->shake();
}

void LoginCard::submit()
{
    // Enter in the password field leads here as well as the button, so a second request is stopped
    // here while one is running.
    if (isBusy())
        return;
    // Both results are stored before they are combined; calling validate() inside the || would
    // skip the password check, and its message, whenever the identifier is missing.
    const bool userOk = m_user->validate();
    const bool passwordOk = m_password->validate();
    m_missing = !userOk || !passwordOk;
    m_failed = false;
    m_notice.reset();
    if (m_missing) {
        refresh();
        shakeForm();
        return;
    }
    const QString identifier = m_user->text().trimmed();
    const QString password = m_password->text();
    auto controller = m_container.notifier(authControllerProvider);
    // The outcome returns through BusySubmit: a failure reaches signInFailed(), while no step for
    // success is passed, so the card itself does nothing then.
    m_submit->submit([controller, identifier, password] { return controller->signIn(identifier, password); });
}

void LoginCard::signInFailed(const QString &code, const QString &message)
{
    // An unconfirmed address is not treated as a failed sign-in: there is no notice and no shake,
    // and the registration dialog opens with what stands in the identifier field. The text is
    // copied before the launch, so later edits do not change it.
    if (code == QLatin1String("email_not_verified")) {
        refresh();
        const QString email = m_user->text().trimmed();
        QPointer<LoginCard> self(this);
        launch([self, email]() -> QCoro::Task<> {
            if (self)
                co_await self->openRegister(email);
        });
        return;
    }
    m_failed = true;
    m_notice = message;
    refresh();
    shakeForm();
}

// Shows a dialog and gives back its answer, or nullopt if it closed without one or the card went
// away before it could be shown. On the island the window is enlarged first and brought back to
// the login size afterwards.
QCoro::Task<std::optional<bool>> LoginCard::dialog(QWidget *content)
{
    QPointer<LoginCard> self(this);
    QPointer<QWidget> owned(content);
    // Copied: the card may be gone when the awaits below end.
    const bool island = m_island;
    std::shared_ptr<WindowSizer> sizer;
    if (island) {
        sizer = m_container.read(windowSizerProvider);
        // Announced before the window changes size, so that IslandLogin has already stopped
        // drawing the card when the larger layout is applied.
        m_dialogOpen = true;
        emit dialogOpenChanged(true);
        co_await sizer->apply(WindowLayout::islandForm);
        if (!self) {
            // The dialog has not been handed to the host yet, so nobody else would delete it. The
            // QPointer is null if it is already gone, and deleting null does nothing.
            delete owned.data();
            co_return std::nullopt;
        }
    }
    // Over the island the dialog stays in the island's dark look, whatever the theme mode.
    if (island)
        AppTheme::dark().applyTo(content, false);
    DialogOptions options;
    options.dismissible = true;
    const QVariant result = co_await DialogHost::of(this)->show(content, options);
    if (island && self) {
        // The reverse of the opening: the window gets its login size first and the card reappears
        // after that. The card is checked again, because it may be destroyed during this wait too.
        co_await sizer->apply(WindowLayout::islandLogin);
        if (self) {
            m_dialogOpen = false;
            emit dialogOpenChanged(false);
        }
    }
    // An invalid QVariant means that the dialog was closed without a result; this keeps it apart
    // from an explicit false.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toBool();
}

// The address is taken by value, so the coroutine holds its own copy for as long as it waits. The
// notice appears when the dialog answers true; false and nullopt leave the card as it was.
QCoro::Task<> LoginCard::openRegister(std::optional<QString> pendingEmail)
{
    QPointer<LoginCard> self(this);
    auto *content = new RegisterDialog(m_container, pendingEmail);
    const std::optional<bool> confirmed = co_await dialog(content);
    if (self && confirmed.value_or(false)) {
        m_notice = QStringLiteral("Correo confirmado. Ya puedes iniciar sesión.");
        refresh();
    }
}

QCoro::Task<> LoginCard::openRecovery()
{
    QPointer<LoginCard> self(this);
    auto *content = new ForgotPasswordDialog(m_container);
    const std::optional<bool> changed = co_await dialog(content);
    // ForgotPasswordDialog answers true once the password has been changed. The card is tested
    // first, since m_notice must not be touched after its destruction.
    if (self && changed.value_or(false)) {
        m_notice = QStringLiteral("Contraseña cambiada. Ya puedes iniciar sesión.");
        refresh();
    }
}

void LoginCard::closeWindow()
{
    // Either the window service or its current window may be null, and then the click has no
    // effect.
    if (auto windows = m_container.read(nativeWindowServiceProvider)) {
        if (NativeWindow *window = windows->currentWindow())
            window->close();
    }
}

} // namespace kivo
