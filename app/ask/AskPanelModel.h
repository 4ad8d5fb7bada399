#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <optional>

namespace lumavert {

class AskController;
class AskPanelController;

// What the Ask panel's view shows besides the exchanges themselves: its title, subtitle and
// placeholder, which buttons the action row offers, an answer split into blocks, the chips of
// its sources, and the view's calls into the conversation and the window. Main thread.
class AskPanelModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* ask READ askObject CONSTANT)
    Q_PROPERTY(QObject* motion READ motionObject CONSTANT)
    Q_PROPERTY(QObject* exchanges READ exchangesObject CONSTANT)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool thinking READ thinking NOTIFY changed)
    Q_PROPERTY(bool showCostNote READ showCostNote NOTIFY changed)
    Q_PROPERTY(int focusRequest READ focusRequest NOTIFY focusRequested)
    Q_PROPERTY(int exchangeCount READ exchangeCount NOTIFY changed)
    // The action row: shown with an answer last or while thinking; its buttons.
    Q_PROPERTY(bool hasActionRow READ hasActionRow NOTIFY changed)
    Q_PROPERTY(bool canCopy READ canCopy NOTIFY changed)
    Q_PROPERTY(bool canInsert READ canInsert NOTIFY changed)
    Q_PROPERTY(bool canStop READ thinking NOTIFY changed)

public:
    static inline const QString productName = QStringLiteral("Lumavert");
    static inline const QString localScheme = QStringLiteral("lumavert-local");
    static inline const QString appScheme = QStringLiteral("lumavertmac");
    static inline const QString costNote = QStringLiteral(
        "Answers can search Google on your key (shared with anything else using it; 5,000 free "
        "searches a month on paid keys).");
    static inline const QString withoutSearchNote
        = QStringLiteral("Answered without Google Search — your key's plan doesn't include it.");

    AskPanelModel(AskController& ask, AskPanelController& panel, QObject* parent = nullptr);

    QObject* askObject() const;
    QObject* motionObject() const;
    QObject* exchangesObject() const;
    QString statusTitle() const;
    QString subtitle() const;
    QString placeholder() const;
    bool busy() const;
    bool thinking() const;
    bool showCostNote() const;
    int focusRequest() const;
    int exchangeCount() const;
    bool hasActionRow() const;
    bool canCopy() const;
    bool canInsert() const;

    // The view's calls.
    Q_INVOKABLE void send(const QString& text);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void close();
    Q_INVOKABLE void copyAnswer();
    Q_INVOKABLE void insertAnswer();
    Q_INVOKABLE void focusField();
    Q_INVOKABLE void retry(const QString& id);
    Q_INVOKABLE void toggleEditing(const QString& id);
    Q_INVOKABLE void updateDraft(const QString& id, const QString& text);
    Q_INVOKABLE void sendMessage(const QString& id);
    Q_INVOKABLE void cancelMessage(const QString& id);
    Q_INVOKABLE void copyMessage(const QString& id);
    // The measured height of the conversation's content.
    Q_INVOKABLE void reportHeight(double height);
    // A source chip or row: only one of the user's stored items, a web page in the browser,
    // or a command of this application through its URL commands.
    Q_INVOKABLE void openSource(const QString& url);
    // A row of the list of the user's own items: anything but such an item does nothing.
    Q_INVOKABLE void openLocal(const QString& url);
    // A search suggestion: Google's results for it in the browser.
    Q_INVOKABLE void openSearch(const QString& query);

    // An answer as blocks of {bullet, markup}: each block's inline Markdown with every text
    // escaped and only our own style tags around it.
    Q_INVOKABLE QVariantList blocks(const QString& answer) const;
    static QVariantList blockList(const QString& answer);
    Q_INVOKABLE bool answerRightToLeft(const QString& answer) const;
    // Whether the first letter of `text` is of a right-to-left script.
    Q_INVOKABLE bool startsRightToLeft(const QString& text) const;
    // The sources the view lists, in order: {local, rows: [{title, url, kind}], more}.
    Q_INVOKABLE QVariantMap sourceChips(const QVariantList& sources) const;

    struct Block
    {
        int id = 0;
        std::optional<QString> bullet;
        QString text;
        bool operator==(const Block&) const = default;
    };
    static std::vector<Block> blocksOf(const QString& answer);
    static std::optional<char32_t> firstLetter(const QString& text);
    static bool isRightToLeftLetter(char32_t letter);
    // The chrome around the conversation: header, action row and input.
    double chromeHeight() const;
    static QUrl searchUrl(const QString& query);

signals:
    void changed();
    void focusRequested();
    // A link of this application's own scheme, for its URL commands.
    void urlCommandRequested(const QUrl& url);
    // A web page or a search, for the browser.
    void browserRequested(const QUrl& url);

private:
    std::optional<int> lastIndex() const;

    QPointer<AskController> m_ask;
    QPointer<AskPanelController> m_panel;
};

} // namespace lumavert
