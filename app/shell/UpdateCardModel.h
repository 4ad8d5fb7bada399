#pragma once

#include "app/shell/UpdateInfo.h"

#include <QObject>

#include <optional>

namespace lumavert {

// The card on screen: a downloaded update that is ready, or the build just updated to.
class UpdateCardModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY contentChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY contentChanged)
public:
    enum class Kind { ready, updated };
    struct Content
    {
        Kind kind;
        UpdateInfo update;
        bool operator==(const Content&) const = default;
    };
    explicit UpdateCardModel(QObject* parent = nullptr);

    static QString cardTitle(const Content& content);

    void setContent(const std::optional<Content>& content);
    const std::optional<Content>& content() const { return m_content; }

    bool shown() const { return m_content.has_value(); }
    bool ready() const { return m_content && m_content->kind == Kind::ready; }
    QString title() const { return m_content ? cardTitle(*m_content) : QString(); }
    // Empty without notes or without a summary in them.
    QString summary() const;

    Q_INVOKABLE void whatsNew();
    Q_INVOKABLE void install();
    Q_INVOKABLE void dismiss();

signals:
    void contentChanged();
    // The card's buttons, each while the card shows what it acts on.
    void whatsNewRequested();
    void installRequested();
    // "Later" and "Close": hidden without coming back.
    void dismissRequested();

private:
    std::optional<Content> m_content;
};

} // namespace lumavert
