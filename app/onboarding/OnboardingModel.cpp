#include "app/onboarding/OnboardingModel.h"

#include "app/ui/TalkKeyState.h"
#include "base/Log.h"
#include "base/SecretMemory.h"
#include "core/foundation/HotkeyKey.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "platform/SecretStore.h"

#include <QFile>
#include <QPointer>

#include <algorithm>

namespace lumavert {

namespace {

QString noKeyringMessage()
{
    return QStringLiteral(
        "No keyring answers on this computer, so the key cannot be kept safely. Install "
        "gnome-keyring, KWallet or KeePassXC (with its Secret Service turned on), then try again.");
}

// A failed save says nothing of why: ask the keyring whether it is there at all.
bool keyringAnswers()
{
    const auto probe = SecretStore::current()->lookup(
        { { QStringLiteral("service"), KeychainStore::service() } });
    return probe || probe.error().kind != SecretStore::Error::Kind::unavailable;
}

} // namespace

OnboardingModel::OnboardingModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(jumpNotification),
        [this](const QVariant& object) {
            if (const auto target = onboardingStepFromJump(object))
                setStep(*target);
        },
        this);
    m_checkPoll.setInterval(microphonePollMs);
    connect(&m_checkPoll, &QTimer::timeout, this, [this] {
        if (m_checkLevel)
            setMicLevel(m_checkLevel->load(std::memory_order_relaxed));
    });
    refreshMicrophones();
    connect(&TalkKeyState::shared(), &TalkKeyState::changed, this,
        &OnboardingModel::talkKeyTextsChanged);
}

OnboardingModel::~OnboardingModel()
{
    stopMicrophoneCheck();
}

void OnboardingModel::setStep(OnboardingStep step)
{
    if (step == m_step)
        return;
    m_movedForward = step > m_step;
    m_step = step;
    if (m_step == OnboardingStep::microphone)
        refreshMicrophones();
    if (m_step == OnboardingStep::accessibility)
        checkAccessibility();
    updateMicrophoneCheck();
    emit stepChanged();
    emit canContinueChanged();
}

void OnboardingModel::next()
{
    if (!canContinue())
        return;
    if (const auto following = onboardingStepFromIndex(stepIndex() + 1))
        setStep(*following);
}

void OnboardingModel::back()
{
    if (const auto previous = onboardingStepFromIndex(stepIndex() - 1))
        setStep(*previous);
}

bool OnboardingModel::canContinue() const
{
    // Without a key no dictation can happen; every other step can be put right later.
    if (m_step == OnboardingStep::geminiKey)
        return m_keyStatus == KeyStatus::valid || hasStoredKey();
    return m_step != OnboardingStep::done;
}

QString OnboardingModel::keyStatusName() const
{
    switch (m_keyStatus) {
    case KeyStatus::idle:
        return QStringLiteral("idle");
    case KeyStatus::testing:
        return QStringLiteral("testing");
    case KeyStatus::valid:
        return QStringLiteral("valid");
    case KeyStatus::rejected:
        return QStringLiteral("rejected");
    case KeyStatus::unreachable:
        return QStringLiteral("unreachable");
    case KeyStatus::saveFailed:
        return QStringLiteral("saveFailed");
    case KeyStatus::noKeyring:
        return QStringLiteral("noKeyring");
    }
    return {};
}

bool OnboardingModel::hasStoredKey() const
{
    const auto key = KeychainStore::apiKey();
    return key && !key->trimmed().isEmpty();
}

void OnboardingModel::setKeyStatus(KeyStatus status, const QString& message)
{
    m_keyStatus = status;
    m_keyMessage = message;
    emit keyStatusChanged();
    emit canContinueChanged();
}

void OnboardingModel::submitKey(const QString& key)
{
    // The task runs on by itself; its outcome lands in the key status.
    submitKeyTask(key);
}

