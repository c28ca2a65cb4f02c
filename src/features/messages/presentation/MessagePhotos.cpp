/*
 * Fetches, decodes and keeps the photos of a thread's bubbles. need() records a loading entry and
 * queues the subscription; follow() turns each provider state into a thumbnail or a failure and
 * emits changed(), after which find() gives the new state. Decoding runs in the thread that calls
 * follow().
 */
#include "features/messages/presentation/MessagePhotos.h"

#include "features/messages/application/ThreadController.h"

#include <QBuffer>
#include <QImageReader>
#include <QMetaObject>

#include <cmath>

namespace kivo {

// The ratio is held at 1 or above, so thumbnails never have fewer pixels than the bubble's logical
// size.
MessagePhotos::MessagePhotos(ProviderContainer &container, qreal devicePixelRatio, QObject *parent)
    : QObject(parent), m_container(container), m_ratio(std::max<qreal>(1.0, devicePixelRatio))
{ }

// The pointer leads into the hash and may dangle once need() inserts another photo, so it must not
// be kept.
const MessagePhotos::Photo *MessagePhotos::find(const QString &messageId) const
{
    auto it = m_photos.constFind(messageId);
    return it == m_photos.constEnd() ? nullptr : &*it;
}

void MessagePhotos::need(const QString &messageId)
{
    if (m_photos.contains(messageId))
        return;
    // Inserted now, not in the queued call, so that further paints before it runs find the entry
    // and do not subscribe twice.
    m_photos.insert(messageId, Photo {});
    // Not from inside the paint that found the bubble: the watch may answer at once.
    QMetaObject::invokeMethod(this, [this, messageId] {
        m_subscriptions.push_back(m_container.watch(messagePhotoProvider(messageId),
            [this, messageId](const AsyncValue<QByteArray> &s) { follow(messageId, s); }));
        follow(messageId, m_container.read(messagePhotoProvider(messageId)));
    }, Qt::QueuedConnection);
}

void MessagePhotos::follow(const QString &messageId, const AsyncValue<QByteArray> &state)
{
    Photo &photo = m_photos[messageId];
    const State before = photo.state;
    if (state.hasValue() && !state.hasError()) {
        // The same bytes again need no second decoding and no repaint.
        if (photo.state == State::ready && photo.bytes == state.value())
            return;
        photo.bytes = state.value();
        // The box is in device pixels: at a ratio of 1.5 it is 360 by 480, which
        // setDevicePixelRatio() makes paint as 240 by 320.
        photo.thumbnail = decode(photo.bytes, int(std::ceil(bubbleWidth * m_ratio)), int(std::ceil(maxHeight * m_ratio)));
        photo.thumbnail.setDevicePixelRatio(m_ratio);
        photo.state = photo.thumbnail.isNull() ? State::failed : State::ready;
    } else if (state.hasError()) {
        photo.state = State::failed;
        photo.bytes.clear();
        photo.thumbnail = {};
    } else {
        return;
    }
    // A repeated failure stays silent, while a ready photo that gets here has new bytes and is
    // announced.
    if (before != photo.state || photo.state == State::ready)
        emit changed(messageId);
}

QImage MessagePhotos::decode(const QByteArray &bytes, int width, int maxHeight)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The reader's allocation limit stays in force: a huge picture fails instead of exhausting memory.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    const double scale = double(width) / size.width();
    // At least one pixel high: 5000 by 5 at width 240 would otherwise round 0.24 down to 0.
    const int height = std::max(1, int(std::lround(size.height() * scale)));
    if (height <= maxHeight) {
        reader.setScaledSize(QSize(width, height));
    } else {
        // Too tall: cover the box, cropped in the middle.
        reader.setScaledSize(QSize(width, height));
        // For 1000 by 2000 at width 240 the scaled height is 480; with a limit of 320, the clip
        // starts at 80 and cuts 80 from each end.
        reader.setScaledClipRect(QRect(0, (height - maxHeight) / 2, width, maxHeight));
    }
    // In the format the screen paints with, so that no paint converts it again.
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage MessagePhotos::decodeFull(const QByteArray &bytes, int longerSide)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    // Only ever shrinks: with a limit of 2000, 4000 by 3000 becomes 2000 by 1500, and a smaller
    // picture keeps its size.
    if (std::max(size.width(), size.height()) > longerSide)
        reader.setScaledSize(size.scaled(longerSide, longerSide, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace kivo
