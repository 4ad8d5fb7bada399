#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

#include <optional>

namespace lumavert {

// The link between the try-it sheet and the writing tools: the practice text on screen, and the
// word that the tools replaced text in it. Process-wide; main thread only.
class TryItSandbox : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The practice text field (a Qt Quick TextEdit or TextArea); the sheet sets it.
    Q_PROPERTY(QQuickItem* textView READ textView WRITE setTextView NOTIFY textViewChanged)

public:
    struct Selection
    {
        QString text;
        // In UTF-16 units.
        int start = 0;
        int length = 0;
        bool operator==(const Selection&) const = default;
    };

    static TryItSandbox& shared();
    // One for every engine; none of them owns it.
    static TryItSandbox* create(QQmlEngine*, QJSEngine*);

    QQuickItem* textView() const { return m_textView; }
    void setTextView(QQuickItem* view);

    // The practice text's window has the focus.
    bool isFront() const;
    // What the writing tools work on: the selection, or the whole text when nothing is
    // selected; none without a practice text.
    std::optional<Selection> selection() const;
    // Puts `text` in place of the range, undoably, unless the field is read-only, then tells the
    // sheet either way. False when nothing was changed.
    bool replace(int start, int length, const QString& text);
    // Ticks the writing tools off the list of things to try.
    Q_INVOKABLE void markTried();

signals:
    void textViewChanged();
    // The writing tools put a result into the practice text.
    void replaced();

private:
    // Only shared() makes one, so every engine is given the same.
    TryItSandbox() = default;

    QPointer<QQuickItem> m_textView;
};

} // namespace lumavert
