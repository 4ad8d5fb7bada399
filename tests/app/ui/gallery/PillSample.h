#pragma once

#include "app/pill/MeetingIsland.h"
#include "app/pill/PillModel.h"
#include "app/pill/PillViewModel.h"
#include "app/pill/RestingPill.h"
#include "platform/fake/FakeClock.h"

#include <QObject>
#include <QQmlParserStatus>

#include <memory>

namespace lumavert {

// A pill model and its view model set to one state, for the gallery's pill page.
class PillSample : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString kind MEMBER m_kind)
    Q_PROPERTY(bool locked MEMBER m_locked)
    Q_PROPERTY(int words MEMBER m_words)
    Q_PROPERTY(QString text MEMBER m_text)
    Q_PROPERTY(QString symbol MEMBER m_symbol)
    Q_PROPERTY(QString action MEMBER m_action)
    Q_PROPERTY(QString partial MEMBER m_partial)
    Q_PROPERTY(QString phase MEMBER m_phase)
    Q_PROPERTY(bool agent MEMBER m_agent)
    Q_PROPERTY(bool slow MEMBER m_slow)
    Q_PROPERTY(bool micWaking MEMBER m_micWaking)
    Q_PROPERTY(double elapsed MEMBER m_elapsed)
    Q_PROPERTY(double level MEMBER m_level)
    // An agent task's fraction done; below 0 for none.
    Q_PROPERTY(double progress MEMBER m_progress)
    // A spoken correction's runs split at '|', the cut ones marked with a leading '~'.
    Q_PROPERTY(QString correction MEMBER m_correction)
    // The meeting island laid out open.
    Q_PROPERTY(bool islandOpen MEMBER m_islandOpen)
    Q_PROPERTY(MeetingIsland* meetingIsland READ meetingIsland NOTIFY restingChanged)
    // The resting pill: laid out open, with this item under the pointer, during a recording.
    Q_PROPERTY(bool restingOpen MEMBER m_restingOpen)
    Q_PROPERTY(QString restingHover MEMBER m_restingHover)
    Q_PROPERTY(bool recording MEMBER m_recording)
    Q_PROPERTY(RestingPill* restingPill READ restingPill NOTIFY restingChanged)
    Q_PROPERTY(PillModel* model READ model CONSTANT)
    Q_PROPERTY(PillViewModel* viewModel READ viewModel CONSTANT)

public:
    PillModel* model() { return &m_model; }
    PillViewModel* viewModel() { return &m_viewModel; }
    RestingPill* restingPill() { return m_resting.get(); }
    MeetingIsland* meetingIsland() { return m_island.get(); }

    void classBegin() override { }
    void componentComplete() override
    {
        m_model.setAgent(m_agent);
        m_model.setPartial(m_partial);
        m_model.setElapsed(m_elapsed);
        m_model.setLevel(float(m_level));
        m_model.setSlow(m_slow);
        m_model.setMicWaking(m_micWaking);
        m_model.setAction(pillActionFromRaw(m_action));
        if (m_progress >= 0)
            m_model.setProgress(m_progress);
        if (!m_correction.isEmpty()) {
            QList<TranscriptDiff::Segment> segments;
            QString corrected;
            for (const QString& run : m_correction.split(QLatin1Char('|'))) {
                const bool cut = run.startsWith(QLatin1Char('~'));
                segments.append({ cut ? run.mid(1) : run, cut });
                if (!cut)
                    corrected += run;
            }
            m_model.setCorrection(segments);
            m_model.setCorrected(corrected);
        }
        m_model.setState(state());
        if (!m_phase.isEmpty())
            m_model.setPhaseLabel(m_phase);
        if (m_kind == QLatin1String("idleDot")) {
            // Laid out open from the start (forceHover), as the timers would leave it.
            m_resting = std::make_unique<RestingPill>(
                Clock::system(),
                [this] {
                    RestingPill::Inputs inputs;
                    inputs.meetingRecording = m_recording;
                    return inputs;
                },
                m_restingOpen);
            if (!m_restingHover.isEmpty())
                m_resting->itemEntered(m_restingHover);
            emit restingChanged();
        }
        if (m_kind == QLatin1String("meeting")) {
            m_island = std::make_unique<MeetingIsland>(m_islandClock, m_model.since());
            if (m_islandOpen) {
                m_island->pointerEntered();
                m_islandClock.advance(MeetingIsland::openDelay);
            }
            emit restingChanged();
        }
    }

signals:
    void restingChanged();

private:
    PillState state() const
    {
        if (m_kind == QLatin1String("listening"))
            return PillState::listening(m_locked);
        if (m_kind == QLatin1String("processing"))
            return PillState::processing();
        if (m_kind == QLatin1String("landing"))
            return PillState::landing();
        if (m_kind == QLatin1String("success"))
            return m_words > 0 ? PillState::success(m_words) : PillState::success();
        if (m_kind == QLatin1String("notice"))
            return PillState::notice(m_text);
        if (m_kind == QLatin1String("error"))
            return PillState::error(m_text);
        if (m_kind == QLatin1String("celebration"))
            return PillState::celebration(m_text, m_symbol);
        if (m_kind == QLatin1String("idleDot"))
            return PillState::idleDot();
        if (m_kind == QLatin1String("meeting"))
            return PillState::meeting(m_islandClock.now().addMSecs(-qint64(m_elapsed * 1000)));
        if (m_kind == QLatin1String("suggestion"))
            return PillState::suggestion(m_text);
        return PillState::hidden();
    }

    QString m_kind;
    bool m_locked = false;
    int m_words = 0;
    QString m_text;
    QString m_symbol;
    QString m_action;
    QString m_partial;
    QString m_phase;
    bool m_agent = false;
    bool m_slow = false;
    bool m_micWaking = false;
    double m_elapsed = 0;
    double m_level = 0;
    double m_progress = -1;
    QString m_correction;
    bool m_islandOpen = false;
    FakeClock m_islandClock;
    std::unique_ptr<MeetingIsland> m_island;
    bool m_restingOpen = false;
    QString m_restingHover;
    bool m_recording = false;
    PillModel m_model;
    PillViewModel m_viewModel { m_model, Clock::system() };
    std::unique_ptr<RestingPill> m_resting;
};

} // namespace lumavert
