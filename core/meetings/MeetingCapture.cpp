#include "core/meetings/MeetingCapture.h"

#include "base/Log.h"
#include "base/QueueLabels.h"
#include "core/meetings/AudioImport.h"
#include "core/meetings/FFmpeg.h"
#include "core/meetings/MeetingStore.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumavert {
namespace {

constexpr quint64 staleNs = 2000000000ull;
constexpr quint64 idleMonitorNs = 500000000ull;
// Three seconds of a piece, in whole speech frames so that frames never straddle two blocks.
constexpr qint64 pieceBlock = 100 * qint64(MeetingStream::speechFrame);

quint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return quint64(now.tv_sec) * 1000000000ull + quint64(now.tv_nsec);
}

double nsToSeconds(qint64 ns)
{
    return double(ns) / 1e9;
}

// One frame's channels as a float, whatever the stored sample type.
float sampleAt(const AudioBufferView& buffer, quint64 index)
{
    switch (buffer.format.sampleFormat) {
    case AudioFormat::SampleFormat::float32:
        return static_cast<const float*>(buffer.data)[index];
    case AudioFormat::SampleFormat::float64:
        return float(static_cast<const double*>(buffer.data)[index]);
    case AudioFormat::SampleFormat::int16:
        return float(static_cast<const qint16*>(buffer.data)[index]) / 32768.0f;
    case AudioFormat::SampleFormat::int32:
        return float(double(static_cast<const qint32*>(buffer.data)[index]) / 2147483648.0);
    case AudioFormat::SampleFormat::unknown:
        break;
    }
    return 0;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

// The whole samples a track's file holds; a torn last sample is cut off.
qint64 keptSamples(int fd, qint64 fallback)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return fallback;
    const qint64 samples = qint64(info.st_size) / 2;
    if (info.st_size % 2 && ::ftruncate(fd, off_t(samples * 2)) != 0)
        return fallback;
    return samples;
}

QCoro::Task<void> drainLoop(std::weak_ptr<MeetingCapture> weak, Clock* clock, CancelToken token,
    std::function<void(MeetingCapture&)> tick)
{
    while (co_await clock->sleep(std::chrono::milliseconds(MeetingCapture::drainMs), token)) {
        auto capture = weak.lock();
        if (!capture || token.isCancelled())
            co_return;
        tick(*capture);
    }
}

} // namespace

// --- Track ---

MeetingCapture::Track::Track(QString path)
    : m_path(std::move(path))
{
}

MeetingCapture::Track::~Track()
{
    close();
}

tl::expected<void, QString> MeetingCapture::Track::open()
{
    const QByteArray path = QFile::encodeName(m_path);
    m_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return tl::make_unexpected(QStringLiteral("%1: %2").arg(
            QFileInfo(m_path).fileName(), QString::fromLocal8Bit(strerror(errno))));
    struct stat info
    {
    };
    m_written = ::fstat(m_fd, &info) == 0 ? qint64(info.st_size) / 2 : 0;
    if (info.st_size % 2) {
        // An odd byte from a torn write would shift every later sample by half a sample.
        if (::ftruncate(m_fd, off_t(m_written * 2)) != 0)
            m_written = qint64(info.st_size) / 2;
    }
    return {};
}

void MeetingCapture::Track::ingest(const AudioBufferView& buffer, quint64 host)
{
    const quint32 frames = buffer.frameLength;
    const quint32 channels = buffer.format.channelCount;
    if (frames == 0 || channels == 0 || !buffer.data || buffer.format.sampleRate <= 0
        || buffer.format.bytesPerSample() == 0)
        return;
    Block block;
    block.samples.resize(frames);
    block.rate = buffer.format.sampleRate;
    block.host = host;
    bool zero = true;
    double squares = 0;
    for (quint32 frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (quint32 channel = 0; channel < channels; ++channel) {
            const quint64 index = buffer.format.interleaved ? quint64(frame) * channels + channel
                                                            : quint64(channel) * frames + frame;
            sum += sampleAt(buffer, index);
        }
        const float value = sum / float(channels);
        block.samples[frame] = value;
        zero = zero && value == 0.0f;
        squares += double(value) * double(value);
    }
    const float level = std::min(float(6.0 * std::sqrt(squares / frames)), 1.0f);
    {
        std::lock_guard lock(m_meterMutex);
        m_meter.level = level;
        m_meter.zero = zero;
        m_meter.peak = std::max(m_meter.peak, level);
        m_meter.lastHost = host;
    }
    std::lock_guard lock(m_pendingMutex);
    m_pending.push_back(std::move(block));
}

