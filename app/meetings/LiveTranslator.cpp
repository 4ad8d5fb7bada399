#include "app/meetings/LiveTranslator.h"

#include "core/cloud/LiveTranslateLanguages.h"
#include "core/foundation/KeychainStore.h"
#include "platform/Clock.h"

namespace lumavert {

namespace {

const QString you = QStringLiteral("You");

} // namespace

LiveTranslator::LiveTranslator(
    std::shared_ptr<Connections> connections, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_connections(std::move(connections))
    , m_clock(clock)
{
}

LiveTranslator::~LiveTranslator()
{
    stop();
}

void LiveTranslator::setStatus(const Status& status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

bool LiveTranslator::start(const QString& tag, RecordingClock& clock)
{
    const std::optional<QString> code = LiveTranslateLanguages::code(tag);
    if (!code)
        return false;
    const std::optional<SecretBytes> key = KeychainStore::apiKey();
    // A start that cannot happen leaves a running translation and its rows as they are.
    if (!key || key->isEmpty()) {
        if (!m_transcript)
            setStatus(Status::failed(
                QStringLiteral("Live translation works with your own Gemini key for now.")));
        return false;
    }
    const std::optional<TranslatedTranscript> running = m_transcript;
    stop();
    m_recording = &clock;
    m_target = tag;
    emit targetChanged();
    if (running) {
        // A new language goes on in the same transcript, with the speakers known so far.
        TranslatedTranscript continued(*code);
        continued.rows = running->rows;
        continued.lastAt = running->lastAt;
        m_transcript = std::move(continued);
    } else {
        m_transcript = TranslatedTranscript(*code);
        m_speakers.clear();
    }
    emit transcriptChanged();
    setStatus(Status::waiting());

    auto* session = new TranslateSession(
        *code,
        [connections = m_connections, key = std::make_shared<const SecretBytes>(key->copy())] {
            return connections->open(key->copy());
        },
        m_clock, this);
    QPointer<TranslateSession> guard(session);
    // A late word from a session that was stopped or replaced is not this translation's.
    connect(session, &TranslateSession::eventArrived, this,
        [this, guard](const TranslateSession::Event& event) {
            if (guard && guard == m_sink)
                handle(event);
        });
    connect(session, &TranslateSession::statusChanged, this, [this, guard](const Status& status) {
        if (guard && guard == m_sink && m_transcript)
            setStatus(status);
    });
    std::lock_guard lock(m_sinkLock);
    m_sink = session;
    return true;
}

std::optional<TranslatedTranscript> LiveTranslator::stop()
{
    QPointer<TranslateSession> session;
    {
        std::lock_guard lock(m_sinkLock);
        session = std::exchange(m_sink, nullptr);
    }
    if (session) {
        session->stop();
        session->deleteLater();
    }
    std::optional<TranslatedTranscript> taken = std::exchange(m_transcript, std::nullopt);
    const bool hadTarget = m_target.has_value();
    m_target.reset();
    if (taken)
        emit transcriptChanged();
    if (hadTarget)
        emit targetChanged();
    setStatus(Status::off());
    if (!taken || taken->nonEmptyRows().empty())
        return std::nullopt;
    return taken;
}

void LiveTranslator::feed(const QByteArray& chunk)
{
    std::lock_guard lock(m_sinkLock);
    // The session's own hand-off keeps the chunks in order; nothing else is done here.
    if (TranslateSession* session = m_sink.data())
        session->feed(chunk);
}

QString LiveTranslator::speakerAt(double at) const
{
    for (auto it = m_speakers.rbegin(); it != m_speakers.rend(); ++it)
        if (it->at <= at)
            return it->name;
    return TranslatedTranscript::others();
}

void LiveTranslator::handle(const TranslateSession::Event& event)
{
    if (!m_transcript || !m_recording)
        return;
    const double t = m_recording->recordingSeconds();
    switch (event.kind) {
    case TranslateSession::Event::Case::heard:
        m_transcript->hear(event.text, event.language, speakerAt(t - 1.0), t, speakerAt(t - 2.0));
        emit transcriptChanged();
        break;
    case TranslateSession::Event::Case::translated:
        m_transcript->addTranslation(event.text, t);
        emit transcriptChanged();
        break;
    default:
        break;
    }
}

void LiveTranslator::noteSpeakers(const QStringList& names)
{
    if (!m_transcript || !m_recording)
        return;
    QString current = TranslatedTranscript::others();
    for (const QString& name : names) {
        if (name != you) {
            current = name;
            break;
        }
    }
    if (!m_speakers.empty() && m_speakers.back().name == current)
        return;
    if (int(m_speakers.size()) >= speakerLimit)
        m_speakers.erase(m_speakers.begin(), m_speakers.begin() + speakersDropped);
    m_speakers.push_back({ m_recording->recordingSeconds(), current });
}

} // namespace lumavert
