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
    // Qt calls this by its name through the meta-object, so it has to stay a slot taking a QUrl,
    // with the name given to setUrlHandler.
    void open(const QUrl &url) { opened << url; }
};

TEST(LinkOpener, HandsParsedLinksToTheSystemAndRefusesTheRest)
{
    Browser browser;
    // URL handlers are registered for the whole process and point at this local object. They must
    // be unset before the test returns, or a later https link would reach a destroyed receiver.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    const SystemLinkOpener opener;

    EXPECT_TRUE(test::finish(opener.open(QStringLiteral("https://meet.example/abc?pwd=1"))));
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0], QUrl(QStringLiteral("https://meet.example/abc?pwd=1")));

    // These cover a broken host, an empty text, a link without a scheme and a bare separator. The
    // count after the loop shows that refusal happens before the system is asked.
    for (const char *text : { "https://[zz", "", "meet.example/abc", "://" })
        EXPECT_FALSE(test::finish(opener.open(QString::fromLatin1(text)))) << text;
    EXPECT_EQ(browser.opened.size(), 1) << "refused texts never reach the system";

    // No handler and no desktop under the offscreen platform: the system refuses it.
    EXPECT_FALSE(test::finish(opener.open(QStringLiteral("kivo-test-nothing://x"))));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

// Only http, https and mailto pass. The whole scheme is compared without regard to case, not its
// beginning: "MailTo" is accepted, while "https-evil" and "mailto-x" are refused.
TEST(LinkOpener, OpensOnlyWebAndMailLinks)
{
    const struct
    {
        const char *url;
        bool opened;
    } cases[] = {
        { "https://meet.example/abc", true },
        { "http://meet.example/abc", true },
        { "HTTPS://MEET.EXAMPLE/abc", true },
        { "mailto:ana@kivo.example", true },
        { "MailTo:ana@kivo.example?subject=Hola", true },
        { "file:///etc/passwd", false },
        { "file://server/share/run.exe", false },
        { "smb://server/share", false },
        { "ftp://files.example/a", false },
        { "javascript:alert(1)", false },
        { "data:text/html,<b>x</b>", false },
        { "ms-settings:privacy", false },
        { "search-ms:query=x", false },
        { "vscode://file/etc/passwd", false },
        { "tel:+34600000000", false },
        { "ssh://host", false },
        { "kivo-test-nothing://x", false },
        { "https-evil://meet.example", false },
        { "mailto-x:ana@kivo.example", false },
    };
    // Every scheme of the table has a handler that records, so nothing reaches the real system.
    Browser browser;
    QStringList schemes;
    for (const auto &tc : cases) {
        // QUrl returns the scheme in lower case, so "HTTPS" and "https" make one entry and one
        // registration.
        const QString scheme = QUrl(QString::fromLatin1(tc.url)).scheme();
        if (!schemes.contains(scheme))
            schemes << scheme;
    }
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &browser, "open");
    const SystemLinkOpener opener;
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.url);
        // Emptied for each row, so the size afterwards is 1 or 0 for that link alone.
        browser.opened.clear();
        EXPECT_EQ(test::finish(opener.open(QString::fromLatin1(tc.url))), tc.opened);
        // The returned value alone is not enough: an opener could answer false and still have
        // passed the link on.
        EXPECT_EQ(browser.opened.size(), tc.opened ? 1 : 0);
    }
    // Removes what the loop above registered, while the browser object still exists.
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

} // namespace

#include "LinkOpenerTest.moc"
