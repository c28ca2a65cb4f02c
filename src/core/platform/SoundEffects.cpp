#include "core/platform/SoundEffects.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace kivo {

SoundEffects::SoundEffects(const QStringList &files, QObject *parent) : QObject(parent)
{
    for (const QString &file : files) {
        QSoundEffect *effect = nullptr;
        if (QFileInfo(file).isFile()) {
            effect = new QSoundEffect(this);
            effect->setSource(QUrl::fromLocalFile(file));
        }
        m_effects.push_back(effect);
    }
}

SoundEffects::~SoundEffects() = default;

bool SoundEffects::settled() const
{
    for (const QSoundEffect *e : m_effects)
        if (e && (e->status() == QSoundEffect::Loading || e->status() == QSoundEffect::Null))
            return false;
    return true;
}

void SoundEffects::play(int index)
{
    if (index < 0 || index >= count())
        return;
    m_last = index;
    for (QSoundEffect *e : m_effects)
        if (e && e->isPlaying())
            e->stop();
    if (QSoundEffect *e = m_effects[size_t(index)])
        e->play();
}

} // namespace kivo
