#pragma once

#include "app/pill/PillModel.h"
#include "app/pill/PillView.h"
#include "core/base/CancelToken.h"
#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lumavert {

// What the pill's view derives from the model: its labels, the hands-free timer, the message's
// symbol and key cap, and the delayed processing label. Every value follows the model at once.
class PillViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with the pill's view")
    Q_PROPERTY(PillModel* model READ model CONSTANT)
    Q_PROPERTY(QString shownTranscript READ shownTranscript NOTIFY changed)
    Q_PROPERTY(bool transcriptRightToLeft READ transcriptRightToLeft NOTIFY changed)
    // Moves in steps of eight characters, so the pill re-flows in steps; -1 when empty.
    Q_PROPERTY(int transcriptStep READ transcriptStep NOTIFY changed)
    Q_PROPERTY(QString statusLabel READ statusLabelText NOTIFY changed)
    Q_PROPERTY(bool hasStatusLabel READ hasStatusLabel NOTIFY changed)
    Q_PROPERTY(bool labelShown READ labelShown NOTIFY changed)
    Q_PROPERTY(double cornerRadius READ cornerRadius NOTIFY changed)
    Q_PROPERTY(bool timerEnding READ timerEnding NOTIFY changed)
    Q_PROPERTY(QString timerText READ timerText NOTIFY changed)
    Q_PROPERTY(QString successText READ successText NOTIFY changed)
    Q_PROPERTY(QString messageSymbol READ messageSymbol NOTIFY changed)
    Q_PROPERTY(Tone messageTone READ messageTone NOTIFY changed)
    Q_PROPERTY(QString messageBefore READ messageBefore NOTIFY changed)
    Q_PROPERTY(bool messageHasKeycap READ messageHasKeycap NOTIFY changed)
    Q_PROPERTY(QString messageKeycap READ messageKeycap NOTIFY changed)
    Q_PROPERTY(QString messageAfter READ messageAfter NOTIFY changed)
    Q_PROPERTY(QString accessibilityLabel READ accessibilityLabel NOTIFY changed)
    Q_PROPERTY(bool accessibilityContainsChildren READ accessibilityContainsChildren NOTIFY changed)

public:
    // The message's tone under the names QML reads.
    enum class Tone {
        Plain = int(PillView::Tone::plain),
        Warning = int(PillView::Tone::warning),
        Error = int(PillView::Tone::error),
    };
    Q_ENUM(Tone)

    // The processing label waits this long, so a quick dictation never shows it.
    static constexpr std::chrono::milliseconds labelDelay { 1800 };
    // The hands-free cap, in seconds.
    static constexpr int handsFreeLimit = 1800;

    PillViewModel(PillModel& model, Clock& clock, QObject* parent = nullptr);
    ~PillViewModel() override;

    PillModel* model() const { return m_model; }

    QString transcript() const;
    QString shownTranscript() const;
    bool transcriptRightToLeft() const;
    int transcriptStep() const;
    bool longTranscript() const;
    std::optional<QString> processingLabel() const;
    std::optional<QString> statusLabel() const;
    QString statusLabelText() const { return statusLabel().value_or(QString()); }
    bool hasStatusLabel() const { return statusLabel().has_value(); }
    bool labelShown() const { return m_labelShown; }
    double cornerRadius() const;

    int remainingSeconds() const;
    bool timerEnding() const;
    QString timerText() const;
    QString successText() const;

    QString messageSymbol() const;
    Tone messageTone() const;
    QString messageBefore() const;
    bool messageHasKeycap() const;
    QString messageKeycap() const;
    QString messageAfter() const;

    QString accessibilityLabel() const;
    bool accessibilityContainsChildren() const;

    // The stop button: stops and inserts the current dictation.
    Q_INVOKABLE void pressStop();
    // The action button: hands the model's action, as it is at the press, to the controller.
    Q_INVOKABLE void pressAction();
    // A button that offers one action of its own (the call offer's); other names do nothing.
    Q_INVOKABLE void pressOffer(const QString& raw);
    Q_INVOKABLE QString actionTitle(const QString& raw) const;

signals:
    void changed();

private:
    void followProcessing();
    static QCoro::Task<> showLabelLater(
        QPointer<PillViewModel> self, Clock& clock, CancelToken token);

    QPointer<PillModel> m_model;
    Clock& m_clock;
    bool m_processing = false;
    bool m_labelShown = false;
    std::optional<CancelToken> m_labelWait;
};

} // namespace lumavert
