#include "core/widgets/FormDialog.h"

#include "core/theme/AppPalette.h"
#include "core/theme/GlowCaster.h"
#include "core/theme/TextStyles.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/FlowLayout.h"
#include "core/widgets/PrimaryButton.h"
#include "core/widgets/WindowWidthWatcher.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kivo {

namespace {
constexpr int alertPadding = 24;
constexpr int alertMinWidth = 280;
constexpr int alertMaxWidth = 560;
constexpr int appBarHeight = 64;
constexpr qreal alertRadius = 28;

QLabel *titleLabel(const QString &text)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setObjectName(QStringLiteral("kivoDialogTitle"));
    return l;
}
} // namespace

FormDialog::FormDialog(QWidget *title, QWidget *content, QList<QWidget *> actions, QWidget *parent)
    : QWidget(parent), m_title(title), m_content(content), m_actions(std::move(actions))
{
    setAttribute(Qt::WA_StyledBackground, false);
    GlowCaster::markSurface(this);
    setProperty("kivoCornerRadius", alertRadius);
    m_title->setParent(this);
    m_content->setParent(this);
    for (auto *a : m_actions)
        a->setParent(this);
    // The content's own layout requests say when its height may have changed.
    m_content->installEventFilter(this);
    m_title->installEventFilter(this);
    for (auto *a : m_actions) {
        auto *button = qobject_cast<QAbstractButton *>(a);
        if (button && !m_defaultAction
            && (qobject_cast<PrimaryButton *>(button)
                || button->property("kivoButton").toString() == QLatin1String("filled")))
            m_defaultAction = button;
    }
    new WindowWidthWatcher(this, [this] { reshape(); });
    reshape(true);
}

FormDialog::FormDialog(const QString &title, QWidget *content, QList<QWidget *> actions, QWidget *parent)
    : FormDialog(titleLabel(title), content, std::move(actions), parent)
{ }

void FormDialog::reshape(bool force)
{
    const Shape next = shapeFor(WindowWidthWatcher::windowWidth(this));
    if (next == m_shape && m_built && !force)
        return;
    m_shape = next;
    // The field being typed in keeps the focus through the new frame (the window crossed the phone
    // width): moving the parts over hands it on and drops it.
    QPointer<QWidget> focused = QApplication::focusWidget();
    build();
    if (focused && isAncestorOf(focused) && focused->isVisible())
        focused->setFocus(Qt::OtherFocusReason);
}

void FormDialog::build()
{
    // Take the caller's widgets back before the old frame goes.
    m_title->setParent(this);
    if (m_scroll)
        m_scroll->takeWidget();
    m_content->setParent(this);
    for (auto *a : m_actions)
        a->setParent(this);
    delete m_frame;
    delete layout();
    m_scroll = nullptr;
    m_actionBar = nullptr;
    m_built = true;

    const bool alert = m_shape == Shape::alert;
    setProperty("kivoFillsWindow", !alert);
    if (m_title->objectName() == QLatin1String("kivoDialogTitle"))
        m_title->setFont(alert ? textStyle(TextStyle::headlineSmall) : textStyle(TextStyle::titleLarge));

    m_frame = new QWidget(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);

    m_scroll = new QScrollArea(m_frame);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the fields, not to the area around them.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->addWidget(m_content);
    bodyLayout->addStretch(1);
    m_scroll->setWidget(body);

    if (!m_actions.isEmpty()) {
        m_actionBar = new QWidget(m_frame);
        // The form's fields come first for Tab and for the focus the dialog host opens with, then
        // the actions, also fields made after the frame (a subclass's, chips that arrive later).
        m_actionBar->setProperty("kivoFocusLast", true);
        auto *flow = new FlowLayout(m_actionBar, 8, 4);
        flow->setAlignEnd(true);
        for (auto *a : m_actions) {
            // The actions in the caller's order, after what the frame holds so far: a widget that
            // comes back into the window goes to the end of its focus chain.
            a->setParent(nullptr);
            a->setParent(m_actionBar);
            flow->addWidget(a);
            a->show();
        }
    }

    auto *column = new QVBoxLayout(m_frame);
    column->setSpacing(0);
    if (alert) {
        column->setContentsMargins(alertPadding, alertPadding, alertPadding, alertPadding);
        m_title->setParent(m_frame);
        column->addWidget(m_title);
        column->addSpacing(16);
        bodyLayout->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_scroll, 1);
        if (m_actionBar) {
            column->addSpacing(24);
            column->addWidget(m_actionBar);
        }
    } else {
        column->setContentsMargins(0, 0, 0, 0);
        auto *appBar = new QWidget(m_frame);
        // A long title wraps and the bar grows with it rather than cutting its last line.
        appBar->setMinimumHeight(appBarHeight);
        appBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        auto *barRow = new QHBoxLayout(appBar);
        barRow->setContentsMargins(16, 8, 16, 8);
        m_title->setParent(appBar);
        barRow->addWidget(m_title, 1, Qt::AlignVCenter);
        column->addWidget(appBar);
        bodyLayout->setContentsMargins(16, 8, 16, 16);
        column->addWidget(m_scroll, 1);
        if (m_actionBar) {
            m_actionBar->layout()->setContentsMargins(16, 8, 16, 12);
            column->addWidget(m_actionBar);
        }
    }
    m_title->show();
    m_content->show();
    m_frame->show();
    updateGeometry();
    update();
}