void MeetingCapture::Track::drain(quint64 originNs, QByteArray* appended)
{
    {
        std::lock_guard lock(m_pendingMutex);
        m_taken.clear();
        std::swap(m_taken, m_pending);
    }
    if (m_fd < 0 || m_taken.empty())
        return;
    QByteArray bytes;
    for (const Block& block : m_taken) {
        if (!m_decimator || block.rate != m_decimatorRate) {
            m_decimator.emplace(block.rate);
            m_decimatorRate = block.rate;
        }
        const qint64 start
            = MeetingStream::samples(nsToSeconds(qint64(block.host) - qint64(originNs)));
        qint64 trim = 0;
        if (m_written < start - MeetingStream::tolerance) {
            const qint64 pad = start - m_written;
            bytes.append(QByteArray(pad * 2, '\0'));
            m_written += pad;
            m_decimator->reset();
        } else if (start + MeetingStream::tolerance < m_written) {
            trim = m_written - start;
        }
        const std::vector<float> out = m_decimator->process(block.samples);
        const qint64 drop = std::min<qint64>(trim, qint64(out.size()));
        const std::span<const float> kept(out.data() + drop, out.size() - std::size_t(drop));
        MeetingStream::appendPcm16(kept, bytes);
        m_written += qint64(kept.size());
    }
    m_taken.clear();
    if (writeAll(m_fd, bytes)) {
        m_failing = false;
    } else {
        // The timeline goes on from what the file really holds, so that the next block that
        // fits pads the gap instead of landing early.
        m_failing = true;
        m_written = keptSamples(m_fd, m_written);
    }
    if (appended)
        *appended = std::move(bytes);
}

void MeetingCapture::Track::sync()
{
    if (m_fd >= 0)
        (void)::fdatasync(m_fd);
}

void MeetingCapture::Track::close()
{
    if (m_fd < 0)
        return;
    (void)::fdatasync(m_fd);
    (void)::close(m_fd);
    m_fd = -1;
}

MeetingCapture::Track::Meter MeetingCapture::Track::meter() const
{
    std::lock_guard lock(m_meterMutex);
    return m_meter;
}

// --- MeetingCapture ---

std::shared_ptr<MeetingCapture> MeetingCapture::create(QString folder, Dependencies dependencies)
{
    return std::shared_ptr<MeetingCapture>(
        new MeetingCapture(std::move(folder), std::move(dependencies)));
}

std::shared_ptr<MeetingCapture> MeetingCapture::create(QString folder)
{
    return create(std::move(folder), Dependencies {});
}

MeetingCapture::MeetingCapture(QString folder, Dependencies dependencies)
    : m_folder(std::move(folder))
    , m_deps(std::move(dependencies))
    , m_mic(QDir(m_folder).filePath(QStringLiteral("mic.raw")))
    , m_system(QDir(m_folder).filePath(QStringLiteral("system.raw")))
    , m_controlQueue(QLatin1String(QueueLabels::meetingControl))
    , m_drainQueue(QLatin1String(QueueLabels::meetingDrain))
{
    if (!m_deps.microphone)
        m_deps.microphone = [] { return AudioInput::makeForRecording(); };
    if (!m_deps.systemAudio)
        m_deps.systemAudio = SystemAudio::current();
    if (!m_deps.clock)
        m_deps.clock = &Clock::system();
    if (!m_deps.hostNowNs)
        m_deps.hostNowNs = monotonicNs;
    // The zero of the timeline, taken last.
    m_originHost = hostNow();
}

