#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace lumavert {

// The state behind the settings row "Open voice notes with Lumavert": whether this
// application opens received voice notes, the application that opened them before, and the
// two changes. The whole control is disabled while one runs. Nothing is read until `load()`,
// so a preview of the settings never reaches the desktop or the keyring.
class VoiceNoteDefaultModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isDefault READ isDefault NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY changed)
    // Empty when no earlier opener is kept.
    Q_PROPERTY(QString previousName READ previousName NOTIFY changed)
    Q_PROPERTY(QString makeHelp READ makeHelp NOTIFY changed)
    Q_PROPERTY(QString restoreTitle READ restoreTitle NOTIFY changed)
    Q_PROPERTY(QString restoreHelp READ restoreHelp NOTIFY changed)

public:
    explicit VoiceNoteDefaultModel(QObject* parent = nullptr);
    ~VoiceNoteDefaultModel() override;

    bool isDefault() const { return m_isDefault; }
    bool working() const { return m_working; }
    bool hasKey() const { return m_hasKey; }
    QString previousName() const { return m_previousName; }
    QString makeHelp() const;
    QString restoreTitle() const;
    QString restoreHelp() const;

    // Reads the key, the opener and the earlier opener, and follows the application's activation.
    Q_INVOKABLE void load();
    Q_INVOKABLE void makeDefault();
    Q_INVOKABLE void restore();
    // Reads the desktop's state again (also each time the application becomes active).
    Q_INVOKABLE void reread();

signals:
    void changed();

private:
    QCoro::Task<> runMake();
    QCoro::Task<> runRestore();
    void setWorking(bool working);

    bool m_loaded = false;
    bool m_isDefault = false;
    bool m_working = false;
    bool m_hasKey = false;
    QString m_previousName;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lumavert
