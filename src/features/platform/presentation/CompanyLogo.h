#pragma once

#include "core/kit/ContainerLink.h"
#include "features/platform/data/PlatformCompany.h"

#include <QImage>
#include <QObject>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QPainter;

namespace kivo {

struct AppPalette;

// A company's logo at a size: the image fitted inside with rounded corners (radius size / 4), or,
// while it loads, when it failed, when there is none or when the bytes are no image, a circle with
// the name's first character in capitals. A reload keeps the image shown until new bytes arrive.
class CompanyLogo : public QWidget
{
    Q_OBJECT
public:
    CompanyLogo(ProviderContainer &container, PlatformCompany company, int size, QWidget *parent = nullptr);

    // The placeholder's letter: the first whole character (grapheme) of the name in capitals, or
    // nothing for a blank name.
    static QString initial(const QString &name);
    // The picture in bytes, or a null image when they do not decode.
    static QImage decode(const std::optional<QByteArray> &bytes);
    static void paint(QPainter &p, const QRectF &rect, const QString &name, const QImage &image,
        const AppPalette &colors);

    bool showsImage() const { return !m_image.isNull(); }
    const QImage &image() const { return m_image; }

    QSize sizeHint() const override { return { m_size, m_size }; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ContainerLink m_link;
    PlatformCompany m_company;
    int m_size;
    QImage m_image;
};

// The logos of a painted list, watched only once a row asks for one (rows never painted cost no
// request) and kept while the list lives.
class LogoCache : public QObject
{
public:
    LogoCache(ProviderContainer &container, std::function<void()> changed, QObject *parent = nullptr);

    // The company's image, or a null image for the placeholder.
    QImage image(const QString &companyId);
    bool watches(const QString &companyId) const { return m_images.count(companyId) > 0; }

private:
    ContainerLink m_link;
    std::function<void()> m_changed;
    std::map<QString, QImage> m_images;
};

} // namespace kivo