MeetingCapture::~MeetingCapture()
{
    stop();
}

quint64 MeetingCapture::hostNow() const
{
    return m_deps.hostNowNs();
}

bool MeetingCapture::isStopped() const
{
    std::lock_guard lock(m_stateMutex);
    return m_stopped;
}

tl::expected<void, QString> MeetingCapture::start(bool systemWanted)
{
    {
        std::lock_guard lock(m_stateMutex);
        if (m_started)
            return tl::make_unexpected(QStringLiteral("already started"));
    }
    if (!QDir().mkpath(m_folder))
        return tl::make_unexpected(QStringLiteral("the meeting folder could not be made"));
    if (auto opened = m_mic.open(); !opened)
        return opened;
    if (auto opened = m_system.open(); !opened) {
        m_mic.close();
        return opened;
    }
    if (auto mic = startMic(); !mic) {
        m_mic.close();
        m_system.close();
        return mic;
    }
    {
        std::lock_guard lock(m_stateMutex);
        m_started = true;
        m_systemWanted = systemWanted;
    }
    if (systemWanted)
        startSystemAudio();
    // Always, as the default output may appear later; a failure leaves call audio where it is.
    // Direct: the receiver only queues work, on whichever thread tells. Weak: a disconnection does
    // not wait for a receiver already running.
    SystemAudio* audio = m_deps.systemAudio.get();
    m_outputConnection = QObject::connect(
        audio, &SystemAudio::defaultOutputChanged, audio,
        [weak = weak_from_this()] {
            const auto self = weak.lock();
            if (!self)
                return;
            std::lock_guard lock(self->m_stateMutex);
            if (self->m_stopped || !self->m_systemWanted)
                return;
            self->m_controlQueue.async([capture = self.get()] { capture->restartSystemAudio(); });
        },
        Qt::DirectConnection);
    drainLoop(weak_from_this(), m_deps.clock, m_drainToken, [](MeetingCapture& capture) {
        std::lock_guard lock(capture.m_stateMutex);
        if (!capture.m_stopped)
            capture.m_drainQueue.async([&capture] { capture.drainTracks(); });
    });
    return {};
}

tl::expected<void, QString> MeetingCapture::startMic()
{
    auto input = m_deps.microphone();
    if (!input)
        return tl::make_unexpected(QStringLiteral("no input format"));
    const AudioFormat format = input->inputFormat();
    if (!(format.sampleRate > 0) || format.channelCount == 0)
        return tl::make_unexpected(QStringLiteral("no input format"));
    auto opened = input->open(format, 4096, [this](const AudioBufferView& buffer) {
        const quint64 host = buffer.hostTimeNs.value_or(0);
        m_mic.ingest(buffer, host ? host : hostNow());
    });
    if (!opened)
        return tl::make_unexpected(opened.error());
    QObject::connect(
        input.get(), &AudioInput::configurationChanged, input.get(),
        [this] { requestRebuild("config change"); }, Qt::DirectConnection);
    if (auto started = input->start(); !started) {
        QObject::disconnect(input.get(), &AudioInput::configurationChanged, nullptr, nullptr);
        input->close();
        return tl::make_unexpected(started.error());
    }
    m_micInput = std::move(input);
    return {};
}

void MeetingCapture::stopMic()
{
    if (!m_micInput)
        return;
    QObject::disconnect(m_micInput.get(), &AudioInput::configurationChanged, nullptr, nullptr);
    m_micInput->close();
    m_micInput.reset();
}

