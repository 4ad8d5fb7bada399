#pragma once

#include "app/onboarding/OnboardingStep.h"
#include "core/cloud/GeminiClient.h"
#include "core/input/AudioCapturing.h"
#include "platform/AccessibilitySwitch.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

namespace lumavert {

// What the first-run window shows and does: the current step, the key entry and its test, the
// microphone level, the accessibility check, the talk key and the try-it field. While the
// microphone step is shown it records the microphone itself, so the bars follow the voice before
// any dictation; the dictation controller feeds it the talk key (and a dictation's level), and
// hears when it finishes.
class OnboardingModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int step READ stepIndex NOTIFY stepChanged)
    Q_PROPERTY(QString stepName READ stepName NOTIFY stepChanged)
    Q_PROPERTY(bool movedForward READ movedForward NOTIFY stepChanged)
    Q_PROPERTY(QString keyStatus READ keyStatusName NOTIFY keyStatusChanged)
    Q_PROPERTY(QString keyMessage READ keyMessage NOTIFY keyStatusChanged)
    Q_PROPERTY(bool hasStoredKey READ hasStoredKey NOTIFY keyStatusChanged)
    Q_PROPERTY(QStringList microphones READ microphones NOTIFY microphonesChanged)
    Q_PROPERTY(double micLevel READ micLevel NOTIFY micLevelChanged)
    Q_PROPERTY(QString accessibilityStatus READ accessibilityStatusName NOTIFY accessibilityChanged)
    Q_PROPERTY(QString talkKeyLabel READ talkKeyLabel NOTIFY talkKeyChanged)
    // The steps' words for the kind of talk key this desktop lets be heard.
    Q_PROPERTY(QVariantMap talkKeyTexts READ talkKeyTexts NOTIFY talkKeyTextsChanged)
    Q_PROPERTY(QString talkKey READ talkKey NOTIFY talkKeyChanged)
    Q_PROPERTY(QVariantList talkKeys READ talkKeys NOTIFY talkKeyChanged)
    Q_PROPERTY(bool talkKeyHeld READ talkKeyHeld NOTIFY talkKeyChanged)
    Q_PROPERTY(bool talkKeySeen READ talkKeySeen NOTIFY talkKeyChanged)
    Q_PROPERTY(QString tryItText READ tryItText WRITE setTryItText NOTIFY tryItTextChanged)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY canContinueChanged)

public:
    enum class KeyStatus { idle, testing, valid, rejected, unreachable, saveFailed, noKeyring };
    enum class AccessibilityStatus { unchecked, working, missing, switchedOff };

    struct Services
    {
        // Tests `key` against `endpoint` without storing it.
        std::function<QCoro::Task<GeminiClient::KeyCheck>(QString key, QUrl endpoint)> checkKey;
        // The names of the microphones, default first.
        std::function<QStringList()> microphones;
        // Whether the accessibility bus answers.
        std::function<bool()> accessibilityAnswers;
        // The desktop's assistive-technologies switch; nothing when it can't be read. The bus
        // answers with it off, but applications then expose no fields.
        std::shared_ptr<AccessibilitySwitch> accessibilitySwitch;
        // A capture engine for the microphone step's own recording, on a throw-away file.
        std::function<std::shared_ptr<AudioCapturing>()> makeMicrophoneCapture;
    };

    // How often the step's bars take the latest level of its recording.
    static constexpr int microphonePollMs = 33;

    static constexpr const char* jumpNotification = "ai.lumavert.mac.onboarding.jump";

    explicit OnboardingModel(Services services, QObject* parent = nullptr);
    ~OnboardingModel() override;

    OnboardingStep step() const { return m_step; }
    int stepIndex() const { return static_cast<int>(m_step); }
    QString stepName() const { return rawValue(m_step); }
    bool movedForward() const { return m_movedForward; }
    void setStep(OnboardingStep step);

    KeyStatus keyStatus() const { return m_keyStatus; }
    QString keyStatusName() const;
    QString keyMessage() const { return m_keyMessage; }
    bool hasStoredKey() const;
    QStringList microphones() const { return m_microphones; }
    double micLevel() const { return m_micLevel; }
    AccessibilityStatus accessibilityStatus() const { return m_accessibility; }
    QString accessibilityStatusName() const;
    QString talkKeyLabel() const;
    QVariantMap talkKeyTexts() const;
    QString talkKey() const;
    // The keys the talk key can be, for keyboards without the chosen one: value and label.
    QVariantList talkKeys() const;
    // Makes `raw` the talk key; the step waits for the new key.
    Q_INVOKABLE void chooseTalkKey(const QString& raw);
    bool talkKeyHeld() const { return m_talkKeyHeld; }
    bool talkKeySeen() const { return m_talkKeySeen; }
    QString tryItText() const { return m_tryItText; }
    void setTryItText(const QString& text);
    // What the current step needs before the user moves on.
    bool canContinue() const;

    // From the controller: the microphone's level (0 silent to 1 loud) and the talk key.
    void setMicLevel(double level);
    void setTalkKeyHeld(bool held);
    // Whether the window is on screen: the microphone step records only while it is.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    // The microphone step's own recording runs.
    bool hearsMicrophone() const { return m_microphoneCheck != nullptr; }

    Q_INVOKABLE void next();
    Q_INVOKABLE void back();
    Q_INVOKABLE void refreshMicrophones();
    Q_INVOKABLE void checkAccessibility();
    // Tests the key and, when the service takes it, stores it in the keyring.
    Q_INVOKABLE void submitKey(const QString& key);
    Q_INVOKABLE void finish();

    // The running test, for callers that wait for it.
    QCoro::Task<> submitKeyTask(QString key);

signals:
    void stepChanged();
    void keyStatusChanged();
    void microphonesChanged();
    void micLevelChanged();
    void accessibilityChanged();
    void talkKeyChanged();
    void talkKeyTextsChanged();
    void tryItTextChanged();
    void canContinueChanged();
    // Onboarding was finished (the last step's button).
    void finished();
    // A tested key is in the keyring: the talk key can listen for the steps that try it.
    void keyStored();

private:
    void setKeyStatus(KeyStatus status, const QString& message = {});
    void updateMicrophoneCheck();
    void startMicrophoneCheck();
    void stopMicrophoneCheck();

    Services m_services;
    OnboardingStep m_step = OnboardingStep::welcome;
    bool m_movedForward = true;
    KeyStatus m_keyStatus = KeyStatus::idle;
    QString m_keyMessage;
    quint64 m_keyAttempt = 0;
    QStringList m_microphones;
    double m_micLevel = 0;
    AccessibilityStatus m_accessibility = AccessibilityStatus::unchecked;
    bool m_talkKeyHeld = false;
    bool m_talkKeySeen = false;
    QString m_tryItText;
    bool m_shown = false;
    std::shared_ptr<AudioCapturing> m_microphoneCheck;
    // Written by the capture's audio thread, read by the poll on this one.
    std::shared_ptr<std::atomic<float>> m_checkLevel;
    QTimer m_checkPoll;
    std::unique_ptr<QTemporaryDir> m_checkFolder;
};

} // namespace lumavert
