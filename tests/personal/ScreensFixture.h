#pragma once

// The personal pages against the fake service, on the manual clock (2 March 2026, 09:00 local),
// with a root window that hosts the dialogs and snack bars; clicks and keys are real events.

#include "personal/SpacesFixture.h"

#include "core/widgets/DialogHost.h"
#include "core/widgets/KivoTextField.h"
#include "core/widgets/SnackBarHost.h"
#include "features/personal/presentation/PersonalListPage.h"
#include "features/personal/presentation/PersonalRowList.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <chrono>

namespace kivo::test {

class ScreensTest : public SpacesApiTest
{
protected:
    void SetUp() override
    {
        SpacesApiTest::SetUp();
        root = std::make_unique<QWidget>();
        container->attachTo(root.get());
        root->resize(1200, 800);
        root->show();
        QObject::connect(SnackBarHost::of(root.get()), &SnackBarHost::shown, root.get(),
            [this](const QString &message) { snacks << message; });
    }
    void TearDown() override
    {
        root.reset();
        SpacesApiTest::TearDown();
    }

    template<typename Screen>
    Screen *open()
    {
        auto *screen = new Screen(*container, root.get());
        screen->setGeometry(root->rect());
        screen->show();
        return screen;
    }

    // Lets the network and the paints move on until cond holds. The clock stays: moved here it
    // would run the requests' time-outs out on a loaded machine.
    bool until(const std::function<bool()> &cond) { return spinUntil(cond); }
    // Lets animations finish.
    void pump(int ms = 600)
    {
        for (int i = 0; i < ms / 50; ++i) {
            scheduler.advance(std::chrono::milliseconds(50));
            QCoreApplication::processEvents();
        }
    }
    static PersonalListPage *pageOf(QWidget *screen) { return screen->findChild<PersonalListPage *>(); }
    bool settled(QWidget *screen) { return until([&] { return pageOf(screen)->body() != PersonalListPage::Body::loading; }); }

    // Waits for the reload after a change: the list's GET came and its answer is shown. Nothing is
    // left in flight when a test ends, so no late answer reaches a container that is gone.
    bool reloaded(QWidget *screen, const QByteArray &path, int gets)
    {
        return until([&] { return count("GET", path) >= gets; }) && settled(screen);
    }

    PersonalRowView *row(QWidget *screen, int index)
    {
        PersonalRowList *list = pageOf(screen)->list();
        list->scrollToRow(index);
        QCoreApplication::processEvents();
        return list->viewOf(index);
    }
    static void click(QWidget *w)
    {
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    QWidget *dialog() { return DialogHost::of(root.get())->topDialog(); }
    QWidget *waitDialog()
    {
        until([&] { return dialog() != nullptr; });
        pump(400);
        return dialog();
    }
    template<typename T = QWidget>
    T *in(QWidget *parent, const char *name)
    {
        return parent ? parent->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    void typeInto(QWidget *dialogWidget, const char *field, const QString &text)
    {
        auto *f = in<KivoTextField>(dialogWidget, field);
        ASSERT_TRUE(f);
        f->lineEdit()->setFocus();
        QTest::keyClicks(f->lineEdit(), text);
    }
    // Whether a snack bar with the message was shown.
    bool snackShown(const QString &message) const { return snacks.contains(message); }
    int count(const QByteArray &method, const QByteArray &path) { return int(server.requestsTo(method, path).size()); }

    std::unique_ptr<QWidget> root;
    QStringList snacks;
};

} // namespace kivo::test
