#include "core/platform/SoundOutput.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include "core/platform/PulseSoundOutput.h"
#else
#include "core/platform/WaveFile.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QEventLoop>
#include <QTimer>
#endif

namespace kivo {

#if !defined(Q_OS_LINUX)
namespace {

// The toolkit's audio output, on the sound's own thread with an event loop of its own there.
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
        QByteArray samples = sound.samples;
        QBuffer buffer(&samples);
        buffer.open(QIODevice::ReadOnly);
        QAudioSink sink(format);
        QEventLoop loop;
        QObject::connect(&sink, &QAudioSink::stateChanged, &loop, [&](QAudio::State state) {
            if (state != QAudio::ActiveState)
                loop.quit();
        });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (stop)
                loop.quit();
        });
        poll.start(20);
        sink.start(&buffer);
        if (sink.state() != QAudio::ActiveState)
            return;
        loop.exec();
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
