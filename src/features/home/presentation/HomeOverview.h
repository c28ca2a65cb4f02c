#pragma once

#include "core/kit/ContainerLink.h"
#include "features/auth/domain/Account.h"
#include "features/home/domain/HomeTiles.h"

#include "core/widgets/PlainLabel.h"
#include "features/companion/presentation/MascotActor.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;

namespace kivo {

class DesktopHome;
class QuickAccessTile;
class WindowWidthWatcher;

// The tiles in n columns of equal width, 12 pixels apart both ways. Each tile's counter is watched
// only while the grid holds that tile.
class HomeTileGrid : public QWidget
{
    Q_OBJECT
public:
    using Open = std::function<void(const QString &id)>;
    HomeTileGrid(ProviderContainer &container, std::vector<HomeTile> tiles, int columns, Open open,
        QWidget *parent = nullptr);

    int columns() const { return m_columns; }
    std::vector<QuickAccessTile *> tiles() const;
    qreal tileWidthFor(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setDetail(std::size_t index, std::optional<QString> detail);
    void place();

    ContainerLink m_link;
    std::vector<HomeTile> m_tiles;
    std::vector<QuickAccessTile *> m_widgets;
    std::vector<std::optional<QString>> m_details;
    int m_columns;
    Open m_open;
};

// The month's sales and the two ledger buttons; it watches the summary while it exists.
class HomeBusinessCard : public QWidget
{
    Q_OBJECT
public:
    HomeBusinessCard(ProviderContainer &container, std::function<void()> onRecordSale,
        std::function<void()> onReports, QWidget *parent = nullptr);
    QString amountText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ContainerLink m_link;
    QLabel *m_amount;
};

// The screen of "home.overview": below 640 pixels of window width the compact page; from 640 the
// wide page for platform and business accounts, and the desktop home for everyone else.
class HomeOverview : public QWidget
{
    Q_OBJECT
public:
    static constexpr int compactBelow = 640;
    enum class Shape { compact, wide, desktop };

    HomeOverview(ProviderContainer &container, Account account, QWidget *parent = nullptr);
    ~HomeOverview() override;

    Shape shape() const { return m_shape; }
    // The desktop home while it is shown, else nullptr.
    DesktopHome *desktopHome() const;
    // The page's parts (nullptr on the desktop home or where the page has none).
    HomeTileGrid *tileGrid() const { return m_grid; }
    HomeBusinessCard *businessCard() const { return m_card; }
    PlainLabel *greeting() const { return m_greeting; }
    QLabel *subtitle() const { return m_subtitle; }
    MascotActor *mascot() const { return m_mascot; }
    QWidget *chatEntry() const { return m_chat; }
    QWidget *platformButton() const { return m_platform; }

    // Moves the shell to the item with this id through the one lookup; nothing for an id no visible
    // section holds.
    void openItem(const QString &id);
    bool canOpen(const QString &id) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Shape shapeFor(int windowWidth) const;
    void choose();
    QWidget *buildPage(bool compact);

    ContainerLink m_link;
    Account m_account;
    Shape m_shape = Shape::compact;
    bool m_built = false;
    std::unique_ptr<WindowWidthWatcher> m_watcher;
    QPointer<QWidget> m_page;
    QPointer<HomeTileGrid> m_grid;
    QPointer<HomeBusinessCard> m_card;
    QPointer<PlainLabel> m_greeting;
    QPointer<QLabel> m_subtitle;
    QPointer<MascotActor> m_mascot;
    QPointer<QWidget> m_chat;
    QPointer<QWidget> m_platform;
};

} // namespace kivo
