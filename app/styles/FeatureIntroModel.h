#pragma once

#include "app/styles/IntroKind.h"
#include "core/foundation/IntroState.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lumavert {

// A page's feature intro: its texts, whether it starts as the story, the line or hidden, and the
// practice sheet its "Try it" opens. Answers the checklist's start-try while it exists.
class FeatureIntroModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kindName WRITE setKindName NOTIFY kindChanged)
    // "play", "line" or "hidden" in place of the stored state; empty for the stored one.
    Q_PROPERTY(QString forcedMode READ forcedModeName WRITE setForcedModeName NOTIFY kindChanged)
    // The page has its own try action: "Try it" emits tryRequested instead of the practice.
    Q_PROPERTY(bool ownTry READ ownTry WRITE setOwnTry NOTIFY kindChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY kindChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY kindChanged)
    Q_PROPERTY(double duration READ duration NOTIFY kindChanged)
    Q_PROPERTY(QString mode READ modeName NOTIFY modeChanged)
    // title, say, lead, keys, tail and hint (empty for none): "Hold [Right Ctrl] and say:", or
    // what stands in where no key is held; empty while no practice is open.
    Q_PROPERTY(QVariantMap practice READ practiceMap NOTIFY practiceChanged)
    Q_PROPERTY(bool practiceOpen READ practiceOpen NOTIFY practiceChanged)
    Q_PROPERTY(QVariantList dictationSegments READ dictationSegments NOTIFY kindChanged)
    // The dictation story's line over the voice: how the talk key is used here.
    Q_PROPERTY(QString talkKicker READ talkKicker NOTIFY talkKeyChanged)
    Q_PROPERTY(QString draftText READ draftText NOTIFY kindChanged)
    // The example the story writes out.
    Q_PROPERTY(QString storyText READ storyText NOTIFY kindChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY kindChanged)
    // Every example text of the stories, by story: style.formal, meetings.actions, …
    Q_PROPERTY(QVariantMap examples READ examplesMap NOTIFY kindChanged)
    // The dictation story's step times for its example.
    Q_PROPERTY(QList<double> dictationDelays READ dictationDelays NOTIFY kindChanged)

public:
    explicit FeatureIntroModel(QObject* parent = nullptr);
    FeatureIntroModel(IntroKind kind, IntroExampleSet examples, QObject* parent = nullptr);
    ~FeatureIntroModel() override;

    IntroKind kind() const { return m_kind; }
    QString kindName() const { return IntroKinds::rawValue(m_kind); }
    void setKindName(const QString& raw);
    void setForcedMode(std::optional<IntroState::Mode> mode);
    QString forcedModeName() const;
    void setForcedModeName(const QString& raw);
    bool ownTry() const { return m_ownTry; }
    void setOwnTry(bool own);
    QString headline() const { return IntroKinds::headline(m_kind); }
    QString detail() const { return IntroKinds::detail(m_kind).value_or(QString()); }
    double duration() const { return IntroKinds::storyLength(m_kind); }
    IntroState::Mode mode() const;
    QString modeName() const;
    const std::optional<Practice>& practice() const { return m_practice; }
    QVariantMap practiceMap() const;
    QString talkKicker() const;
    bool practiceOpen() const { return m_practice.has_value(); }
    QVariantList dictationSegments() const;
    QString draftText() const { return m_examples.drafts.text; }
    QString storyText() const;
    bool rightToLeft() const { return m_examples.isRightToLeft; }
    QVariantMap examplesMap() const;
    QList<double> dictationDelays() const;

    // "Try it": the page's own action, else a fresh practice of the kind.
    Q_INVOKABLE void tryIt();
    // A start-try: the kind's own id tries it; "agent" opens the Ask practice on the dictation
    // page; anything else, or an object that is not text, is ignored.
    void startTry(const QVariant& object);
    Q_INVOKABLE void closePractice();
    // The practice field's text: non-blank text completes the practice's checklist item.
    Q_INVOKABLE void practiceTextChanged(const QString& text);
    Q_INVOKABLE void storyPlayed();
    Q_INVOKABLE void hideIntro();
    Q_INVOKABLE void showIntro();

signals:
    void kindChanged();
    void modeChanged();
    void practiceChanged();
    void talkKeyChanged();
    void tryRequested();

private:
    IntroKind m_kind = IntroKind::dictation;
    IntroExampleSet m_examples;
    std::optional<IntroState::Mode> m_forcedMode;
    bool m_ownTry = false;
    std::optional<Practice> m_practice;
    quint64 m_observer = 0;
};

} // namespace lumavert