namespace {
int heightAt(const QWidget *w, int width)
{
    return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}
} // namespace

QSize FormDialog::sizeHint() const
{
    if (m_shape == Shape::fullScreen)
        return window()->size();
    // Forms read best at about 400 wide whatever their fields hint.
    const int contentWidth = std::clamp(std::max(m_content->sizeHint().width(), 400),
        alertMinWidth - 2 * alertPadding, alertMaxWidth - 2 * alertPadding);
    const int width = contentWidth + 2 * alertPadding;
    return { width, heightForWidth(width) };
}

bool FormDialog::hasHeightForWidth() const
{
    return true;
}

int FormDialog::heightForWidth(int width) const
{
    if (m_shape == Shape::fullScreen)
        return window()->height();
    // Measured from the content itself, not from the scroll area around it, which keeps the size
    // it first saw.
    const int contentWidth = std::max(0, width - 2 * alertPadding);
    int height = alertPadding + heightAt(m_title, contentWidth) + 16 + heightAt(m_content, contentWidth)
        + alertPadding;
    if (m_actionBar)
        height += 24 + m_actionBar->layout()->heightForWidth(contentWidth);
    return height;
}

bool FormDialog::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_content || watched == m_title) && event->type() == QEvent::LayoutRequest) {
        // The host places the dialog again on its own layout request.
        updateGeometry();
        if (layout())
            layout()->invalidate();
    }
    return QWidget::eventFilter(watched, event);
}

void FormDialog::keyPressEvent(QKeyEvent *event)
{
    if (DialogHost::pressFocusedButton(this, event))
        return;
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_defaultAction) {
        QWidget *focus = QApplication::focusWidget();
        // A text field's Enter belongs to the form (next field, or its own submit), never the
        // default action too: that would send twice.
        const bool typing = qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus)
            || qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QAbstractSpinBox *>(focus);
        if (focus && isAncestorOf(focus) && !typing) {
            if (!event->isAutoRepeat() && m_defaultAction->isEnabled() && m_defaultAction->isVisible())
                m_defaultAction->click();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

QSize FormDialog::minimumSizeHint() const
{
    if (m_shape == Shape::fullScreen)
        return { 0, 0 };
    return { alertMinWidth, 160 };
}

void FormDialog::paintEvent(QPaintEvent *)
{
    const AppPalette c = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_shape == Shape::fullScreen) {
        p.fillRect(rect(), c.background);
        return;
    }
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), alertRadius, alertRadius);
}

} // namespace kivo
