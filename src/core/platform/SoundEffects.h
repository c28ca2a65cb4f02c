#pragma once

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class QSoundEffect;

namespace kivo {

// A fixed set of short WAV effects, each loaded once, when first played. Playing one stops
// whichever is still playing, so sounds never pile up. A missing file or no audio device gives
// silence, never an error.
class SoundEffects final : public QObject
{
public:
    explicit SoundEffects(const QStringList &files, QObject *parent = nullptr);
    ~SoundEffects() override;

    void play(int index);
    int count() const { return int(m_effects.size()); }
    // The effect last asked to play, or -1.
    int lastPlayed() const { return m_last; }
    // The files read so far.
    int readCount() const;
    // No file is still being read. (Ending the process while one is read can hang the toolkit's
    // sample cache as it shuts down, so tests wait for this.)
    bool settled() const;

private:
    QStringList m_files;
    std::vector<QSoundEffect *> m_effects;
    int m_last = -1;
};

} // namespace kivo
