import QtQuick
import Lumavert.Ui

// A style or clean-up card: its title, the rule in a few words and a sample in a bubble. A click
// chooses it; the chosen card has the accent border.
Item {
    id: card

    property string title
    property string caption
    property string sample
    property bool selected: false
    property string accessibleName
    // Mode captions wrap; style captions are short.
    property bool wrapCaption: false
    readonly property bool hovering: hover.containsMouse
    signal chosen()

    implicitHeight: content.implicitHeight + 24
    activeFocusOnTab: true
    Keys.onSpacePressed: card.chosen()
    Keys.onReturnPressed: card.chosen()
    Keys.onEnterPressed: card.chosen()
    FocusMark {}
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.selected: selected
    Accessible.onPressAction: card.chosen()

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Tokens.surface
        border.width: card.selected ? 1.5 : 0.5
        border.color: card.selected ? Tokens.primary : card.hovering ? Tokens.ink3 : Tokens.hairline
    }
    Column {
        id: content
        x: 12
        y: 12
        width: card.width - 24
        spacing: 8

        Column {
            width: parent.width
            spacing: 2
            Text {
                objectName: "cardTitle"
                width: parent.width
                text: card.title
                textFormat: Text.PlainText
                font: Typography.sized(16, Font.DemiBold)
                color: Tokens.ink
                elide: Text.ElideRight
            }
            Text {
                objectName: "cardCaption"
                width: parent.width
                text: card.caption
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink2
                wrapMode: card.wrapCaption ? Text.Wrap : Text.NoWrap
                elide: card.wrapCaption ? Text.ElideNone : Text.ElideRight
            }
        }
        Item {
            width: parent.width
            height: bubbleText.implicitHeight + 20 + 4

            SampleBubble {
                y: 4
                width: parent.width
                height: parent.height - 4
            }
            Text {
                id: bubbleText
                objectName: "cardSample"
                x: 12
                y: 14
                width: parent.width - 24
                text: card.sample
                textFormat: Text.PlainText
                font: Typography.sized(13, Font.Normal)
                color: Tokens.ink
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize * 1.3 + 2
            }
        }
    }
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.chosen()
    }
}