QCoro::Task<> OnboardingModel::submitKeyTask(QString key)
{
    key = key.trimmed();
    if (key.isEmpty()) {
        setKeyStatus(KeyStatus::rejected, QStringLiteral("Paste your Gemini API key first."));
        co_return;
    }
    const quint64 attempt = ++m_keyAttempt;
    setKeyStatus(KeyStatus::testing, QStringLiteral("Checking the key…"));
    const QUrl endpoint = SettingsStore().geminiConfig().endpoint;
    QPointer<OnboardingModel> self(this);
    GeminiClient::KeyCheck check = GeminiClient::KeyCheck::unreachable();
    try {
        if (m_services.checkKey)
            check = co_await m_services.checkKey(key, endpoint);
    } catch (const std::exception& error) {
        qCWarning(Log::session(), "Onboarding: key check failed (%s)", error.what());
    }
    // A later attempt, or the window going away, makes this answer stale.
    if (!self || attempt != m_keyAttempt)
        co_return;
    switch (check.kind) {
    case GeminiClient::KeyCheck::Case::rejected:
        setKeyStatus(KeyStatus::rejected,
            check.message.value_or(QStringLiteral("Gemini did not accept this key.")));
        co_return;
    case GeminiClient::KeyCheck::Case::unreachable:
        setKeyStatus(KeyStatus::unreachable,
            QStringLiteral("Gemini could not be reached. Check the connection and try again."));
        co_return;
    case GeminiClient::KeyCheck::Case::valid:
        break;
    }
    const bool saved = KeychainStore::save(SecretBytes::fromUtf16(key));
    // The field's own text is the user's to clear; this copy goes now.
    SecretMemory::wipe(key);
    if (saved) {
        setKeyStatus(
            KeyStatus::valid, QStringLiteral("The key works and is kept in your keyring."));
        emit keyStored();
    } else if (!keyringAnswers()) {
        setKeyStatus(KeyStatus::noKeyring, noKeyringMessage());
    } else {
        setKeyStatus(KeyStatus::saveFailed,
            QStringLiteral("The key works, but the keyring would not keep it. Unlock the keyring, "
                           "or allow it to create a default collection, then try again."));
    }
}

void OnboardingModel::refreshMicrophones()
{
    QStringList names = m_services.microphones ? m_services.microphones() : QStringList();
    if (names == m_microphones)
        return;
    m_microphones = names;
    emit microphonesChanged();
}

void OnboardingModel::setMicLevel(double level)
{
    level = std::clamp(level, 0.0, 1.0);
    if (level == m_micLevel)
        return;
    m_micLevel = level;
    emit micLevelChanged();
}

void OnboardingModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    updateMicrophoneCheck();
}

void OnboardingModel::updateMicrophoneCheck()
{
    if (m_shown && m_step == OnboardingStep::microphone)
        startMicrophoneCheck();
    else
        stopMicrophoneCheck();
}

void OnboardingModel::startMicrophoneCheck()
{
    if (m_microphoneCheck || !m_services.makeMicrophoneCapture)
        return;
    if (!m_checkFolder)
        m_checkFolder = std::make_unique<QTemporaryDir>();
    std::shared_ptr<AudioCapturing> capture = m_services.makeMicrophoneCapture();
    if (!capture || !m_checkFolder->isValid())
        return;
    // The audio thread only stores the level: it must neither block nor allocate.
    auto level = std::make_shared<std::atomic<float>>(0.0f);
    capture->onLevel = [level](float value) { level->store(value, std::memory_order_relaxed); };
    const auto started
        = capture->start(m_checkFolder->filePath(QStringLiteral("microphone-check.caf")));
    if (!started) {
        qCWarning(Log::audio(), "Onboarding: the microphone check did not start (%s)",
            qUtf8Printable(describe(started.error())));
        return;
    }
    m_microphoneCheck = std::move(capture);
    m_checkLevel = std::move(level);
    m_checkPoll.start();
    qCInfo(Log::session(), "Onboarding: listening to the microphone");
}

