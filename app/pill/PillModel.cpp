#include "app/pill/PillModel.h"

namespace lumavert {
namespace {

// Stores `value` and tells the views, only when it changed.
template<typename T, typename Signal>
void assign(PillModel* model, T& member, const T& value, Signal signal)
{
    if (member == value)
        return;
    member = value;
    emit(model->*signal)();
}

} // namespace

PillModel::PillModel(QObject* parent)
    : QObject(parent)
{
}

void PillModel::setState(const PillState& state)
{
    // Every write runs the consistency rules, also when the value is unchanged.
    const bool changed = !(m_state == state);
    m_state = state;
    if (changed)
        emit stateChanged();
    stateDidChange();
}

void PillModel::stateDidChange()
{
    if (m_state.kind() != PillState::Kind::processing && m_agentHeld) {
        m_agentHeld = false;
        setAgent(false);
        assignPhaseLabel(std::nullopt);
    }
    if (m_state.isListening() && !m_agent)
        assignPhaseLabel(std::nullopt);
}

void PillModel::agentFinished()
{
    if (m_state.kind() == PillState::Kind::processing && m_agent) {
        m_agentHeld = true;
        return;
    }
    setAgent(false);
    assignPhaseLabel(std::nullopt);
}

void PillModel::setPhaseLabel(const std::optional<QString>& label)
{
    // The agent's last phase stays up while it still works.
    if (!label && m_agent && m_state.kind() == PillState::Kind::processing)
        return;
    assignPhaseLabel(label);
}

void PillModel::assignPhaseLabel(const std::optional<QString>& label)
{
    assign(this, m_phaseLabel, label, &PillModel::phaseLabelChanged);
}

QVariant PillModel::phaseLabelVariant() const
{
    return m_phaseLabel ? QVariant(*m_phaseLabel) : QVariant();
}

void PillModel::setLevel(float level)
{
    assign(this, m_level, level, &PillModel::levelChanged);
}

void PillModel::setAudioFlowing(bool flowing)
{
    assign(this, m_audioFlowing, flowing, &PillModel::audioFlowingChanged);
}

void PillModel::setMicWaking(bool waking)
{
    assign(this, m_micWaking, waking, &PillModel::micWakingChanged);
}

void PillModel::setHovered(bool hovered)
{
    assign(this, m_hovered, hovered, &PillModel::hoveredChanged);
}

void PillModel::setElapsed(double seconds)
{
    assign(this, m_elapsed, seconds, &PillModel::elapsedChanged);
}

void PillModel::setSlow(bool slow)
{
    assign(this, m_slow, slow, &PillModel::slowChanged);
}

void PillModel::setPartial(const QString& partial)
{
    assign(this, m_partial, partial, &PillModel::partialChanged);
}

void PillModel::setCorrected(const QString& corrected)
{
    assign(this, m_corrected, corrected, &PillModel::correctedChanged);
}

void PillModel::setCorrection(const QList<TranscriptDiff::Segment>& correction)
{
    assign(this, m_correction, correction, &PillModel::correctionChanged);
}

QVariantList PillModel::correctionSegments() const
{
    QVariantList segments;
    for (const TranscriptDiff::Segment& segment : m_correction)
        segments.append(QVariantMap {
            { QStringLiteral("text"), segment.text }, { QStringLiteral("cut"), segment.isCut } });
    return segments;
}

void PillModel::setShowsTranscript(bool shows)
{
    assign(this, m_showsTranscript, shows, &PillModel::showsTranscriptChanged);
}

void PillModel::setAgent(bool agent)
{
    assign(this, m_agent, agent, &PillModel::agentChanged);
}

QVariant PillModel::progressVariant() const
{
    return m_progress ? QVariant(*m_progress) : QVariant();
}

void PillModel::setProgress(std::optional<double> progress)
{
    assign(this, m_progress, progress, &PillModel::progressChanged);
}

void PillModel::setAction(std::optional<PillAction> action)
{
    assign(this, m_action, action, &PillModel::actionChanged);
}

QString PillModel::actionRaw() const
{
    return m_action ? rawValue(*m_action) : QString();
}

QString PillModel::actionTitle() const
{
    return m_action ? title(*m_action) : QString();
}

void PillModel::setMorphFromActive(bool morph)
{
    assign(this, m_morphFromActive, morph, &PillModel::morphFromActiveChanged);
}

void PillModel::setLandsHidden(bool hidden)
{
    assign(this, m_landsHidden, hidden, &PillModel::landsHiddenChanged);
}

void PillModel::setRestQuietUntil(const QDateTime& until)
{
    assign(this, m_restQuietUntil, until, &PillModel::restQuietUntilChanged);
}

} // namespace lumavert
