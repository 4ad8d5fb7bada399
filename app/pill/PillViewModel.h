#pragma once

#include "app/pill/PillModel.h"
#include "app/pill/PillView.h"
#include "base/CancelToken.h"
#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lumavert {

class PillLook;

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
    // What the view shows, held while a piece leaves.
    Q_PROPERTY(PillLook* look READ look CONSTANT)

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
    // A view reads this as it is made, and starts from the model's look as it is now.
    PillLook* look() const;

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
    PillLook* m_look = nullptr;
};

// One of the two message pills: what it shows, kept while it leaves. Messages take turns between
// the two, so a new kind of message comes in while the last one goes.
class PillMessageLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by the pill's view model")
    // The pill showing the model's message; the other one is leaving or empty.
    Q_PROPERTY(bool current READ current NOTIFY changed)
    Q_PROPERTY(PillModel::Case kind READ kind NOTIFY changed)
    Q_PROPERTY(PillViewModel::Tone tone READ tone NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString before READ before NOTIFY changed)
    Q_PROPERTY(bool hasKeycap READ hasKeycap NOTIFY changed)
    Q_PROPERTY(QString keycap READ keycap NOTIFY changed)
    Q_PROPERTY(QString after READ after NOTIFY changed)
    Q_PROPERTY(QString actionRaw READ actionRaw NOTIFY changed)
    Q_PROPERTY(QString actionTitle READ actionTitle NOTIFY changed)

public:
    struct Values
    {
        PillModel::Case kind = PillModel::Case::Notice;
        PillViewModel::Tone tone = PillViewModel::Tone::Plain;
        QString symbol;
        QString before;
        bool hasKeycap = false;
        QString keycap;
        QString after;
        QString actionRaw;
        QString actionTitle;
        bool operator==(const Values&) const = default;
    };

    using QObject::QObject;

    bool current() const { return m_current; }
    const Values& values() const { return m_values; }
    PillModel::Case kind() const { return m_values.kind; }
    PillViewModel::Tone tone() const { return m_values.tone; }
    QString symbol() const { return m_values.symbol; }
    QString before() const { return m_values.before; }
    bool hasKeycap() const { return m_values.hasKeycap; }
    QString keycap() const { return m_values.keycap; }
    QString after() const { return m_values.after; }
    QString actionRaw() const { return m_values.actionRaw; }
    QString actionTitle() const { return m_values.actionTitle; }

signals:
    void changed();

private:
    friend class PillLook;
    bool m_current = false;
    Values m_values;
};

// What the pill's pieces show. Each piece follows the model while its state lasts and keeps its
// last look while it fades out, so a leaving piece does not turn into another shape or show a
// value meant for what comes next. A new state is taken at once; other changes a turn later,
// with whatever the controller writes beside them (an action, a cleared transcript).
class PillLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by the pill's view model")
    // The active pill (listening, processing, landing).
    Q_PROPERTY(PillModel::Case kind READ kind NOTIFY changed)
    Q_PROPERTY(bool listening READ listening NOTIFY changed)
    Q_PROPERTY(bool processing READ processing NOTIFY changed)
    Q_PROPERTY(bool landing READ landing NOTIFY changed)
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    Q_PROPERTY(bool agent READ agent NOTIFY changed)
    // The agent's progress ring, in place of the orb.
    Q_PROPERTY(bool ring READ ring NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool hasCorrection READ hasCorrection NOTIFY changed)
    Q_PROPERTY(QString corrected READ corrected NOTIFY changed)
    Q_PROPERTY(bool landsHidden READ landsHidden NOTIFY changed)
    Q_PROPERTY(QString transcript READ transcript NOTIFY changed)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY changed)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
    Q_PROPERTY(bool hasStatusLabel READ hasStatusLabel NOTIFY changed)
    Q_PROPERTY(double cornerRadius READ cornerRadius NOTIFY changed)
    // The hands-free timer.
    Q_PROPERTY(QString timerText READ timerText NOTIFY changed)
    Q_PROPERTY(bool timerEnding READ timerEnding NOTIFY changed)
    // The success pill's count; the call offer's application.
    Q_PROPERTY(QString successCount READ successCount NOTIFY changed)
    Q_PROPERTY(QString suggestionApp READ suggestionApp NOTIFY changed)
    Q_PROPERTY(PillMessageLook* messageA READ messageA CONSTANT)
    Q_PROPERTY(PillMessageLook* messageB READ messageB CONSTANT)

public:
    struct Active
    {
        PillModel::Case kind = PillModel::Case::IdleDot;
        bool locked = false;
        bool agent = false;
        bool ring = false;
        double progress = 0;
        bool hasCorrection = false;
        QString corrected;
        bool landsHidden = false;
        QString transcript;
        bool rightToLeft = false;
        QString statusLabel;
        bool hasStatusLabel = false;
        double cornerRadius = 0;
        bool operator==(const Active&) const = default;
    };

    // Takes the model's look as it is now.
    explicit PillLook(PillViewModel& viewModel);

    const Active& active() const { return m_active; }
    PillModel::Case kind() const { return m_active.kind; }
    bool listening() const { return m_active.kind == PillModel::Case::Listening; }
    bool processing() const { return m_active.kind == PillModel::Case::Processing; }
    bool landing() const { return m_active.kind == PillModel::Case::Landing; }
    bool locked() const { return m_active.locked; }
    bool agent() const { return m_active.agent; }
    bool ring() const { return m_active.ring; }
    double progress() const { return m_active.progress; }
    bool hasCorrection() const { return m_active.hasCorrection; }
    QString corrected() const { return m_active.corrected; }
    bool landsHidden() const { return m_active.landsHidden; }
    QString transcript() const { return m_active.transcript; }
    bool rightToLeft() const { return m_active.rightToLeft; }
    QString statusLabel() const { return m_active.statusLabel; }
    bool hasStatusLabel() const { return m_active.hasStatusLabel; }
    double cornerRadius() const { return m_active.cornerRadius; }
    QString timerText() const { return m_timerText; }
    bool timerEnding() const { return m_timerEnding; }
    QString successCount() const { return m_successCount; }
    QString suggestionApp() const { return m_suggestionApp; }
    PillMessageLook* messageA() const { return m_messages[0]; }
    PillMessageLook* messageB() const { return m_messages[1]; }
    // The message pill showing the model's message; null when none does.
    PillMessageLook* currentMessage() const;
    // Takes now what would be taken a turn later.
    void followPending();

signals:
    void changed();
    // A message pill came in with an error; the view may shake it.
    void errorEntered(PillMessageLook* message);

private:
    void follow();
    void followActive();
    void followMessage(PillMessageLook*& entered);

    PillViewModel& m_viewModel;
    Active m_active;
    QString m_timerText;
    bool m_timerEnding = false;
    QString m_successCount;
    QString m_suggestionApp;
    PillMessageLook* m_messages[2];
    int m_messageSlot = 0;
    // The kind of the message shown, or none.
    std::optional<PillModel::Case> m_messageKind;
    QTimer m_followLater;
};

} // namespace lumavert
