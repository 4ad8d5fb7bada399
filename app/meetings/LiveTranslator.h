#pragma once

#include "base/SecretBytes.h"
#include "core/meetings/TranslateSession.h"
#include "core/meetings/TranslatedTranscript.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace lumavert {

class Clock;
class LiveTransport;

// Translates a recorded call's audio live into the language the user picked: the growing
// transcript, heard text credited to whoever the call window showed speaking a second before.
// Lives on the main thread; only `feed` is called from the capture's thread.
class LiveTranslator final : public QObject
{
    Q_OBJECT
public:
    using Status = TranslateStatus;

    // Seconds since the recording started.
    class RecordingClock
    {
    public:
        virtual ~RecordingClock() = default;
        virtual double recordingSeconds() = 0;
    };

    // A fresh socket to the translation model for each connection, carrying the key.
    class Connections
    {
    public:
        virtual ~Connections() = default;
        virtual std::shared_ptr<LiveTransport> open(SecretBytes key) = 0;
    };

    struct Speaker
    {
        double at = 0;
        QString name;
        bool operator==(const Speaker&) const = default;
    };

    static constexpr int speakerLimit = 200;
    static constexpr int speakersDropped = 100;

    LiveTranslator(
        std::shared_ptr<Connections> connections, Clock& clock, QObject* parent = nullptr);
    ~LiveTranslator() override;

    // False for a language the model cannot translate into, or without the user's own key.
    // The clock must outlive the translation.
    bool start(const QString& tag, RecordingClock& clock);
    // The transcript when it holds any text.
    std::optional<TranslatedTranscript> stop();
    // Any thread: one chunk of 16-bit 16 kHz mono call audio.
    void feed(const QByteArray& chunk);
    // The names the call window shows speaking, in its order.
    void noteSpeakers(const QStringList& names);
    void handle(const TranslateSession::Event& event);

    const Status& status() const { return m_status; }
    const std::optional<TranslatedTranscript>& transcript() const { return m_transcript; }
    const std::optional<QString>& target() const { return m_target; }
    const std::vector<Speaker>& speakers() const { return m_speakers; }

signals:
    void statusChanged();
    void transcriptChanged();
    void targetChanged();

private:
    void setStatus(const Status& status);
    QString speakerAt(double at) const;

    std::shared_ptr<Connections> m_connections;
    Clock& m_clock;
    RecordingClock* m_recording = nullptr;
    Status m_status;
    std::optional<TranslatedTranscript> m_transcript;
    std::optional<QString> m_target;
    std::vector<Speaker> m_speakers;
    mutable std::mutex m_sinkLock;
    // Read by the capture's thread under the lock.
    QPointer<TranslateSession> m_sink;
};

} // namespace lumavert
