#pragma once

// What the platform screens' tests share: the container over the fake server with file dialogs from
// a script, a window that hosts the dialogs and snack bars, and helpers to click and settle.
#include "FakeFileDialogs.h"
#include "personal/SpacesFixture.h"

#include "core/platform/SystemFileAccess.h"
#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/SnackBarHost.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace kivo::test {

class PlatformUiTest : public SpacesApiTest
{
protected:
    void SetUp() override
    {
        auto client = std::make_shared<ApiClient>(std::make_shared<QNetworkAccessManager>(), server.baseUrl());
        container = std::make_unique<ProviderContainer>(std::vector<Override> {
            overrideWithValue(apiClientProvider, client),
            overrideWithValue(tokenStoreProvider, std::shared_ptr<TokenStore>(tokens)),
            overrideWithValue(
                fileAccessProvider, std::shared_ptr<FileAccess>(std::make_shared<SystemFileAccess>(dialogs))),
        });
        root = std::make_unique<QWidget>();
        root->resize(1000, 760);
        container->attachTo(root.get());
        QObject::connect(SnackBarHost::of(root.get()), &SnackBarHost::shown,
            [this](const QString &m) { said.push_back(m); });
    }
    void TearDown() override
    {
        root.reset();
        SpacesApiTest::TearDown();
    }

    template<typename W>
    W *place(W *w)
    {
        w->setParent(root.get());
        w->setGeometry(root->rect());
        root->show();
        w->show();
        return w;
    }
    // Lets animations end and queued work run.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            scheduler.advance(std::chrono::milliseconds(400));
            drainEvents();
        }
    }
    std::vector<QString> messages()
    {
        for (int i = 0; i < 4; ++i)
            scheduler.advance(std::chrono::seconds(5));
        return said;
    }
    DialogHost *host() { return DialogHost::of(root.get()); }
    template<typename D>
    D *top()
    {
        return qobject_cast<D *>(host()->topDialog());
    }
    static void type(KivoTextField *f, const QString &text)
    {
        f->lineEdit()->clear();
        typeInto(f->lineEdit(), text);
    }
    // Real key events, one per character; characters beyond ASCII travel as the event's text.
    static void typeInto(QWidget *w, const QString &text)
    {
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80 && ch.isPrint()) {
                QTest::keyClick(w, ch.toLatin1());
            } else {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QCoreApplication::sendEvent(w, &press);
                QCoreApplication::sendEvent(w, &release);
            }
        }
    }
    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }
    // A click on the scrim, outside every dialog, and Escape.
    void tryToDismiss()
    {
        QWidget *layer = host()->topDialog()->parentWidget();
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(host(), Qt::Key_Escape);
        settle();
    }

    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::unique_ptr<QWidget> root;
    std::vector<QString> said;
};

} // namespace kivo::test
