#pragma once

#include "core/state/ProviderContainer.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>

namespace kivo {

// The photos of one thread view: each is asked for when its bubble is first painted and kept while
// the view lives (its provider entry stays watched). Pictures are decoded from memory at bubble size.
class MessagePhotos : public QObject
{
    Q_OBJECT
public:
    enum class State { loading, failed, ready };
    struct Photo
    {
        State state = State::loading;
        QImage thumbnail; // width × its own proportion, at the device pixel ratio
        QByteArray bytes;
    };
    static constexpr int bubbleWidth = 240;
    static constexpr int maxHeight = 320; // taller pictures are cropped to cover

    MessagePhotos(ProviderContainer &container, qreal devicePixelRatio, QObject *parent = nullptr);

    // The photo as it stands; nullptr until need() was called for it.
    const Photo *find(const QString &messageId) const;
    // Starts watching the photo (once), after the current paint.
    void need(const QString &messageId);
    // The decoded picture at most `limit` device pixels on its longer side; null when undecodable.
    static QImage decode(const QByteArray &bytes, int width, int maxHeight);
    static QImage decodeFull(const QByteArray &bytes, int longerSide);

signals:
    void changed(const QString &messageId);

private:
    void follow(const QString &messageId, const AsyncValue<QByteArray> &state);

    ProviderContainer &m_container;
    qreal m_ratio;
    QHash<QString, Photo> m_photos;
    std::vector<Subscription> m_subscriptions;
};

} // namespace kivo
