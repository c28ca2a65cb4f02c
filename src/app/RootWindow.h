#pragma once

#include <QWidget>

namespace kivo {

// The application's one top-level window.
class RootWindow : public QWidget
{
    Q_OBJECT
public:
    explicit RootWindow(QWidget *parent = nullptr);
};

} // namespace kivo