void MeetingCapture::startSystemAudio()
{
    auto tap = m_deps.systemAudio->makeTap();
    if (!tap)
        return;
    auto started = tap->start([this](const AudioBufferView& buffer) {
        const quint64 host = buffer.hostTimeNs.value_or(0);
        m_system.ingest(buffer, host ? host : hostNow());
    });
    if (!started) {
        qCCritical(Log::session(), "meeting: system audio unavailable: %s",
            qUtf8Printable(started.error().description()));
        return;
    }
    m_systemTap = std::move(tap);
    m_capturingSystem = true;
}

void MeetingCapture::restartSystemAudio()
{
    if (isStopped())
        return;
    if (m_systemTap)
        m_systemTap->stop();
    m_systemTap.reset();
    startSystemAudio();
    qCInfo(Log::audio(), "meeting: output device changed — call audio follows it");
}

void MeetingCapture::requestRebuild(const char* reason)
{
    std::lock_guard lock(m_stateMutex);
    if (!m_started || m_stopped)
        return;
    // One at a time: ticks that keep seeing a stale microphone must not queue a run of rebuilds.
    if (m_rebuildPending.exchange(true))
        return;
    m_controlQueue.async([this, reason = QString::fromLatin1(reason)] { rebuildMic(reason); });
}

void MeetingCapture::rebuildMicIfStale()
{
    if (micStale())
        requestRebuild("stale");
}

void MeetingCapture::rebuildMic(const QString& reason)
{
    m_rebuildPending = false;
    if (isStopped())
        return;
    // Looked at again now: the stream may have come back, or a rebuild may have run meanwhile.
    const bool down = !m_micInput || !m_micInput->isRunning();
    if (!down && !micStale())
        return;
    if (++m_micRebuilds > rebuildLimit) {
        qCCritical(Log::audio(), "meeting: mic rebuild limit reached — leaving it down");
        return;
    }
    stopMic();
    m_lastRebuildHost = hostNow();
    if (auto started = startMic(); !started)
        qCCritical(
            Log::audio(), "meeting: mic rebuild failed (%s)", qUtf8Printable(started.error()));
    else
        qCInfo(Log::audio(), "meeting: mic rebuilt (%s)", qUtf8Printable(reason));
}

void MeetingCapture::drainTracks()
{
    m_mic.drain(m_originHost, nullptr);
    QByteArray appended;
    m_system.drain(m_originHost, &appended);
    if (!appended.isEmpty()) {
        std::function<void(const QByteArray&)> listener;
        {
            std::lock_guard lock(m_listenerMutex);
            listener = m_listener;
        }
        if (listener)
            listener(appended);
    }
    // A power cut loses at most the last few seconds; a killed process loses only the undrained.
    if (++m_drains % syncEveryDrains == 0) {
        m_mic.sync();
        m_system.sync();
        ++m_syncs;
    }
}

void MeetingCapture::stop()
{
    {
        std::lock_guard lock(m_stateMutex);
        if (!m_started || m_stopped)
            return;
        m_stopped = true;
    }
    m_controlQueue.sync([this] {
        stopMic();
        if (m_systemTap)
            m_systemTap->stop();
        m_systemTap.reset();
        QObject::disconnect(m_outputConnection);
    });
    m_drainToken.cancel();
    m_drainQueue.sync([this] {
        drainTracks();
        m_mic.close();
        m_system.close();
    });
}

float MeetingCapture::micLevel() const
{
    return m_mic.meter().level;
}

float MeetingCapture::systemLevel() const
{
    return m_system.meter().level;
}

bool MeetingCapture::micAllZero() const
{
    return m_mic.meter().zero;
}

bool MeetingCapture::systemAllZero() const
{
    const auto meter = m_system.meter();
    if (meter.zero)
        return true;
    if (!m_capturingSystem)
        return false;
    const quint64 last = std::max(meter.lastHost, m_originHost);
    const quint64 now = hostNow();
    return now > last && now - last > idleMonitorNs;
}

bool MeetingCapture::micStale() const
{
    const quint64 since
        = std::max({ m_mic.meter().lastHost, m_lastRebuildHost.load(), m_originHost });
    const quint64 now = hostNow();
    return now > since && now - since > staleNs;
}

