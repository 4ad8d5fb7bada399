#pragma once

#include <QObject>
#include <QString>

namespace lumavert {

// The settings' endpoint and model overrides. Texts are kept as typed; what is stored is trimmed,
// and a blank field removes its override so the default is used.
class AdvancedOverrides : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString endpoint READ endpoint WRITE setEndpoint NOTIFY changed)
    Q_PROPERTY(QString transcribeModel READ transcribeModel WRITE setTranscribeModel NOTIFY changed)
    Q_PROPERTY(QString cleanupModel READ cleanupModel WRITE setCleanupModel NOTIFY changed)
    Q_PROPERTY(QString activeModel READ activeModel NOTIFY changed)
    Q_PROPERTY(QString endpointWarning READ endpointWarning NOTIFY changed)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY changed)
    Q_PROPERTY(QString defaultEndpoint READ defaultEndpoint CONSTANT)
    Q_PROPERTY(QString defaultTranscribeModel READ defaultTranscribeModel CONSTANT)
    Q_PROPERTY(QString defaultCleanupModel READ defaultCleanupModel CONSTANT)

public:
    // `openedHere`: the window was opened at the advanced section.
    explicit AdvancedOverrides(
        bool isPreview = false, bool openedHere = false, QObject* parent = nullptr);

    QString endpoint() const { return m_endpoint; }
    void setEndpoint(const QString& text);
    QString transcribeModel() const { return m_transcribeModel; }
    void setTranscribeModel(const QString& text);
    QString cleanupModel() const { return m_cleanupModel; }
    void setCleanupModel(const QString& text);
    QString activeModel() const { return m_activeModel; }
    // Empty when the endpoint text is blank or usable.
    QString endpointWarning() const;
    static QString endpointWarning(const QString& text);
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    QString defaultEndpoint() const;
    QString defaultTranscribeModel() const;
    QString defaultCleanupModel() const;

signals:
    void changed();

private:
    bool m_isPreview = false;
    QString m_endpoint;
    QString m_transcribeModel;
    QString m_cleanupModel;
    QString m_activeModel;
    bool m_expanded = false;
};

} // namespace lumavert
