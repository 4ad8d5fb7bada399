import QtQuick
import Lumavert.Ui
import "parts" as G

G.Page {
    title: "Type"

    Column {
        spacing: 6

        Text { text: "Page title 28 bold"; textFormat: Text.PlainText; font: Typography.pageTitle; color: Tokens.ink }
        Text { text: "1 234 stat number"; textFormat: Text.PlainText; font: Typography.statNumber; color: Tokens.ink }
        Text { text: "Sheet title 17 semibold"; textFormat: Text.PlainText; font: Typography.sheetTitle; color: Tokens.ink }
        Text { text: "Card title 16 semibold"; textFormat: Text.PlainText; font: Typography.cardTitle; color: Tokens.ink }
        Text { text: "Body strong 14 semibold"; textFormat: Text.PlainText; font: Typography.bodyStrong; color: Tokens.ink }
        Text { text: "Body 14 — naïve café, Ελληνικά, русский, 日本語, 🙂"; textFormat: Text.PlainText; font: Typography.body; color: Tokens.ink }
        Text { text: "Section label 13 semibold"; textFormat: Text.PlainText; font: Typography.sectionLabel; color: Tokens.ink2 }
        Text { text: "Callout 13"; textFormat: Text.PlainText; font: Typography.callout; color: Tokens.ink }
        Text { text: "Panel text 13"; textFormat: Text.PlainText; font: Typography.panelText; color: Tokens.ink }
        Text { text: "Caption 12"; textFormat: Text.PlainText; font: Typography.caption; color: Tokens.ink2 }
        Text { text: "Caption medium 12"; textFormat: Text.PlainText; font: Typography.captionMedium; color: Tokens.ink2 }
        Text { text: "0123456789 small number"; textFormat: Text.PlainText; font: Typography.smallNumber; color: Tokens.ink }
        Text { text: "mono 12: let x = 42;"; textFormat: Text.PlainText; font: Typography.mono; color: Tokens.ink }
        Text { text: "KEYCAP LABEL 11"; textFormat: Text.PlainText; font: Typography.keycapLabel; color: Tokens.ink }
    }
}
