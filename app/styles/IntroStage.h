#pragma once

#include "core/foundation/IntroExamples.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lumavert {

class HistoryStore;
class LanguageIdentifier;

// The rules under the feature intros' animated stories, for their views: which step shows, how
// long to wait before each, how much of a typing text shows, and the examples' language.
class IntroStage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The dark stage's own colours, the onboarding stage's, and the sent-bubble green.
    Q_PROPERTY(QColor stageInk READ stageInk CONSTANT)
    Q_PROPERTY(QColor stageMuted READ stageMuted CONSTANT)
    Q_PROPERTY(QColor cardFill READ cardFill CONSTANT)
    Q_PROPERTY(QColor cardEdge READ cardEdge CONSTANT)
    Q_PROPERTY(QColor bubbleGreen READ bubbleGreen CONSTANT)
public:
    static QColor stageInk() { return QColor(244, 242, 238); }
    static QColor stageMuted() { return QColor(169, 166, 178); }
    static QColor cardFill() { return QColor(35, 34, 42); }
    static QColor cardEdge() { return QColor(52, 50, 61); }
    static QColor bubbleGreen() { return QColor(220, 248, 198); }

    using QObject::QObject;

    // The frozen step (capped at the last), else the last step when motion is reduced or a
    // still is taken, else the running step. A frozen step below 0 means none.
    Q_INVOKABLE static int currentStep(
        int step, int delayCount, int frozenStep, bool reduceMotion, bool snapshotMode);
    // Seconds to wait before steps 1…n; a delay below the one before it adds no wait.
    Q_INVOKABLE static QList<double> waits(const QList<double>& delays);
    // The first `count` characters (grapheme clusters) of `text`.
    Q_INVOKABLE static QString prefix(const QString& text, int count);
    Q_INVOKABLE static int length(const QString& text);
    // Seconds per character; an empty text waits its whole duration once.
    Q_INVOKABLE static double typingInterval(const QString& text, double duration);

    // The language of the newest dictations' texts, else of the preferred languages.
    static QString exampleLanguage(const QStringList& texts, const LanguageIdentifier& identifier,
        const QStringList& preferredLanguages);
    // Worked out once per process from the 30 newest dictations the history shows.
    static const IntroExampleSet& examplesFromHistory();
};

} // namespace lumavert
