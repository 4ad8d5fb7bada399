#include "app/meetings/NotepadTranscriptModel.h"

#include "app/meetings/DesktopPopups.h"
#include "app/meetings/MeetingPageTexts.h"
#include "app/pill/TextDirection.h"
#include "app/ui/KeyedListModel.h"
#include "base/TranslateLanguages.h"
#include "platform/Clock.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"

#include <QCollator>
#include <QHash>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace lumavert {

namespace {

const QString you = QStringLiteral("You");

std::vector<KeyedListModel::Row> turnRows(const std::vector<NotepadTranscript::Turn>& turns)
{
    std::vector<KeyedListModel::Row> rows;
    rows.reserve(turns.size());
    for (const auto& turn : turns) {
        QVariantList lines;
        lines.reserve(turn.lines.size());
        for (const QString& line : turn.lines)
            lines.append(QVariantMap { { QStringLiteral("text"), line },
                { QStringLiteral("rightToLeft"), TextDirection::isRightToLeft(line) } });
        rows.push_back({ QString::number(turn.id), { turn.speaker, turn.speaker == you, lines } });
    }
    return rows;
}

std::vector<KeyedListModel::Row> translatedRows(const std::vector<TranslatedTranscript::Row>& kept)
{
    std::vector<KeyedListModel::Row> rows;
    rows.reserve(kept.size());
    for (const auto& row : kept)
        rows.push_back({ QString::number(row.id),
            { row.speaker, row.translated.isEmpty() ? QStringLiteral("…") : row.translated,
                TextDirection::isRightToLeft(row.translated), row.original,
                TextDirection::isRightToLeft(row.original) } });
    return rows;
}

} // namespace

NotepadTranscriptModel::NotepadTranscriptModel(MeetingNotepadSource& source, Clock& clock,
    std::shared_ptr<UserDefaults> defaults, QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_clock(clock)
    , m_defaults(std::move(defaults))
    , m_turnRows(new KeyedListModel({ "speaker", "own", "lines" }, this))
    , m_translatedRows(new KeyedListModel(
          { "speaker", "translated", "translatedRightToLeft", "original", "originalRightToLeft" },
          this))
{
    connect(&source, &MeetingNotepadSource::changed, this, &NotepadTranscriptModel::sourceChanged);
    refresh();
}

NotepadTranscriptModel::~NotepadTranscriptModel()
{
    if (m_clockToken)
        m_clockToken->cancel();
}

QObject* NotepadTranscriptModel::turnsModel() const
{
    return m_turnRows;
}

QObject* NotepadTranscriptModel::translatedRowsModel() const
{
    return m_translatedRows;
}

void NotepadTranscriptModel::setSearch(const QString& search)
{
    if (search == m_search)
        return;
    m_search = search;
    emit searchChanged();
    refresh();
}

void NotepadTranscriptModel::setShowOriginal(bool original)
{
    if (original == m_showOriginal)
        return;
    m_showOriginal = original;
    refresh();
}

void NotepadTranscriptModel::toggleSearch()
{
    m_searching = !m_searching;
    if (!m_searching)
        m_search.clear();
    emit searchChanged();
    refresh();
}

void NotepadTranscriptModel::sourceChanged()
{
    m_saved.reset();
    refresh();
}

void NotepadTranscriptModel::refresh()
{
    m_recording = m_source.recording();
    m_since = m_recording ? m_source.recordingSince() : std::nullopt;
    m_inDemo = m_source.inDemo();
    const auto meetingID = m_source.shownMeetingID();
    const auto meeting = m_source.shownMeeting();
    m_duration = meeting ? std::optional<double>(meeting->duration) : std::nullopt;
    m_live = m_recording ? m_source.live() : std::nullopt;
    m_livePaused = m_recording ? m_source.livePaused() : std::nullopt;
    m_status = m_source.translationStatus();
    m_target = m_source.translationTarget();
    // The keyring is asked only while the control can show.
    m_hasKey = m_recording && !m_inDemo && m_source.hasKey();
    m_tipSeen = m_defaults->boolean(QString::fromLatin1(tipSeenKey)).value_or(false);
    m_bannerSeen = m_defaults->boolean(QString::fromLatin1(bannerSeenKey)).value_or(false);

    const auto running = m_source.translation();
    m_running = running.has_value();
    if (m_recording) {
        m_shown = running;
    } else {
        if (!m_saved || m_savedFor != meetingID) {
            m_saved = meetingID ? m_source.savedTranslation(*meetingID) : std::nullopt;
            m_savedFor = meetingID;
        }
        m_shown = *m_saved;
    }

    m_turns = NotepadTranscript::turns(m_recording ? m_source.liveTranscript()
            : meeting                              ? meeting->transcript
                                                   : std::vector<Meeting::Segment> {},
        m_search);
    m_turnRows->apply(turnRows(m_turns));
    const auto kept = m_shown ? NotepadTranscript::translatedRows(*m_shown, m_search)
                              : std::vector<TranslatedTranscript::Row> {};
    m_lastTranslatedLength = kept.empty() ? 0 : int(kept.back().translated.size());
    m_translatedRows->apply(translatedRows(kept));

    updateClock();
    if (m_since && !m_clockToken) {
        m_clockToken = CancelToken();
        runClock(*m_clockToken);
    } else if (!m_since && m_clockToken) {
        m_clockToken->cancel();
        m_clockToken.reset();
    }
    emit shownChanged();
}

void NotepadTranscriptModel::updateClock()
{
    QString text;
    if (m_since)
        text = MeetingPageTexts::clockText(double(m_since->msecsTo(m_clock.now())) / 1000.0);
    else if (m_duration)
        text = MeetingPageTexts::clockText(*m_duration);
    if (text == m_clockText)
        return;
    m_clockText = text;
    emit clockChanged();
}

QCoro::Task<> NotepadTranscriptModel::runClock(CancelToken token)
{
    QPointer<NotepadTranscriptModel> self(this);
    Clock& clock = m_clock;
    while (!token.isCancelled()) {
        // Redrawn on the recording's own whole seconds.
        qint64 wait = 1000;
        if (self && self->m_since) {
            const qint64 elapsed = self->m_since->msecsTo(clock.now());
            wait = elapsed >= 0 ? 1000 - elapsed % 1000 : 1000;
        }
        if (!co_await clock.sleep(std::chrono::milliseconds(wait), token) || !self
            || token.isCancelled())
            co_return;
        self->updateClock();
    }
}

QString NotepadTranscriptModel::emptyText() const
{
    if (!m_turns.empty())
        return {};
    return NotepadTranscript::waitingText(
        m_live && m_live->line, m_recording, m_livePaused.has_value());
}

QString NotepadTranscriptModel::captionsBannerText() const
{
    if (m_live && m_live->line)
        return QStringLiteral("Live from ") + m_live->app + QStringLiteral("'s captions.");
    return QStringLiteral("The full transcript, with names, is ready when you stop.");
}

QString NotepadTranscriptModel::pausedNotice() const
{
    if (!m_recording || !m_livePaused || (m_live && m_live->line))
        return {};
    return *m_livePaused;
}

QString NotepadTranscriptModel::translatedEmptyText() const
{
    if (m_translatedRows->count() > 0)
        return {};
    if (!m_recording)
        return QStringLiteral("Nothing was translated.");
    return QStringLiteral("What the others say shows here in ")
        + NotepadTranscript::languageName(m_target) + QStringLiteral(".");
}

QString NotepadTranscriptModel::translateHelp() const
{
    return m_hasKey ? QStringLiteral("Translate live")
                    : QStringLiteral("Live translation works with your own Gemini key for now");
}

bool NotepadTranscriptModel::showsTranslateBanner() const
{
    return m_recording && !m_inDemo && m_tipSeen && !m_bannerSeen && !m_running && m_hasKey;
}

QString NotepadTranscriptModel::statusText() const
{
    return NotepadTranscript::statusText(m_status, m_target);
}

bool NotepadTranscriptModel::statusFailed() const
{
    return m_status.kind == TranslateStatus::Kind::failed;
}

namespace {

// Lower case without accents: "Español" is found by "espa".
QString folded(const QString& text)
{
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c.toCaseFolded());
    return out;
}

bool matches(const QString& name, const QString& tag, const QString& filter)
{
    if (filter.isEmpty() || tag.startsWith(filter, Qt::CaseInsensitive))
        return true;
    const QString words = folded(name);
    qsizetype at = 0;
    while ((at = words.indexOf(filter, at)) >= 0) {
        if (at == 0 || !words.at(at - 1).isLetterOrNumber())
            return true;
        ++at;
    }
    return false;
}

} // namespace

