#pragma once

#include "app/pill/PillAction.h"
#include "app/pill/PillState.h"
#include "base/TranscriptDiff.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lumavert {

// What the pill shows, written by the dictation controller and read by the pill's views. The
// state's case and payload are published as separate properties for the views; the controller
// writes the whole state with setState().
class PillModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("written by the dictation controller")
    Q_PROPERTY(Case kind READ shownCase NOTIFY stateChanged)
    Q_PROPERTY(bool active READ isActive NOTIFY stateChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY stateChanged)
    // -1 when the success state carries no count (or for any other state).
    Q_PROPERTY(int words READ wordsOrMinusOne NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    Q_PROPERTY(QDateTime since READ since NOTIFY stateChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY stateChanged)
    Q_PROPERTY(float level READ level WRITE setLevel NOTIFY levelChanged)
    Q_PROPERTY(bool audioFlowing READ audioFlowing WRITE setAudioFlowing NOTIFY audioFlowingChanged)
    Q_PROPERTY(bool micWaking READ micWaking WRITE setMicWaking NOTIFY micWakingChanged)
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY hoveredChanged)
    Q_PROPERTY(double elapsed READ elapsed WRITE setElapsed NOTIFY elapsedChanged)
    Q_PROPERTY(bool slow READ slow WRITE setSlow NOTIFY slowChanged)
    Q_PROPERTY(QVariant phaseLabel READ phaseLabelVariant NOTIFY phaseLabelChanged)
    Q_PROPERTY(QString partial READ partial WRITE setPartial NOTIFY partialChanged)
    Q_PROPERTY(QString corrected READ corrected WRITE setCorrected NOTIFY correctedChanged)
    Q_PROPERTY(bool hasCorrection READ hasCorrection NOTIFY correctionChanged)
    // The correction's runs for the views: maps of `text` and `cut`.
    Q_PROPERTY(QVariantList correctionSegments READ correctionSegments NOTIFY correctionChanged)
    Q_PROPERTY(bool showsTranscript READ showsTranscript WRITE setShowsTranscript NOTIFY
            showsTranscriptChanged)
    Q_PROPERTY(bool agent READ agent WRITE setAgent NOTIFY agentChanged)
    Q_PROPERTY(QVariant progress READ progressVariant NOTIFY progressChanged)
    Q_PROPERTY(QString actionRaw READ actionRaw NOTIFY actionChanged)
    Q_PROPERTY(QString actionTitle READ actionTitle NOTIFY actionChanged)
    Q_PROPERTY(bool morphFromActive READ morphFromActive WRITE setMorphFromActive NOTIFY
            morphFromActiveChanged)
    Q_PROPERTY(bool landsHidden READ landsHidden WRITE setLandsHidden NOTIFY landsHiddenChanged)
    Q_PROPERTY(QDateTime restQuietUntil READ restQuietUntil WRITE setRestQuietUntil NOTIFY
            restQuietUntilChanged)

public:
    // The state's cases under the names QML reads (it reads only capitalised enumerators).
    enum class Case {
        Listening = int(PillState::Kind::listening),
        Success = int(PillState::Kind::success),
        Notice = int(PillState::Kind::notice),
        Error = int(PillState::Kind::error),
        Meeting = int(PillState::Kind::meeting),
        Suggestion = int(PillState::Kind::suggestion),
        Celebration = int(PillState::Kind::celebration),
        Hidden = int(PillState::Kind::hidden),
        IdleDot = int(PillState::Kind::idleDot),
        Processing = int(PillState::Kind::processing),
        Landing = int(PillState::Kind::landing),
    };
    Q_ENUM(Case)

    explicit PillModel(QObject* parent = nullptr);

    const PillState& state() const { return m_state; }
    // Stores the state, publishes it, then keeps the agent look and phase label consistent.
    void setState(const PillState& state);
    // The agent request of the current recording has completed.
    void agentFinished();
    // Sets or clears the processing phase label.
    void setPhaseLabel(const std::optional<QString>& label);

    bool agentHeld() const { return m_agentHeld; }

    PillState::Kind kind() const { return m_state.kind(); }
    Case shownCase() const { return Case(int(m_state.kind())); }
    bool isActive() const { return m_state.isActive(); }
    bool locked() const { return m_state.locked(); }
    int wordsOrMinusOne() const { return m_state.words().value_or(-1); }
    QString message() const { return m_state.text(); }
    QDateTime since() const { return m_state.since(); }
    QString symbol() const { return m_state.symbol(); }

    float level() const { return m_level; }
    void setLevel(float level);
    bool audioFlowing() const { return m_audioFlowing; }
    void setAudioFlowing(bool flowing);
    bool micWaking() const { return m_micWaking; }
    void setMicWaking(bool waking);
    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered);
    double elapsed() const { return m_elapsed; }
    void setElapsed(double seconds);
    bool slow() const { return m_slow; }
    void setSlow(bool slow);
    const std::optional<QString>& phaseLabel() const { return m_phaseLabel; }
    QVariant phaseLabelVariant() const;
    QString partial() const { return m_partial; }
    void setPartial(const QString& partial);
    QString corrected() const { return m_corrected; }
    void setCorrected(const QString& corrected);
    const QList<TranscriptDiff::Segment>& correction() const { return m_correction; }
    bool hasCorrection() const { return !m_correction.isEmpty(); }
    QVariantList correctionSegments() const;
    void setCorrection(const QList<TranscriptDiff::Segment>& correction);
    bool showsTranscript() const { return m_showsTranscript; }
    void setShowsTranscript(bool shows);
    bool agent() const { return m_agent; }
    void setAgent(bool agent);
    std::optional<double> progress() const { return m_progress; }
    QVariant progressVariant() const;
    void setProgress(std::optional<double> progress);
    std::optional<PillAction> action() const { return m_action; }
    void setAction(std::optional<PillAction> action);
    QString actionRaw() const;
    QString actionTitle() const;
    bool morphFromActive() const { return m_morphFromActive; }
    void setMorphFromActive(bool morph);
    bool landsHidden() const { return m_landsHidden; }
    void setLandsHidden(bool hidden);
    QDateTime restQuietUntil() const { return m_restQuietUntil; }
    void setRestQuietUntil(const QDateTime& until);

signals:
    void stateChanged();
    void levelChanged();
    void audioFlowingChanged();
    void micWakingChanged();
    void hoveredChanged();
    void elapsedChanged();
    void slowChanged();
    void phaseLabelChanged();
    void partialChanged();
    void correctedChanged();
    void correctionChanged();
    void showsTranscriptChanged();
    void agentChanged();
    void progressChanged();
    void actionChanged();
    void morphFromActiveChanged();
    void landsHiddenChanged();
    void restQuietUntilChanged();

private:
    void stateDidChange();
    void assignPhaseLabel(const std::optional<QString>& label);

    PillState m_state = PillState::idleDot();
    bool m_agentHeld = false;
    float m_level = 0;
    bool m_audioFlowing = true;
    bool m_micWaking = false;
    bool m_hovered = false;
    double m_elapsed = 0;
    bool m_slow = false;
    std::optional<QString> m_phaseLabel;
    QString m_partial;
    QString m_corrected;
    QList<TranscriptDiff::Segment> m_correction;
    bool m_showsTranscript = true;
    bool m_agent = false;
    std::optional<double> m_progress;
    std::optional<PillAction> m_action;
    bool m_morphFromActive = false;
    bool m_landsHidden = false;
    // The distant past: the resting pill is never quiet until told so.
    QDateTime m_restQuietUntil = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
};

} // namespace lumavert
