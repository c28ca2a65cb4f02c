// The system link opener: what parses goes to the system, what does not is refused without asking.
#include "Finish.h"

#include "core/platform/LinkOpener.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

using namespace kivo;

namespace {

// Stands in for the system's browser for the "https" scheme.
class Browser : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

TEST(LinkOpener, HandsParsedLinksToTheSystemAndRefusesTheRest)
{
    Browser browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    const SystemLinkOpener opener;

    EXPECT_TRUE(test::finish(opener.open(QStringLiteral("https://meet.example/abc?pwd=1"))));
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0], QUrl(QStringLiteral("https://meet.example/abc?pwd=1")));

    for (const char *text : { "https://[zz", "", "meet.example/abc", "://" })
        EXPECT_FALSE(test::finish(opener.open(QString::fromLatin1(text)))) << text;
    EXPECT_EQ(browser.opened.size(), 1) << "refused texts never reach the system";

    // No handler and no desktop under the offscreen platform: the system refuses it.
    EXPECT_FALSE(test::finish(opener.open(QStringLiteral("kivo-test-nothing://x"))));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

} // namespace

#include "LinkOpenerTest.moc"
