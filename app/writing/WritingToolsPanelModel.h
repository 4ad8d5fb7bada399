#pragma once

#include "app/writing/WritingToolsModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

namespace lumavert {

// What the writing-tools panel shows of its model, worked out here so the view only binds: the
// placeholder, the context line, the tiles with their numbers, the tones, the languages and
// which of the result's actions apply. The panel's four outside actions leave as signals.
class WritingToolsPanelModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(WritingToolsModel* model READ model CONSTANT)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(QString contextForm READ contextForm NOTIFY changed)
    Q_PROPERTY(QString quotedLine READ quotedLine NOTIFY changed)
    Q_PROPERTY(QString quotedLensText READ quotedLensText NOTIFY changed)
    Q_PROPERTY(QString lensSource READ lensSource NOTIFY changed)
    Q_PROPERTY(QVariantList primaryTiles READ primaryTiles NOTIFY changed)
    Q_PROPERTY(QVariantList customTiles READ customTiles NOTIFY changed)
    Q_PROPERTY(QVariantList secondaryTiles READ secondaryTiles NOTIFY changed)
    Q_PROPERTY(QVariantList tones READ tones NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString runningText READ runningText NOTIFY changed)
    Q_PROPERTY(QString consentTitle READ consentTitle NOTIFY changed)
    Q_PROPERTY(QString unchangedNotice READ unchangedNotice NOTIFY changed)
    Q_PROPERTY(bool showsReplace READ showsReplace NOTIFY changed)
    Q_PROPERTY(QString replaceTitle READ replaceTitle NOTIFY changed)
    Q_PROPERTY(bool showsTryAgain READ showsTryAgain NOTIFY changed)
    Q_PROPERTY(bool showsLengthChips READ showsLengthChips NOTIFY changed)
    Q_PROPERTY(bool showsToneChips READ showsToneChips NOTIFY changed)
    Q_PROPERTY(bool showsOtherTools READ showsOtherTools NOTIFY changed)
    Q_PROPERTY(bool resultRightToLeft READ resultRightToLeft NOTIFY changed)
    Q_PROPERTY(QString saveOfferLine READ saveOfferLine NOTIFY changed)
    Q_PROPERTY(QString savedLine READ savedLine NOTIFY changed)

public:
    static inline const QString disabledHelp = QStringLiteral("Select some text first");

    explicit WritingToolsPanelModel(WritingToolsModel* model, QObject* parent = nullptr);

    WritingToolsModel* model() const { return m_model; }
    QString placeholder() const;
    // "lens", "pointer", "selection" or "empty".
    QString contextForm() const;
    // The working text on one line, between directional isolates.
    QString quotedLine() const;
    QString quotedLensText() const;
    QString lensSource() const;
    // Each tile: symbol, title, enabled, number (0 for none), help.
    QVariantList primaryTiles() const;
    QVariantList customTiles() const;
    QVariantList secondaryTiles() const;
    // Each tone: id, label.
    QVariantList tones() const;
    bool running() const;
    QString runningText() const;
    QString consentTitle() const;
    QString unchangedNotice() const;
    bool showsReplace() const;
    QString replaceTitle() const;
    bool showsTryAgain() const;
    bool showsLengthChips() const;
    bool showsToneChips() const;
    bool showsOtherTools() const;
    bool resultRightToLeft() const;
    QString saveOfferLine() const;
    QString savedLine() const;

    // Return in the instruction field; the key is always taken.
    Q_INVOKABLE void returnPressed();
    // Ctrl and a digit in the tool grid.
    Q_INVOKABLE void runShortcut(int number);
    Q_INVOKABLE void chooseTool(const QString& rawValue);
    Q_INVOKABLE void runCustomTool(int index);
    Q_INVOKABLE void chooseTone(const QString& id);
    Q_INVOKABLE void chooseLanguage(const QString& tag);
    // The picker's rows for a query: tag, nativeName, displayName.
    Q_INVOKABLE QVariantList languages(const QString& query) const;
    QStringList languageTags(const QString& query) const;
    Q_INVOKABLE void consentContinue();
    Q_INVOKABLE void backToTools();
    Q_INVOKABLE void replaceResult();
    Q_INVOKABLE void copyResult();
    Q_INVOKABLE void copyWorkingText();
    Q_INVOKABLE void requestClose();
    Q_INVOKABLE void requestSettings();
    Q_INVOKABLE void startLens();

signals:
    void changed();
    void replaceRequested(const QString& text);
    void copyRequested(const QString& text);
    void closeRequested();
    void openSettingsRequested();
    // The controller closes the panel and starts a text-lens reading.
    void lensRequested();

private:
    QList<WritingToolsTile> allTiles() const;
    QVariantMap builtInTile(WritingTool tool, const QList<WritingToolsTile>& tiles) const;
    std::optional<WritingTool> outcomeTool() const;

    QPointer<WritingToolsModel> m_model;
};

} // namespace lumavert
