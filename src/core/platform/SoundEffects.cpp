#include "core/platform/SoundEffects.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include <algorithm>

namespace kivo {

SoundEffects::SoundEffects(const QStringList &files, QObject *parent)
    : QObject(parent), m_files(files), m_effects(size_t(files.size()), nullptr)
{ }

SoundEffects::~SoundEffects() = default;

bool SoundEffects::settled() const
{
    for (const QSoundEffect *e : m_effects)
        if (e && (e->status() == QSoundEffect::Loading || e->status() == QSoundEffect::Null))
            return false;
    return true;
}

int SoundEffects::readCount() const
{
    return int(std::count_if(m_effects.begin(), m_effects.end(), [](const QSoundEffect *e) { return e; }));
}

void SoundEffects::play(int index)
{
    if (index < 0 || index >= count())
        return;
    m_last = index;
    for (QSoundEffect *e : m_effects)
        if (e && e->isPlaying())
            e->stop();
    // Each file is read the first time it is played: the greeting at start-up reads one, not six.
    QSoundEffect *&effect = m_effects[size_t(index)];
    if (!effect && QFileInfo(m_files[index]).isFile()) {
        effect = new QSoundEffect(this);
        effect->setSource(QUrl::fromLocalFile(m_files[index]));
    }
    if (effect)
        effect->play();
}

} // namespace kivo