QVariantList NotepadTranscriptModel::languages(const QString& filter) const
{
    const QString wanted = folded(filter.trimmed());
    const QStringList suggested = m_source.suggestedLanguages();
    QVariantList entries;
    std::vector<std::pair<QString, QString>> rest;
    const QStringList tags = NotepadTranscript::liveTranslationLanguages(suggested);
    QHash<QString, int> named;
    for (const QString& tag : tags)
        ++named[TranslateLanguages::shortName(tag)];
    for (const QString& tag : tags) {
        // Two of one name are told apart by their region or script.
        QString name = TranslateLanguages::shortName(tag);
        if (named.value(name) > 1)
            name = TranslateLanguages::displayName(tag);
        if (!matches(name, tag, wanted))
            continue;
        if (suggested.contains(tag))
            entries.append(QVariantMap { { QStringLiteral("tag"), tag },
                { QStringLiteral("name"), name }, { QStringLiteral("suggested"), true } });
        else
            rest.emplace_back(name, tag);
    }
    // The user's own languages lead; the others follow by name, to be found by eye.
    QCollator collator;
    std::stable_sort(rest.begin(), rest.end(),
        [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    for (const auto& [name, tag] : rest)
        entries.append(QVariantMap { { QStringLiteral("tag"), tag },
            { QStringLiteral("name"), name }, { QStringLiteral("suggested"), false } });
    return entries;
}

void NotepadTranscriptModel::copyTranscript()
{
    const QString text = translatedListShown() ? NotepadTranscript::copyText(*m_shown)
                                               : NotepadTranscript::copyText(m_turns);
    const auto board = Pasteboard::current();
    board->clearContents();
    board->writeItems({ { { Pasteboard::plainTextType, text.toUtf8() } } });
}

void NotepadTranscriptModel::dismissCaptionsBanner()
{
    m_bannerHidden = true;
    emit shownChanged();
}

void NotepadTranscriptModel::pickLanguage(const QString& tag)
{
    m_showOriginal = false;
    m_source.startTranslation(tag);
    refresh();
}

void NotepadTranscriptModel::stopTranslating()
{
    m_source.finishTranslation();
    refresh();
}

void NotepadTranscriptModel::dismissTranslateBanner()
{
    m_defaults->set(QString::fromLatin1(bannerSeenKey), true);
    refresh();
}

void NotepadTranscriptModel::showHelp(QQuickItem* anchor, const QString& text) const
{
    DesktopPopups::showToolTip(anchor, text);
}

void NotepadTranscriptModel::hideHelp() const
{
    DesktopPopups::hideToolTip();
}

void NotepadTranscriptModel::styleMenus(
    const QColor& surface, const QColor& ink, const QColor& faint, const QColor& selection) const
{
    DesktopPopups::follow({ surface, ink, faint, selection });
}

} // namespace lumavert
