#pragma once

#include <QWidget>

namespace kivo {

// The view of "/" and of the signed-in routes while nobody is signed in. A stand-in until the
// splash screen with the mascot arrives.
class SplashScreen : public QWidget
{
public:
    explicit SplashScreen(QWidget *parent = nullptr);
};

} // namespace kivo