void OnboardingModel::stopMicrophoneCheck()
{
    if (!m_microphoneCheck)
        return;
    m_checkPoll.stop();
    m_microphoneCheck->onLevel = nullptr;
    // The only reference: the engine closes its stream before this returns.
    m_microphoneCheck.reset();
    m_checkLevel.reset();
    QFile::remove(m_checkFolder->filePath(QStringLiteral("microphone-check.caf")));
    setMicLevel(0);
    qCInfo(Log::session(), "Onboarding: stopped listening to the microphone");
}

void OnboardingModel::checkAccessibility()
{
    const bool answers = m_services.accessibilityAnswers && m_services.accessibilityAnswers();
    const std::optional<bool> switchedOn = m_services.accessibilitySwitch
        ? m_services.accessibilitySwitch->isEnabled()
        : std::nullopt;
    const auto status = switchedOn == false ? AccessibilityStatus::switchedOff
        : answers                           ? AccessibilityStatus::working
                                            : AccessibilityStatus::missing;
    if (status == m_accessibility)
        return;
    m_accessibility = status;
    emit accessibilityChanged();
}

QString OnboardingModel::accessibilityStatusName() const
{
    switch (m_accessibility) {
    case AccessibilityStatus::unchecked:
        return QStringLiteral("unchecked");
    case AccessibilityStatus::working:
        return QStringLiteral("working");
    case AccessibilityStatus::missing:
        return QStringLiteral("missing");
    case AccessibilityStatus::switchedOff:
        return QStringLiteral("switchedOff");
    }
    return {};
}

QString OnboardingModel::talkKeyLabel() const
{
    return displayName(SettingsStore().hotkeyKey());
}

QVariantMap OnboardingModel::talkKeyTexts() const
{
    const TalkKeyWords words = TalkKeyState::shared().words(SettingsStore().hotkeyKey());
    return {
        { QStringLiteral("welcome"), words.welcomeLine() },
        { QStringLiteral("keyStepTitle"), words.keyStepTitle() },
        { QStringLiteral("keyStepAccent"),
            words.kind == TalkKeyKind::desktopShortcut && !words.unavailable
                ? QStringLiteral("shortcut")
                : QStringLiteral("talk") },
        { QStringLiteral("keyStep"), words.keyStepLine() },
        // Nothing to press here where no key is heard: the step says what to make instead.
        { QStringLiteral("keyShown"), words.namesKey() },
        { QStringLiteral("tryIt"), words.tryItLine() },
        { QStringLiteral("done"), words.doneLine() },
    };
}

QString OnboardingModel::talkKey() const
{
    return rawValue(SettingsStore().hotkeyKey());
}

QVariantList OnboardingModel::talkKeys() const
{
    QVariantList keys;
    const HotkeyKey chosen = SettingsStore().hotkeyKey();
    for (const HotkeyKey key : kAllHotkeyKeys) {
        // PC keyboards have no fn a program can hear: offered only while it is the key.
        if ((key == HotkeyKey::fn && chosen != HotkeyKey::fn) || !canBeHeard(key))
            continue;
        keys.append(QVariantMap { { QStringLiteral("value"), rawValue(key) },
            { QStringLiteral("label"), shortName(key) } });
    }
    return keys;
}

void OnboardingModel::chooseTalkKey(const QString& raw)
{
    const std::optional<HotkeyKey> key = hotkeyKeyFromRaw(raw);
    if (!key || *key == SettingsStore().hotkeyKey())
        return;
    SettingsStore().setHotkeyKey(*key);
    m_talkKeyHeld = false;
    m_talkKeySeen = false;
    emit talkKeyChanged();
    emit talkKeyTextsChanged();
}

void OnboardingModel::setTalkKeyHeld(bool held)
{
    if (held == m_talkKeyHeld)
        return;
    m_talkKeyHeld = held;
    if (held)
        m_talkKeySeen = true;
    emit talkKeyChanged();
}

void OnboardingModel::setTryItText(const QString& text)
{
    if (text == m_tryItText)
        return;
    m_tryItText = text;
    emit tryItTextChanged();
}

void OnboardingModel::finish()
{
    SettingsStore().setHasCompletedOnboarding(true);
    setStep(OnboardingStep::done);
    emit finished();
}

} // namespace lumavert
