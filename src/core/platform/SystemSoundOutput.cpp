/*
 * On Linux the factory hands out the Pulse output; on the other platforms it hands out one that
 * feeds a QAudioSink. That one turns the sound's fields into a sink format, pushes the samples in
 * pieces as room appears, then waits for the queue to drain. The call blocks its thread until the
 * sound has ended, the stop flag is raised or the sink reports an error.
 */
#include "core/platform/SoundOutput.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include "core/platform/PulseSoundOutput.h"
#else
#include "core/platform/WaveFile.h"

#include <QAudioFormat>
#include <QAudioSink>

#include <algorithm>
#include <chrono>
#include <thread>
#endif

namespace kivo {

#if !defined(Q_OS_LINUX)
namespace {

// The toolkit's audio output, on the sound's own thread.
class QtSoundOutput final : public SoundOutput
{
public:
    void play(const WaveSound &sound, const std::atomic<bool> &stop) override
    {
        QAudioFormat format;
        format.setSampleRate(sound.sampleRate);
        format.setChannelCount(sound.channels);
        if (sound.floating)
            format.setSampleFormat(QAudioFormat::Float);
        else if (sound.bitsPerSample == 8)
            format.setSampleFormat(QAudioFormat::UInt8);
        else if (sound.bitsPerSample == 16)
            format.setSampleFormat(QAudioFormat::Int16);
        else if (sound.bitsPerSample == 32)
            format.setSampleFormat(QAudioFormat::Int32);
        else
            return;
        // Pushed in from this thread as room frees up, which needs no event loop here.
        QAudioSink sink(format);
        QIODevice *device = sink.start();
        const QByteArray &samples = sound.samples;
        qsizetype at = 0;
        while (device && !stop && at < samples.size() && sink.error() == QAudio::NoError) {
            const qsizetype room = std::min<qsizetype>(sink.bytesFree(), samples.size() - at);
            // With no room the write is skipped and counts as zero, which leads to the short sleep
            // below; a raised stop flag is therefore noticed about 20 ms later at most while
            // waiting here.
            const qint64 written = room > 0 ? device->write(samples.constData() + at, room) : 0;
            if (written < 0)
                break;
            // The device may take less than was offered, so the position moves only by what it
            // accepted.
            at += written;
            if (written == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // What is still queued plays out unless told to stop.
        while (device && !stop && sink.error() == QAudio::NoError && sink.bytesFree() < sink.bufferSize())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sink.stop();
    }
};

} // namespace
#endif

std::shared_ptr<SoundOutput> systemSoundOutput()
{
#if defined(Q_OS_LINUX)
    return std::make_shared<PulseSoundOutput>();
#else
    return std::make_shared<QtSoundOutput>();
#endif
}

} // namespace kivo
