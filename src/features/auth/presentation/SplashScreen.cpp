#include "features/auth/presentation/SplashScreen.h"

#include "features/auth/presentation/PlaceholderPage.h"

namespace kivo {

SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SplashScreen"));
    placeholderColumn(this, QStringLiteral("KIVO BOT"))->addStretch();
}

} // namespace kivo
