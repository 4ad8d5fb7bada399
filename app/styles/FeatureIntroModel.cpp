#include "app/styles/FeatureIntroModel.h"

#include "app/styles/IntroStage.h"
#include "app/ui/TalkKeyState.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"

namespace lumavert {

namespace {

std::optional<IntroState::Mode> modeFromRaw(const QString& raw)
{
    if (raw == QLatin1String("play"))
        return IntroState::Mode::play;
    if (raw == QLatin1String("line"))
        return IntroState::Mode::line;
    if (raw == QLatin1String("hidden"))
        return IntroState::Mode::hidden;
    return std::nullopt;
}

QString modeRaw(IntroState::Mode mode)
{
    switch (mode) {
    case IntroState::Mode::play:
        return QStringLiteral("play");
    case IntroState::Mode::line:
        return QStringLiteral("line");
    case IntroState::Mode::hidden:
        return QStringLiteral("hidden");
    }
    return {};
}

} // namespace

FeatureIntroModel::FeatureIntroModel(QObject* parent)
    : FeatureIntroModel(IntroKind::dictation, IntroStage::examplesFromHistory(), parent)
{
}

FeatureIntroModel::FeatureIntroModel(IntroKind kind, IntroExampleSet examples, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
    , m_examples(std::move(examples))
{
    m_observer = NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(IntroKinds::startTryNotification),
        [this](const QVariant& object) { startTry(object); }, this);
    connect(&TalkKeyState::shared(), &TalkKeyState::changed, this, [this] {
        emit talkKeyChanged();
        emit practiceChanged();
    });
}

FeatureIntroModel::~FeatureIntroModel()
{
    NotificationCenter::defaultCenter().remove(m_observer);
}

void FeatureIntroModel::setKindName(const QString& raw)
{
    const auto kind = IntroKinds::fromRaw(raw);
    if (!kind || *kind == m_kind)
        return;
    m_kind = *kind;
    emit kindChanged();
    emit modeChanged();
}

void FeatureIntroModel::setForcedMode(std::optional<IntroState::Mode> mode)
{
    m_forcedMode = mode;
    emit kindChanged();
    emit modeChanged();
}

QString FeatureIntroModel::forcedModeName() const
{
    return m_forcedMode ? modeRaw(*m_forcedMode) : QString();
}

void FeatureIntroModel::setForcedModeName(const QString& raw)
{
    setForcedMode(modeFromRaw(raw));
}

void FeatureIntroModel::setOwnTry(bool own)
{
    if (own == m_ownTry)
        return;
    m_ownTry = own;
    emit kindChanged();
}

IntroState::Mode FeatureIntroModel::mode() const
{
    return m_forcedMode.value_or(IntroState().mode(kindName()));
}

QString FeatureIntroModel::modeName() const
{
    return modeRaw(mode());
}

QVariantMap FeatureIntroModel::practiceMap() const
{
    if (!m_practice)
        return {};
    const TalkKeyWords words = TalkKeyState::shared().words(SettingsStore().hotkeyKey());
    const bool ask = m_practice->item == FeatureChecklist::Item::agent;
    QString lead = QStringLiteral("Hold");
    QStringList keys = m_practice->keys;
    if (words.unavailable) {
        lead = QStringLiteral("Click the pill");
        keys.clear();
    } else if (words.kind == TalkKeyKind::desktopShortcut
        || (ask && words.kind != TalkKeyKind::heldKey)) {
        // No chord is held there: the ask toggle's own shortcut stands in for it.
        lead = ask ? QStringLiteral("Press your Ask shortcut")
                   : QStringLiteral("Press your desktop shortcut");
        keys.clear();
    } else if (words.kind == TalkKeyKind::pressOnly) {
        lead = QStringLiteral("Press");
    }
    return { { QStringLiteral("title"), m_practice->title },
        { QStringLiteral("say"), m_practice->say }, { QStringLiteral("lead"), lead },
        { QStringLiteral("keys"), keys }, { QStringLiteral("tail"), QStringLiteral("and say:") },
        { QStringLiteral("hint"), m_practice->hint.value_or(QString()) } };
}

QString FeatureIntroModel::talkKicker() const
{
    const TalkKeyWords words = TalkKeyState::shared().words(SettingsStore().hotkeyKey());
    if (words.unavailable)
        return QStringLiteral("Click the pill and talk");
    switch (words.kind) {
    case TalkKeyKind::heldKey:
        break;
    case TalkKeyKind::pressOnly:
        return QStringLiteral("Press the key and talk");
    case TalkKeyKind::desktopShortcut:
        return QStringLiteral("Press your shortcut and talk");
    }
    return QStringLiteral("Hold the key and talk");
}

QVariantList FeatureIntroModel::dictationSegments() const
{
    QVariantList list;
    for (const auto& segment : m_examples.dictation.spoken)
        list.append(QVariantMap {
            { QStringLiteral("text"), segment.text }, { QStringLiteral("isCut"), segment.isCut } });
    return list;
}

QVariantMap FeatureIntroModel::examplesMap() const
{
    const IntroExampleSet& e = m_examples;
    using Map = QVariantMap;
    return {
        { QStringLiteral("style"),
            Map { { QStringLiteral("formal"), e.style.formal },
                { QStringLiteral("casual"), e.style.casual },
                { QStringLiteral("other"), e.style.other },
                { QStringLiteral("otherLanguage"), e.style.otherLanguage } } },
        { QStringLiteral("dictionary"),
            Map { { QStringLiteral("misheard"), e.dictionary.misheard },
                { QStringLiteral("corrected"), e.dictionary.corrected } } },
        { QStringLiteral("snippets"),
            Map { { QStringLiteral("trigger"), e.snippets.trigger },
                { QStringLiteral("expansion"), e.snippets.expansion } } },
        { QStringLiteral("writingTools"),
            Map { { QStringLiteral("before"), e.writingTools.before },
                { QStringLiteral("after"), e.writingTools.after } } },
        { QStringLiteral("meetings"),
            Map { { QStringLiteral("summary"), e.meetings.summary },
                { QStringLiteral("actions"), e.meetings.actions } } },
        { QStringLiteral("transcribe"),
            Map { { QStringLiteral("note"), e.transcribe.note },
                { QStringLiteral("summary"), e.transcribe.summary } } },
    };
}

QList<double> FeatureIntroModel::dictationDelays() const
{
    // A list of numbers, which the story's sequencer hands on to C++ as it is.
    return DictationStory::stepDelays(int(m_examples.dictation.spoken.size()));
}

QString FeatureIntroModel::storyText() const
{
    switch (m_kind) {
    case IntroKind::dictation:
        return m_examples.dictation.clean;
    case IntroKind::style:
        return m_examples.style.casual;
    case IntroKind::dictionary:
        return m_examples.dictionary.corrected;
    case IntroKind::snippets:
        return m_examples.snippets.expansion;
    case IntroKind::writingTools:
        return m_examples.writingTools.after;
    case IntroKind::meetings:
        return m_examples.meetings.summary;
    case IntroKind::transcribe:
        return m_examples.transcribe.summary;
    case IntroKind::drafts:
        return m_examples.drafts.text;
    }
    return {};
}

void FeatureIntroModel::tryIt()
{
    if (m_ownTry) {
        emit tryRequested();
        return;
    }
    // A fresh practice every time, so the field starts empty again.
    m_practice.reset();
    emit practiceChanged();
    m_practice = IntroKinds::practice(m_kind, m_examples);
    emit practiceChanged();
}

void FeatureIntroModel::startTry(const QVariant& object)
{
    if (object.typeId() != QMetaType::QString)
        return;
    const QString id = object.toString();
    if (id == kindName()) {
        tryIt();
    } else if (id == QLatin1String("agent") && m_kind == IntroKind::dictation) {
        m_practice.reset();
        emit practiceChanged();
        m_practice = Practice::agent();
        emit practiceChanged();
    }
}

void FeatureIntroModel::closePractice()
{
    if (!m_practice)
        return;
    m_practice.reset();
    emit practiceChanged();
}

void FeatureIntroModel::practiceTextChanged(const QString& text)
{
    if (m_practice && m_practice->item && !text.trimmed().isEmpty())
        FeatureChecklist().markDone(*m_practice->item);
}

void FeatureIntroModel::storyPlayed()
{
    IntroState().recordPlayed(kindName());
}

void FeatureIntroModel::hideIntro()
{
    IntroState().hide(kindName());
    emit modeChanged();
}

void FeatureIntroModel::showIntro()
{
    IntroState().unhide(kindName());
    emit modeChanged();
}

} // namespace lumavert
