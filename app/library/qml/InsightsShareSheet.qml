import QtQuick
import QtQuick.Controls.Basic as Controls
import Lumavert.Ui
import Lumavert.App

// The share sheet: the deck's cards one at a time, their page dots, the privacy note, and
// Done, Copy image and Save image. The picture can be dragged out of the preview.
Controls.Popup {
    id: sheet
    objectName: "shareSheet"

    // An InsightsShareSheetModel.
    property QtObject model
    readonly property real previewScale: 0.62

    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Controls.Popup.NoAutoClose
    width: 550.8
    padding: 24
    background: Rectangle { radius: 12; color: Tokens.canvas; border.width: 0.5; border.color: Tokens.hairline }
    onOpened: if (model) model.load()

    contentItem: FocusScope {
        implicitHeight: column.implicitHeight
        focus: true
        Keys.onLeftPressed: (event) => { if (sheet.model) sheet.model.step(-1); event.accepted = true }
        Keys.onRightPressed: (event) => { if (sheet.model) sheet.model.step(1); event.accepted = true }
        Keys.onEscapePressed: if (sheet.model) sheet.model.done()

        Column {
            id: column
            width: parent.width
            spacing: 16

            Row {
                objectName: "cardRow"
                visible: sheet.model && sheet.model.hasCard
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12

                Chevron {
                    objectName: "previousCard"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.left"
                    label: "Previous card"
                    available: sheet.model && sheet.model.canGoBack
                    onPicked: sheet.model.step(-1)
                }
                Item {
                    id: preview
                    objectName: "preview"
                    width: 540 * sheet.previewScale
                    height: 675 * sheet.previewScale
                    Accessible.role: Accessible.Graphic
                    Accessible.name: sheet.model ? sheet.model.shareText : ""

                    Rectangle {
                        // The shadow: black at 0.18, a little below the card.
                        anchors.fill: parent
                        anchors.topMargin: 4
                        anchors.bottomMargin: -4
                        radius: 12
                        color: Qt.rgba(0, 0, 0, 0.18)
                    }
                    ShareCardView {
                        objectName: "cardView"
                        anchors.fill: parent
                        radius: 12
                        sheet: sheet.model
                    }
                    MouseArea {
                        id: dragArea
                        anchors.fill: parent
                        enabled: sheet.model && sheet.model.hasImage
                        hoverEnabled: true
                        cursorShape: enabled ? Qt.OpenHandCursor : Qt.ArrowCursor
                        property point pressedAt
                        onPressed: (mouse) => pressedAt = Qt.point(mouse.x, mouse.y)
                        onPositionChanged: (mouse) => {
                            if (pressed && Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) > 6)
                                sheet.model.startDrag(preview)
                        }
                    }
                    ShellToolTip {
                        shown: dragArea.enabled && dragArea.containsMouse
                        text: "Drag the image anywhere"
                    }
                }
                Chevron {
                    objectName: "nextCard"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.right"
                    label: "Next card"
                    available: sheet.model && sheet.model.canGoOn
                    onPicked: sheet.model.step(1)
                }
            }
            Row {
                objectName: "dots"
                visible: sheet.model && sheet.model.hasCard
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 7
                Accessible.ignored: true
                Repeater {
                    model: sheet.model ? sheet.model.count : 0
                    Rectangle {
                        required property int index
                        objectName: "dot" + index
                        width: 7
                        height: 7
                        radius: 3.5
                        color: sheet.model && index === sheet.model.index ? Tokens.ink : Tokens.hairline
                    }
                }
            }
            Text {
                objectName: "emptyDeck"
                visible: !sheet.model || !sheet.model.hasCard
                width: parent.width
                height: 200
                text: "Not enough yet to share. Keep using Lumavert and come back."
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.DemiBold)
                color: Tokens.ink
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            Text {
                objectName: "privacyNote"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Numbers only. Nothing you said is on these cards."
                textFormat: Text.PlainText
                font: Typography.caption
                color: Tokens.ink2
            }
            Text {
                objectName: "problem"
                visible: text !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                text: sheet.model ? sheet.model.problem : ""
                textFormat: Text.PlainText
                font: Typography.caption
                color: Tokens.danger
            }
            Item {
                width: parent.width
                height: buttons.height
                QuietButton {
                    objectName: "doneButton"
                    text: "Done"
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: sheet.model.done()
                }
                Row {
                    id: buttons
                    anchors.right: parent.right
                    spacing: 8
                    readonly property bool available: sheet.model !== null && sheet.model.hasImage
                    Text {
                        objectName: "unavailableReason"
                        visible: !buttons.available
                        anchors.verticalCenter: parent.verticalCenter
                        text: sheet.model ? sheet.model.unavailableReason : ""
                        textFormat: Text.PlainText
                        font: Typography.caption
                        color: Tokens.ink2
                    }
                    QuietButton {
                        objectName: "copyButton"
                        text: sheet.model && sheet.model.copied ? "Copied" : "Copy image"
                        enabled: buttons.available
                        // Greyed text alone still reads as a button to press.
                        opacity: enabled ? 1 : 0.45
                        onClicked: sheet.model.copyImage()
                    }
                    QuietButton {
                        objectName: "saveButton"
                        text: "Save image\u2026"
                        enabled: buttons.available
                        opacity: enabled ? 1 : 0.45
                        onClicked: sheet.model.saveImage()
                    }
                }
            }
        }
    }

    component Chevron: Item {
        id: chevron
        property string symbol
        property string label
        property bool available: false
        signal picked()
        width: 28
        height: 28
        enabled: available
        opacity: available ? 1.0 : 0.3
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: if (available) picked()
        activeFocusOnTab: true
        Keys.onSpacePressed: if (available) picked()
        Keys.onReturnPressed: if (available) picked()
        FocusMark {}
        Rectangle {
            anchors.fill: parent
            radius: 7
            color: Tokens.alpha(Tokens.ink, chevronMouse.pressed ? 0.14 : chevronMouse.containsMouse ? 0.08 : 0)
        }
        Icon {
            anchors.centerIn: parent
            size: 18
            name: chevron.symbol
            color: Tokens.ink
        }
        MouseArea {
            id: chevronMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: chevron.picked()
        }
    }
}
