#pragma once

#include "app/onboarding/OnboardingModel.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <memory>

class QQmlApplicationEngine;
class QQmlEngine;

namespace lumavert {

class GeminiClient;

// Owns the first-run window and its model. The shell builds it and hears the model's finish;
// the dictation controller feeds the model the microphone level and the talk key.
class OnboardingWindowController : public QObject
{
    Q_OBJECT

public:
    // Services left empty get the real ones: a key test through a Gemini client, the machine's
    // microphones, a capture engine on the default input and the accessibility bus.
    explicit OnboardingWindowController(
        OnboardingModel::Services services, QObject* parent = nullptr);
    ~OnboardingWindowController() override;

    OnboardingModel& model() { return *m_model; }
    QQuickWindow* window() const { return m_window; }

    // Shows the window (creating it on first use) and raises it.
    void show();
    void close();

    // Makes the onboarding views importable ("import Lumavert.Onboarding").
    static void prepare(QQmlEngine& engine);
    static QStringList machineMicrophones();
    static bool accessibilityBusAnswers();

signals:
    // The window went off screen.
    void closed();

private:
    OnboardingModel::Services withDefaults(OnboardingModel::Services services);

    SecretBytes m_keyUnderTest;
    std::unique_ptr<GeminiClient> m_client;
    std::unique_ptr<OnboardingModel> m_model;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QPointer<QQuickWindow> m_window;
};

} // namespace lumavert
