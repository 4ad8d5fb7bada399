import QtQuick
import QtQuick.Controls.Basic as Controls
import Lumavert.Ui
import Lumavert.App

// Practice for the writing tools: a sloppy message, already selected, and how to open the
// tools on it. Once the tools replaced the text, the sheet says that it works everywhere.
Rectangle {
    id: sheet

    // How the writing tools open, as a keycap label.
    property string openKey
    property bool replaced: false
    // A still picture: no focus is taken.
    property bool snapshotMode: false
    signal done()

    readonly property string practiceText: "hey so i wanted to say sorry i couldnt make it to the meeting yesterday, something came up last minute. can we do thursday instead"
    readonly property color successGreen: Tokens.dark ? "#44CF7A" : "#1E7142"
    // 0 → 1 on the bouncy spring once the tools replaced the text; the sheet's new look follows it.
    property real success: replaced ? 1 : 0
    readonly property var successCurve: Theme.reduceMotion ? Motion.easeInOutShort : Motion.springBouncy
    Behavior on success {
        enabled: !sheet.snapshotMode
        NumberAnimation {
            duration: sheet.successCurve.duration
            easing.type: sheet.successCurve.type
            easing.bezierCurve: sheet.successCurve.curve
        }
    }

    width: 520
    height: column.implicitHeight + 48
    Behavior on height {
        enabled: !sheet.snapshotMode && sheet.replaced
        NumberAnimation {
            duration: sheet.successCurve.duration
            easing.type: sheet.successCurve.type
            easing.bezierCurve: sheet.successCurve.curve
        }
    }
    radius: 12
    color: Tokens.canvas
    border.width: 0.5
    border.color: Tokens.hairline

    Connections {
        target: TryItSandbox
        function onReplaced() {
            sheet.replaced = true
            TryItSandbox.markTried()
        }
    }

    Shortcut {
        sequences: sheet.replaced ? ["Return", "Enter"] : [StandardKey.Cancel]
        onActivated: sheet.done()
    }

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 16

        Column {
            width: parent.width
            spacing: 4

            Text {
                text: qsTr("Try it")
                textFormat: Text.PlainText
                font: Typography.sized(13, Font.DemiBold)
                color: Tokens.ink2
            }
            Text {
                objectName: "headline"
                width: parent.width
                text: sheet.replaced ? qsTr("That's it. It works the same in every app.")
                                     : qsTr("The text is already selected. Now press")
                textFormat: Text.PlainText
                font: Typography.sized(20, Font.Bold)
                color: Tokens.ink
                wrapMode: Text.Wrap
            }
            Row {
                objectName: "keyRow"
                visible: !sheet.replaced
                spacing: 8
                topPadding: 4

                Keycap {
                    anchors.verticalCenter: parent.verticalCenter
                    label: sheet.openKey
                    large: true
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("then pick Magic Fix, or press Ctrl+2.")
                    textFormat: Text.PlainText
                    font: Typography.sized(14, Font.Normal)
                    color: Tokens.ink2
                }
            }
        }
        Rectangle {
            objectName: "practiceBox"
            width: parent.width
            height: 120
            radius: 12
            color: Tokens.surface
            border.width: 0.5 + sheet.success
            border.color: Qt.tint(Tokens.hairline, Qt.rgba(sheet.successGreen.r, sheet.successGreen.g,
                sheet.successGreen.b, Math.max(0, Math.min(1, sheet.success))))

            Controls.ScrollView {
                anchors.fill: parent
                anchors.margins: 1.5

                Controls.TextArea {
                    id: practice
                    objectName: "practiceText"
                    text: sheet.practiceText
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font: Typography.sized(15, Font.Normal)
                    color: Tokens.ink
                    selectionColor: Tokens.selection
                    selectedTextColor: Tokens.ink
                    padding: 10
                    background: null
                    Component.onCompleted: {
                        TryItSandbox.textView = practice
                        Qt.callLater(function() {
                            if (!sheet.snapshotMode)
                                practice.forceActiveFocus()
                            practice.selectAll()
                        })
                    }
                }
            }
        }
        Text {
            objectName: "note"
            width: parent.width
            text: sheet.replaced
                ? qsTr("Select text anywhere — an email, a doc, a chat — and press %1. Return repeats the tool you used last; Ctrl+Z brings your words back.").arg(sheet.openKey)
                : qsTr("Nothing is sent anywhere until you pick a tool. This is just practice.")
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink2
            wrapMode: Text.Wrap
        }
        Item {
            width: parent.width
            height: closeButton.implicitHeight

            FilledButton {
                id: closeButton
                objectName: "closeButton"
                anchors.right: parent.right
                text: sheet.replaced ? qsTr("Done") : qsTr("Close")
                onClicked: sheet.done()
            }
        }
    }
}
