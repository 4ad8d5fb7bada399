#pragma once

#include "app/dictation/LandingKeeper.h"
#include "app/pill/PillAction.h"
#include "core/input/UserActivity.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/KeySynthesizer.h"
#include "platform/Workspace.h"

#include <QObject>
#include <QStringList>

#include <memory>

#include <qcoro/qcorotask.h>

namespace lumavert {

class CorrectionWatcher;
class DictationController;
class EditUndo;
class FocusedContext;

// What each landed dictation leaves behind: the words it adds to the vocabulary, the edit or
// answer the pill may take back, and the typed text whose corrections teach the dictionary.
// Answers the controller as each dictation lands; takes the pill's undo buttons and the
// words taken back; the correction watcher judges the last field before each new dictation.
// Main thread; ends with its controller.
class LandingMemory final : public QObject, public LandingKeeper
{
    Q_OBJECT

public:
    struct Services
    {
        std::shared_ptr<Accessibility> accessibility;
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<KeySynthesizer> keys;
        // The context the root built, whose selection an undo reads; null: none.
        std::shared_ptr<FocusedContext> focusedContext;
        CorrectionWatcher* correctionWatcher = nullptr;
        Clock* clock = nullptr;
        // The user's keys and clicks, which tell whether a paste may still be undone; null: those
        // of the controller's key events.
        std::shared_ptr<UserActivity> activity;
    };

    LandingMemory(DictationController& dictation, Services services);
    ~LandingMemory() override;

    bool keep(const DictationLanding& landing) override;

    EditUndo& editUndo() { return *m_editUndo; }
    QCoro::Task<void> undoEdit();
    QCoro::Task<void> useWhatISaid();
    QCoro::Task<void> undoFill();

private:
    void start();
    void takeAction(PillAction action);
    void settingChanged(const QString& key);

    DictationController& m_dictation;
    Services m_services;
    Clock& m_clock;
    std::unique_ptr<EditUndo> m_editUndo;
};

} // namespace lumavert