bool MeetingCapture::tracksFailing() const
{
    return m_mic.failing() || m_system.failing();
}

bool MeetingCapture::systemHeard() const
{
    return m_system.meter().peak > 0.01f;
}

bool MeetingCapture::capturingSystemAudio() const
{
    return m_capturingSystem;
}

double MeetingCapture::elapsed() const
{
    return nsToSeconds(qint64(hostNow()) - qint64(m_originHost));
}

qint64 MeetingCapture::samplePosition() const
{
    return MeetingStream::samples(elapsed());
}

void MeetingCapture::setSystemListener(std::function<void(const QByteArray&)> listener)
{
    std::lock_guard lock(m_listenerMutex);
    m_listener = std::move(listener);
}

void MeetingCapture::settle()
{
    m_controlQueue.waitForDone();
    m_drainQueue.waitForDone();
}

int MeetingCapture::micRebuilds() const
{
    return m_micRebuilds;
}

int MeetingCapture::syncs() const
{
    return m_syncs;
}

tl::expected<MeetingCapture::PieceAudio, QString> MeetingCapture::pieceAudio(MediaSandbox& sandbox,
    const QString& folder, qint64 from, qint64 to, const QString& destination, bool normalise)
{
    const qint64 count = to - from;
    if (count < qint64(MeetingStream::sampleRate))
        return PieceAudio {};
    // Mixed a block at a time, twice (measure, then encode), so that a job holds a few
    // seconds of samples instead of whole tracks. The tracks' lengths are taken once: samples
    // the drain appends in between do not change what the second pass mixes.
    const QDir dir(folder);
    const QString micPath = dir.filePath(QStringLiteral("mic.raw"));
    const QString systemPath = dir.filePath(QStringLiteral("system.raw"));
    const qint64 micEnd = std::min(to, QFileInfo(micPath).size() / 2);
    const qint64 systemEnd = std::min(to, QFileInfo(systemPath).size() / 2);
    const auto forEachBlock = [&](const auto& use) {
        for (qint64 at = from; at < to; at += pieceBlock) {
            const qint64 end = std::min(to, at + pieceBlock);
            use(MeetingStream::mix(readSamples(micPath, at, std::min(end, micEnd)),
                readSamples(systemPath, at, std::min(end, systemEnd)), end - at));
        }
    };
    std::optional<float> gain;
    if (normalise) {
        float peak = 0;
        forEachBlock([&peak](const std::vector<float>& mixed) {
            for (float sample : mixed)
                peak = std::max(peak, std::fabs(sample));
        });
        gain = MeetingStream::gainForPeak(peak);
        if (!gain)
            return PieceAudio {};
    } else {
        std::vector<float> levels;
        forEachBlock([&levels](const std::vector<float>& mixed) {
            MeetingStream::appendFrameLevels(mixed, levels);
        });
        if (MeetingStream::speechSecondsOfFrames(levels)
            < MeetingStream::speechThreshold(double(count) / MeetingStream::sampleRate))
            return PieceAudio {};
    }
    const QFileInfo target(destination);
    const QString partial = target.dir().filePath(
        QStringLiteral(".") + target.fileName() + QStringLiteral(".partial.m4a"));
    QFile::remove(partial);
    const auto failed
        = [](const AudioImport::Error&) { return QStringLiteral("piece encoding failed"); };
    {
        auto copy = AudioImport::PlayableCopy::make(sandbox, partial);
        if (!copy)
            return tl::make_unexpected(failed(copy.error()));
        std::optional<AudioImport::Error> error;
        forEachBlock([&](std::vector<float> mixed) {
            if (error)
                return;
            if (gain && *gain != 1.0f) {
                for (float& sample : mixed)
                    sample *= *gain;
            }
            if (auto written = (*copy)->write(mixed); !written)
                error = written.error();
        });
        if (error)
            return tl::make_unexpected(failed(*error));
        if (auto finished = (*copy)->finish(); !finished)
            return tl::make_unexpected(failed(finished.error()));
    }
    QFile::remove(destination);
    if (!QFile::rename(partial, destination))
        return tl::make_unexpected(QStringLiteral("the piece file could not be moved"));
    return PieceAudio { destination };
}

