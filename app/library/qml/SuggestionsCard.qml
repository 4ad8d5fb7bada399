import QtQuick
import Lumavert.Ui

// Words found on this computer, offered as chips while the dictionary is empty; with none, the
// page's empty state.
CardBackground {
    id: card

    property var suggestions: []
    // The dictionary's terms, lower-cased.
    property var added: []
    signal add(string word)
    signal addWord()

    padding: 20

    Column {
        width: parent.width
        spacing: 12

        Column {
            width: parent.width
            spacing: 4
            Text {
                objectName: "suggestionsTitle"
                text: card.suggestions.length > 0 ? "Words from your computer" : "Start with the words you use"
                textFormat: Text.PlainText
                font: Typography.sized(16, Font.DemiBold)
                color: Tokens.ink
            }
            Text {
                width: parent.width
                text: card.suggestions.length > 0
                    ? "Names and words you use that Lumavert might get wrong. Click one to add it."
                    : "Add names, brands and jargon Lumavert gets wrong. When you fix a word it wrote, it learns that too."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink2
            }
        }
        FlowLayout {
            objectName: "suggestionFlow"
            width: parent.width
            height: implicitHeight
            spacing: 8
            lineSpacing: 8

            FilledButton {
                objectName: "addAWord"
                text: "Add a word"
                systemImage: "plus"
                onClicked: card.addWord()
            }
            Repeater {
                model: card.suggestions
                SuggestionChip {
                    required property string modelData
                    objectName: "chip_" + modelData
                    word: modelData
                    added: card.added.indexOf(modelData.toLowerCase()) >= 0
                    onClicked: card.add(modelData)
                }
            }
        }
    }
}
