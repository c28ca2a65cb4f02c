#pragma once

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace kivo {

class SoundOutput;

// A fixed set of short WAV effects, each read from its file when played. Playing one stops
// whichever is still playing, so sounds never pile up. A missing or unreadable file or no sound
// server gives silence, never an error. Each sound plays on a thread of its own that ends with it.
class SoundEffects final : public QObject
{
public:
    // Without an output, the desktop's (systemSoundOutput()).
    explicit SoundEffects(const QStringList &files, std::shared_ptr<SoundOutput> output = nullptr,
        QObject *parent = nullptr);
    // Stops the sound still playing and waits for its thread.
    ~SoundEffects() override;

    void play(int index);
    int count() const { return int(m_files.size()); }
    // The effect last asked to play, or -1.
    int lastPlayed() const { return m_last; }
    // The files read so far.
    int readCount() const;
    // No sound is still playing.
    bool settled() const;

private:
    struct Playback;
    void reap();

    QStringList m_files;
    std::shared_ptr<SoundOutput> m_output;
    std::vector<bool> m_read;
    std::vector<std::unique_ptr<Playback>> m_playing;
    int m_last = -1;
};

} // namespace kivo
