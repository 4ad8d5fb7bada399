#pragma once

#include "app/shell/UpdateInfo.h"

#include <QObject>
#include <QVariantList>

namespace lumavert {

// The What's New window's content: the release notes of one build as plain-text blocks, and
// whether that build waits to be installed.
class WhatsNewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QVariantList blocks READ blocks NOTIFY contentChanged)
    Q_PROPERTY(bool hasNotes READ hasNotes NOTIFY contentChanged)
    Q_PROPERTY(bool installable READ installable NOTIFY contentChanged)
public:
    explicit WhatsNewModel(QObject* parent = nullptr);

    static QString windowTitle(const UpdateInfo& update);

    void setContent(const UpdateInfo& update, bool installable);

    QString title() const { return windowTitle(m_update); }
    // Each {kind: "heading" | "paragraph" | "bullet", text}.
    QVariantList blocks() const { return m_blocks; }
    bool hasNotes() const { return !m_blocks.isEmpty(); }
    bool installable() const { return m_installable; }

    Q_INVOKABLE void close();
    // Closes first, then installs.
    Q_INVOKABLE void install();

signals:
    void contentChanged();
    void closeRequested();
    void installRequested();

private:
    UpdateInfo m_update;
    bool m_installable = false;
    QVariantList m_blocks;
};

} // namespace lumavert
