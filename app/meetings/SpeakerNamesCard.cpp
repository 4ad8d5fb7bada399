#include "app/meetings/SpeakerNamesCard.h"

#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MeetingText.h"
#include "core/meetings/TranscriptTiming.h"
#include "platform/Clock.h"

#include <QVariantMap>

#include <cmath>
#include <utility>
#include <vector>

namespace lumavert {

namespace {

const QString you = QStringLiteral("You");

using Rename = std::pair<QString, QString>;

// The renames one after another that give every label its new name at once: when a new name is
// also a label being renamed (a swap, a chain), every label first takes a stand-in no text holds.
std::vector<Rename> renameSteps(const std::vector<Rename>& names)
{
    bool tangled = false;
    for (const auto& [label, name] : names)
        for (const auto& other : names)
            tangled = tangled || name == other.first;
    if (!tangled)
        return names;
    std::vector<Rename> steps;
    std::vector<Rename> finals;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Private-use marks around a number: neither letters nor digits, so the stand-in is a
        // whole word wherever the label was one.
        const QString standIn = QChar(0xE000) + QString::number(i) + QChar(0xE001);
        steps.emplace_back(names[i].first, standIn);
        finals.emplace_back(standIn, names[i].second);
    }
    steps.insert(steps.end(), finals.begin(), finals.end());
    return steps;
}

} // namespace

SpeakerNamesCard::SpeakerNamesCard(Meeting meeting, bool editing, QStringList people,
    TranscriptPlayback& player, SpeakerRenaming& renaming, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_meeting(std::move(meeting))
    , m_editing(editing)
    , m_people(std::move(people))
    , m_player(player)
    , m_renaming(renaming)
    , m_clock(clock)
{
    connect(&m_player, &TranscriptPlayback::availableChanged, this, &SpeakerNamesCard::rowsChanged);
}

SpeakerNamesCard::~SpeakerNamesCard()
{
    if (m_clip)
        m_clip->cancel();
}

QStringList SpeakerNamesCard::speakers() const
{
    if (!m_editing)
        return MeetingText::unnamedSpeakers(m_meeting);
    QStringList listed = MeetingTranscript::speakers(m_meeting.transcript);
    listed.removeAll(you);
    return listed;
}

std::optional<QString> SpeakerNamesCard::guess(const QString& label) const
{
    if (m_editing || !m_meeting.nameGuesses)
        return std::nullopt;
    const auto found = m_meeting.nameGuesses->constFind(label);
    if (found == m_meeting.nameGuesses->cend())
        return std::nullopt;
    return *found;
}

std::optional<bool> SpeakerNamesCard::answer(const QString& label) const
{
    const auto found = m_answers.constFind(label);
    if (found == m_answers.cend())
        return std::nullopt;
    return *found;
}

bool SpeakerNamesCard::needsTypedName(const QString& label) const
{
    return !guess(label) || answer(label) == false;
}

QStringList SpeakerNamesCard::candidates(const QString& label) const
{
    const QStringList all = MeetingTranscript::speakers(m_meeting.transcript);
    QStringList taken;
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it)
        if (it.key() != label)
            taken << it.value();
    QStringList found;
    for (const QString& person : m_people)
        if (!all.contains(person) && !taken.contains(person))
            found << person;
    return found;
}

QVariantList SpeakerNamesCard::rows() const
{
    const QStringList all = MeetingTranscript::speakers(m_meeting.transcript);
    QVariantList rows;
    for (const QString& label : speakers()) {
        const auto guessed = guess(label);
        rows << QVariantMap { { QStringLiteral("label"), label },
            { QStringLiteral("colorIndex"), all.indexOf(label) },
            { QStringLiteral("showsGuess"), !needsTypedName(label) },
            { QStringLiteral("guess"), guessed.value_or(QString()) },
            { QStringLiteral("yes"), answer(label) == true },
            { QStringLiteral("name"), name(label) },
            { QStringLiteral("candidates"), candidates(label) },
            { QStringLiteral("hearing"), m_hearing == label } };
    }
    return rows;
}

void SpeakerNamesCard::setFocused(std::optional<QString> label)
{
    if (label == m_focused)
        return;
    m_focused = std::move(label);
    emit focusedChanged();
}

