/*
 * play() asks earlier sounds to stop, collects the threads that have ended, then reads the file
 * and hands its samples to a new thread. Caller and thread share one Playback: the caller sets
 * stop, the thread sets done.
 */
#include "core/platform/SoundEffects.h"

#include "core/platform/SoundOutput.h"
#include "core/platform/WaveFile.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <thread>

namespace kivo {

struct SoundEffects::Playback
{
    std::atomic<bool> stop = false;
    std::atomic<bool> done = false;
    std::thread thread;
};

SoundEffects::SoundEffects(const QStringList &files, std::shared_ptr<SoundOutput> output, QObject *parent)
    : QObject(parent), m_files(files), m_output(output ? std::move(output) : systemSoundOutput()),
      m_read(size_t(files.size()), false)
{ }

SoundEffects::~SoundEffects()
{
    // All are told to stop before the first join, so their endings overlap instead of adding up.
    for (auto &p : m_playing)
        p->stop = true;
    for (auto &p : m_playing)
        p->thread.join();
}

bool SoundEffects::settled() const
{
    return std::all_of(m_playing.begin(), m_playing.end(), [](const auto &p) { return p->done.load(); });
}

int SoundEffects::readCount() const
{
    return int(std::count(m_read.begin(), m_read.end(), true));
}

void SoundEffects::reap()
{
    std::erase_if(m_playing, [](const std::unique_ptr<Playback> &p) {
        if (!p->done)
            return false;
        // The join is short, as done is the thread's last step; destroying a std::thread that is
        // still joinable would terminate the program.
        p->thread.join();
        return true;
    });
}

void SoundEffects::play(int index)
{
    if (index < 0 || index >= count())
        return;
    m_last = index;
    for (auto &p : m_playing)
        p->stop = true;
    reap();
    // Read again at each play (from the page cache): the samples of a sound heard once in a while are
    // not kept for the whole run.
    QFile file(m_files[index]);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_read[size_t(index)] = true;
    std::optional<WaveSound> sound = readWave(file.readAll());
    if (!sound)
        return;
    auto playback = std::make_unique<Playback>();
    // The raw pointer stays valid when the vector grows, since the Playback lives on the heap and
    // is freed only after its join.
    Playback *p = playback.get();
    p->thread = std::thread([output = m_output, sound = std::move(*sound), p] {
        output->play(sound, p->stop);
        p->done = true;
    });
    m_playing.push_back(std::move(playback));
}

} // namespace kivo
