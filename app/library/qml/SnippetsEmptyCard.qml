import QtQuick
import Lumavert.Ui

// The snippets page with no snippets once the details were put off: what snippets are for, a
// button to add one and phrases to start from.
CardBackground {
    id: card

    property var phrases: []
    // `phrase` is empty for the button.
    signal add(string phrase)

    padding: 20

    Column {
        width: parent.width
        spacing: 12

        Column {
            width: parent.width
            spacing: 4
            Text {
                text: "Start with something you type often"
                textFormat: Text.PlainText
                font: Typography.sized(16, Font.DemiBold)
                color: Tokens.ink
            }
            Text {
                width: parent.width
                text: "Say the phrase on its own and Lumavert types the rest: an address, a link, a sign-off."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink2
            }
        }
        FlowLayout {
            objectName: "starterFlow"
            width: parent.width
            height: implicitHeight
            spacing: 8
            lineSpacing: 8

            FilledButton {
                objectName: "addASnippet"
                text: "Add a snippet"
                systemImage: "plus"
                onClicked: card.add("")
            }
            Repeater {
                model: card.phrases
                StarterChip {
                    required property string modelData
                    objectName: "starter_" + modelData
                    phrase: modelData
                    onClicked: card.add(modelData)
                }
            }
        }
    }
}