tl::expected<qint64, AudioImport::Error> MeetingCapture::writeTrack(MediaSandbox& sandbox,
    const QString& source, const QString& destination, double offset, const CancelToken& cancel)
{
    const auto info = FFmpeg::probe(sandbox, source);
    if (!info)
        return tl::make_unexpected(info.error());
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return tl::make_unexpected(AudioImport::FileError { out.errorString() });
    const qint64 lead = MeetingStream::samples(std::max(offset, 0.0));
    if (lead >= 1 && out.write(QByteArray(lead * 2, '\0')) != lead * 2)
        return tl::make_unexpected(AudioImport::FileError { out.errorString() });
    qint64 skip = offset <= 0 ? MeetingStream::samples(-offset) : 0;
    qint64 total = 0;
    QByteArray bytes;
    const FFmpeg::Sink sink
        = [&](std::span<const float> batch) -> tl::expected<void, AudioImport::Error> {
        const qint64 dropped = std::min<qint64>(skip, qint64(batch.size()));
        skip -= dropped;
        const auto kept = batch.subspan(std::size_t(dropped));
        bytes.clear();
        MeetingStream::appendPcm16(kept, bytes);
        if (out.write(bytes) != bytes.size())
            return tl::make_unexpected(AudioImport::FileError { out.errorString() });
        total += qint64(kept.size());
        return {};
    };
    const auto decoded
        = FFmpeg::decode(sandbox, source, FFmpeg::tracksToMix(info->audio), sink, cancel);
    if (!decoded)
        return tl::make_unexpected(decoded.error());
    out.close();
    return lead + total;
}

tl::expected<qint64, AudioImport::Error> MeetingCapture::writeTracks(MediaSandbox& sandbox,
    const QString& folder, const QString& micFile, const std::optional<QString>& callFile,
    double offset, const CancelToken& cancel)
{
    if (!QDir().mkpath(folder))
        return tl::make_unexpected(AudioImport::FileError { QStringLiteral("the meeting folder") });
    const QDir dir(folder);
    const auto mic
        = writeTrack(sandbox, micFile, dir.filePath(QStringLiteral("mic.raw")), 0, cancel);
    if (!mic)
        return mic;
    qint64 system = 0;
    if (callFile && QFileInfo::exists(*callFile)) {
        const auto call = writeTrack(
            sandbox, *callFile, dir.filePath(QStringLiteral("system.raw")), offset, cancel);
        // A call track that failed half-way would be read as part of the recording.
        if (!call)
            QFile::remove(dir.filePath(QStringLiteral("system.raw")));
        system = call.value_or(0);
    }
    return std::max(*mic, system);
}

qint64 MeetingCapture::recordedSamples(const QString& folder)
{
    const QDir dir(folder);
    const QFileInfo mic(dir.filePath(QStringLiteral("mic.raw")));
    const QFileInfo system(dir.filePath(QStringLiteral("system.raw")));
    return std::max(mic.exists() ? mic.size() / 2 : 0, system.exists() ? system.size() / 2 : 0);
}

std::vector<float> MeetingCapture::readSamples(const QString& path, qint64 first, qint64 end)
{
    if (first < 0 || end <= first)
        return {};
    QFile file;
    if (!MeetingStore::openRegularFile(file, path) || !file.seek(2 * first))
        return {};
    const QByteArray bytes = file.read(2 * (end - first));
    std::vector<float> samples(std::size_t(bytes.size() / 2));
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto value = qint16(quint16(data[2 * i]) | quint16(data[2 * i + 1] << 8));
        samples[i] = float(value) / 32767.0f;
    }
    return samples;
}

} // namespace lumavert
