#pragma once

#include "base/CancelToken.h"
#include "core/foundation/TalkKeyWords.h"
#include "core/foundation/WritingToolsTrigger.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace lumavert {

// The resting pill: a small bar that opens into a toolbar when the pointer stays on it. It
// acts on nothing itself: every click posts one of the pill's notifications.
class RestingPill : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
    Q_PROPERTY(QString hovered READ hoveredRaw NOTIFY changed)
    Q_PROPERTY(bool hintShown READ hintShown NOTIFY changed)
    Q_PROPERTY(QString hintText READ hintText NOTIFY changed)
    Q_PROPERTY(QString accessibilityLabel READ accessibilityLabel NOTIFY changed)

public:
    enum class ToolbarItem { dictate, writing, meeting, ask };
    static constexpr std::array<ToolbarItem, 4> allItems { ToolbarItem::dictate,
        ToolbarItem::writing, ToolbarItem::meeting, ToolbarItem::ask };

    static inline const QString dotNotification = QStringLiteral("ai.lumavert.mac.pill.dot");
    static inline const QString toolbarNotification
        = QStringLiteral("ai.lumavert.mac.pill.toolbar");
    static inline const QString stopNotification = QStringLiteral("ai.lumavert.mac.pill.stop");
    static inline const QString actionNotification = QStringLiteral("ai.lumavert.mac.pill.action");

    static constexpr std::chrono::milliseconds openDelay { 250 };
    static constexpr std::chrono::milliseconds closeDelay { 300 };

    // What the titles read, taken afresh each time they are drawn.
    struct Inputs
    {
        HotkeyKey talkKey = HotkeyKey::rightControl;
        WritingToolsTrigger writingTrigger = WritingToolsTrigger::doubleTapRightOption;
        bool meetingRecording = false;
        bool meetingCardShown = false;
        // The display text of the Ask shortcut, when the user recorded one.
        std::optional<QString> askShortcut;
        // The key tap failed: the dictate button names no key to hold.
        bool talkKeyUnavailable = false;
        // Where no key is held, the buttons name no hold nor double tap.
        TalkKeyKind talkKeyKind = TalkKeyKind::heldKey;
    };
    using InputsReader = std::function<Inputs()>;
    // The inputs as the settings and the talk key's state read now.
    static Inputs current(bool meetingRecording, bool meetingCardShown);
    // Whether anything shows at rest: the dot, unless the user turned it off while no meeting
    // records; the meeting's state and an offer show over it.
    static bool shownAtRest(bool meetingRecording);

    RestingPill(Clock& clock, InputsReader inputs, bool forceHover = false,
        QDateTime quietUntil = {}, QObject* parent = nullptr);
    ~RestingPill() override;

    static QString rawValue(ToolbarItem item);
    static std::optional<ToolbarItem> itemFromRaw(const QString& raw);
    QString symbol(ToolbarItem item) const;
    QString title(ToolbarItem item) const;
    Q_INVOKABLE QString symbolFor(const QString& raw) const;
    Q_INVOKABLE QString titleFor(const QString& raw) const;

    bool isOpen() const { return m_open; }
    bool expanded() const { return m_open || m_forceHover; }
    std::optional<ToolbarItem> hovered() const { return m_hovered; }
    QString hoveredRaw() const { return m_hovered ? rawValue(*m_hovered) : QString(); }
    bool hintShown() const;
    QString hintText() const;
    QString accessibilityLabel() const;

    Q_INVOKABLE void pointerEntered();
    Q_INVOKABLE void pointerExited();
    Q_INVOKABLE void itemEntered(const QString& raw);
    Q_INVOKABLE void itemExited(const QString& raw);
    // A click on the bar outside the buttons, and its default accessibility action.
    Q_INVOKABLE void barClicked();
    Q_INVOKABLE void accessibilityActivated();
    Q_INVOKABLE void itemClicked(const QString& raw);

signals:
    void changed();

private:
    void cancel(std::optional<CancelToken>& task);
    static QCoro::Task<> later(QPointer<RestingPill> self, Clock& clock,
        std::chrono::milliseconds delay, CancelToken token, bool opening);

    Clock& m_clock;
    InputsReader m_inputs;
    bool m_forceHover;
    QDateTime m_quietUntil;
    bool m_open = false;
    std::optional<ToolbarItem> m_hovered;
    std::optional<CancelToken> m_openTask;
    std::optional<CancelToken> m_closeTask;
};

} // namespace lumavert
