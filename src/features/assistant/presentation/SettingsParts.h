#pragma once

#include "core/widgets/PlainLabel.h"

#include <QScrollArea>
#include <QWidget>

class QVBoxLayout;

namespace kivo {

class KivoSwitch;

// The colour a settings text is drawn in, from the theme it sits in.
enum class Tone { text, muted, accent };

// A plain-text label in one of the theme's text colours, following the theme as it changes.
class ToneLabel : public PlainLabel
{
    Q_OBJECT
public:
    ToneLabel(const QString &text, Tone tone, const QFont &font, Lines lines = Lines::wrap,
        QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    void recolour();
    Tone m_tone;
};

// The frame of a settings page: one scrolling column, centred and at most 640 wide.
class SettingsPage : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 640;
    explicit SettingsPage(QWidget *parent = nullptr);
    QVBoxLayout *column() const { return m_column; }

private:
    QVBoxLayout *m_column;
};

// A rounded card on the surface colour, outlined in the border colour or, when marked, the
// primary colour.
class SettingsCard : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsCard(QWidget *parent = nullptr);
    QVBoxLayout *column() const { return m_column; }
    void setHighlighted(bool on);
    bool isHighlighted() const { return m_highlighted; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column;
    bool m_highlighted = false;
};

// A row with a title, an optional muted subtitle and a switch at its end; a widget may stand before
// the title (a play button).
class SwitchRow : public QWidget
{
    Q_OBJECT
public:
    SwitchRow(const QString &title, const QString &subtitle, QWidget *leading = nullptr, QWidget *parent = nullptr);
    KivoSwitch *toggle() const { return m_switch; }
    ToneLabel *titleLabel() const { return m_title; }

private:
    ToneLabel *m_title;
    KivoSwitch *m_switch;
};

// Lets a notice banner grow to the lines its message takes at the width it gets.
void growWithText(QWidget *banner);

// A thin line in the border colour.
class ThinDivider : public QWidget
{
public:
    explicit ThinDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace kivo
