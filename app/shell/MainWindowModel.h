#pragma once

#include "core/foundation/MainSection.h"
#include "core/foundation/NotificationCenter.h"

#include <QObject>
#include <QVariantList>

#include <optional>

namespace lumavert {

// The main window's state: the selected section, which survives closing the window, and the
// sidebar's rows. Posting "ai.lumavert.openSection" selects a section or opens the settings.
class MainWindowModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString selection READ selectionName NOTIFY selectionChanged)
    Q_PROPERTY(QString title READ title NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList sidebarRows READ sidebarRows CONSTANT)
    Q_PROPERTY(bool historyAvailable READ historyAvailable NOTIFY historyAvailableChanged)
    Q_PROPERTY(bool updateReady READ updateReady NOTIFY updateReadyChanged)
public:
    explicit MainWindowModel(QObject* parent = nullptr);
    ~MainWindowModel() override;

    MainSection selection() const { return m_selection; }
    QString selectionName() const { return MainSections::rawValue(m_selection); }
    QString title() const { return MainSections::title(m_selection); }
    QVariantList sidebarRows() const;
    bool historyAvailable() const { return m_historyAvailable; }
    bool updateReady() const { return m_updateReady; }

    void setSelection(MainSection section);
    void setHistoryAvailable(bool available);
    void setUpdateReady(bool ready);
    // Acts on the object of a posted "ai.lumavert.openSection".
    void handleOpenSection(const QVariant& object);

    // For views: unknown raw values are ignored. Choosing the shown section again starts its
    // page afresh.
    Q_INVOKABLE void select(const QString& raw);
    Q_INVOKABLE void openSettings(const QString& anchor = {});
    Q_INVOKABLE void showSetup();
    Q_INVOKABLE void openUpdate();

signals:
    void selectionChanged();
    // The user chose the section already shown.
    void sectionRechosen();
    void historyAvailableChanged();
    void updateReadyChanged();
    // What the window's owner does; unheard requests do nothing.
    void settingsRequested(const std::optional<QString>& anchor);
    void setupRequested();
    // The What's New window for the waiting update, installable.
    void updateRequested();
    // Brings the window to the front at the current selection.
    void showRequested();

private:
    MainSection m_selection = MainSection::dictation;
    bool m_historyAvailable = true;
    bool m_updateReady = false;
    NotificationCenter::ObserverId m_observer = 0;
};

} // namespace lumavert
