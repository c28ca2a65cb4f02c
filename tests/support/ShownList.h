#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

namespace kivo::test {

// A list of type List shown filling a window of its own at a width and height, as it paints.
template<typename List>
struct ShownList
{
    ShownList(int width, int height)
    {
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(width, height);
        list = new List(&window);
        list->setGeometry(window.rect());
        window.show();
        QCoreApplication::processEvents();
    }
    QImage painted()
    {
        QCoreApplication::processEvents();
        return window.grab().toImage();
    }
    QWidget window;
    List *list;
};

} // namespace kivo::test
