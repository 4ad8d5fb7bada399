#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lumavert {

// The text rules the voice-message views ask about as they lay out a text of their own.
class VoicePanelText final : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(VoicePanelText)
    QML_SINGLETON

public:
    explicit VoicePanelText(QObject* parent = nullptr);

    Q_INVOKABLE bool startsRightToLeft(const QString& text) const;
};

} // namespace lumavert