void SpeakerNamesCard::prepare()
{
    const QStringList listed = speakers();
    if (m_editing) {
        for (const QString& label : listed)
            if (!MeetingText::isGenericSpeaker(label))
                m_names.insert(label, label);
        setFocused(listed.isEmpty() ? std::nullopt : std::optional(listed.first()));
    } else {
        std::optional<QString> first;
        for (const QString& label : listed) {
            if (!guess(label)) {
                first = label;
                break;
            }
        }
        setFocused(first);
    }
    emit rowsChanged();
}

void SpeakerNamesCard::stopClip()
{
    if (m_clip) {
        m_clip->cancel();
        m_clip.reset();
    }
    if (m_hearing && m_player.playing())
        m_player.pause();
    if (m_hearing) {
        m_hearing.reset();
        emit rowsChanged();
    }
}

void SpeakerNamesCard::hear(const QString& label)
{
    if (m_hearing == label) {
        stopClip();
        return;
    }
    const auto clip
        = TranscriptTiming::sample(label, m_meeting.transcript, m_meeting.duration, clipSeconds);
    if (!clip)
        return;
    stopClip();
    m_player.play(clip->first);
    m_hearing = label;
    emit rowsChanged();
    CancelToken token;
    m_clip = token;
    const double seconds = std::max(shortestClip, clip->second - clip->first);
    [](QPointer<SpeakerNamesCard> self, Clock& timer, CancelToken cancel,
        double length) -> QCoro::Task<void> {
        const bool slept
            = co_await timer.sleep(std::chrono::milliseconds(qint64(length * 1000)), cancel);
        if (!slept || !self)
            co_return;
        if (self->m_player.playing())
            self->m_player.pause();
        self->m_hearing.reset();
        self->m_clip.reset();
        emit self->rowsChanged();
    }(QPointer(this), m_clock, token, seconds);
}

void SpeakerNamesCard::answerYes(const QString& label)
{
    const auto guessed = guess(label);
    if (!guessed)
        return;
    if (answer(label) != true) {
        m_answers.insert(label, true);
        m_names.insert(label, *guessed);
    } else {
        m_answers.remove(label);
        m_names.remove(label);
    }
    emit rowsChanged();
}

void SpeakerNamesCard::answerNo(const QString& label)
{
    m_answers.insert(label, false);
    m_names.remove(label);
    emit rowsChanged();
    setFocused(label);
}

void SpeakerNamesCard::setName(const QString& label, const QString& text)
{
    if (m_names.value(label) == text && m_names.contains(label))
        return;
    m_names.insert(label, text);
    emit rowsChanged();
}

void SpeakerNamesCard::pick(const QString& label, const QString& person)
{
    m_names.insert(label, person);
    emit rowsChanged();
    advance(label);
}

void SpeakerNamesCard::advance(const QString& label)
{
    const QStringList listed = speakers();
    const qsizetype at = listed.indexOf(label);
    if (at < 0 || at == listed.size() - 1) {
        finish();
        return;
    }
    for (qsizetype i = at + 1; i < listed.size(); ++i) {
        if (m_editing || needsTypedName(listed.at(i))) {
            setFocused(listed.at(i));
            return;
        }
    }
    finish();
}

void SpeakerNamesCard::focusOn(const QString& label)
{
    if (speakers().contains(label) && needsTypedName(label))
        setFocused(label);
}

void SpeakerNamesCard::dismiss()
{
    stopClip();
    if (m_editing)
        emit closeRequested();
    else
        emit laterRequested();
}

void SpeakerNamesCard::finish()
{
    stopClip();
    save();
    emit closeRequested();
}

void SpeakerNamesCard::save()
{
    std::vector<Rename> names;
    for (const QString& label : speakers()) {
        const QString name = m_names.value(label).trimmed();
        if (!name.isEmpty() && name != label)
            names.emplace_back(label, name);
    }
    for (const auto& [label, name] : renameSteps(names))
        m_renaming.renameSpeaker(m_meeting.id, label, name);
}

qint64 SpeakerNamesCard::share(const Meeting& meeting, const QString& label)
{
    qint64 total = 0;
    qint64 own = 0;
    for (const auto& segment : meeting.transcript) {
        total += segment.text.size();
        if (segment.speaker == label)
            own += segment.text.size();
    }
    if (total < 1)
        return 0;
    return qint64(std::round(double(own) / double(total) * 100));
}

} // namespace lumavert
